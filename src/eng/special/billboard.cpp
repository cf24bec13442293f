/*
 * Wraps a child shader and turns its instances toward the camera. The definition reads the child
 * and two flags, and the flags pass unchanged through the graphics side to the instance, whose
 * CreateJob rewrites the job's rotation. Bounds, method bits and notices come from the child, with
 * additions where the turn needs them.
 */
#include "eng/special/billboard.h"

#include "eng/special/special_math.h"

v3d_CEngShaderJob* v3d_CEngShaderSpecialBillboardInst::CreateJob(v3d_CEngRenderJob* job) {
    v3d_CEngShaderJob* childJob = CreateChildJob(job);
    // The child creates its job before the turn, so during that call it sees the original
    // rotation. The turn replaces q and leaves the translation alone, and it is applied even when
    // the child returned no job.
    if (job != nullptr) job->transf.q = EngSpecial_BillboardTurn(m_flags, job->transf.t, job->transf.q);
    return childJob;
}

void v3d_CEngShaderSpecialBillboardGfx::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderSpecialBillboardGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) {
    result = new v3d_CEngShaderSpecialBillboardInst(EngSpecial_ChildInst(m_child.Get(), instId).Get(), m_flags);
}

v3d_CEngShaderSpecialBillboardDef::v3d_CEngShaderSpecialBillboardDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                                     v3d_CUtilQlmChunk* params) {
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), params);
    m_child = EngSpecial_ReadChild(env, info, fields);
    // The two flags are independent bits, so a billboard can be both axial and viewpoint oriented.
    if (fields.ExtractBool("axial", false, false)) m_flags |= static_cast<std::uint32_t>(v3d_EngBillboardFlag::Axial);
    if (fields.ExtractBool("viewpoint_oriented", false, false))
        m_flags |= static_cast<std::uint32_t>(v3d_EngBillboardFlag::ViewpointOriented);
    fields.Finish();
}

// The flags do not change after construction, so the child is the one source of change to observe.
void v3d_CEngShaderSpecialBillboardDef::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderSpecialBillboardDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                                 v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
    // Both outputs are cleared first, so a billboard without a child reports an empty bound at the
    // origin.
    centre = {};
    halfExtents = {};
    if (!m_child) return;
    m_child->GetBound(centre, halfExtents, params, modelDef, finalData);
    EngSpecial_BillboardBound(m_flags, centre, halfExtents);
}

std::uint32_t v3d_CEngShaderSpecialBillboardDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                               bool finalData) {
    const std::uint32_t child = m_child ? m_child->GetMethodMask(params, modelDef, finalData) : 0u;
    // PaintMain is set whatever the child answers, even when there is no child.
    return child | static_cast<std::uint32_t>(v3d_EngKind::PaintMain) | v3d_EngModelMethods(modelDef, finalData);
}

void v3d_CEngShaderSpecialBillboardDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result,
                                                  v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv) {
    // The temporary pointer keeps the child's graphics side alive until the end of the statement,
    // by which time the new object's m_child holds it.
    result = new v3d_CEngShaderSpecialBillboardGfx(EngSpecial_ChildGfx(m_child.Get(), changes, gfxEnv).Get(), m_flags);
}
