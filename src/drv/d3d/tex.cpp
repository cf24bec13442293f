/*
 * Supplies the default answers of a texture that cannot be updated or read back, and translates
 * cube faces between the engine's order and the device's.
 */
#include "drv/d3d/tex.h"

#include "util/cont/bitmap.h"

using namespace platform::gpu;

v3d_CDrvD3dGfxEngTexEnv::~v3d_CDrvD3dGfxEngTexEnv() = default;

v3d_CDrvD3dTex::~v3d_CDrvD3dTex() = default;

v3d_CDrvDxCom<IDirect3DSurface9> v3d_CDrvD3dTex::GetTargetSurface(int) {
    v3d_CDrvDxCom<IDirect3DSurface9> surface;
    IDirect3DTexture9* texture = GetD3dTex();
    if (texture != nullptr && FAILED(texture->GetSurfaceLevel(0, surface.Out()))) surface.Reset();
    return surface;
}

bool v3d_CDrvD3dTex::Update(int, int, int, int, int, std::span<const std::uint32_t>) {
    return false;
}

v3d_CUtilPtr<v3d_CUtilBitmap> v3d_CDrvD3dTex::GetBitmap(int) {
    return {};
}

void v3d_CDrvD3dTex::OnDeviceReset() {}

void v3d_CDrvD3dTex::Preload() {}

D3DCUBEMAP_FACES v3d_DrvD3dCubeFace(int engineFace) {
    // Both orders pair the faces of an axis; the engine puts the negative one first.
    if (engineFace < 0 || engineFace > 5) return D3DCUBEMAP_FACE_POSITIVE_X;
    // Flipping the lowest bit swaps the two faces of an axis: engine face 0 (-x) becomes 1, the
    // device's -x, and 3 (+y) becomes 2.
    return static_cast<D3DCUBEMAP_FACES>(engineFace ^ 1);
}
