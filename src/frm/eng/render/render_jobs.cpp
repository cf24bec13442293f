#include "frm/eng/render/render_jobs.h"

#include <new>

#include "eng/interf/enum_job_std.h"
#include "eng/interf/shader.h"
#include "frm/eng/render/job_ctx.h"
#include "util/mem/mem_stack.h"

namespace {

v3d_CEngRenderJob* NewJob(v3d_CUtilMemStack& stack, v3d_CEngRenderJobCtx& jobCtx, int instId) {
    auto* job = new (stack.AllocItems<v3d_CEngRenderJob>(1)) v3d_CEngRenderJob;
    job->gfxAccess = jobCtx.gfxAccess;
    job->jobCtx = &jobCtx;
    job->instId = instId;
    return job;
}

}  // namespace

v3d_CEngRenderJob* EngUtil_CreateRenderJob(v3d_CEngRenderJobCtx& jobCtx, int instId) {
    const v3d_CEngViewRec* view = jobCtx.view;
    v3d_CEngAccessInt* access = EngUtil_JobCtxAccess(jobCtx);
    if (view == nullptr || access == nullptr || jobCtx.memStack == nullptr) return nullptr;
    if ((static_cast<std::uint32_t>(access->GetInstGroup(instId)) & view->excludeMask) != 0) return nullptr;
    const v3d_CUtilTranslQuat<float> world = access->GetPosTotalTransf(access->GetInstPos(instId));
    if (v3d_EngHasViewFlag(view->debugFlags, v3d_EngViewFlag::LogInstNames)) {
        v3d_UtilMsgInfo(access->GetMsgHandler(), v3d_EngMsgCreateJob, v3d_CUtilStr(), access->GetInstName(instId),
                        access->GetInstSource(instId));
    }
    v3d_CEngRenderJob* job = NewJob(*jobCtx.memStack, jobCtx, instId);
    job->transf = jobCtx.invCamera.Concat(world);
    return job;
}

v3d_CEngRenderJob* EngUtil_GetRenderJob(v3d_CEngRenderJobCtx& jobCtx, int instId) {
    v3d_CUtilMemStack* stack = jobCtx.memStack;
    if (instId <= 0 || stack == nullptr) return nullptr;
    if (instId >= jobCtx.jobById.GetCount()) jobCtx.jobById.Resize(*stack, instId + 1);
    if (const v3d_CEngRenderJobSlot& slot = jobCtx.jobById[instId]; slot.asked) return slot.job;
    v3d_CEngRenderJob* job = EngUtil_CreateRenderJob(jobCtx, instId);
    jobCtx.jobById[instId] = {job, true};
    if (jobCtx.frame != nullptr) jobCtx.frame->jobs.PushBack(*stack, job);
    if (job == nullptr) return nullptr;
    if (v3d_CEngShaderInst* inst = jobCtx.gfxAccess->GetShaderInst(instId)) job->shaderJob = inst->CreateJob(job);
    return job;
}

v3d_EngPerformValue EngUtil_EnlistJob(v3d_CEngRenderList* list, v3d_CEngRenderJob* job, std::uint32_t method,
                                      std::uint32_t selector, bool immediate, v3d_EngPerformValue value) {
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr) return value;
    if (job->shaderJob == nullptr) return value;
    v3d_CUtilMemStack& stack = *job->jobCtx->memStack;
    v3d_CEngRenderList local;
    job->shaderJob->Enlist(job, method, selector, local);
    const v3d_CEngViewRec* view = job->jobCtx->view;
    if (view != nullptr && v3d_EngHasViewFlag(view->debugFlags, v3d_EngViewFlag::Hide)) return value;
    for (const v3d_CEngRenderPass& entry : local) {
        if (immediate && v3d_CEngSortKey::Unpack(entry.key).keyGroup == 0) {
            if (entry.shaderJob != nullptr) value = entry.shaderJob->Perform(entry, value);
        } else if (list != nullptr) {
            list->PushBack(stack, entry);
        }
    }
    return value;
}

void EngUtil_EnlistIds(v3d_CEngRenderList& list, v3d_CEngRenderJobCtx& jobCtx, std::uint32_t method,
                       std::uint32_t selector, std::span<const int> ids) {
    for (const int id : ids) {
        v3d_CEngRenderJob* job = EngUtil_GetRenderJob(jobCtx, id);
        if (job != nullptr && job->shaderJob != nullptr) job->shaderJob->Enlist(job, method, selector, list);
    }
}

void EngUtil_UpdateIdleShaders(v3d_CEngAccessGfxInt* gfxAccess) {
    v3d_CUtilMemStack* stack = gfxAccess != nullptr ? gfxAccess->GetMemStack() : nullptr;
    if (stack == nullptr) return;
    v3d_CUtilMemStackFrame frame(*stack);
    v3d_CEngRenderJobCtx* jobCtx = EngUtil_CreateJobCtx(gfxAccess, nullptr, nullptr, nullptr);
    if (jobCtx == nullptr) return;
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStd enumJob(*stack, {}, &ids);
    EngUtil_JobCtxAccess(*jobCtx)->EnumInsts(enumJob, static_cast<int>(v3d_EngKind::UpdateEveryFrame));
    for (const int id : ids) {
        v3d_CEngShaderInst* inst = gfxAccess->GetShaderInst(id);
        if (inst != nullptr) inst->UpdateIdle(NewJob(*stack, *jobCtx, id));
    }
}
