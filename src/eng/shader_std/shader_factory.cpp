/*
 * Maps type names to definitions through one constant table, which serves both creation and the
 * list of names, so a new row shows up in both. SetEnv must come before CreateDef, since the rows
 * use the environment unchecked.
 */
#include "eng/shader_std/shader_factory.h"

#include "eng/interf/shader_table.h"
#include "eng/shader_std/basic_shader.h"
#include "eng/shader_std/light_shader.h"
#include "eng/shader_std/paint_light_shader.h"

namespace {

// Shader files name the types by these texts: they never change.
constexpr v3d_EngShaderTypeRow kTypes[] = {
    {"light",
     [](const v3d_CEngShaderMakeArgs& a) -> v3d_CUtilPtr<v3d_CEngShaderDef> {
         return new v3d_CEngShaderStdLightDef(a.env->GetMsgHandler(), a.params);
     }},
    {"paintlight",
     [](const v3d_CEngShaderMakeArgs& a) -> v3d_CUtilPtr<v3d_CEngShaderDef> {
         // Only this type takes the child factory and resource base, which it needs to make the
         // light it wraps.
         return new v3d_CEngShaderStdPaintLightDef(a.env, a.resBase, a.childFactory, a.params);
     }},
    {"basic",
     [](const v3d_CEngShaderMakeArgs& a) -> v3d_CUtilPtr<v3d_CEngShaderDef> {
         return new v3d_CEngShaderStdBasicDef(a.env, a.info, a.params);
     }},
};

}  // namespace

void v3d_CEngShaderStdFactory::SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr&) {
    m_env = env;
}

void v3d_CEngShaderStdFactory::CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                                         const v3d_CUtilStr& resBase, const v3d_CUtilStr& typeName,
                                         v3d_CEngShaderFactory* childFactory, const v3d_CUtilQlmChunk* params) {
    // Cleared before the environment check, so a failed call never leaves an earlier definition in
    // the caller's pointer.
    result = nullptr;
    if (!m_env) return;
    const v3d_CEngShaderMakeArgs args{m_env.Get(), info, resBase, childFactory, const_cast<v3d_CUtilQlmChunk*>(params)};
    result = v3d_EngShaderTableCreate(kTypes, args, typeName);
}

std::span<const std::string_view> v3d_CEngShaderStdFactory::GetTypeNames() const {
    // Static because the returned span only points at the names; a local array would be gone on
    // return.
    static constexpr auto kNames = v3d_EngShaderTableNames(kTypes);
    return kNames;
}
