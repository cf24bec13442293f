/// One occlusion query of the Direct3D driver, held by the engine while its visibility test runs,
/// while its result waits to be read and while it waits to be used again (drv/d3d/gfx_eng.h).
#pragma once

#include "drv/d3d/dx_com.h"
#include "platform/gpu/d3d9.h"
#include "util/base/ptr.h"

class v3d_CDrvD3dGfxEngVisib : public v3d_CUtilPtrBase {
public:
    explicit v3d_CDrvD3dGfxEngVisib(platform::gpu::IDirect3DQuery9* adopted) { query.Adopt(adopted); }
    ~v3d_CDrvD3dGfxEngVisib() override;

    v3d_CDrvDxCom<platform::gpu::IDirect3DQuery9> query;
};
