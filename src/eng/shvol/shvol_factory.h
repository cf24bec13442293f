/// The shader factory of module "eng_shader_shvol": makes the four shadow-volume types ("simple",
/// "region", "occluder", "light") from their parameter chunks.
///
/// It holds the shader environment it is given (counted) and hands it to every definition. Type names
/// are compared byte for byte; any other name is reported as an unknown shader and gives null. Children
/// are made through the dispatching factory of the request.
#pragma once

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "util/base/ptr.h"

class v3d_CEngShaderShVolShaderFactory final : public v3d_CEngShaderFactory {
public:
    void SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info) override;
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory* childFactory,
                   const v3d_CUtilQlmChunk* params) override;
    std::span<const std::string_view> GetTypeNames() const override;

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
};
