/*
 * Lists the two resource managers of this module under their configuration names and hands the
 * table out in two ways: wrapped in a module entry, or bare.
 */
#include "drv/stdres/module.h"

#include "drv/stdres/res_mgr_dispatch.h"
#include "drv/stdres/res_mgr_file.h"

namespace {

// Configuration names the managers by these texts: they never change.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CDrvStdResResMgrDispatch>("resmgr_dispatch"),
    v3d_CompEntry<v3d_CDrvStdResResMgrFile>("resmgr_file"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_DrvStdResEntry(const char* buildTag) {
    static v3d_CCompTableModule module("drv_stdres", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_DrvStdResComponents() {
    return kComponents;
}
