#include "drv/resupdate/module.h"

#include "drv/resupdate/res_mgr.h"

namespace {

// Configuration names the manager by this text: it never changes.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CDrvResUpdateResMgr>("resmgr"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_DrvResUpdateEntry(const char* buildTag) {
    static v3d_CCompTableModule module("drv_resupdate", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_DrvResUpdateComponents() {
    return kComponents;
}
