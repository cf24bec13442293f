/*
 * Offers the window context as component "ctx" through one static module, built on the first call
 * and shared by later ones.
 */
#include "drv/winctx/module.h"

#include "drv/winctx/ctx.h"

namespace {

constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CDrvWinCtxCtx>("ctx"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_DrvWinCtxEntry(const char* buildTag) {
    static v3d_CCompTableModule module("drv_winctx", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_DrvWinCtxComponents() {
    return kComponents;
}
