/*
 * Provides the steps that render jobs share: fetching instance data once, binding textures and
 * drawing, setting camera, fog and transforms, and finding the lights and visibility cells that
 * bear on a model. Collecting lights and asking whether a job is seen both need plainGeom, so
 * EngUtil_JobEnsurePoseQuery has to run before them. Working data goes on the job context's memory
 * stack, and a missing context, driver or query interface leads to a skipped step or a neutral
 * answer.
 */
#include "frm/eng/render/job_ops.h"

#include <cmath>
#include <new>
#include <span>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/access_int.h"
#include "eng/interf/bound_test_std.h"
#include "eng/interf/enum_job_std.h"
#include "eng/interf/render_stat.h"
#include "eng/interf/shader.h"
#include "eng/interf/tex.h"
#include "frm/eng/render/batch_mgr.h"
#include "frm/eng/render/enum_jobs.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/render_jobs.h"
#include "frm/eng/render/render_list.h"
#include "frm/eng/render/render_util.h"
#include "util/math/mat4x4.h"

namespace {

v3d_CEngAccessInt* AccessOf(const v3d_CEngRenderJob& job) {
    return job.gfxAccess != nullptr ? job.gfxAccess->GetAccess() : nullptr;
}

// The job's bound carried into world space, as a box test of its overlap alone.
v3d_CEngUtilBoundTestBox* MakeJobBoundTest(v3d_CUtilMemStack& stack, const v3d_CEngRenderJob& job,
                                           const v3d_CEngModelMesh& geom) {
    // The job's transform leads from model to camera space and the camera from there to world
    // space. The context is used unchecked, so callers test it first.
    const v3d_CUtilTranslQuat<float> world = job.jobCtx->camera.Concat(job.transf);
    auto* test = new (stack.AllocItems<v3d_CEngUtilBoundTestBox>(1)) v3d_CEngUtilBoundTestBox;
    test->centre = world.TransformPoint(geom.boundCentre);
    // Absolute matrix entries give the axis-aligned box around the turned one. Half extents (2, 1,
    // 0.5) turned 45° about z become about (2.12, 2.12, 0.5); with signed entries, terms would
    // cancel and the box would come out too small.
    test->halfExtents = EngUtil_AbsMatrix3(world.q.ToMatrix3()).Mul(geom.boundHalfExtents);
    return test;
}

}  // namespace

void EngUtil_JobFetchPose(v3d_CEngRenderJob& job) {
    if (job.poseFetched) return;
    // Set before the lookup, so a job without a query interface is not asked again.
    job.poseFetched = true;
    if (v3d_CEngAccessInt* access = AccessOf(job)) job.pose = access->GetInstModelPose(job.instId);
}

void EngUtil_JobFetchTextures(v3d_CEngRenderJob& job) {
    if (job.texturesFetched) return;
    job.texturesFetched = true;
    v3d_CEngAccessInt* access = AccessOf(job);
    if (access == nullptr || job.jobCtx == nullptr || job.jobCtx->memStack == nullptr) return;
    const int n = access->GetInstTexCount(job.instId);
    if (n <= 0) return;
    // The job only borrows this array: it is gone once the caller's stack frame closes.
    int* ids = job.jobCtx->memStack->AllocItems<int>(n);
    for (int i = 0; i < n; ++i) {
        const int mode = access->GetInstTexModeAt(job.instId, i);
        const float phase = mode > 0 ? access->GetModePhase(mode) : 0.0f;
        v3d_CEngTexGfx* tex = job.gfxAccess->GetTexGfx(access->GetInstTexAt(job.instId, i));
        // A missing texture keeps its slot with id 0, so positions still match the instance's
        // texture indices.
        ids[i] = tex != nullptr ? tex->GetTexId(phase) : 0;
    }
    job.texCount = n;
    job.texIds = ids;
}

v3d_EngPerformValue EngUtil_JobCollectLights(v3d_CEngRenderJob& job, v3d_EngPerformValue value, bool noFrustum) {
    v3d_CEngRenderJobCtx* jobCtx = job.jobCtx;
    v3d_CEngAccessInt* access = AccessOf(job);
    if (job.lightsCollected || jobCtx == nullptr || jobCtx->view == nullptr || jobCtx->memStack == nullptr ||
        access == nullptr || job.pose == nullptr || job.plainGeom == nullptr)
        return value;
    // Set only after the preconditions hold, so a call made before the geometry is there can be
    // repeated later. Once set, further calls return value unchanged.
    job.lightsCollected = true;
    v3d_CUtilMemStack& stack = *jobCtx->memStack;
    const v3d_CEngViewRec& view = *jobCtx->view;

    v3d_CEngBoundTest* tests[2] = {MakeJobBoundTest(stack, job, *job.plainGeom), nullptr};
    // A fresh frustum test is used instead of the context's list, so the view's clip plane does
    // not exclude lights here.
    if (!noFrustum) tests[1] = EngUtil_MakeFrustumTest(stack, view, jobCtx->viewProj);
    v3d_CUtilMemStackArray<int> ids;
    // The count of 1 keeps the null second entry out of the span.
    v3d_CEngUtilEnumJobStd lights(stack, {tests, noFrustum ? 1u : 2u}, &ids);
    access->EnumInsts(lights, static_cast<int>(v3d_EngKind::Light));
    if (view.stat != nullptr) view.stat->counters.effect += ids.GetCount();

    v3d_CEngRenderList lightList;
    for (const int id : ids) {
        v3d_CEngRenderJob* lightJob = EngUtil_GetRenderJob(*jobCtx, id);
        // Each light receives the value returned by the one before, so the result builds up over
        // the whole loop.
        if (lightJob != nullptr && lightJob->shaderJob != nullptr)
            value = lightJob->shaderJob->EnlistLight(lightJob, value, &job, lightList);
    }
    // Lights are enlisted first and performed afterwards, so they take effect in sorted order and
    // not in the order the walk found them.
    EngUtil_SortList(lightList);
    for (const v3d_CEngRenderPass& entry : lightList) {
        if (entry.shaderJob != nullptr) entry.shaderJob->PerformLight(entry, &job);
    }
    return value;
}

bool EngUtil_JobSeenFrom(v3d_CEngRenderJob& job, const v3d_CUtilVec3<float>& point) {
    v3d_CEngAccessInt* access = AccessOf(job);
    // When the question cannot be answered, the job counts as seen and is not dropped by mistake.
    if (access == nullptr || job.jobCtx == nullptr || job.jobCtx->memStack == nullptr || job.plainGeom == nullptr)
        return true;
    v3d_CUtilMemStack& stack = *job.jobCtx->memStack;
    // Releases the box and the tests gathered on this stack on return, so no pointer to them may
    // be kept.
    v3d_CUtilMemStackFrame frame(stack);
    v3d_CEngUtilBoundTestBox* box = MakeJobBoundTest(stack, job, *job.plainGeom);
    // The box first: only cells that meet it are asked, and each cell's test then judges the next ones.
    v3d_CEngUtilEnumJobStdVisib cells(stack, *access, point, nullptr);
    cells.GetTests().PushBack(stack, box);
    access->EnumInsts(cells, static_cast<int>(v3d_EngKind::VisibCell));
    // The box itself stands first; a flat box does not overlap itself by the strict test.
    const std::span<v3d_CEngBoundTest* const> tests(cells.GetTests().GetData(),
                                                    std::size_t(cells.GetTests().GetCount()));
    // Skipping one entry is valid because the box was pushed before the walk, so the list is never
    // empty.
    return EngUtil_BoundTestsBox(tests.subspan(1), 0, box->centre, box->halfExtents);
}

void EngUtil_JobBindTextures(const v3d_CEngRenderJobCtx& jobCtx, int variant,
                             std::span<const v3d_CDrvGfxTexBinding> bindings) {
    if (jobCtx.gfx == nullptr) return;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const int id = bindings[i].Resolve(variant);
        // The position in the span is the texture unit. Id 0 falls back to the default texture,
        // and units beyond the span keep what they had.
        jobCtx.gfx->SetTex(static_cast<int>(i), id != 0 ? id : jobCtx.defaultTexId);
    }
}

void EngUtil_JobBindTexturesAll(const v3d_CEngRenderJobCtx& jobCtx, int count,
                                std::span<const v3d_CDrvGfxDrawRec> records,
                                std::span<const v3d_CUtilPtr<v3d_CEngGfxBatchObj>> batches,
                                std::span<const v3d_CDrvGfxTexBinding> bindings) {
    if (jobCtx.gfx == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        EngUtil_JobBindTextures(jobCtx, i, bindings);
        // Records and batches may be shorter than count: with count 3 and one record, draws 1 and
        // 2 get a null record, and a missing batch becomes id 0.
        const v3d_CDrvGfxDrawRec* rec = at < records.size() ? &records[at] : nullptr;
        const int batchId = at < batches.size() && batches[at] != nullptr ? batches[at]->GetBatchId() : 0;
        jobCtx.gfx->Paint(rec, batchId);
    }
}

// One value shared by the whole process, holding the position for the job set up last.
v3d_CUtilVec4<float>& EngUtil_JobCameraPos() {
    static v3d_CUtilVec4<float> position{0, 0, 0, 1};
    return position;
}

void EngUtil_JobSetupCamera(v3d_CEngRenderJob& job) {
    // The inverse's translation is the camera's place in the job's model space: an unrotated job
    // at (0, 0, -10) gives (0, 0, 10, 1). It is updated even without a job context.
    EngUtil_JobCameraPos() = v3d_CUtilVec4<float>::FromVec3(job.transf.GetInverse().t, 1);
    if (job.jobCtx != nullptr) EngUtil_JobSetTransform(*job.jobCtx, v3d_DrvGfxTransf::View, 0, job.transf);
}

void EngUtil_JobSetFog(const v3d_CEngRenderJobCtx& jobCtx, bool enabled, bool black) {
    if (jobCtx.gfx == nullptr) return;
    // Without fog or density the driver's fog is cleared explicitly, so that the setting of an
    // earlier job does not carry over.
    if (enabled && jobCtx.fogDensity > 0)
        jobCtx.gfx->SetFog(jobCtx.fogDensity, black ? v3d_CUtilVec3<float>{} : jobCtx.fogColour);
    else
        jobCtx.gfx->ClearFog();
}

void EngUtil_JobSetTransform(const v3d_CEngRenderJobCtx& jobCtx, v3d_DrvGfxTransf kind, int index,
                             const v3d_CUtilTranslQuat<float>& transform) {
    if (jobCtx.gfx != nullptr) jobCtx.gfx->SetTransf(kind, index, v3d_UtilMat4x4FromTranslQuat(transform));
}

float EngUtil_JobOrderValue(const v3d_CEngRenderJob& job) {
    if (job.jobCtx == nullptr || job.jobCtx->view == nullptr) return 0;
    const v3d_CUtilVec3<float>& t = job.transf.t;
    // Element 15 is 0 in a perspective projection, where squared distance from the camera is used;
    // otherwise depth alone counts. A job at (3, 0, 4) gives 25 or 4, so values from the two kinds
    // of view must not be mixed.
    return job.jobCtx->view->proj.m[15] == 0 ? t.GetSquaredLength() : t.z;
}

float EngUtil_InstModePhase(const v3d_CEngRenderJob& job, int modeIndex, float speed, float def) {
    if (modeIndex >= 0) {
        v3d_CEngAccessInt* access = AccessOf(job);
        return access != nullptr ? access->GetInstAnimModePhaseAt(job.instId, modeIndex) : 0.0f;
    }
    if (speed == 0) return def;
    const double localTime = job.jobCtx != nullptr ? job.jobCtx->localTime : 0.0;
    // The hash of the instance id shifts the start, so instances of equal speed do not move in
    // step. Double precision keeps the fraction accurate as the time grows. With offset 0.25 and
    // speed 0.5 at time 3, the sum 1.75 gives 0.75.
    double phase = std::fmod(EngUtil_HashUnit(static_cast<std::uint32_t>(job.instId)) + speed * localTime, 1.0);
    // fmod keeps the sign of its input: at speed -0.5 the same example gives -1.25, then -0.25,
    // and adding 1 brings it to 0.75.
    if (phase < 0) phase += 1.0;
    const auto result = static_cast<float>(phase);
    // A value just below 1 rounds to 1 in single precision, which is the phase 0 again.
    return result < 1.0f ? result : 0.0f;
}
