#include "eng/shvol/shvol_factory.h"

#include "eng/shvol/shvol_light.h"
#include "eng/shvol/shvol_occluder.h"
#include "eng/shvol/shvol_region.h"
#include "eng/shvol/shvol_simple.h"
#include "util/quilm/extract.h"

namespace {

// Shader files name the types by these texts: they never change.
constexpr std::string_view kTypeNames[] = {"simple", "region", "occluder", "light"};

template <class Def, class Reader>
v3d_CUtilPtr<v3d_CEngShaderDef> MakeDef(v3d_CEngShaderEnv* env, v3d_CUtilQlmChunk* params, const v3d_CUtilStr& resBase,
                                        v3d_CEngShaderFactory* childFactory, bool hasChild, Reader read) {
    v3d_CUtilQlmExtract fields(env != nullptr ? env->GetMsgHandler() : nullptr, params);
    v3d_CUtilPtr<v3d_CEngShaderDef> child;
    if (hasChild) child = ShVol_ReadChild(fields, resBase, childFactory);
    return new Def(env, read(fields), child);
}

}  // namespace

void v3d_CEngShaderShVolShaderFactory::SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr&) {
    m_env = env;
}

void v3d_CEngShaderShVolShaderFactory::CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                                                 const v3d_CUtilStr& resBase, const v3d_CUtilStr& typeName,
                                                 v3d_CEngShaderFactory* childFactory, const v3d_CUtilQlmChunk* params) {
    v3d_CEngShaderEnv* env = m_env.Get();
    auto* chunk = const_cast<v3d_CUtilQlmChunk*>(params);
    if (typeName == "simple")
        result = MakeDef<v3d_CEngShaderShVolSimpleDef>(env, chunk, resBase, childFactory, true, ShVol_ReadSimple);
    else if (typeName == "region")
        result = MakeDef<v3d_CEngShaderShVolRegionDef>(env, chunk, resBase, childFactory, false, ShVol_ReadRegion);
    else if (typeName == "occluder")
        result = MakeDef<v3d_CEngShaderShVolOccluderDef>(env, chunk, resBase, childFactory, true, ShVol_ReadOccluder);
    else if (typeName == "light")
        result = MakeDef<v3d_CEngShaderShVolLightDef>(env, chunk, resBase, childFactory, true, ShVol_ReadLight);
    else {
        result = nullptr;
        v3d_EngReportUnknownShader(env != nullptr ? env->GetMsgHandler() : nullptr, info, typeName);
    }
}

std::span<const std::string_view> v3d_CEngShaderShVolShaderFactory::GetTypeNames() const {
    return kTypeNames;
}
