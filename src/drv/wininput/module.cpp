/*
 * Publishes the input manager as component "inputmgr" of the module "drv_wininput", through one
 * module object that is built on the first entry call and shared by later ones.
 */
#include "drv/wininput/module.h"

#include "drv/wininput/input_mgr.h"

namespace {

constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CDrvWinInputInputMgr>("inputmgr"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_DrvWinInputEntry(const char* buildTag) {
    static v3d_CCompTableModule module("drv_wininput", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_DrvWinInputComponents() {
    return kComponents;
}
