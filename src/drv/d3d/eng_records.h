/// The records of the Direct3D engine's state (drv/d3d/gfx_eng.h), one per concern, so that each part of
/// the driver adds the fields it needs to its own record.
///
/// Shadows hold what the engine last gave the device; `kDrvD3dUnset` (-1, or -1.0 for floats) means
/// "not known", which no caller ever passes, so that the next setter call reaches the device. The full
/// re-issue after a device creation or reset puts every record into its documented state. Plain
/// values owned by the engine; device objects in them are held through `v3d_CDrvDxCom`.
#pragma once

#include <cstdint>
#include <numbers>

#include "drv/d3d/batch.h"
#include "drv/d3d/draw_caches.h"
#include "drv/d3d/dx_com.h"
#include "drv/d3d/prog.h"
#include "drv/d3d/prog_ctx.h"
#include "drv/d3d/tex.h"
#include "drv/d3d/visib.h"
#include "drv/interf/gfx_stats.h"
#include "platform/gpu/d3d9.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/cont/deque.h"
#include "util/cont/handle_pool.h"
#include "util/cont/ptr_array.h"
#include "util/math/vec.h"

inline constexpr int kDrvD3dUnset = -1;
inline constexpr float kDrvD3dUnsetF = -1.0f;

/// Entries of the skinning palette: bone index i is entry i + 1, for bones 0 to 254.
inline constexpr int kDrvD3dPaletteSize = 256;

/// The render states the setters keep off the device when they repeat. Functions, operations, cull
/// and fill modes are the engine's values; blend factors and the colour-write mask the device's.
struct v3d_CDrvD3dRenderShadow {
    int cull = kDrvD3dUnset;
    int depthFunc = kDrvD3dUnset;
    bool depthWrite = true;
    bool alphaWrite = false;
    int fill = kDrvD3dUnset;

    int blendSrc = kDrvD3dUnset;
    int blendDst = kDrvD3dUnset;
    int blendEnable = kDrvD3dUnset;
    /// 0x1 red, 0x2 green, 0x4 blue, 0x8 alpha.
    int colorMask = kDrvD3dUnset;

    /// 7 ("always") while the test is off.
    int alphaFunc = kDrvD3dUnset;
    float alphaRef = kDrvD3dUnsetF;

    int stencilFunc = kDrvD3dUnset;
    int stencilRef = 0;
    int stencilMask = 0;
    int stencilWriteMask = 0;
    int stencilFail = kDrvD3dUnset;
    int stencilDepthFail = kDrvD3dUnset;
    int stencilPass = kDrvD3dUnset;
    int backFunc = kDrvD3dUnset;
    int backFail = kDrvD3dUnset;
    int backDepthFail = kDrvD3dUnset;
    int backPass = kDrvD3dUnset;
    bool twoSided = false;
    bool stencilEnabled = false;

    v3d_CUtilVec3<float> fogColor{kDrvD3dUnsetF, kDrvD3dUnsetF, kDrvD3dUnsetF};
    /// 0: fog is off.
    float fogDensity = 0;
    /// `EnableFog`; fog is allowed until it says otherwise.
    bool fogAllowed = true;
    /// Fog is on on the device while allowed.
    bool fogOn = false;
    bool fogChanged = false;

    bool normalizeNormals = false;
    int vertexBlend = 0;
    bool lighting = true;
    int depthBias = 0;

    platform::gpu::D3DVIEWPORT9 viewport;
};

/// Per sampler, the device's filter values and the engine's addressing values.
struct v3d_CDrvD3dSamplerShadow {
    int minFilter = kDrvD3dUnset;
    int mipFilter = kDrvD3dUnset;
    int magFilter = kDrvD3dUnset;
    int addressU = kDrvD3dUnset;
    int addressV = kDrvD3dUnset;
    int addressW = kDrvD3dUnset;
};

/// Per texture stage; colour and alpha always take the same operation and arguments.
struct v3d_CDrvD3dStageShadow {
    int op = kDrvD3dUnset;
    int arg1 = kDrvD3dUnset;
    int arg2 = kDrvD3dUnset;
    int texTransfFlags = kDrvD3dUnset;
};

/// The recorded transforms, in the device's row-vector form, and which of them the next draw sends.
struct v3d_CDrvD3dTransforms {
    platform::gpu::D3DMATRIX projection;
    /// As last sent for fixed-function drawing, with the half-pixel terms added.
    platform::gpu::D3DMATRIX projectionSent;
    bool projectionChanged = true;
    platform::gpu::D3DMATRIX view;
    bool viewChanged = true;
    /// Bone i at entry i + 1; entries start as the identity, so a bone never set draws unmoved.
    platform::gpu::D3DMATRIX palette[kDrvD3dPaletteSize];
    int paletteCount = 0;
    /// Per texture stage: as set, and as last sent.
    v3d_CUtilArray<platform::gpu::D3DMATRIX> texMatrices;
    v3d_CUtilArray<platform::gpu::D3DMATRIX> texMatricesSent;
    bool texChanged = true;
    bool changed = true;
    /// -1 / width and 1 / height of the current target: the half-pixel shift added to the projection.
    float halfPixelX = 0;
    float halfPixelY = 0;
    /// All zero: no clip plane.
    v3d_CUtilVec4<float> clipPlane;
    /// `SetEyeValues`, for programs.
    v3d_CUtilVec3<float> eye;
};

/// The fixed-function material and lights.
struct v3d_CDrvD3dLighting {
    /// As `SetMaterial` gave them: ambient, diffuse, specular and emission (three each), power, alpha.
    float material[14] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool materialChanged = false;
    v3d_CUtilVec4<float> materialColor{1, 1, 1, 1};
    platform::gpu::D3DMATERIAL9 materialSent;
    v3d_CUtilArray<platform::gpu::D3DLIGHT9> lights;
    int lightCount = 0;
    /// Lights enabled on the device, from index 0.
    int lightsEnabled = 0;
    /// The lights or the material must be handed to the current program.
    bool lightsChanged = false;
    /// The fixed-function set-up switched lighting on for the draw under way.
    bool lightingForDraw = false;
    /// Outer cone angle of every light.
    float outerCone = std::numbers::pi_v<float>;
};

/// The textures by id and what each sampler has bound. The sampler entries are plain pointers: the
/// table's references keep the textures alive, and a texture leaving the table leaves the samplers.
struct v3d_CDrvD3dTextures {
    v3d_CUtilHandlePool ids;
    v3d_CUtilPtrArray<v3d_CDrvD3dTex> table;
    /// Per sampler, as `SetTex` asked.
    v3d_CUtilArray<v3d_CDrvD3dTex*> requested;
    /// Per sampler, as last set on the device.
    v3d_CUtilArray<v3d_CDrvD3dTex*> onDevice;
    bool changedFixed = true;
    bool changedProg = true;
    int enabledFixedStages = 0;
    /// -1 until "quality %d" sets 0 to 3; fewer mipmap levels are loaded at lower values.
    int quality = -1;
    v3d_CUtilPtr<v3d_CDrvD3dGfxEngTexEnv> env;
};

/// The programs by id, the program of the draw under way and the global program parameters.
struct v3d_CDrvD3dPrograms {
    v3d_CUtilHandlePool ids;
    v3d_CUtilPtrArray<v3d_CDrvD3dProgObj> table;
    v3d_CUtilPtr<v3d_CDrvD3dProgObj> current;
    v3d_CUtilArray<v3d_CUtilVec4<float>> params;
    v3d_CUtilPtr<v3d_CDrvD3dProgCtx> ctx;
    v3d_CUtilPtr<v3d_CDrvD3dProgEnv> env;
};

/// The prepared batches by id, and the buffers drawing fills.
struct v3d_CDrvD3dGeometry {
    v3d_CUtilHandlePool batchIds;
    v3d_CUtilPtrArray<v3d_CDrvD3dGfxEngBatch> batches;
    v3d_CDrvGfxStats stats;
    v3d_CDrvD3dDrawCaches draw;
};

/// Visibility tests: the one running, those waiting to be read by id, and those free for reuse.
struct v3d_CDrvD3dVisibTests {
    v3d_CUtilPtr<v3d_CDrvD3dGfxEngVisib> current;
    v3d_CUtilPtrDeque<v3d_CDrvD3dGfxEngVisib> reuse;
    v3d_CUtilHandlePool ids;
    v3d_CUtilPtrArray<v3d_CDrvD3dGfxEngVisib> table;
};

/// The device's surfaces: the back buffer's own, the current target's, the depth surface kept for
/// texture targets and the pointer image.
struct v3d_CDrvD3dSurfaces {
    v3d_CDrvDxCom<platform::gpu::IDirect3DSurface9> backBuffer;
    v3d_CDrvDxCom<platform::gpu::IDirect3DSurface9> backDepth;
    v3d_CDrvDxCom<platform::gpu::IDirect3DSurface9> colour;
    v3d_CDrvDxCom<platform::gpu::IDirect3DSurface9> depth;
    v3d_CDrvDxCom<platform::gpu::IDirect3DSurface9> targetDepth;
    int targetDepthWidth = 0;
    int targetDepthHeight = 0;
    v3d_CDrvDxCom<platform::gpu::IDirect3DSurface9> cursor;
};

/// What the device creation found out about the device and chose for it.
struct v3d_CDrvD3dDeviceInfo {
    platform::gpu::D3DCAPS9 caps;
    platform::gpu::UINT adapter = 0;
    platform::gpu::D3DDEVTYPE devType = platform::gpu::D3DDEVTYPE_HAL;
    platform::gpu::HMONITOR monitor = 0;
    v3d_CUtilStr adapterDesc;
    /// The D3DCREATE_ bits the device was made with.
    platform::gpu::DWORD behaviour = 0;
    bool softwareVp = false;

    /// MaxVertexIndex + 1.
    int maxVertexCount = 0;
    /// Base-2 logarithms of the texture extents: width, height, volume extent.
    int minLbWidth = 0;
    int maxLbWidth = 8;
    int minLbHeight = 0;
    int maxLbHeight = 8;
    int minLbVolume = 0;
    int maxLbVolume = 8;
    int samplerCount = 0;
    int stageCount = 0;

    platform::gpu::D3DPRESENT_PARAMETERS present;
    int screenWidth = 0;
    int screenHeight = 0;
    int colorBits = 0;
    bool multisampled = false;
    platform::gpu::D3DFORMAT displayFormat = platform::gpu::D3DFMT_X8R8G8B8;
    platform::gpu::D3DFORMAT depthFormat = platform::gpu::D3DFMT_D24S8;
    int depthBits = 24;
    int stencilBits = 8;

    bool clipPlanes = false;
    bool colorWriteMask = false;
    bool occlusionQueries = false;
    bool batchObjects = true;
    bool depthTextures = false;
    /// The alpha-test reference is multiplied by this: 255, or 253 with "alphakey_workaround".
    int alphaScale = 255;

    /// Full screen on the device (full screen asked for, and not faked).
    bool fullscreen = false;
    bool lost = false;
    /// Frames presented.
    std::int64_t frameCount = 0;
    /// The size viewports refer to; 0 by 0 after `EndTarget`.
    int targetWidth = 0;
    int targetHeight = 0;
};
