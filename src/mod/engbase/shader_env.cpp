/*
 * Makes a child shader through a standard factory that is built over this environment and passed
 * in both factory places of the call.
 */
#include "mod/engbase/shader_env.h"

#include "frm/eng/res/std_factories.h"

void v3d_CModEngBaseShaderEnv::CreateShaderDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                                               const v3d_CUtilStr& typeName, v3d_CUtilQlmChunk* params) {
    const v3d_CUtilPtr<v3d_CEngFrmStdShaderFactory> factory(new v3d_CEngFrmStdShaderFactory(this));
    result = v3d_EngCreateShaderDef(factory.Get(), info, {}, typeName, factory.Get(), params);
}
