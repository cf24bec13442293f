/// The shader factory of the game's module "eng_shader_zantor" (component "shaderfactory"): makes the
/// definitions of the game's shader types from their parameter chunks. The seven types, in the order
/// their names are compared and `GetTypeNames` lists them: "optics_tex_size", "basic", "partic",
/// "rect", "shvol_simple", "fullscreen" and "underwater".
///
/// The factory holds the shader environment (counted) that `SetEnv` hands it; every definition keeps
/// what it needs of it. Failure: any other type name (also one that differs only in letter case) is
/// the one "unknown shader" report and gives null; without an environment nothing is made.
#pragma once

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "util/base/ptr.h"

class zt_CEngShaderCompFactory final : public v3d_CEngShaderFactory {
public:
    void SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info) override;
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory* childFactory,
                   const v3d_CUtilQlmChunk* params) override;
    std::span<const std::string_view> GetTypeNames() const override;

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
};
