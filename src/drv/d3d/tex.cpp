#include "drv/d3d/tex.h"

using namespace platform::gpu;

v3d_CDrvD3dTex::~v3d_CDrvD3dTex() = default;

v3d_CDrvDxCom<IDirect3DSurface9> v3d_CDrvD3dTex::GetTargetSurface(int) {
    v3d_CDrvDxCom<IDirect3DSurface9> surface;
    IDirect3DTexture9* texture = GetD3dTex();
    if (texture != nullptr && FAILED(texture->GetSurfaceLevel(0, surface.Out()))) surface.Reset();
    return surface;
}

void v3d_CDrvD3dTex::OnDeviceReset() {}

void v3d_CDrvD3dTex::Preload() {}
