/// The Direct3D driver module "drv_d3d": its entry function, which the application shell registers
/// under the module's name, and its component table, which knows "gfxmgr" (drv/d3d/gfx_mgr.h).
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_DrvD3dEntry(const char* buildTag);

v3d_CompTable v3d_DrvD3dComponents();
