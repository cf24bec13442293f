#include "eng/special/module.h"

#include "eng/special/shader_factory.h"

namespace {

// Configuration names the component by this text: it never changes.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CEngShaderSpecialShaderFactory>("shaderfactory"),
};

}  // namespace

v3d_CEngShaderSpecialCompFactory::v3d_CEngShaderSpecialCompFactory(v3d_CCompModuleEnv* env)
    : v3d_CCompTableFactory(kComponents, env) {}

v3d_CEngShaderSpecialModuleEntry::v3d_CEngShaderSpecialModuleEntry()
    : v3d_CCompTableModule("eng_shader_special", kComponents) {}

v3d_CUtilPtr<v3d_CCompFactory> v3d_CEngShaderSpecialModuleEntry::CreateFactory(v3d_CUtilMsgHandler*,
                                                                               const v3d_CUtilStr&,
                                                                               v3d_CCompModuleEnv* env, int) {
    return new v3d_CEngShaderSpecialCompFactory(env);
}

v3d_CCompModuleEntry* v3d_EngShaderSpecialEntry(const char* buildTag) {
    static v3d_CEngShaderSpecialModuleEntry module;
    return module.Admit(buildTag);
}

v3d_CompTable v3d_EngShaderSpecialComponents() {
    return kComponents;
}
