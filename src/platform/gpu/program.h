/// Vertex declarations, the caller's GLSL programs and the cache of linked OpenGL programs, fixed
/// function or not. Internal to src/platform/gpu.
///
/// A linked program is named by a key: the serial numbers of the caller's vertex and pixel programs
/// (0 for the fixed-function parts) and, for fixed-function parts, the states they are generated
/// from. Generated shaders are compiled once per state key, since compiling is slow on a software
/// rasteriser; a program that does not link is remembered as failed and not tried again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/gpu/gl_api.h"
#include "platform/gpu/gl_mirror.h"
#include "platform/gpu/objects.h"

namespace platform::gpu {

enum AttribLocation : int {
    kLocPosition = 0,
    kLocBlendWeight = 1,
    kLocBlendIndices = 2,
    kLocNormal = 3,
    kLocColor0 = 4,
    kLocColor1 = 5,
    kLocTexCoord0 = 6,
    kLocTangent = 14,
    kLocBinormal = 15,
};

/// -1 for a usage and index no vertex input takes.
int AttribLocationFor(BYTE usage, BYTE usageIndex);

struct DeclAttrib {
    int location = 0;
    WORD stream = 0;
    WORD offset = 0;
    BYTE type = D3DDECLTYPE_FLOAT4;
};

class GlDeclaration final : public Counted<IDirect3DVertexDeclaration9> {
public:
    /// Null for elements the layer does not take.
    static GlDeclaration* Create(const D3DVERTEXELEMENT9* elements);

    HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

    const std::vector<DeclAttrib>& GetAttribs() const { return m_attribs; }
    bool Has(int location) const { return (m_locations >> location) & 1; }
    /// Components of a coordinate set, 0 when absent.
    int TexCoordSize(int set) const { return m_texCoordSize[set]; }

private:
    std::vector<D3DVERTEXELEMENT9> m_elements;
    std::vector<DeclAttrib> m_attribs;
    std::uint32_t m_locations = 0;
    std::uint8_t m_texCoordSize[8] = {};
};

/// A compiled shader of the caller's; the device drops the programs linked with it when it goes.
template <class Interface, GLenum kType>
class GlShader final : public Counted<Interface>, public DeviceChild {
public:
    GlShader(GlDevice* device, GLuint shader, std::uint32_t serial)
        : DeviceChild(device), m_shader(shader), m_serial(serial) {}
    ~GlShader() override;
    void FreeGl() override;
    GLuint GetShader() const { return m_shader; }
    std::uint32_t GetSerial() const { return m_serial; }

private:
    GLuint m_shader;
    std::uint32_t m_serial;
};

using GlVertexShader = GlShader<IDirect3DVertexShader9, GL_VERTEX_SHADER>;
using GlPixelShader = GlShader<IDirect3DPixelShader9, GL_FRAGMENT_SHADER>;

/// What the fixed-function vertex processing is generated from. Bytes only, so keys compare and hash
/// as memory.
struct VertexKey {
    std::uint8_t texCoordSize[8] = {};
    /// Per output i: the coordinate set it takes and the outputs of its texture matrix (0: none).
    std::uint8_t outputSet[8] = {};
    std::uint8_t outputTransform[8] = {};
    /// Per enabled light, compacted: its `D3DLIGHTTYPE`.
    std::uint8_t lightType[8] = {};
    std::uint8_t lightCount = 0;
    std::uint8_t hasNormal = 0;
    std::uint8_t hasColor0 = 0;
    std::uint8_t hasColor1 = 0;
    std::uint8_t lighting = 0;
    std::uint8_t localViewer = 0;
    std::uint8_t normalize = 0;
    std::uint8_t colorVertex = 0;
    std::uint8_t diffuseSource = 0;
    std::uint8_t specularSource = 0;
    std::uint8_t ambientSource = 0;
    std::uint8_t emissiveSource = 0;
};

enum class TextureKind : std::uint8_t { None, Flat, Cube, Volume };

struct PixelStageKey {
    std::uint8_t colorOp = 0;
    std::uint8_t colorArg1 = 0;
    std::uint8_t colorArg2 = 0;
    std::uint8_t alphaOp = 0;
    std::uint8_t alphaArg1 = 0;
    std::uint8_t alphaArg2 = 0;
    TextureKind texture = TextureKind::None;
    /// Components of the coordinate whose last one divides the others; 0: no division.
    std::uint8_t projectCount = 0;
};

/// What the fixed-function texture stages are generated from.
struct PixelKey {
    PixelStageKey stages[8];
    std::uint8_t stageCount = 0;
    std::uint8_t specular = 0;
    std::uint8_t unused[2] = {};
};

struct ProgramKey {
    std::uint32_t vertexSerial = 0;
    std::uint32_t pixelSerial = 0;
    VertexKey vertex;
    PixelKey pixel;
    friend bool operator==(const ProgramKey& a, const ProgramKey& b);
};
static_assert(std::has_unique_object_representations_v<ProgramKey>);

struct ProgramKeyHash {
    std::size_t operator()(const ProgramKey& key) const;
};

struct GlProgram {
    GLuint program = 0;
    bool linked = false;
};

/// Uniform block binding points.
enum BlockBinding : GLuint {
    kBlockCommon = 0,
    kBlockTransforms = 1,
    kBlockLighting = 2,
    kBlockVsConst = 3,
    kBlockPsConst = 4,
};

/// Compiles one shader; 0, with the compiler's text, when it does not compile.
GLuint CompileShader(GLenum type, const std::string& source, std::string* log);

class ProgramCache {
public:
    /// The program for the key; the shaders of the caller's programs are given when the key names them.
    const GlProgram& Get(const ProgramKey& key, GLuint userVertex, GLuint userPixel, GlMirror& mirror,
                         std::string* log = nullptr);
    void ForgetShader(std::uint32_t serial, GlMirror& mirror);
    void Free(GlMirror& mirror);
    std::uint32_t NextSerial() { return ++m_serial; }
    std::size_t GetProgramCount() const { return m_programs.size(); }

private:
    GLuint VertexShaderFor(const VertexKey& key);
    GLuint PixelShaderFor(const PixelKey& key);

    struct VertexKeyHash {
        std::size_t operator()(const VertexKey& key) const;
    };
    struct VertexKeyEq {
        bool operator()(const VertexKey& a, const VertexKey& b) const;
    };
    struct PixelKeyHash {
        std::size_t operator()(const PixelKey& key) const;
    };
    struct PixelKeyEq {
        bool operator()(const PixelKey& a, const PixelKey& b) const;
    };

    std::unordered_map<ProgramKey, GlProgram, ProgramKeyHash> m_programs;
    std::unordered_map<VertexKey, GLuint, VertexKeyHash, VertexKeyEq> m_vertexShaders;
    std::unordered_map<PixelKey, GLuint, PixelKeyHash, PixelKeyEq> m_pixelShaders;
    std::uint32_t m_serial = 0;
};

}  // namespace platform::gpu
