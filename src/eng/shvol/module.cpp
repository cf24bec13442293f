#include "eng/shvol/module.h"

#include "eng/shvol/shvol_factory.h"

namespace {

// Configuration names the component by this text: it never changes.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CEngShaderShVolShaderFactory>("shaderfactory"),
};

}  // namespace

v3d_CEngShaderShVolCompFactory::v3d_CEngShaderShVolCompFactory(v3d_CCompModuleEnv* env)
    : v3d_CCompTableFactory(kComponents, env) {}

v3d_CEngShaderShVolModuleEntry::v3d_CEngShaderShVolModuleEntry()
    : v3d_CCompTableModule("eng_shader_shvol", kComponents) {}

v3d_CUtilPtr<v3d_CCompFactory> v3d_CEngShaderShVolModuleEntry::CreateFactory(v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                                                                             v3d_CCompModuleEnv* env, int) {
    return new v3d_CEngShaderShVolCompFactory(env);
}

v3d_CCompModuleEntry* v3d_EngShaderShVolEntry(const char* buildTag) {
    static v3d_CEngShaderShVolModuleEntry module;
    return module.Admit(buildTag);
}

v3d_CompTable v3d_EngShaderShVolComponents() {
    return kComponents;
}
