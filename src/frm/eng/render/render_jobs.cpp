/*
 * Gives each instance at most one shared job per job context and turns jobs into passes.
 * EngUtil_GetRenderJob looks the instance up in the context's hash table and, on the first
 * request, creates the job and its shader job; the enlist functions then let that shader job add
 * passes to a list. Jobs and tables live in the job context's allocator and are not freed one by
 * one. The idle update goes round the table and makes bare jobs within its own allocator frame.
 */
#include "frm/eng/render/render_jobs.h"

#include <algorithm>
#include <bit>
#include <new>

#include "eng/interf/enum_job_std.h"
#include "eng/interf/shader.h"
#include "frm/eng/render/job_ctx.h"
#include "util/mem/mem_stack.h"

namespace {

// Fibonacci hashing: the top bits of the id times 2^32 over the golden ratio.
std::uint32_t HashId(int instId, int bits) {
    // With 6 bits, ids 1, 2 and 3 land in slots 39, 15 and 54. bits must not be 0, as a shift by
    // 32 is undefined; the smallest table, 64 slots, gives 6.
    return (static_cast<std::uint32_t>(instId) * 2654435769u) >> (32 - bits);
}

v3d_CEngRenderJob* NewJob(v3d_CUtilMemStack& stack, v3d_CEngRenderJobCtx& jobCtx, int instId) {
    auto* job = new (stack.AllocItems<v3d_CEngRenderJob>(1)) v3d_CEngRenderJob;
    job->gfxAccess = jobCtx.gfxAccess;
    job->jobCtx = &jobCtx;
    job->instId = instId;
    return job;
}

// The slot of the id in the job context's table, grown first so that it stays at most half asked for;
// the asked slot of the id, or the free one where it belongs.
v3d_CEngRenderJobSlot& FindSlot(v3d_CEngRenderJobCtx& jobCtx, v3d_CUtilMemStack& stack, int instId) {
    v3d_CUtilMemStackArray<v3d_CEngRenderJobSlot>& table = jobCtx.jobById;
    // The first lookup makes 64 slots; a lookup with 32 of them asked makes 128. Sizes stay powers
    // of two, which the mask and the bit count need.
    if (2 * (jobCtx.jobCount + 1) > table.GetCount()) {
        v3d_CUtilMemStackArray<v3d_CEngRenderJobSlot> grown;
        grown.Resize(stack, std::max(64, 2 * table.GetCount()));
        const int bits = std::countr_zero(static_cast<unsigned>(grown.GetCount()));
        for (const v3d_CEngRenderJobSlot& old : table) {
            if (!old.asked) continue;
            // The slot depends on the table size, so entries are placed anew rather than copied
            // across.
            std::uint32_t i = HashId(old.instId, bits);
            while (grown[static_cast<int>(i)].asked) i = (i + 1) & static_cast<std::uint32_t>(grown.GetCount() - 1);
            grown[static_cast<int>(i)] = old;
        }
        table = grown;
    }
    const auto mask = static_cast<std::uint32_t>(table.GetCount() - 1);
    const int bits = std::countr_zero(static_cast<unsigned>(table.GetCount()));
    // Ends because at least half the slots are free, so the search meets the id or a free slot.
    for (std::uint32_t i = HashId(instId, bits);; i = (i + 1) & mask) {
        v3d_CEngRenderJobSlot& slot = table[static_cast<int>(i)];
        if (!slot.asked || slot.instId == instId) return slot;
    }
}

}  // namespace

v3d_CEngRenderJob* EngUtil_CreateRenderJob(v3d_CEngRenderJobCtx& jobCtx, int instId) {
    const v3d_CEngViewRec* view = jobCtx.view;
    v3d_CEngAccessInt* access = EngUtil_JobCtxAccess(jobCtx);
    if (view == nullptr || access == nullptr || jobCtx.memStack == nullptr) return nullptr;
    // One shared bit is enough to exclude an instance: group 4 with mask 6 gives 4, so no job is
    // made.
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
    v3d_CEngRenderJobSlot& slot = FindSlot(jobCtx, *stack, instId);
    // A refusal is remembered as well: an excluded instance answers null again without another
    // look at the scene.
    if (slot.asked) return slot.job;
    v3d_CEngRenderJob* job = EngUtil_CreateRenderJob(jobCtx, instId);
    // Filled before CreateJob runs, so a request for the same id from within it finds this job,
    // still without a shader job, instead of making a second one. The slot isn't touched
    // afterwards, as nested requests may replace the table.
    slot = {job, true, instId};
    ++jobCtx.jobCount;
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
    // Collected apart from the caller's list, so that immediate passes can be picked out.
    // Enlisting also runs when the view hides its passes, which are then dropped.
    job->shaderJob->Enlist(job, method, selector, local);
    const v3d_CEngViewRec* view = job->jobCtx->view;
    if (view != nullptr && v3d_EngHasViewFlag(view->debugFlags, v3d_EngViewFlag::Hide)) return value;
    for (const v3d_CEngRenderPass& entry : local) {
        // Key group 0 is performed now, in the order enlisted and without sorting. Without a list,
        // passes of other groups are dropped.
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
        // The job is made directly because this context has no view, and EngUtil_GetRenderJob
        // would answer null. It carries no camera transform and no shader job.
        if (inst != nullptr) inst->UpdateIdle(NewJob(*stack, *jobCtx, id));
    }
}
