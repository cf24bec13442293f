/// The graphics device over OpenGL. Internal to src/platform/gpu; callers see `IDirect3DDevice9`.
///
/// States are stored as the device interface gives them and turned into OpenGL at the next draw or
/// clear (`Prepare`), through the mirror, so only differences reach OpenGL. The back buffer is a
/// frame buffer of the device's own; `Present` copies it into a kept frame and from there, turned
/// upright and scaled, into the window.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gpu/buffer.h"
#include "platform/gpu/gl_context.h"
#include "platform/gpu/gl_mirror.h"
#include "platform/gpu/objects.h"
#include "platform/gpu/program.h"
#include "platform/gpu/texture.h"

struct SDL_Cursor;

namespace platform::gpu {

class GlVertexBuffer;
class GlIndexBuffer;
class GlQuery;

// Sizes the stage states and texture matrices, and bounds the loops that build both fixed-function
// keys. The vertex key code also counts to a literal 8, so the two have to change together.
inline constexpr int kStageCount = 8;
// Bounds the stored lights and also the packed light slots that `FillLighting` writes into the
// uniform block, so the block's light arrays must hold at least this many.
inline constexpr int kLightCount = 8;
inline constexpr int kStreamCount = 16;
// Registers of four floats each: 256 of them take 4096 bytes, and the 224 of the pixel stage take
// 3584.
inline constexpr int kVsConstCount = 256;
inline constexpr int kPsConstCount = 224;

/// A uniform buffer with a processor copy; only the changed bytes are sent.
class UniformBlock {
public:
    void Init(GlMirror& mirror, std::size_t size, GLuint binding);
    void Free();
    // Writing through this pointer marks nothing. Whoever does so has to call `MarkDirty` for the
    // same range, or the change stays in the processor copy; `Store` does both in one step.
    std::uint8_t* Data() { return m_data.data(); }
    /// Copies the bytes in at the offset; only those that differ from the copy are marked to send.
    void Store(std::size_t offset, const void* bytes, std::size_t size);
    // The value is taken byte for byte, padding included, so its type must be plain data laid out
    // as the shader's block. Callers start from a zeroed struct, which keeps unused bytes equal
    // from one fill to the next.
    template <class T>
    void StoreValue(std::size_t offset, const T& value) {
        Store(offset, &value, sizeof value);
    }
    // One begin and one end are all that is remembered, so changes at both ends of a block can
    // only be described by a range that takes in the bytes between them.
    void MarkDirty(std::size_t offset, std::size_t size);
    void MarkAllDirty() { MarkDirty(0, m_data.size()); }
    // `ApplyUniforms` calls this for each of the five blocks at a draw without asking whether
    // anything changed, so a clean block has to be recognised in here.
    void Upload(GlMirror& mirror);

private:
    std::vector<std::uint8_t> m_data;
    GLuint m_buffer = 0;
    std::size_t m_dirtyBegin = 0;
    std::size_t m_dirtyEnd = 0;
};

// An attribute of vertex n is read at `offset` + n * `stride` + the attribute's own offset. With
// offset 64, stride 32 and an attribute at 12, vertex 2 is read at byte 140.
struct StreamSource {
    Ref<GlVertexBuffer> buffer;
    UINT offset = 0;
    UINT stride = 0;
};

// Lives by its reference count: constructor and destructor are private, so a device starts in
// `Create` and cannot be deleted or put on the stack by callers. The setters' stored states and
// the dirty flags below are what the draw code works from.
class GlDevice final : public IDirect3DDevice9 {
public:
    static HRESULT Create(HWND window, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps,
                          IDirect3DDevice9** out);

    // The count is a plain integer, so calls have to come from one thread at a time.
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    // A lost device is never reported, so a caller that waits here for the loss codes before
    // `Reset` goes straight on.
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect) override;
    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override;
    HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
    HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override;
    BOOL ShowCursor(BOOL bShow) override;

    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture) override;
    HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture) override;
    HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DCubeTexture9** ppCubeTexture) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer9** ppIndexBuffer) override;
    HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                               DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                      DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9** ppSurface) override;
    HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DSurface9** ppSurface) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect, IDirect3DSurface9* pDestSurface,
                        const RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter) override;
    HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
    HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override;
    HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
    HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) override;
    HRESULT LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override;
    HRESULT SetClipPlane(DWORD Index, const float* pPlane) override;
    HRESULT GetClipPlane(DWORD Index, float* pPlane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    HRESULT SetSoftwareVertexProcessing(BOOL bSoftware) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices,
                                 UINT StartIndex, UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                   UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                    IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT CreateVertexShader(std::string_view glsl, IDirect3DVertexShader9** ppShader, std::string* pErrors) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader) override;
    HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
    HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    HRESULT CreatePixelShader(std::string_view glsl, IDirect3DPixelShader9** ppShader, std::string* pErrors) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) override;
    HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
    HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override;
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                            UINT* pStride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;
    HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override;
    // There is one hook at a time; setting another replaces it.
    void SetPresentHook(PresentHook hook) override { m_presentHook = std::move(hook); }
    PresentedFrame ReadPresentedFrame() override;
    // The counter is a global of the layer and not a member, so it does not start afresh with a
    // new device.
    std::uint64_t GetGlCallCount() override { return detail::g_glCallCount; }

    // For the layer's objects.
    void MakeCurrent() { m_context->MakeCurrent(); }
    // State that the mirror records must be changed through it. A direct OpenGL call would leave
    // the record stale, and the mirror would then leave out a later change that was needed.
    GlMirror& GetMirror() { return m_mirror; }
    void Link(DeviceChild* child);
    void Unlink(DeviceChild* child);
    /// Drops the frame buffers that use the surface.
    void ForgetSurface(const GlSurface* surface);
    // OpenGL may hand a deleted name out again. If the mirror still held the old name as bound,
    // binding the new texture of the same name would look like no change and be skipped.
    void ForgetTexture(GLuint name) { m_mirror.ForgetTexture(name); }
    // Needed for the same reason as with textures: a reused buffer name must not pass for the
    // binding already in place.
    void ForgetBuffer(GLuint name) { m_mirror.ForgetBuffer(name); }
    // `ApplyProgram` puts shader serials into the program key, so the serial, not the OpenGL name,
    // is what leads to the programs made from a shader.
    void ForgetShader(std::uint32_t serial);
    /// Processor memory for decoding; reused, grows only.
    std::vector<std::uint8_t>& GetScratch(std::size_t size);
    /// An occlusion query begins: the one running, if any, ends.
    void BeginOcclusion(GlQuery* query);
    void EndOcclusion(GlQuery* query);
    ProgramCache& GetPrograms() { return m_programs; }

private:
    GlDevice() = default;
    ~GlDevice() override;

    bool Init(HWND window, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps);
    bool BuildBackBuffer(const D3DPRESENT_PARAMETERS& params);
    void SetDefaultStates();
    void ReleaseBindings();
    /// 0 when OpenGL counts the pair as incomplete.
    GLuint FramebufferFor(const GlSurface* colour, const GlSurface* depth);
    /// A frame buffer reading the colour surface; resolves a multisampled one into a scratch buffer.
    GLuint ReadFramebufferFor(const GlSurface* colour);
    void ReadKeptFrame();
    void SetTargetSurface(GlSurface*& slot, GlSurface* surface);
    bool IsOwnSurface(const GlSurface* surface) const;

    // The shader calls, one shape for the vertex and the pixel stage (device_shaders.cpp).
    template <class Interface, GLenum kType>
    HRESULT CreateShaderOf(std::string_view glsl, Interface** out, std::string* errors);
    template <class Interface, GLenum kType>
    HRESULT SetShaderOf(Ref<GlShader<Interface, kType>>& slot, Interface* given);

    // Turning stored states into OpenGL (device_draw.cpp).
    bool Prepare();
    void ApplyTargets();
    void ApplyRaster();
    bool ApplyProgram();
    void ApplyUniforms();
    void ApplyTextures();
    /// Stream 0 comes from the stream buffer of draws from memory when `upBuffer` is not 0.
    void ApplyAttributes(GLuint upBuffer, std::uintptr_t upOffset, UINT upStride);
    void FillTransforms();
    void FillLighting();
    void FillCommon();
    VertexKey MakeVertexKey(const GlDeclaration& decl) const;
    PixelKey MakePixelKey() const;
    void DrawPrepared(D3DPRIMITIVETYPE type, UINT primitiveCount, D3DFORMAT indexFormat, std::uintptr_t indexOffset,
                      INT baseVertex);

    // Starts at 1 for the reference that the creator holds.
    ULONG m_refs = 1;
    // Declared ahead of the surfaces, stream buffers and program cache. Members are destroyed in
    // reverse order, so the context outlives them; moving it further down would take it away while
    // they still hold OpenGL objects.
    std::unique_ptr<GlContext> m_context;
    GlMirror m_mirror;
    D3DCAPS9 m_caps;
    D3DPRESENT_PARAMETERS m_params;
    DeviceChild* m_children = nullptr;
    PresentHook m_presentHook;

    // Targets.
    std::unique_ptr<GlSurface> m_backBuffer;
    std::unique_ptr<GlSurface> m_autoDepth;
    // Bare pointers here and in `m_depth`: assigning one counts no reference by itself.
    GlSurface* m_target = nullptr;
    // Null means drawing without a depth buffer; `ApplyRaster` then turns both the depth and the
    // stencil test off, whatever the render states say.
    GlSurface* m_depth = nullptr;
    // A cached frame buffer for one pair of surfaces, found by their addresses. An entry must go
    // when either surface does, because a later surface may be created at the same address. The
    // flag is kept beside the name because an incomplete pair can still have an OpenGL object.
    struct FramebufferEntry {
        const GlSurface* colour;
        const GlSurface* depth;
        GLuint fbo;
        bool complete;
    };
    std::vector<FramebufferEntry> m_framebuffers;
    GLuint m_readFbo = 0;
    GLuint m_drawScratchFbo = 0;
    // OpenGL does not read pixels straight out of a multisampled frame buffer, so the samples are
    // first resolved into this one.
    GLuint m_resolveRenderbuffer = 0;
    UINT m_resolveWidth = 0;
    UINT m_resolveHeight = 0;
    GLuint m_keptRenderbuffer = 0;
    GLuint m_keptFbo = 0;
    UINT m_keptWidth = 0;
    UINT m_keptHeight = 0;
    bool m_hasKeptFrame = false;
    bool m_keptPixelsFresh = false;
    std::vector<std::uint8_t> m_keptPixels;
    // One buffer serves all callers of `GetScratch`, so its bytes last only until the next call,
    // which may also move them by growing the vector.
    std::vector<std::uint8_t> m_scratch;

    // Stored states.
    std::array<DWORD, D3DRS_COUNT> m_renderStates{};
    // Indexed by stage and then directly by the state's enum value, so a value of 32 or more must
    // be refused before it gets here.
    std::array<std::array<DWORD, 32>, kStageCount> m_stageStates{};
    // Indexed by the sampler state's enum value without translation; it must stay below 16. Float
    // states such as the mipmap bias are held as their bit patterns.
    std::array<std::array<DWORD, 16>, kSamplerCount> m_samplerStates{};
    D3DMATRIX m_world;
    D3DMATRIX m_view;
    D3DMATRIX m_projection;
    std::array<D3DMATRIX, kStageCount> m_texMatrices;
    std::array<D3DLIGHT9, kLightCount> m_lights;
    std::array<bool, kLightCount> m_lightEnabled{};
    D3DMATERIAL9 m_material;
    // There is room for one plane, and the draw code looks only at bit 0 of
    // `D3DRS_CLIPPLANEENABLE` to match.
    std::array<float, 4> m_clipPlane{};
    D3DVIEWPORT9 m_viewport;
    std::array<Ref<IDirect3DBaseTexture9>, kSamplerCount> m_textures;
    // The storage behind the texture at the same index of `m_textures`. The draw code takes type,
    // target and name from here alone, so both arrays must be changed together.
    std::array<TextureStorage*, kSamplerCount> m_textureStorage{};
    std::array<StreamSource, kStreamCount> m_streams;
    Ref<GlIndexBuffer> m_indices;
    // Required for any draw, with or without a vertex shader: `Prepare` refuses while it is null.
    Ref<GlDeclaration> m_declaration;
    // Null selects a vertex stage generated from the fixed-function states; likewise for
    // `m_pixelShader` and the pixel stage. The two are chosen independently.
    Ref<GlVertexShader> m_vertexShader;
    Ref<GlPixelShader> m_pixelShader;
    bool m_softwareProcessing = false;
    bool m_inScene = false;

    // What changed since the last draw.
    bool m_targetsDirty = true;
    // 0 stands for an incomplete pair of targets and makes `Prepare` refuse the draw.
    GLuint m_targetFbo = 0;
    // Must be set when anything the program key is made from changes: the shaders, the
    // declaration, stage states, the lighting switches, which lights are enabled and of what type,
    // and the kind of texture on a stage.
    bool m_programDirty = true;
    bool m_transformsDirty = true;
    // Covers the material, the lights and the ambient colour, but also the view matrix, since
    // lights are stored in eye space. A change of view therefore dirties this and the transforms.
    bool m_lightingDirty = true;
    // Covers viewport size, clip plane, fog and alpha test states, and the projection, from which
    // the fog's choice of depth is taken.
    bool m_commonDirty = true;
    bool m_attributesDirty = true;
    /// The attribute locations the last draw fed, by bit; OpenGL has all others disabled.
    std::uint32_t m_fedAttribs = 0;
    // Bit s stands for sampler s. The first 16 start dirty, so the first draw visits each of them;
    // `kSamplerCount` must not be smaller than that.
    std::uint32_t m_texturesDirty = 0xFFFF;
    std::uint32_t m_samplersDirty = 0xFFFF;

    // OpenGL objects of the device.
    GLuint m_vao = 0;
    // Filter and wrap modes live in these and not in the textures, so one texture can be read with
    // different settings through two samplers.
    std::array<GLuint, kSamplerCount> m_samplerObjects{};
    // The values last sent to a sampler object. No OpenGL constant used here is -1, so the first
    // comparison differs and sends; the bias starts at 0 because that is OpenGL's own initial
    // value.
    struct SamplerShadow {
        GLint minFilter = -1, magFilter = -1, wrapS = -1, wrapT = -1, wrapR = -1;
        float lodBias = 0;
    };
    std::array<SamplerShadow, kSamplerCount> m_samplerShadows;
    UniformBlock m_commonBlock;
    UniformBlock m_transformBlock;
    UniformBlock m_lightingBlock;
    UniformBlock m_vsConstBlock;
    UniformBlock m_psConstBlock;
    ProgramCache m_programs;
    // Points at an entry inside `m_programs`, so it must not be kept once that entry is erased or
    // moved. Null forces a new lookup at the next draw.
    const GlProgram* m_program = nullptr;
    // Vertices, and in `m_upIndices` indices, of draws from the caller's memory are copied here,
    // as OpenGL needs them in buffers.
    std::unique_ptr<StreamBuffer> m_upVertices;
    std::unique_ptr<StreamBuffer> m_upIndices;
    // OpenGL runs one occlusion query at a time for a target, hence a single pointer and not a
    // list.
    GlQuery* m_runningQuery = nullptr;
    SDL_Cursor* m_cursor = nullptr;
    bool m_cursorShown = false;
    /// What the cursor was last made from: its image as given, its size and hot spot.
    std::vector<std::uint8_t> m_cursorImage;
    UINT m_cursorShape[4] = {0, 0, 0, 0};
};

}  // namespace platform::gpu
