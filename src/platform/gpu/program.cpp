/*
 * Turns shader texts into linked OpenGL programs and keeps them for reuse, and turns vertex
 * declarations into attribute locations. ProgramCache::Get is the centre: a nonzero serial in the
 * key selects the caller's shader, a zero one a fixed-function shader generated from the key's
 * states. Those generated shaders are cached by their own keys, so several programs can share one.
 * When a caller's shader is destroyed, the programs linked from it are dropped through its serial.
 * The functions that call OpenGL need the device's context to be current.
 */
#include "platform/gpu/program.h"

#include <cstring>

#include "platform/debug_output.h"
#include "platform/gpu/device.h"
#include "platform/gpu/glsl.h"

namespace platform::gpu {

namespace {

// Every byte counts, gaps between members included, so keys must be filled in the same way
// throughout, padding too.
std::size_t HashBytes(const void* data, std::size_t size) {
    // FNV-1a: keys are small and hashed only when their states changed.
    std::uint64_t h = 1469598103934665603ull;
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

// The message is appended to log, which may be null if the caller does not want it.
bool Linked(GLuint program, std::string* log) {
    GLint ok = 0;
    V3D_GL(glGetProgramiv(program, GL_LINK_STATUS, &ok));
    if (ok) return true;
    if (log) {
        GLint length = 0;
        V3D_GL(glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length));
        // The reported length includes the closing nul and may be 0; the buffer keeps at least one
        // byte so that strlen below finds an end.
        std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
        V3D_GL(glGetProgramInfoLog(program, length, nullptr, text.data()));
        text.resize(std::strlen(text.c_str()));
        *log += text;
    }
    return false;
}

// Relies on the type constants running without a gap from D3DDECLTYPE_FLOAT1, which is 0, to
// D3DDECLTYPE_UBYTE4.
bool IsKnownType(BYTE type) {
    return type <= D3DDECLTYPE_UBYTE4;
}

int ComponentCount(BYTE type) {
    switch (type) {
        case D3DDECLTYPE_FLOAT1: return 1;
        case D3DDECLTYPE_FLOAT2: return 2;
        case D3DDECLTYPE_FLOAT3: return 3;
        // Of the types that pass IsKnownType, the ones left here all have four components.
        default: return 4;
    }
}

}  // namespace

// Maps a usage to the input location the shaders declare for it, or to -1 if they have none.
// Colours and texture coordinates need consecutive locations, since the index is added to the
// first: colour 1 lies right after colour 0.
int AttribLocationFor(BYTE usage, BYTE usageIndex) {
    switch (usage) {
        case D3DDECLUSAGE_POSITION: return usageIndex == 0 ? kLocPosition : -1;
        case D3DDECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? kLocBlendWeight : -1;
        case D3DDECLUSAGE_BLENDINDICES: return usageIndex == 0 ? kLocBlendIndices : -1;
        case D3DDECLUSAGE_NORMAL: return usageIndex == 0 ? kLocNormal : -1;
        case D3DDECLUSAGE_COLOR: return usageIndex < 2 ? kLocColor0 + usageIndex : -1;
        case D3DDECLUSAGE_TEXCOORD: return usageIndex < 8 ? kLocTexCoord0 + usageIndex : -1;
        case D3DDECLUSAGE_TANGENT: return usageIndex == 0 ? kLocTangent : -1;
        case D3DDECLUSAGE_BINORMAL: return usageIndex == 0 ? kLocBinormal : -1;
        default: return -1;
    }
}

// Checks and copies a list that ends with a Stream of 0xFF. The caller gets an object it holds the
// reference to, or null if the list is null or one element is refused.
GlDeclaration* GlDeclaration::Create(const D3DVERTEXELEMENT9* elements) {
    if (!elements) return nullptr;
    auto* decl = new GlDeclaration;
    for (UINT i = 0;; ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        if (e.Stream == 0xFF) break;
        const int location = AttribLocationFor(e.Usage, e.UsageIndex);
        // The length limit also stops the walk through a list without an end marker. Two elements
        // for one location are refused, and location is known not to be negative before Has and
        // the shift below use it.
        const bool valid = i + 1 < MAXD3DDECLLENGTH && e.Stream < 16 && IsKnownType(e.Type) &&
                           e.Method == D3DDECLMETHOD_DEFAULT && location >= 0 && !decl->Has(location);
        if (!valid) {
            decl->Release();
            return nullptr;
        }
        decl->m_elements.push_back(e);
        decl->m_attribs.push_back(DeclAttrib{location, e.Stream, e.Offset, e.Type});
        decl->m_locations |= 1u << location;
        // The size lets the fixed-function vertex shader pad short coordinates; UsageIndex is
        // below 8 here, as AttribLocationFor gave a location.
        if (e.Usage == D3DDECLUSAGE_TEXCOORD) {
            decl->m_texCoordSize[e.UsageIndex] = static_cast<std::uint8_t>(ComponentCount(e.Type));
        }
    }
    // The end marker is stored too, so GetDeclaration hands out a complete list and counts it:
    // three elements report 4.
    decl->m_elements.push_back(D3DDECL_END());
    return decl;
}

HRESULT GlDeclaration::GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) {
    if (!pNumElements) return D3DERR_INVALIDCALL;
    *pNumElements = static_cast<UINT>(m_elements.size());
    // With a null pElement only the count is given, so a caller can ask for the size first. The
    // count passed in is not read; the array must have room for the whole list.
    if (pElement) std::copy(m_elements.begin(), m_elements.end(), pElement);
    return D3D_OK;
}

template <class Interface, GLenum kType>
GlShader<Interface, kType>::~GlShader() {
    // An orphaned shader has no device any more and its OpenGL name was freed by FreeGl, so there
    // is nothing left to do.
    if (GlDevice* device = GetDevice()) {
        device->MakeCurrent();
        // Programs are cached by this serial and have to go along with the shader.
        device->ForgetShader(m_serial);
        V3D_GL(glDeleteShader(m_shader));
    }
}

template <class Interface, GLenum kType>
void GlShader<Interface, kType>::FreeGl() {
    if (m_shader) V3D_GL(glDeleteShader(m_shader));
    // Zero marks the name as freed, so a second call deletes nothing.
    m_shader = 0;
}

// The member bodies are only in this file, so the two kinds in use are instantiated here for the
// others to link against.
template class GlShader<IDirect3DVertexShader9, GL_VERTEX_SHADER>;
template class GlShader<IDirect3DPixelShader9, GL_FRAGMENT_SHADER>;

bool operator==(const ProgramKey& a, const ProgramKey& b) {
    // Compares the same bytes the hash covers, so keys that are equal always hash alike.
    return std::memcmp(&a, &b, sizeof(ProgramKey)) == 0;
}

std::size_t ProgramKeyHash::operator()(const ProgramKey& key) const {
    return HashBytes(&key, sizeof key);
}
std::size_t ProgramCache::VertexKeyHash::operator()(const VertexKey& key) const {
    return HashBytes(&key, sizeof key);
}
bool ProgramCache::VertexKeyEq::operator()(const VertexKey& a, const VertexKey& b) const {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
std::size_t ProgramCache::PixelKeyHash::operator()(const PixelKey& key) const {
    return HashBytes(&key, sizeof key);
}
bool ProgramCache::PixelKeyEq::operator()(const PixelKey& a, const PixelKey& b) const {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Returns the new shader, or 0 after a failure, with the compiler's message appended to log unless
// that is null. The caller owns the shader.
GLuint CompileShader(GLenum type, const std::string& source, std::string* log) {
    const GLuint shader = V3D_GL(glCreateShader(type));
    const char* sourceText = source.c_str();
    V3D_GL(glShaderSource(shader, 1, &sourceText, nullptr));
    V3D_GL(glCompileShader(shader));
    GLint ok = 0;
    V3D_GL(glGetShaderiv(shader, GL_COMPILE_STATUS, &ok));
    if (ok) return shader;
    if (log) {
        GLint length = 0;
        V3D_GL(glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length));
        std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
        V3D_GL(glGetShaderInfoLog(shader, length, nullptr, text.data()));
        text.resize(std::strlen(text.c_str()));
        *log += text;
    }
    // A failed shader still has a name, which would stay allocated in the context.
    V3D_GL(glDeleteShader(shader));
    return 0;
}

GLuint ProgramCache::VertexShaderFor(const VertexKey& key) {
    auto found = m_vertexShaders.find(key);
    if (found != m_vertexShaders.end()) return found->second;
    std::string log;
    const GLuint shader = CompileShader(GL_VERTEX_SHADER, FixedVertexSource(key), &log);
    if (!shader) WriteDebugOutput("graphics layer: fixed-function vertex shader: " + log);
    // A failure is stored as 0, so the same key is neither compiled nor reported again on later
    // draws.
    m_vertexShaders.emplace(key, shader);
    return shader;
}

GLuint ProgramCache::PixelShaderFor(const PixelKey& key) {
    auto found = m_pixelShaders.find(key);
    if (found != m_pixelShaders.end()) return found->second;
    std::string log;
    const GLuint shader = CompileShader(GL_FRAGMENT_SHADER, FixedPixelSource(key), &log);
    if (!shader) WriteDebugOutput("graphics layer: fixed-function pixel shader: " + log);
    // As with vertex shaders, a 0 is kept for a key that failed.
    m_pixelShaders.emplace(key, shader);
    return shader;
}

// Returns the program for a key, building it on first use. The reference points into the cache and
// ends when ForgetShader or Free removes the entry. log receives link messages only, and only from
// the call that links.
const GlProgram& ProgramCache::Get(const ProgramKey& key, GLuint userVertex, GLuint userPixel, GlMirror& mirror,
                                   std::string* log) {
    auto found = m_programs.find(key);
    if (found != m_programs.end()) return found->second;
    // The entry is made before anything can fail, so a failed key is found next time and returned
    // unlinked without another attempt.
    GlProgram& entry = m_programs[key];
    const GLuint vs = key.vertexSerial ? userVertex : VertexShaderFor(key.vertex);
    const GLuint ps = key.pixelSerial ? userPixel : PixelShaderFor(key.pixel);
    if (!vs || !ps) return entry;
    entry.program = V3D_GL(glCreateProgram());
    V3D_GL(glAttachShader(entry.program, vs));
    V3D_GL(glAttachShader(entry.program, ps));
    V3D_GL(glLinkProgram(entry.program));
    // A linked program no longer needs its shaders. Detached, they can be freed as soon as they
    // are deleted, and the generated ones stay usable for other programs.
    V3D_GL(glDetachShader(entry.program, vs));
    V3D_GL(glDetachShader(entry.program, ps));
    entry.linked = Linked(entry.program, log);
    if (!entry.linked) return entry;
    static constexpr std::pair<const char*, GLuint> kBlocks[] = {
        {"v3d_CommonBlock", kBlockCommon},     {"v3d_TransformBlock", kBlockTransforms},
        {"v3d_LightingBlock", kBlockLighting}, {"v3d_VsConstBlock", kBlockVsConst},
        {"v3d_PsConstBlock", kBlockPsConst},
    };
    // GLSL 3.30 cannot give a block's binding in the text, so it is set by name. A block the
    // program does not have or use yields GL_INVALID_INDEX and is passed over.
    for (const auto& [name, binding] : kBlocks) {
        const GLuint index = V3D_GL(glGetUniformBlockIndex(entry.program, name));
        if (index != GL_INVALID_INDEX) V3D_GL(glUniformBlockBinding(entry.program, index, binding));
    }
    // glUniform1i acts on the program in use, so it must be bound first; going through the mirror
    // keeps its record in step.
    mirror.UseProgram(entry.program);
    for (int s = 0; s < kSamplerCount; ++s) {
        const std::string name = "v3d_Sampler" + std::to_string(s);
        const GLint location = V3D_GL(glGetUniformLocation(entry.program, name.c_str()));
        // Sampler s reads texture unit s for good, so this is set once per program. A location of
        // -1 means the program does not use that sampler.
        if (location >= 0) V3D_GL(glUniform1i(location, s));
    }
    return entry;
}

// serial must not be 0: that marks a fixed-function half and would match programs unrelated to the
// caller's shader.
void ProgramCache::ForgetShader(std::uint32_t serial, GlMirror& mirror) {
    for (auto it = m_programs.begin(); it != m_programs.end();) {
        if (it->first.vertexSerial == serial || it->first.pixelSerial == serial) {
            if (it->second.program) {
                V3D_GL(glDeleteProgram(it->second.program));
                // OpenGL may hand out the deleted name again, so the mirror must not go on holding
                // it as the old program.
                mirror.ForgetProgram(it->second.program);
            }
            it = m_programs.erase(it);
        } else {
            ++it;
        }
    }
}

// Deletes the programs and the generated shaders. Shaders made from the caller's text belong to
// their GlShader objects and are not touched.
void ProgramCache::Free(GlMirror& mirror) {
    for (auto& [key, program] : m_programs) {
        if (program.program) {
            V3D_GL(glDeleteProgram(program.program));
            mirror.ForgetProgram(program.program);
        }
    }
    for (auto& [key, shader] : m_vertexShaders) {
        // Keys whose compilation failed hold 0 and have nothing to delete.
        if (shader) V3D_GL(glDeleteShader(shader));
    }
    for (auto& [key, shader] : m_pixelShaders) {
        if (shader) V3D_GL(glDeleteShader(shader));
    }
    // With the maps empty, no freed name can be found again, and a later Get would build from
    // scratch.
    m_programs.clear();
    m_vertexShaders.clear();
    m_pixelShaders.clear();
}

}  // namespace platform::gpu
