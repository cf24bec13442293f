#include "game/shader/shader_factory.h"

#include <array>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "game/shader/basic_shader.h"
#include "game/shader/fullscreen_shader.h"
#include "game/shader/optics_shader.h"
#include "game/shader/particle_shader.h"
#include "game/shader/rect_shader.h"
#include "game/shader/shadow_volume_shader.h"
#include "game/shader/underwater_shader.h"

namespace {

using MakeDef = v3d_CEngShaderDef* (*)(v3d_CEngShaderEnv*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                       v3d_CEngShaderFactory*, v3d_CUtilQlmChunk*);

template <class T>
v3d_CEngShaderDef* Make(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                        v3d_CEngShaderFactory* childFactory, v3d_CUtilQlmChunk* params) {
    // Types that load resources of their own name them relative to the requester's resource base.
    if constexpr (std::is_constructible_v<T, v3d_CEngShaderEnv*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                          v3d_CUtilQlmChunk*>)
        return new T(env, info, resBase, params);
    else
        return new T(env, info, childFactory, params);
}

struct TypeEntry {
    std::string_view name;
    MakeDef make;
};

// Shader files name the types by these texts: they never change.
constexpr TypeEntry kTypes[] = {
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
    result = nullptr;
    if (!m_env) return;
    // The extractor sorts the chunk's fields in place; the chunk is the caller's to lend for that.
    auto* chunk = const_cast<v3d_CUtilQlmChunk*>(params);
    for (const TypeEntry& type : kTypes) {
        if (type.name == typeName.View()) {
            result = type.make(m_env.Get(), info, resBase, childFactory, chunk);
            return;
        }
    }
    v3d_EngReportUnknownShader(m_env->GetMsgHandler(), info, typeName);
}

std::span<const std::string_view> zt_CEngShaderCompFactory::GetTypeNames() const {
    static constexpr auto kNames = [] {
        std::array<std::string_view, std::size(kTypes)> names{};
        for (std::size_t i = 0; i < names.size(); ++i) names[i] = kTypes[i].name;
        return names;
    }();
    return kNames;
}
