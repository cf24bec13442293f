/*
 * Gathers passes under packed sort keys, orders them and performs them one after another. Passes
 * are added first, the sort then runs over the whole list, and performing hands each shader job
 * the value that the one before it answered. Extra parameters can be lent to an entry's job for
 * the length of one perform. The list grows on the job context's temporary allocator, so it must
 * not outlive the frame opened there.
 */
#include "frm/eng/render/render_list.h"

#include "eng/interf/access_int.h"
#include "frm/eng/render/job_ctx.h"
#include "util/cont/heap_sort.h"

namespace {

// The message names the shader source of the job's instance. Without access there is no message
// handler to ask for, so the pass is dropped silently. The caller must have checked job.jobCtx,
// which is dereferenced here.
void ReportBadPass(const v3d_CEngRenderJob& job, const v3d_UtilMsgDef& def) {
    v3d_CEngAccessInt* access = EngUtil_JobCtxAccess(*job.jobCtx);
    if (access == nullptr) return;
    v3d_UtilMsgError(access->GetMsgHandler(), def, access->GetShaderSource(access->GetInstShader(job.instId)));
}

}  // namespace

void EngUtil_AddKeyedPass(v3d_CEngRenderList& list, v3d_CEngRenderJob* job, v3d_CEngShaderJob* shaderJob, int keyGroup,
                          float order, int userId) {
    // These checks come first because the reports below need the job context and the append needs
    // its allocator. A negative group leaves here before its user id is looked at, so a bad id
    // with it is not reported.
    if (keyGroup < 0 || job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr) return;
    if (keyGroup > 0xFFFF) return ReportBadPass(*job, v3d_EngMsgInvalidKeyGroup);
    if (userId < 0 || userId > 0xFFFF) return ReportBadPass(*job, v3d_EngMsgInvalidUserId);
    // The casts to unsigned rely on the range checks above: both numbers are now within 0 to
    // 0xFFFF.
    const std::uint64_t key =
        v3d_CEngSortKey::Make(static_cast<std::uint32_t>(keyGroup), order, static_cast<std::uint32_t>(userId)).Pack();
    list.PushBack(*job->jobCtx->memStack, {key, job, shaderJob});
}

void EngUtil_SortList(v3d_CEngRenderList& list) {
    v3d_UtilHeapSort(std::span<v3d_CEngRenderPass>(list),
                     [](const v3d_CEngRenderPass& a, const v3d_CEngRenderPass& b) { return a.key < b.key; });
}

v3d_EngPerformValue EngUtil_PerformList(std::span<const v3d_CEngRenderPass> entries, v3d_EngPerformValue value) {
    for (const v3d_CEngRenderPass& entry : entries) {
        if (entry.shaderJob != nullptr) value = entry.shaderJob->Perform(entry, value);
    }
    return value;
}

v3d_EngPerformValue EngUtil_SortAndPerformList(v3d_CEngRenderList& list, v3d_EngPerformValue value) {
    EngUtil_SortList(list);
    return EngUtil_PerformList(list, value);
}

v3d_EngPerformValue EngUtil_PerformWithParams(const v3d_CEngRenderPass& entry, const v3d_CEngRenderJobParams& params,
                                              v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    if (entry.shaderJob == nullptr) return value;
    // Without an allocator the arrays cannot grow, so the entry is performed without the extra
    // parameters rather than skipped.
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr)
        return entry.shaderJob->Perform(entry, value);
    v3d_CUtilMemStack& stack = *job->jobCtx->memStack;
    v3d_CEngRenderJobParams& own = job->params;
    // Only the lengths are saved, in the order in which the arrays are cut back below. With 2
    // texture channels of its own and 1 in params, the job shows 3 during the perform and 2
    // afterwards.
    const int counts[6] = {own.texChannels.GetCount(), own.attrChannels.GetCount(), own.lightShapes.GetCount(),
                           own.vectors.GetCount(),     own.matrices.GetCount(),     own.transforms.GetCount()};
    own.texChannels.AppendArray(stack, params.texChannels);
    own.attrChannels.AppendArray(stack, params.attrChannels);
    own.lightShapes.AppendArray(stack, params.lightShapes);
    own.vectors.AppendArray(stack, params.vectors);
    own.matrices.AppendArray(stack, params.matrices);
    own.transforms.AppendArray(stack, params.transforms);
    value = entry.shaderJob->Perform(entry, value);
    // Cutting back also drops what the perform itself appended. It keeps the parameters from
    // piling up when several entries share one job.
    own.texChannels.Resize(stack, counts[0]);
    own.attrChannels.Resize(stack, counts[1]);
    own.lightShapes.Resize(stack, counts[2]);
    own.vectors.Resize(stack, counts[3]);
    own.matrices.Resize(stack, counts[4]);
    own.transforms.Resize(stack, counts[5]);
    return value;
}

v3d_EngPerformValue EngUtil_PerformAllWithParams(std::span<const v3d_CEngRenderPass> entries,
                                                 const v3d_CEngRenderJobParams& params, v3d_EngPerformValue value) {
    for (const v3d_CEngRenderPass& entry : entries) value = EngUtil_PerformWithParams(entry, params, value);
    return value;
}
