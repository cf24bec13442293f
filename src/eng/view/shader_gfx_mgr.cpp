/*
 * Looks the definition up by id in the definition manager; the object that comes with the command
 * is ignored.
 */
#include "eng/view/shader_gfx_mgr.h"

void v3d_CEngEmpShaderGfxMgr::CreateShader(int id, const v3d_CUtilStr& /*context*/, const v3d_CUtilStr& /*name*/,
                                           v3d_CEngShaderDef* /*object*/) {
    v3d_CUtilPtr<v3d_CEngShaderGfx> gfx;
    if (v3d_CEngShaderDef* def = m_shaderDefs ? m_shaderDefs->GetAt(id) : nullptr)
        def->CreateGfx(gfx, nullptr, m_access != nullptr ? m_access->GetGfxEnv() : nullptr);
    // Stored even when null, so a repeated create never leaves the old object.
    m_objects.SetAtGrow(id, gfx.Get());
}
