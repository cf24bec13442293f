/// The Direct3D driver's texture objects as the engine sees them: what every texture kind answers so
/// that the engine can render into it, copy into it, write pixels into it, read it back, bind it, size
/// it and bring it through a device reset. The kinds (standard, cube, volume and video textures) are
/// declared beside this header and made by the texture operations (drv/d3d/d3d_tex.cpp).
///
/// Pixels cross this interface as `v3d_CUtilBitmap` holds them: 32-bit words of the bytes red, green,
/// blue and alpha, rows from the top. A texture turns them into its own format when they are written
/// and back when it is read (drv/d3d/tex_pixels.h).
///
/// Ownership: the engine's texture table holds one reference to each texture; the sampler tables hold
/// plain pointers that the engine clears before a texture can die. A texture holds its device objects
/// through `v3d_CDrvDxCom` and answers null while it has none (after a failed creation); such a
/// texture takes updates and reads as nothing. Device calls go through the guarded call of the
/// environment's trace and never throw.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drv/d3d/dx_call.h"
#include "drv/d3d/dx_com.h"
#include "drv/interf/gfx_types.h"
#include "platform/gpu/d3d9.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CDrvD3dVideoTex;
class v3d_CUtilBitmap;

/// What the textures of one engine share: the device they are made on, how device calls are
/// reported, what the device supports and the video textures alive. Built after the device exists;
/// the device reference is dropped when the engine releases its device.
class v3d_CDrvD3dGfxEngTexEnv : public v3d_CUtilPtrBase {
public:
    ~v3d_CDrvD3dGfxEngTexEnv() override;

    v3d_CDrvDxCom<platform::gpu::IDirect3DDevice9> device;
    v3d_CDrvD3dTrace trace;
    bool cubeTextures = false;
    bool volumeTextures = false;
    /// Every video texture made on this environment, in creation order; each leaves the list when it
    /// dies.
    std::vector<v3d_CDrvD3dVideoTex*> videoTextures;
};

/// The three formats of a texture: the device texture's own, the one pixels are prepared in before
/// they reach it (another only for compressed textures), and the depth format of depth textures.
struct v3d_CDrvD3dTexFormats {
    platform::gpu::D3DFORMAT colour = platform::gpu::D3DFMT_UNKNOWN;
    platform::gpu::D3DFORMAT load = platform::gpu::D3DFMT_UNKNOWN;
    platform::gpu::D3DFORMAT depth = platform::gpu::D3DFMT_UNKNOWN;
};

class v3d_CDrvD3dTex : public v3d_CUtilPtrBase {
public:
    ~v3d_CDrvD3dTex() override;

    /// Width, height and depth of the top level (depth 1 for 2D and cube textures); all 0 while the
    /// texture has no device object.
    virtual void GetExtent(int& width, int& height, int& depth) = 0;
    /// The device texture of any kind; null while there is none.
    virtual platform::gpu::IDirect3DBaseTexture9* GetBaseTex() = 0;
    /// The 2D device texture; null for other kinds and while there is none.
    virtual platform::gpu::IDirect3DTexture9* GetD3dTex() = 0;
    /// The top-level surface to render or copy into: of the 2D texture, or of the cube face (0 to 5 in
    /// the engine's face order: -x, +x, -y, +y, -z, +z). Null where there is none.
    virtual v3d_CDrvDxCom<platform::gpu::IDirect3DSurface9> GetTargetSurface(int face);
    /// Writes width by height by depth pixels into the level (and, for cubes, the face in the engine's
    /// order) from its top left corner, as far as both extents reach; a texture with a mipmap chain
    /// written at its top level makes its lower levels from it. Pixel data shorter than the extents
    /// say writes nothing. True when the texture's device object was replaced, so that samplers
    /// holding the old one must bind again.
    virtual bool Update(int face, int level, int width, int height, int depth, std::span<const std::uint32_t> pixels);
    /// A copy of the top level; part picks the cube face (engine order) or the volume slice. Null
    /// without a device object or for a format that cannot be read back.
    virtual v3d_CUtilPtr<v3d_CUtilBitmap> GetBitmap(int part);
    /// After a device reset: make again whatever device objects the reset took away.
    virtual void OnDeviceReset();
    /// Asks the device to keep the texture in video memory; nothing by default.
    virtual void Preload();
};

/// Cube face of the engine's order (-x, +x, -y, +y, -z, +z) in the device's (+x, -x, +y, -y, +z, -z);
/// faces outside 0 to 5 are the first.
platform::gpu::D3DCUBEMAP_FACES v3d_DrvD3dCubeFace(int engineFace);
