/// The graphics device the Direct3D 9 driver draws with: an adapter object (`IDirect3D9`), one device
/// (`IDirect3DDevice9`) and its resources, as plain C++ interfaces drawn with OpenGL 3.3 core.
///
/// Conventions. Images have row 0 at the top everywhere: loaded textures, render targets, locked
/// levels, read-backs and the presented frame; texture coordinate v = 0 is row 0. Clip space is the
/// device's own: y up, depth 0..1, and a vertex at window coordinate (i, j) lies on the centre of
/// pixel (i, j), so that a quad from -0.5 to W - 0.5 covers W pixels and maps W texels one to one.
/// Clockwise means clockwise as seen on the final image. Everything is drawn into the layer's own
/// frame buffers and turned upright once, at `Present`.
///
/// Programs are GLSL; Direct3D assembler and HLSL are not compiled. The layer puts before each text
/// "#version 330 core" and these declarations (a text must not have its own "#version" line):
/// - vertex: inputs `v3d_Position` (location 0), `v3d_BlendWeight` (1), `v3d_BlendIndices` (2, the
///   values 0..255 as floats), `v3d_Normal` (3), `v3d_Color0` (4), `v3d_Color1` (5), `v3d_TexCoord0`
///   to `v3d_TexCoord7` (6..13), `v3d_Tangent` (14) and `v3d_Binormal` (15), all `vec4`, taken from
///   the declaration elements of those usages and indices (an element the program does not read is
///   ignored; one it reads but the declaration lacks is (0, 0, 0, 1)); the constants
///   `uniform vec4 v3d_VsConst[256]`; outputs `v3d_Diffuse`, `v3d_Specular` and `v3d_Tex[8]`
///   (`vec4`, starting as (1, 1, 1, 1), (0, 0, 0, 0) and (0, 0, 0, 1)). The program sets
///   `gl_Position` in clip space; the layer then applies the user clip plane (in clip space) and fog
///   depth (the clip-space w) itself.
/// - pixel: inputs `v3d_Diffuse`, `v3d_Specular` and `v3d_Tex[8]`; the constants
///   `uniform vec4 v3d_PsConst[224]`; the result `vec4 v3d_Output`. Samplers are the program's own
///   uniforms named `v3d_Sampler0` to `v3d_Sampler15` (of the type the bound texture needs), tied to
///   the samplers of those numbers. Fog and the alpha test are applied to the result afterwards.
/// With no vertex program the fixed-function vertex processing feeds a pixel program; with no pixel
/// program the texture stages are drawn from the vertex program's outputs.
///
/// Ownership: every object is counted (`AddRef`, `Release`; created and `Get...` objects come with one
/// reference for the caller). Surfaces of a texture or of the back buffer count on their owner. The
/// device keeps the objects set on it (textures, buffers, declarations, programs, targets) while they
/// are set, and lets them go at `Reset` and when it is destroyed. A device destroyed while some of
/// its resources are still held frees their OpenGL objects; those resources then refuse every call.
///
/// Failure: calls answer a result code and never throw; a failed call changes nothing. States are
/// stored at once and reach OpenGL only at the next draw or clear, and only where they differ from
/// what OpenGL already holds. Main thread only: the thread that made the device.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/gpu/d3d9_types.h"

namespace platform::gpu {

/// The reference count every object of the layer has.
class RefCounted {
public:
    virtual ULONG AddRef() = 0;
    /// Destroys the object when the count reaches 0; answers the new count.
    virtual ULONG Release() = 0;

protected:
    virtual ~RefCounted() = default;
};

class IDirect3DDevice9;

class IDirect3DResource9 : public RefCounted {
public:
    virtual D3DRESOURCETYPE GetType() = 0;
};

/// A 2D image: a level of a texture, a face level of a cube texture, the back buffer, a depth-stencil
/// surface or a processor-memory surface. Only processor-memory surfaces and levels of managed
/// textures lock; a locked level of a texture reaches the device at `UnlockRect`.
class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
    /// A null rectangle locks the whole surface; D3DLOCK_READONLY makes the unlock send nothing.
    virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) = 0;
    virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect(UINT Level) = 0;
};

/// Faces in the device's order (+x, -x, +y, -y, +z, -z), each with row 0 at the top as seen from the
/// cube's centre looking along the face's axis, the device's own convention.
class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface) = 0;
    virtual HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                             DWORD Flags) = 0;
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) = 0;
};

/// Slices from the front; each slice rows from the top.
class IDirect3DVolumeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) = 0;
    virtual HRESULT LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) = 0;
    virtual HRESULT UnlockBox(UINT Level) = 0;
};

/// D3DLOCK_DISCARD gives fresh memory, so draws still using the old contents keep them;
/// D3DLOCK_NOOVERWRITE promises not to touch data that draws use. A size of 0 locks to the end.
class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
public:
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) = 0;
};

class IDirect3DVertexDeclaration9 : public RefCounted {
public:
    /// Copies the elements with the end marker; with a null array only the count (end marker included).
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) = 0;
};

class IDirect3DVertexShader9 : public RefCounted {};
class IDirect3DPixelShader9 : public RefCounted {};

/// An occlusion query counts the samples that pass depth and stencil between `Issue(D3DISSUE_BEGIN)`
/// and `Issue(D3DISSUE_END)`. `GetData` never waits: S_FALSE while the answer is not ready (with
/// D3DGETDATA_FLUSH the device is told to finish sooner), S_OK with the count (a DWORD) once it is.
/// A query that was never issued answers S_OK with 0.
class IDirect3DQuery9 : public RefCounted {
public:
    virtual D3DQUERYTYPE GetType() = 0;
    virtual DWORD GetDataSize() = 0;
    virtual HRESULT Issue(DWORD dwIssueFlags) = 0;
    virtual HRESULT GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) = 0;
};

/// The frame just presented: rows from the top, each pixel red, green, blue and alpha bytes.
struct PresentedFrame {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
};

/// Called after every `Present`. The frame is read back only on request (`ReadPresentedFrame`), since a
/// read-back waits for the drawing to finish and copies the whole frame.
using PresentHook = std::function<void()>;

class IDirect3DDevice9 : public RefCounted {
public:
    /// Always D3D_OK: the device is never lost.
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* pCaps) = 0;
    /// Rebuilds the back buffer and its depth-stencil surface for new parameters (a size of 0: the
    /// window's drawable, written back into the parameters), puts every state back to its initial
    /// value and unsets every binding; textures, buffers, programs and their contents stay valid.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
    /// Shows the back buffer in the window, scaled into the destination rectangle (in the window's
    /// drawable pixels, top left origin; null: the whole drawable), and keeps a copy of it for
    /// `GetFrontBufferData`. The source rectangle must be null.
    virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect) = 0;
    virtual HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                  IDirect3DSurface9** ppBackBuffer) = 0;
    /// Copies the last presented frame, from its top left corner, into a processor-memory
    /// D3DFMT_A8R8G8B8 surface (alpha 255); parts of the surface beyond the frame, and the whole
    /// surface before the first `Present`, are black.
    virtual HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) = 0;

    /// The pointer image: a 32 by 32 D3DFMT_A8R8G8B8 surface and its hot spot.
    virtual HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) = 0;
    /// Whether the image of `SetCursorProperties` is the pointer's; answers the previous setting.
    virtual BOOL ShowCursor(BOOL bShow) = 0;

    /// Levels 0: the whole chain down to 1 by 1. D3DUSAGE_RENDERTARGET textures are in
    /// D3DPOOL_DEFAULT and do not lock; others are D3DPOOL_MANAGED.
    virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DTexture9** ppTexture) = 0;
    virtual HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                        D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture) = 0;
    virtual HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DCubeTexture9** ppCubeTexture) = 0;
    virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer) = 0;
    /// Format D3DFMT_INDEX16 or D3DFMT_INDEX32.
    virtual HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer9** ppIndexBuffer) = 0;
    virtual HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                       DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface) = 0;
    /// D3DFMT_D24S8 only.
    virtual HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, BOOL Discard,
                                              IDirect3DSurface9** ppSurface) = 0;
    /// A D3DPOOL_SYSTEMMEM or D3DPOOL_SCRATCH surface in processor memory.
    virtual HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DSurface9** ppSurface) = 0;
    /// Reads a colour target (resolved when multisampled) into a processor-memory surface of its size
    /// and format.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) = 0;
    /// Copies between colour targets and texture levels of render-target textures, scaling with point
    /// or linear filtering; a multisampled source is resolved first. Null rectangles: whole surfaces.
    virtual HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                                D3DTEXTUREFILTERTYPE Filter) = 0;

    /// Index 0 only; sets the viewport to the whole surface. A null target is refused.
    virtual HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) = 0;
    virtual HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) = 0;
    /// The surface may be larger than the colour target; null draws without depth and stencil.
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) = 0;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    /// Clears the viewport (or the given rectangles inside it) whatever the write masks and tests say;
    /// the stencil value is kept to 8 bits.
    virtual HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) = 0;

    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
    /// Must lie inside the current target.
    virtual HRESULT SetViewport(const D3DVIEWPORT9* pViewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* pViewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* pMaterial) = 0;
    /// Light indices 0 to 7.
    virtual HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) = 0;
    virtual HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) = 0;
    virtual HRESULT LightEnable(DWORD Index, BOOL Enable) = 0;
    virtual HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) = 0;
    /// Plane 0 only: (a, b, c, d) keeps points with a x + b y + c z + d >= 0, in world space for the
    /// fixed-function vertex processing and in clip space for vertex programs.
    virtual HRESULT SetClipPlane(DWORD Index, const float* pPlane) = 0;
    virtual HRESULT GetClipPlane(DWORD Index, float* pPlane) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
    /// Samplers 0 to 15; null unbinds. A stage whose texture is missing passes its colour on.
    virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) = 0;
    virtual HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) = 0;
    /// Stages 0 to 7.
    virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
    virtual HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) = 0;
    /// Recorded only: vertices are processed alike either way.
    virtual HRESULT SetSoftwareVertexProcessing(BOOL bSoftware) = 0;

    /// Vertices BaseVertexIndex + index of the index buffer from StartIndex on; MinVertexIndex and
    /// NumVertices bound the indices used.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, INT BaseVertexIndex, UINT MinVertexIndex,
                                         UINT NumVertices, UINT StartIndex, UINT PrimitiveCount) = 0;
    /// Draws from memory through stream 0; afterwards stream 0 and the indices are unset.
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                           UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                           const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;

    /// Elements up to the end marker; types FLOAT1 to FLOAT4, D3DCOLOR and UBYTE4 of the usages the
    /// vertex inputs above name. Anything else is refused.
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                            IDirect3DVertexDeclaration9** ppDecl) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) = 0;
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) = 0;
    /// Compiles GLSL text; when it does not compile (or cannot be linked with the layer's parts) the
    /// answer is D3DERR_INVALIDCALL, no program, and the compiler's text in pErrors (when given).
    virtual HRESULT CreateVertexShader(std::string_view glsl, IDirect3DVertexShader9** ppShader,
                                       std::string* pErrors) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) = 0;
    virtual HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader) = 0;
    /// Registers 0 to 255, four floats each.
    virtual HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) = 0;
    virtual HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) = 0;
    virtual HRESULT CreatePixelShader(std::string_view glsl, IDirect3DPixelShader9** ppShader,
                                      std::string* pErrors) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) = 0;
    virtual HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) = 0;
    /// Registers 0 to 223.
    virtual HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) = 0;
    virtual HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) = 0;
    /// Streams 0 to 15.
    virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                    UINT Stride) = 0;
    virtual HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                                    UINT* pStride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) = 0;
    /// D3DQUERYTYPE_OCCLUSION only. A null ppQuery asks only whether the type is supported.
    virtual HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) = 0;

    // Beyond the device interface.

    /// Replaces the hook; an empty one calls nothing.
    virtual void SetPresentHook(PresentHook hook) = 0;
    /// The frame presented last, read back at the first call after each `Present` (black before the
    /// first, and after a `Reset`); the pixels stay valid until the next `Present` or `Reset`.
    virtual PresentedFrame ReadPresentedFrame() = 0;
    /// How many OpenGL calls the graphics layer has made in this process, for tests and benchmarks.
    virtual std::uint64_t GetGlCallCount() = 0;
};

class IDirect3D9 : public RefCounted {
public:
    /// One adapter for each display, the primary first; 1 with no display at all.
    virtual UINT GetAdapterCount() = 0;
    /// Vendor and device id 0; the description is the OpenGL renderer's name.
    virtual HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) = 0;
    /// D3DFMT_X8R8G8B8 modes: the display's own and the common sizes from 640 by 480 up to its size,
    /// without repeats; other formats have none.
    virtual UINT GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) = 0;
    virtual HRESULT EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
    virtual HMONITOR GetAdapterMonitor(UINT Adapter) = 0;
    /// What the layer can really do: D3DERR_NOTAVAILABLE for a format it cannot give for that use.
    virtual HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                      D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) = 0;
    /// For D3DMULTISAMPLE_NONMASKABLE the quality levels are the sample counts offered (level q gives
    /// the q-th smallest count above 1); for a count type, 1 when that count is offered.
    virtual HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                               BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType,
                                               DWORD* pQualityLevels) = 0;
    virtual HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) = 0;
    /// Makes the OpenGL context on the presentation window (`hDeviceWindow`, else the focus window; a
    /// hidden window of its own when both are null). The window must have been made able to take
    /// OpenGL. D3DERR_NOTAVAILABLE when no OpenGL 3.3 core context can be made there. A back-buffer
    /// size of 0 takes the window's drawable size and is written back into the parameters.
    virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};

/// The adapter object, with one reference; null for another SDK version or when the window system
/// has no video at all.
IDirect3D9* Direct3DCreate9(UINT SDKVersion);

/// Performance markers: recorded nowhere.
inline int D3DPERF_BeginEvent(D3DCOLOR, std::string_view) {
    return 0;
}
inline int D3DPERF_EndEvent() {
    return 0;
}

}  // namespace platform::gpu
