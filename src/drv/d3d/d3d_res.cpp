// The ids of programs, video textures and batches: creation and destruction. Until they are built
// they make nothing.
#include "drv/d3d/gfx_eng.h"

int v3d_CDrvD3dGfxEng::CreateProg(const v3d_CUtilStr&, v3d_CUtilQlmChunk*, v3d_CUtilNotifyStore*) {
    return 0;
}

void v3d_CDrvD3dGfxEng::DestroyProg(int) {}

int v3d_CDrvD3dGfxEng::CreateVideoTex(const v3d_CUtilStr&, v3d_CDrvVideo*) {
    return 0;
}

void v3d_CDrvD3dGfxEng::DestroyBatch(int) {}
