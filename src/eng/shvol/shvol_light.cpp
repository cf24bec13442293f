/*
 * Paints everything one light reaches from a single render-list entry. The definition checks the
 * driver's capabilities once, and the resulting shadow flag travels through the graphics side and
 * the instance into the job. Perform fills m_light, which the painting helpers below it all read,
 * so they can run only from inside Perform. With shadows on, the order is fixed: occluders first,
 * then the lit objects against the stencil, then the stencil cleanup. Calls that concern only the
 * wrapped shader go on to the child, which may be absent.
 */
#include "eng/shvol/shvol_light.h"

#include "drv/interf/gfx_eng.h"
#include "drv/util/quad_batch.h"
#include "eng/interf/access_int.h"
#include "eng/shvol/shvol_passes.h"
#include "eng/shvol/shvol_util.h"
#include "frm/eng/paint/cap_check.h"
#include "frm/eng/render/enum_jobs.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_jobs.h"
#include "frm/eng/render/render_list.h"

namespace {

using Cmp = v3d_DrvGfxCompare;
using Op = v3d_DrvGfxStencilOp;

// The kinds asked for when instances around the light are enumerated. PaintReached then enlists
// what it found under kPaintMain alone.
constexpr int kVisibAndPaint = int(std::uint32_t(v3d_EngKind::PaintMain) | std::uint32_t(v3d_EngKind::VisibCell));
constexpr std::uint32_t kPaintMain = std::uint32_t(v3d_EngKind::PaintMain);

}  // namespace

v3d_EngPerformValue v3d_CEngShaderShVolLightJob::EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value,
                                                             v3d_CEngRenderJob* litJob, v3d_CEngRenderList& lightList) {
    return m_child != nullptr ? m_child->EnlistLight(lightJob, value, litJob, lightList) : value;
}

void v3d_CEngShaderShVolLightJob::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                         v3d_CEngRenderList& list) {
    if (m_child != nullptr) m_child->Enlist(job, method, selector, list);
    // One shared bit is enough: a methodMask of 6 meets selector 2 (6 & 2 = 2) but not selector 1.
    // The child's entries are added either way.
    if ((selector & std::uint32_t(m_data.methodMask)) != 0)
        EngUtil_AddKeyedPass(list, job, this, m_data.keyGroup, EngUtil_JobOrderValue(*job), 0);
}

void v3d_CEngShaderShVolLightJob::PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) {
    if (m_child != nullptr) m_child->PerformLight(entry, litJob);
}

// The first parameter vector carries the light, position in xyz and range in w: {3, 0, 5, 10} is a
// light at (3, 0, 5) with range 10. The early exits hand the incoming value back; once painting
// has started the result is null, even if nothing was in reach.
v3d_EngPerformValue v3d_CEngShaderShVolLightJob::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    // A light that its own passes reach again (its methods sharing bits) must not recurse.
    if (m_performing || job == nullptr || job->jobCtx == nullptr || job->jobCtx->gfx == nullptr ||
        job->jobCtx->memStack == nullptr)
        return value;
    const auto& vectors = job->params.vectors;
    const v3d_CUtilVec4<float> entryVec = vectors.IsEmpty() ? v3d_CUtilVec4<float>{} : vectors[0];
    // The negated comparison refuses a NaN range as well as zero and negative ones.
    if (!(entryVec.w > 0)) return value;
    const auto& shapes = job->params.lightShapes;
    m_light = {job->jobCtx,
               job,
               {entryVec.x, entryVec.y, entryVec.z},
               entryVec.w,
               shapes.IsEmpty() ? nullptr : static_cast<const v3d_CUtilMat4x4<float>*>(shapes[0])};
    // Set before the pre-pass, because that pass can already reach this light's own entry.
    m_performing = true;
    // A methodPre of 0 skips the pre-pass. Its result feeds only the unshadowed paint;
    // PerformShadowed starts its lit paint from null.
    if (m_data.methodPre != 0) value = PaintReached(std::uint32_t(m_data.methodPre), value);
    if (m_shadowsOn)
        PerformShadowed();
    else
        PaintReached(std::uint32_t(m_data.methodPaint), value);
    m_performing = false;
    return nullptr;
}

v3d_CEngAccessInt* v3d_CEngShaderShVolLightJob::Access() const {
    return EngUtil_JobCtxAccess(*m_light.jobCtx);
}

// Works in two steps: the enumerator collects instance ids, then those ids are enlisted for the
// method and sorted before anything is drawn. Without an access interface the value comes back
// unchanged.
v3d_EngPerformValue v3d_CEngShaderShVolLightJob::PaintReached(std::uint32_t method, v3d_EngPerformValue value) {
    v3d_CEngRenderJobCtx& jobCtx = *m_light.jobCtx;
    v3d_CEngAccessInt* access = Access();
    if (access == nullptr) return value;
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStdLight reach(jobCtx, m_light.position, m_light.range, m_light.shape, true, nullptr, &ids);
    access->EnumInsts(reach, kVisibAndPaint);
    v3d_CEngRenderList list;
    EngUtil_EnlistIds(list, jobCtx, kPaintMain, method, {ids.GetData(), std::size_t(ids.GetCount())});
    EngUtil_SortList(list);
    return ShVol_PerformForLight(list, m_light.lightJob, value);
}

void v3d_CEngShaderShVolLightJob::PerformShadowed() {
    v3d_CEngRenderJobCtx& jobCtx = *m_light.jobCtx;
    v3d_CEngAccessInt* access = Access();
    if (access == nullptr) return;
    auto& vectors = m_light.lightJob->params.vectors;
    const int ownCount = vectors.GetCount();
    // Appended for the occluder jobs, which read x as the absolute and y as the relative maximum.
    // The index depends on what the light already carries: behind one vector the lengths land at
    // index 1, and the occluder's lengthParamSlot has to name that index.
    vectors.PushBack(*jobCtx.memStack, {m_data.maxAbsLength, m_data.maxRelLength, 0, 0});

    v3d_CEngShaderShVolEnumJobShVol shadows(m_light, m_data.maxAbsLength, m_data.maxRelLength,
                                            std::uint32_t(m_data.methodMark), std::uint32_t(m_data.methodUnmark),
                                            m_data.visibTest);
    access->EnumInsts(shadows, kVisibAndPaint);

    // stencilRef is not set here, yet it is saved with the other two so that a change made during
    // the lit paint ends at the restore below.
    const int savedFunc = jobCtx.stencilFunc;
    const int savedRef = jobCtx.stencilRef;
    const int savedMask = jobCtx.stencilMask;
    // Equal with all mask bits set lights a pixel only where the whole stencil value matches the
    // reference, so a single remaining mark rejects it.
    jobCtx.stencilFunc = int(Cmp::Equal);
    jobCtx.stencilMask = -1;
    v3d_CEngShaderShVolEnumJobPaint lit(m_light, std::uint32_t(m_data.methodPaint));
    access->EnumInsts(lit, kVisibAndPaint);
    // Has to come before the restore below, or the lit objects would be painted without the Equal
    // test.
    lit.Paint(nullptr);
    jobCtx.stencilFunc = savedFunc;
    jobCtx.stencilRef = savedRef;
    jobCtx.stencilMask = savedMask;

    // Cleanup waits until the lit paint is done, since that paint tests the marks. It also has to
    // precede the Resize, because the occluders' unmark passes read the appended lengths again.
    if (m_data.methodUnmark != 0)
        shadows.Unmark();
    else
        ResetStencil();
    // Drops the appended lengths, so a light performed again starts from the same count and the
    // lengths land in the same slot.
    vectors.Resize(*jobCtx.memStack, ownCount);
}

// Draws one rectangle that changes nothing but the stencil: the blend keeps the destination colour
// (source times 0 plus destination times 1) and depth writes are off.
void v3d_CEngShaderShVolLightJob::ResetStencil() {
    v3d_CEngRenderJobCtx& jobCtx = *m_light.jobCtx;
    v3d_CDrvGfxEng& gfx = *jobCtx.gfx;
    gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
    gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
    gfx.ClearFog();
    gfx.SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::One);
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.ResetTex(0);
    gfx.SetDepthWrite(false);
    gfx.SetDepthBias(0);
    gfx.ClearLights();
    gfx.SetAlphaTest(Cmp::Always, 0);
    gfx.SetDepthTest(true);
    // The scene's depth must not reject any pixel of the rectangle, or marks would survive there.
    gfx.SetDepthFunc(Cmp::Always);
    gfx.SetCullMode(v3d_DrvGfxCull::None);
    // The reference is the left side of the Less test. With a base of 128, a stored 130 passes
    // (128 < 130) and is replaced by 128, while a stored 128 fails and is kept.
    gfx.SetStencil(-1, ShVol_GetStencilBase(jobCtx), Cmp::Less, Cmp::Less, -1, Op::Keep, Op::Replace, Op::Replace,
                   Op::Keep, Op::Replace, Op::Replace);
    gfx.SetProgParam({});
    {
        // Opened before the batch, so the batch is destroyed first and the stack memory is
        // released after it.
        v3d_CUtilMemStackFrame frame(*jobCtx.memStack);
        v3d_CDrvUtilQuadBatch quad(m_data.info.GetChars(), jobCtx.memStack, &gfx, -1, 0);
        quad.AddRect(-1, -1, 0, 0, 1, 1, 1, 1, 0, {0, 0, 0, 0});
        quad.Flush();
    }
    // The calls above overwrote driver state such as the view and projection, so the job context
    // is switched in again for later draws.
    EngUtil_SwitchJobCtx(jobCtx);
}

void v3d_CEngShaderShVolLightInst::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderShVolLightInst::Restart() {
    if (m_child) m_child->Restart();
}

void v3d_CEngShaderShVolLightInst::SetModelInst(v3d_CEngModelInst* modelInst) {
    if (m_child) m_child->SetModelInst(modelInst);
}

void v3d_CEngShaderShVolLightInst::SetQueryResult(v3d_CEngRenderJob* job) {
    if (m_child) m_child->SetQueryResult(job);
}

v3d_CEngShaderJob* v3d_CEngShaderShVolLightInst::CreateJob(v3d_CEngRenderJob* job) {
    // Made first because the light's job takes a plain pointer to it. The pointer may be null,
    // which the job's forwarding methods check for.
    v3d_CEngShaderJob* child = m_child ? m_child->CreateJob(job) : nullptr;
    return ShVol_NewJob<v3d_CEngShaderShVolLightJob>(job, *m_data, m_shadowsOn, child);
}

v3d_CEngShaderShVolLightGfx::v3d_CEngShaderShVolLightGfx(v3d_CEngShaderShVolLightDef& def, bool shadowsOn,
                                                         v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv)
    : m_data(&def.GetData()), m_shadowsOn(shadowsOn) {
    if (v3d_CEngShaderDef* child = def.GetChild()) child->CreateGfx(m_child, changes, gfxEnv);
}

void v3d_CEngShaderShVolLightGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) {
    v3d_CUtilPtr<v3d_CEngShaderInst> child;
    if (m_child) m_child->CreateInst(child, instId);
    result = new v3d_CEngShaderShVolLightInst(m_data, m_shadowsOn, child);
}

void v3d_CEngShaderShVolLightDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                           v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
    ChildBound(centre, halfExtents, params, modelDef, finalData);
}

std::uint32_t v3d_CEngShaderShVolLightDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                         bool finalData) {
    return ChildMethods(params, modelDef, finalData) | kPaintMain;
}

void v3d_CEngShaderShVolLightDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                            v3d_CEngGfxEnv* gfxEnv) {
    // Cleared first, so that a definition without a child leaves null when the light cannot be
    // used.
    result = nullptr;
    v3d_CDrvGfxEng* gfx = gfxEnv != nullptr ? gfxEnv->gfxEng.Get() : nullptr;
    v3d_CUtilMsgHandler* handler = ShVol_Handler(m_env.Get());
    const int stencilBits = gfx != nullptr ? gfx->GetStencilBits() : 0;
    const bool paint = EngUtil_CapCheck(handler, m_data->capPaintInfo, gfxEnv, m_data->capPaint.View());
    const bool shadows = EngUtil_CapCheck(handler, m_data->capShVolInfo, gfxEnv, m_data->capShVol.View());
    // A driver that passes the shadow check but reports 0 stencil bits gets no shadows, and
    // neither does a missing driver.
    const bool shadowsOn = shadows && stencilBits > 0;
    if (!paint && !shadowsOn) {
        if (m_child) m_child->CreateGfx(result, changes, gfxEnv);
        return;
    }
    result = new v3d_CEngShaderShVolLightGfx(*this, shadowsOn, changes, gfxEnv);
}
