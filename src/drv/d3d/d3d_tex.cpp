// The texture operations: creation from properties and from image files, binding, update, read-back
// and destruction. Until they are built they make nothing and bind nothing.
#include "drv/d3d/gfx_eng.h"
#include "util/cont/bitmap.h"

int v3d_CDrvD3dGfxEng::CreateTex(const v3d_CUtilStr&, v3d_DrvGfxTexProp, int, int, int) {
    return 0;
}

int v3d_CDrvD3dGfxEng::CreateTexStream(const v3d_CUtilStr&, v3d_CUtilStream*) {
    return 0;
}

v3d_CUtilPtr<v3d_CUtilBitmap> v3d_CDrvD3dGfxEng::GetTexBitmap(int, int) {
    return {};
}

void v3d_CDrvD3dGfxEng::DestroyTex(int) {}

void v3d_CDrvD3dGfxEng::SetTex(int, int) {}

void v3d_CDrvD3dGfxEng::UpdateTex(int, int, int, int, int, int, std::span<const std::uint32_t>) {}
