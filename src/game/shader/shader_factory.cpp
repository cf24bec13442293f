/*
 * Turns a shader type name and its parameters into a definition object through one fixed table.
 * Each row pairs a name with an instantiation of Make, which picks the constructor form the type
 * offers; CreateDef looks the name up, and GetTypeNames lists the same rows. SetEnv has to come
 * first, because CreateDef makes nothing without an environment.
 */
#include "game/shader/shader_factory.h"

#include <array>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "eng/interf/shader_table.h"
#include "game/shader/basic_shader.h"
#include "game/shader/fullscreen_shader.h"
#include "game/shader/optics_shader.h"
#include "game/shader/particle_shader.h"
#include "game/shader/rect_shader.h"
#include "game/shader/shadow_volume_shader.h"
#include "game/shader/underwater_shader.h"

namespace {

// The choice falls at compile time: a type that accepts a string as its third argument gets the
// resource base, and any other must accept the child factory there or it does not compile.
template <class T>
v3d_CUtilPtr<v3d_CEngShaderDef> Make(const v3d_CEngShaderMakeArgs& a) {
    // Types that load resources of their own name them relative to the requester's resource base.
    if constexpr (std::is_constructible_v<T, v3d_CEngShaderEnv*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                          v3d_CUtilQlmChunk*>)
        return new T(a.env, a.info, a.resBase, a.params);
    else
        return new T(a.env, a.info, a.childFactory, a.params);
}

// Shader files name the types by these texts: they never change.
constexpr v3d_EngShaderTypeRow kTypes[] = {
    {"optics_tex_size", Make<ShaderZantorOpticsTexSizeDef>},
    {"basic", Make<ShaderZantorBasicDef>},
    {"partic", Make<ShaderZantorParticDef>},
    {"rect", Make<ShaderZantorRectDef>},
    {"shvol_simple", Make<zt_CEngShaderShVolSimpleDef>},
    {"fullscreen", Make<ShaderZantorFullscreenDef>},
    {"underwater", Make<ShaderZantorUnderwaterDef>},
};

}  // namespace

void zt_CEngShaderCompFactory::SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr&) {
    m_env = env;
}

void zt_CEngShaderCompFactory::CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                                         const v3d_CUtilStr& resBase, const v3d_CUtilStr& typeName,
                                         v3d_CEngShaderFactory* childFactory, const v3d_CUtilQlmChunk* params) {
    // Cleared first, so that a caller's earlier definition does not survive a call that makes
    // nothing.
    result = nullptr;
    if (!m_env) return;
    const v3d_CEngShaderMakeArgs args{m_env.Get(), info, resBase, childFactory, const_cast<v3d_CUtilQlmChunk*>(params)};
    result = v3d_EngShaderTableCreate(kTypes, args, typeName);
}

std::span<const std::string_view> zt_CEngShaderCompFactory::GetTypeNames() const {
    // Static storage, because the returned span only points at the array and is used after the
    // call.
    static constexpr auto kNames = v3d_EngShaderTableNames(kTypes);
    return kNames;
}
