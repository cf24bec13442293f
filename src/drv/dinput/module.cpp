/*
 * Publishes the DirectInput input manager as component "inputmgr" of module "drv_dinput"; the
 * entry point and the plain table share one list.
 */
#include "drv/dinput/module.h"

#include "drv/dinput/input_mgr.h"

namespace {

constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CDrvDinputInputMgr>("inputmgr"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_DrvDinputEntry(const char* buildTag) {
    // Built on the first call and reused by later ones.
    static v3d_CCompTableModule module("drv_dinput", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_DrvDinputComponents() {
    return kComponents;
}
