#include "eng/special/shader_factory.h"

#include <array>
#include <iterator>
#include <string_view>

#include "eng/special/atmosph.h"
#include "eng/special/billboard.h"
#include "eng/special/glow.h"
#include "eng/special/optics_tex.h"
#include "eng/special/partic.h"
#include "eng/special/rect.h"

namespace {

using MakeDef = v3d_CEngShaderDef* (*)(v3d_CEngShaderEnv*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                       v3d_CUtilQlmChunk*);

template <class T>
v3d_CEngShaderDef* Make(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                        v3d_CUtilQlmChunk* params) {
    if constexpr (std::is_constructible_v<T, v3d_CEngShaderEnv*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                          v3d_CUtilQlmChunk*>) {
        return new T(env, info, resBase, params);
    } else {
        (void)resBase;
        return new T(env, info, params);
    }
}

struct TypeEntry {
    std::string_view name;
    MakeDef make;
};

// Shader files name the types by these texts: they never change.
constexpr TypeEntry kTypes[] = {
    {"partic", Make<v3d_CEngShaderSpecialParticDef>},       {"glow", Make<v3d_CEngShaderSpecialGlowDef>},
    {"atmosph", Make<v3d_CEngShaderSpecialAtmosphDef>},     {"optics_tex", Make<v3d_CEngShaderSpecialOpticsTexDef>},
    {"billboard", Make<v3d_CEngShaderSpecialBillboardDef>}, {"rect", Make<v3d_CEngShaderSpecialRectDef>},
};

}  // namespace

void v3d_CEngShaderSpecialShaderFactory::SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr&) {
    m_env = env;
}

void v3d_CEngShaderSpecialShaderFactory::CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                                                   const v3d_CUtilStr& resBase, const v3d_CUtilStr& typeName,
                                                   v3d_CEngShaderFactory*, const v3d_CUtilQlmChunk* params) {
    result = nullptr;
    if (!m_env) return;
    // The extractor sorts the chunk's fields in place; the chunk is the caller's to lend for that.
    auto* chunk = const_cast<v3d_CUtilQlmChunk*>(params);
    for (const TypeEntry& type : kTypes) {
        if (type.name == typeName.View()) {
            result = type.make(m_env.Get(), info, resBase, chunk);
            return;
        }
    }
    v3d_EngReportUnknownShader(m_env->GetMsgHandler(), info, typeName);
}

std::span<const std::string_view> v3d_CEngShaderSpecialShaderFactory::GetTypeNames() const {
    static constexpr auto kNames = [] {
        std::array<std::string_view, std::size(kTypes)> names{};
        for (std::size_t i = 0; i < names.size(); ++i) names[i] = kTypes[i].name;
        return names;
    }();
    return kNames;
}
