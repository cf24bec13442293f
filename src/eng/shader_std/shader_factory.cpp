#include "eng/shader_std/shader_factory.h"

#include "eng/shader_std/basic_shader.h"
#include "eng/shader_std/light_shader.h"
#include "eng/shader_std/paint_light_shader.h"

namespace {

// Shader files name the types by these texts: they never change.
constexpr std::string_view kTypeNames[] = {"light", "paintlight", "basic"};

}  // namespace

void v3d_CEngShaderStdFactory::SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr&) {
    m_env = env;
}

void v3d_CEngShaderStdFactory::CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                                         const v3d_CUtilStr& resBase, const v3d_CUtilStr& typeName,
                                         v3d_CEngShaderFactory* childFactory, const v3d_CUtilQlmChunk* params) {
    result = nullptr;
    if (!m_env) return;
    if (typeName == "light")
        result = new v3d_CEngShaderStdLightDef(m_env->GetMsgHandler(), params);
    else if (typeName == "paintlight")
        result = new v3d_CEngShaderStdPaintLightDef(m_env.Get(), resBase, childFactory, params);
    else if (typeName == "basic")
        result = new v3d_CEngShaderStdBasicDef(m_env.Get(), info, params);
    else
        v3d_EngReportUnknownShader(m_env->GetMsgHandler(), info, typeName);
}

std::span<const std::string_view> v3d_CEngShaderStdFactory::GetTypeNames() const {
    return kTypeNames;
}
