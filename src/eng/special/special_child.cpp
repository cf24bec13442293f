/*
 * Makes a wrapped child shader and carries it through the same stages as its wrapper: definition,
 * graphics side, instance and job. Each stage takes the result of the one before and turns null
 * into null, so wrappers need no error path of their own. The wrapping instance forwards its calls
 * under the same rule.
 */
#include "eng/special/special_child.h"

#include "drv/interf/gfx_eng.h"

v3d_CUtilPtr<v3d_CEngShaderDef> EngSpecial_ReadChild(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                     v3d_CUtilQlmExtract& fields) {
    v3d_CUtilStr type, typeInfo;
    fields.ExtractStr(type, typeInfo, "child_type", true, {});
    // Both fields are extracted before the type is looked at, so the parameter chunk is read even
    // when no child can be made.
    const v3d_CUtilQlmChunkPtr param = fields.ExtractChunk("child_param", true);
    v3d_CUtilPtr<v3d_CEngShaderDef> child;
    // The child is made at its own type's position, so that an unknown type is told where it is named.
    if (env != nullptr && !type.IsEmpty())
        env->CreateShaderDef(child, typeInfo.IsEmpty() ? info : typeInfo, type, param.Get());
    return child;
}

v3d_CUtilPtr<v3d_CEngShaderGfx> EngSpecial_ChildGfx(v3d_CEngShaderDef* child, v3d_CUtilNotifyStore* changes,
                                                    v3d_CEngGfxEnv* gfxEnv) {
    v3d_CUtilPtr<v3d_CEngShaderGfx> gfx;
    // The result pointer starts out null and is filled by the child, so a missing child and one
    // that sets nothing look the same to the caller.
    if (child != nullptr) child->CreateGfx(gfx, changes, gfxEnv);
    return gfx;
}

v3d_CUtilPtr<v3d_CEngShaderInst> EngSpecial_ChildInst(v3d_CEngShaderGfx* child, int instId) {
    v3d_CUtilPtr<v3d_CEngShaderInst> inst;
    if (child != nullptr) child->CreateInst(inst, instId);
    return inst;
}

void v3d_CEngSpecialWrapInst::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngSpecialWrapInst::Restart() {
    if (m_child) m_child->Restart();
}

void v3d_CEngSpecialWrapInst::SetModelInst(v3d_CEngModelInst* modelInst) {
    if (m_child) m_child->SetModelInst(modelInst);
}

void v3d_CEngSpecialWrapInst::SetQueryResult(v3d_CEngRenderJob* job) {
    if (m_child) m_child->SetQueryResult(job);
}

v3d_CEngShaderJob* v3d_CEngSpecialWrapInst::CreateChildJob(v3d_CEngRenderJob* job) {
    // A null job tells the wrapper that there is nothing to draw through the child, so it has to
    // be checked before use.
    return m_child ? m_child->CreateJob(job) : nullptr;
}

void EngSpecial_SetPassStencil(const v3d_CEngRenderJobCtx& jobCtx) {
    if (jobCtx.gfx == nullptr) return;
    const auto func = static_cast<v3d_DrvGfxCompare>(jobCtx.stencilFunc);
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    // The same comparison is passed twice and all six operations are Keep, so pixels are tested
    // against the job's reference while the stencil values stay as they are.
    jobCtx.gfx->SetStencil(jobCtx.stencilMask, jobCtx.stencilRef, func, func, 0, keep, keep, keep, keep, keep, keep);
}
