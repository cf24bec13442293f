/*
 * Publishes the detecting graphics manager as component "gfxmgr" of module "drv_gfxdetect", with
 * one list behind both functions.
 */
#include "drv/gfxdetect/module.h"

#include "drv/gfxdetect/gfx_mgr.h"

namespace {

constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CDrvGfxDetectGfxMgr>("gfxmgr"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_DrvGfxDetectEntry(const char* buildTag) {
    // One module object serves all calls; each call's build tag goes through `Admit`.
    static v3d_CCompTableModule module("drv_gfxdetect", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_DrvGfxDetectComponents() {
    return kComponents;
}
