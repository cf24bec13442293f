#include "eng/model/module.h"

#include "eng/model/model_factory.h"

namespace {

// Configuration names the component by this text: it never changes.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CEngModelStdModelFactory>("modelfactory"),
};

}  // namespace

v3d_CEngModelStdCompFactory::v3d_CEngModelStdCompFactory(v3d_CCompModuleEnv* env)
    : v3d_CCompTableFactory(kComponents, env) {}

v3d_CEngModelStdModuleEntry::v3d_CEngModelStdModuleEntry() : v3d_CCompTableModule("eng_model_std", kComponents) {}

v3d_CUtilPtr<v3d_CCompFactory> v3d_CEngModelStdModuleEntry::CreateFactory(v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                                                                          v3d_CCompModuleEnv* env, int) {
    return new v3d_CEngModelStdCompFactory(env);
}

v3d_CCompModuleEntry* v3d_EngModelStdEntry(const char* buildTag) {
    static v3d_CEngModelStdModuleEntry module;
    return module.Admit(buildTag);
}

v3d_CompTable v3d_EngModelStdComponents() {
    return kComponents;
}
