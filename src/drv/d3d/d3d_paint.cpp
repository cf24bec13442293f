// Drawing: prepared batches, the conversion of draw records into device buffers and the draw calls.
// Until they are built nothing is prepared and nothing is drawn.
#include "drv/d3d/gfx_eng.h"

int v3d_CDrvD3dGfxEng::CreateBatch(const v3d_CDrvGfxDrawRec&) {
    return 0;
}

void v3d_CDrvD3dGfxEng::Paint(const v3d_CDrvGfxDrawRec*, int) {}

void v3d_CDrvD3dGfxEng::ReleaseDynBufs() {}
