/// The Direct3D driver's texture objects as the engine sees them: what a texture kind must answer so
/// that the engine can render into it, copy into it, bind it, size it and bring it through a device
/// reset. The kinds themselves (standard, cube, volume and video textures) derive from this and are
/// made by the texture operations.
///
/// Ownership: the engine's texture table holds one reference to each texture; the sampler tables hold
/// plain pointers that the engine clears before a texture can die. A texture holds its device objects
/// through `v3d_CDrvDxCom` and may answer null while it has none (after a failed creation).
#pragma once

#include "drv/d3d/dx_call.h"
#include "drv/d3d/dx_com.h"
#include "platform/gpu/d3d9.h"
#include "util/base/ptr.h"

/// What the textures of one engine share: the device they are made on, how device calls are
/// reported and what the device supports. Built after the device exists; the device reference is
/// dropped when the engine releases its device.
class v3d_CDrvD3dGfxEngTexEnv : public v3d_CUtilPtrBase {
public:
    v3d_CDrvDxCom<platform::gpu::IDirect3DDevice9> device;
    v3d_CDrvD3dTrace trace;
    bool cubeTextures = false;
    bool volumeTextures = false;
};

class v3d_CDrvD3dTex : public v3d_CUtilPtrBase {
public:
    ~v3d_CDrvD3dTex() override;

    /// Width, height and depth of the top level (depth 1 for 2D and cube textures).
    virtual void GetExtent(int& width, int& height, int& depth) = 0;
    /// The device texture of any kind; null while there is none.
    virtual platform::gpu::IDirect3DBaseTexture9* GetBaseTex() = 0;
    /// The 2D device texture; null for other kinds and while there is none.
    virtual platform::gpu::IDirect3DTexture9* GetD3dTex() = 0;
    /// The top-level surface to render or copy into: of the 2D texture, or of the cube face (0 to 5 in
    /// the engine's face order: -x, +x, -y, +y, -z, +z). Null where there is none.
    virtual v3d_CDrvDxCom<platform::gpu::IDirect3DSurface9> GetTargetSurface(int face);
    /// After a device reset: make again whatever device objects the reset took away.
    virtual void OnDeviceReset();
    /// Asks the device to keep the texture in video memory; nothing by default.
    virtual void Preload();
};
