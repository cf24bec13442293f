#include "eng/model_pvs/module.h"

#include "eng/model_pvs/pvs_model.h"

namespace {

// Configuration names the component by this text: it never changes.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CEngModelPvsModelFactory>("modelfactory"),
};

}  // namespace

v3d_CEngModelPvsCompFactory::v3d_CEngModelPvsCompFactory(v3d_CCompModuleEnv* env)
    : v3d_CCompTableFactory(kComponents, env) {}

v3d_CEngModelPvsModuleEntry::v3d_CEngModelPvsModuleEntry() : v3d_CCompTableModule("eng_model_pvs", kComponents) {}

v3d_CUtilPtr<v3d_CCompFactory> v3d_CEngModelPvsModuleEntry::CreateFactory(v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                                                                          v3d_CCompModuleEnv* env, int) {
    return new v3d_CEngModelPvsCompFactory(env);
}

v3d_CCompModuleEntry* v3d_EngModelPvsEntry(const char* buildTag) {
    static v3d_CEngModelPvsModuleEntry module;
    return module.Admit(buildTag);
}

v3d_CompTable v3d_EngModelPvsComponents() {
    return kComponents;
}
