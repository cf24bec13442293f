/*
 * Turns a type name and a parameter chunk into a shader definition through one constant table. Its
 * rows instantiate the same template and differ in definition class, parameter reader and whether
 * a child is made. SetEnv supplies the environment; a definition made before that call receives
 * null for it.
 */
#include "eng/shvol/shvol_factory.h"

#include "eng/interf/shader_table.h"
#include "eng/shvol/shvol_light.h"
#include "eng/shvol/shvol_occluder.h"
#include "eng/shvol/shvol_region.h"
#include "eng/shvol/shvol_simple.h"
#include "util/quilm/extract.h"

namespace {

template <class Def, class Reader>
v3d_CUtilPtr<v3d_CEngShaderDef> MakeDef(const v3d_CEngShaderMakeArgs& a, bool hasChild, Reader read) {
    // Without an environment the extractor gets a null message handler and the fields are still
    // read.
    v3d_CUtilQlmExtract fields(a.env != nullptr ? a.env->GetMsgHandler() : nullptr, a.params);
    v3d_CUtilPtr<v3d_CEngShaderDef> child;
    // The region row passes false, so its definition receives a null child.
    if (hasChild) child = ShVol_ReadChild(fields, a.resBase, a.childFactory);
    return new Def(a.env, read(fields), child);
}

// Shader files name the types by these texts: they never change.
constexpr v3d_EngShaderTypeRow kTypes[] = {
    {"simple",
     [](const v3d_CEngShaderMakeArgs& a) { return MakeDef<v3d_CEngShaderShVolSimpleDef>(a, true, ShVol_ReadSimple); }},
    {"region",
     [](const v3d_CEngShaderMakeArgs& a) { return MakeDef<v3d_CEngShaderShVolRegionDef>(a, false, ShVol_ReadRegion); }},
    {"occluder",
     [](const v3d_CEngShaderMakeArgs& a) {
         return MakeDef<v3d_CEngShaderShVolOccluderDef>(a, true, ShVol_ReadOccluder);
     }},
    {"light",
     [](const v3d_CEngShaderMakeArgs& a) { return MakeDef<v3d_CEngShaderShVolLightDef>(a, true, ShVol_ReadLight); }},
};

}  // namespace

void v3d_CEngShaderShVolShaderFactory::SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr&) {
    m_env = env;
}

void v3d_CEngShaderShVolShaderFactory::CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                                                 const v3d_CUtilStr& resBase, const v3d_CUtilStr& typeName,
                                                 v3d_CEngShaderFactory* childFactory, const v3d_CUtilQlmChunk* params) {
    // The volumes' definitions are made, and report, also without an environment.
    const v3d_CEngShaderMakeArgs args{m_env.Get(), info, resBase, childFactory, const_cast<v3d_CUtilQlmChunk*>(params)};
    // The lookup walks the same table that GetTypeNames reads, so a new row needs no second list.
    result = v3d_EngShaderTableCreate(kTypes, args, typeName);
}

std::span<const std::string_view> v3d_CEngShaderShVolShaderFactory::GetTypeNames() const {
    // Static storage keeps the returned span valid after the call.
    static constexpr auto kNames = v3d_EngShaderTableNames(kTypes);
    return kNames;
}
