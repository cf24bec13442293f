/// The shader factory of `eng_shader_std` (its component "shaderfactory"): makes definitions of the
/// types "light" (light_shader.h), "paintlight" (paint_light_shader.h) and "basic" (basic_shader.h)
/// in the environment it was given.
///
/// Ownership: the factory holds its environment counted; each definition holds what it needs of it.
/// Failure: without an environment nothing is made; an unknown type is reported ("unknown_shader") to
/// the environment's message handler and gives null; field errors are the types' own reports.
#pragma once

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "util/base/ptr.h"

class v3d_CEngShaderStdFactory final : public v3d_CEngShaderFactory {
public:
    void SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info) override;
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory* childFactory,
                   const v3d_CUtilQlmChunk* params) override;
    std::span<const std::string_view> GetTypeNames() const override;

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
};
