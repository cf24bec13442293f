/*
 * Wraps a child light so that it can also draw the instances it reaches during the main paint. The
 * definition makes the child and reads the paint keys; its graphics side settles once per device
 * whether painting is possible and copies the resulting PaintSetup into each instance. Per render,
 * the child pushes its light vectors onto the job, and a PaintLightJob is laid over the child's
 * job. Light collection passes through to the child, while Enlist and Perform belong to the
 * wrapper: Perform reads the child's vectors back, enumerates what lies in reach, and draws those
 * passes with the light's parameters added.
 */
#include "eng/shader_std/paint_light_shader.h"

#include <new>

#include "eng/interf/access_gfx.h"
#include "eng/interf/access_int.h"
#include "eng/interf/shader_env.h"
#include "frm/eng/paint/cap_check.h"
#include "frm/eng/paint/paint_util.h"
#include "frm/eng/render/enum_jobs.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_jobs.h"
#include "frm/eng/render/render_list.h"
#include "util/quilm/extract.h"

namespace {

// What the instances of one definition on one device share.
struct PaintSetup {
    // Bits that a view's selector must share. With 6, selector 2 enlists the light and selector 8
    // does not; with 0 no selector matches, so the light is never enlisted for painting.
    std::uint32_t methodMask = 0;
    int keyGroup = 0;
    /// 0 when the light does not paint (no "method_paint", or the device fails "cap_exp_paint").
    std::uint32_t methodPaint = 0;
};

// The light's job in one render: the child's job for everything but its own paint entry.
class PaintLightJob final : public v3d_CEngShaderJob {
public:
    PaintLightJob(const PaintSetup& setup, v3d_CEngShaderJob* child) : m_setup(setup), m_child(child) {}

    v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value, v3d_CEngRenderJob* litJob,
                                    v3d_CEngRenderList& lightList) override {
        return m_child != nullptr ? m_child->EnlistLight(lightJob, value, litJob, lightList) : value;
    }
    void PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) override {
        if (m_child != nullptr) m_child->PerformLight(entry, litJob);
    }
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override {
        // The child's own Enlist is not called, so a child that has paint entries adds none
        // through this wrapper.
        if (job == nullptr || m_setup.methodPaint == 0) return;
        if ((method & static_cast<std::uint32_t>(v3d_EngKind::PaintMain)) == 0 || (selector & m_setup.methodMask) == 0)
            return;
        EngUtil_AddKeyedPass(list, job, this, m_setup.keyGroup, EngUtil_JobOrderValue(*job), 0);
    }
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

private:
    // PaintSetup lives in the instance, which outlives the render.
    const PaintSetup& m_setup;
    // Not counted: the child's job must last as long as the render. It may be null, in which case
    // light collection passes its value through unchanged.
    v3d_CEngShaderJob* m_child;
};

// Lights paint what they reach, never each other's entries: a light whose paint methods meet its own
// method would otherwise paint itself, or two such lights each other, without end.
void DropPaintLights(v3d_CUtilMemStack& stack, v3d_CEngRenderList& list) {
    // Compacts in place and keeps the order of the rest: of entries A, paint light, B, the list
    // keeps A, B and its count becomes 2. Writing never overtakes reading, since kept is at most
    // i.
    int kept = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (dynamic_cast<PaintLightJob*>(list[i].shaderJob) == nullptr) list[kept++] = list[i];
    }
    list.Resize(stack, kept);
}

v3d_EngPerformValue PaintLightJob::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    v3d_CEngRenderJobCtx* jobCtx = job != nullptr ? job->jobCtx : nullptr;
    v3d_CEngAccessInt* access = job != nullptr && job->gfxAccess != nullptr ? job->gfxAccess->GetAccess() : nullptr;
    if (jobCtx == nullptr || jobCtx->memStack == nullptr || access == nullptr) return value;
    // Index 0 holds the light entry only because the child pushes it when the job is made;
    // anything pushed to this job earlier would be read as position and range.
    const v3d_CUtilVec4<float> light = EngUtil_JobParam(job->params.vectors, 0, {});
    // Written as a negated comparison so that a range that is not a number is turned away too.
    // Nothing has been drawn yet, so the caller's value is still good.
    if (!(light.w > 0)) return value;

    // The ids and the jobs made for them stay in the render's frame: the job context keeps the jobs.
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStdLight reach(*jobCtx, light.GetVec3(), light.w, nullptr, true, nullptr, &ids);
    // Visibility cells are asked for along with painted instances, but the ids found are then
    // enlisted for the main paint only.
    access->EnumInsts(reach, static_cast<int>(static_cast<std::uint32_t>(v3d_EngKind::PaintMain) |
                                              static_cast<std::uint32_t>(v3d_EngKind::VisibCell)));
    v3d_CEngRenderList list;
    EngUtil_EnlistIds(list, *jobCtx, static_cast<std::uint32_t>(v3d_EngKind::PaintMain), m_setup.methodPaint,
                      {ids.GetData(), static_cast<std::size_t>(ids.GetCount())});
    // Must come before the entries are performed, as performing another light's paint entry would
    // start this whole search again from inside it.
    DropPaintLights(*jobCtx->memStack, list);
    EngUtil_SortList(list);
    // A pass with two vectors of its own finds the position and range at index 2 and the colour at
    // index 3.
    EngUtil_PerformAllWithParams({list.GetData(), static_cast<std::size_t>(list.GetCount())}, job->params, value);
    // The lit passes leave the driver in their own states.
    return nullptr;
}

class PaintLightInst final : public v3d_CEngShaderInst {
public:
    PaintLightInst(const PaintSetup& setup, v3d_CEngShaderInst* child) : m_setup(setup), m_child(child) {}

    // The child is used unchecked throughout this class, because CreateInst makes the wrapper only
    // when there is a child.
    void AddNotify(v3d_CUtilNotify* notice) override { m_child->AddNotify(notice); }
    void Restart() override { m_child->Restart(); }
    void SetModelInst(v3d_CEngModelInst* modelInst) override { m_child->SetModelInst(modelInst); }
    void SetQueryResult(v3d_CEngRenderJob* job) override { m_child->SetQueryResult(job); }
    void UpdateIdle(v3d_CEngRenderJob* job) override { m_child->UpdateIdle(job); }
    bool NeedsModelData() override { return m_child->NeedsModelData(); }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override {
        // The child goes first, and its job is made even when the wrapper cannot be: without an
        // allocator its job is returned bare, so the light can still light but does not paint.
        v3d_CEngShaderJob* child = m_child->CreateJob(job);
        if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr) return child;
        // The job lies in the render's frame and holds only a reference and a plain pointer, so it
        // owns nothing that a destructor would have to release. A counted member added to it would
        // need one.
        return new (job->jobCtx->memStack->AllocItems<PaintLightJob>(1)) PaintLightJob(m_setup, child);
    }

private:
    // A copy, not a reference to the graphics side's setup: jobs refer to this one, so it must not
    // move or change during a render.
    PaintSetup m_setup;
    v3d_CUtilPtr<v3d_CEngShaderInst> m_child;
};

class PaintLightGfx final : public v3d_CEngShaderGfx {
public:
    PaintLightGfx(const PaintSetup& setup, v3d_CEngShaderGfx* child) : m_setup(setup), m_child(child) {}

    void AddNotify(v3d_CUtilNotify* notice) override { m_child->AddNotify(notice); }
    bool IsValid() override { return m_child->IsValid(); }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override {
        v3d_CUtilPtr<v3d_CEngShaderInst> child;
        m_child->CreateInst(child, instId);
        result = child ? new PaintLightInst(m_setup, child.Get()) : nullptr;
    }

private:
    PaintSetup m_setup;
    v3d_CUtilPtr<v3d_CEngShaderGfx> m_child;
};

}  // namespace

v3d_CEngShaderStdPaintLightDef::v3d_CEngShaderStdPaintLightDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& resBase,
                                                               v3d_CEngShaderFactory* childFactory,
                                                               const v3d_CUtilQlmChunk* params)
    : m_handler(env->GetMsgHandler()) {
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), const_cast<v3d_CUtilQlmChunk*>(params));
    m_methodMask = static_cast<std::uint32_t>(fields.ExtractInt("method_mask", false, 0));
    fields.ExtractStr(m_capExpPaint, m_info, "cap_exp_paint", false, v3d_CUtilStr());
    m_keyGroup = fields.ExtractInt("key_group", false, 0);
    m_methodPaint = static_cast<std::uint32_t>(fields.ExtractInt("method_paint", false, 0));
    v3d_CUtilStr childType;
    v3d_CUtilStr childInfo;
    fields.ExtractStr(childType, childInfo, "child_type", true, v3d_CUtilStr());
    const v3d_CUtilQlmChunkPtr childParams = fields.ExtractChunk("child_param", true);
    fields.Finish();
    // A missing type leaves the child null, which every method below checks before using it.
    if (childType.IsEmpty()) return;
    // The factory passes itself on as the child factory, so a child that wraps a further child has
    // it made by the same factory.
    if (childFactory != nullptr)
        childFactory->CreateDef(m_child, childInfo, resBase, childType, childFactory, childParams.Get());
    else
        env->CreateShaderDef(m_child, childInfo, childType, childParams.Get());
}

void v3d_CEngShaderStdPaintLightDef::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderStdPaintLightDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                              v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
    // Cleared first, so that a definition without a child answers an empty bound at the origin and
    // not the caller's old values.
    centre = {};
    halfExtents = {};
    if (m_child) m_child->GetBound(centre, halfExtents, params, modelDef, finalData);
}

std::uint32_t v3d_CEngShaderStdPaintLightDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                            bool finalData) {
    if (!m_child) return 0;
    // Decided from the key alone, as no device is known here. A light whose device fails the
    // capability check still shows this bit, and its job then enlists nothing.
    const std::uint32_t paint = m_methodPaint != 0 ? static_cast<std::uint32_t>(v3d_EngKind::PaintMain) : 0u;
    return m_child->GetMethodMask(params, modelDef, finalData) | paint;
}

void v3d_CEngShaderStdPaintLightDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                               v3d_CEngGfxEnv* gfxEnv) {
    result = nullptr;
    if (!m_child) return;
    v3d_CUtilPtr<v3d_CEngShaderGfx> child;
    m_child->CreateGfx(child, changes, gfxEnv);
    if (!child) return;
    PaintSetup setup;
    setup.methodMask = m_methodMask;
    setup.keyGroup = m_keyGroup;
    // The check is skipped when method_paint is 0. Failing it only turns painting off: the
    // graphics side is still made and the child goes on lighting.
    if (m_methodPaint != 0 && EngUtil_CapCheck(m_handler.Get(), m_info, gfxEnv, m_capExpPaint.View()))
        setup.methodPaint = m_methodPaint;
    result = new PaintLightGfx(setup, child.Get());
}
