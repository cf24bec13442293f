/*
 * Makes the special shaders' definitions from a type name. One table pairs each name with a maker
 * function, and both CreateDef and GetTypeNames read it, so adding a row is enough to list a type
 * and make it. SetEnv has to come before CreateDef, which gives null while there is no
 * environment.
 */
#include "eng/special/shader_factory.h"

#include <array>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "eng/interf/shader_table.h"
#include "eng/special/atmosph.h"
#include "eng/special/billboard.h"
#include "eng/special/glow.h"
#include "eng/special/optics_tex.h"
#include "eng/special/partic.h"
#include "eng/special/rect.h"

namespace {

// The constructor is chosen at compile time: a type that can take the resource base gets it, and
// one like the rect definition, with three parameters, is made without it. A type with neither
// constructor does not compile.
template <class T>
v3d_CUtilPtr<v3d_CEngShaderDef> Make(const v3d_CEngShaderMakeArgs& a) {
    if constexpr (std::is_constructible_v<T, v3d_CEngShaderEnv*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                          v3d_CUtilQlmChunk*>)
        return new T(a.env, a.info, a.resBase, a.params);
    else
        return new T(a.env, a.info, a.params);
}

// Shader files name the types by these texts: they never change.
constexpr v3d_EngShaderTypeRow kTypes[] = {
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
    // Cleared first, so that a caller's earlier definition is not mistaken for the new one when
    // there is no environment.
    result = nullptr;
    if (!m_env) return;
    const v3d_CEngShaderMakeArgs args{m_env.Get(), info, resBase, nullptr, const_cast<v3d_CUtilQlmChunk*>(params)};
    result = v3d_EngShaderTableCreate(kTypes, args, typeName);
}

std::span<const std::string_view> v3d_CEngShaderSpecialShaderFactory::GetTypeNames() const {
    // Static, because the returned span only points at the names and must stay valid after the
    // call.
    static constexpr auto kNames = v3d_EngShaderTableNames(kTypes);
    return kNames;
}
