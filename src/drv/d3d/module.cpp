/*
 * Builds the module object on the first entry call, over the component table that the second
 * function also hands out.
 */
#include "drv/d3d/module.h"

#include "drv/d3d/gfx_mgr.h"

namespace {

constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CDrvD3dGfxMgr>("gfxmgr"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_DrvD3dEntry(const char* buildTag) {
    static v3d_CCompTableModule module("drv_d3d", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_DrvD3dComponents() {
    return kComponents;
}
