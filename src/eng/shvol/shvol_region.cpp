/*
 * Uses an object's own closed mesh as a shadow volume, marking the stencil with it and optionally
 * painting a colour over the marks. The graphics side makes the shader program once and shares it
 * with its instances; an instance prepares a batch in SetQueryResult and lends it to the jobs it
 * creates. A job enlists up to two keyed passes, and Perform later reads from the key which one to
 * draw. The colour pass paints only where the stencil is above the base, so it depends on the mark
 * pass having run.
 */
#include "eng/shvol/shvol_region.h"

#include "drv/interf/gfx_eng.h"
#include "eng/interf/model.h"
#include "eng/shvol/shvol_geom.h"
#include "eng/shvol/shvol_passes.h"
#include "eng/shvol/shvol_util.h"
#include "frm/eng/render/batch_mgr.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"

namespace {

// Perform recovers these numbers from the low 16 bits of the entry's key, so they have to fit
// there.
enum Pass { kMark = 0, kColour = 1 };

}  // namespace

void v3d_CEngShaderShVolRegionJob::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                          v3d_CEngRenderList& list) {
    if (method != std::uint32_t(v3d_EngKind::PaintMain) || (selector & std::uint32_t(m_data.methodMask)) == 0) return;
    const float order = EngUtil_JobOrderValue(*job);
    EngUtil_AddKeyedPass(list, job, this, m_data.keyGroupMark, order, kMark);
    // With a draw group of 0 or below only the mark is enlisted, and this job leaves its marks in
    // the stencil.
    if (m_data.keyGroupDraw > 0) EngUtil_AddKeyedPass(list, job, this, m_data.keyGroupDraw, order, kColour);
}

v3d_EngPerformValue v3d_CEngShaderShVolRegionJob::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->gfx == nullptr) return value;
    const int pass = static_cast<int>(entry.key & 0xFFFF);
    if (pass != kMark && pass != kColour) return value;
    const int batchId = m_batch != nullptr ? m_batch->GetBatchId() : 0;
    // Batch id 0 means that no batch is available, so the record is built anew from the mesh for
    // this one pass.
    const v3d_CDrvGfxDrawRec* rec =
        batchId != 0 ? nullptr
                     : ShVol_MeshPaint(m_data.info.GetChars(), *job->jobCtx->memStack, m_progId, job->plainGeom);
    if (rec == nullptr && batchId == 0) return value;
    EngUtil_JobSetupCamera(*job);
    v3d_CDrvGfxEng& gfx = *job->jobCtx->gfx;
    bool drew = false;
    if (pass == kMark) {
        drew = ShVol_DrawMarkDepthFail(*job->jobCtx, rec, batchId);
    } else {
        // Colour, fog and blending are set here because ShVol_DrawColourRegion sets none of them.
        gfx.SetMaterialColor(m_data.colour);
        gfx.ClearFog();
        gfx.SetBlend(m_data.blendSrc, m_data.blendDest);
        drew = ShVol_DrawColourRegion(*job->jobCtx, rec, batchId);
    }
    // Null reports that the pass drew; otherwise the incoming value is handed on unchanged.
    return drew ? nullptr : value;
}

void v3d_CEngShaderShVolRegionInst::SetQueryResult(v3d_CEngRenderJob* job) {
    const v3d_CEngModelMesh* mesh = job != nullptr ? job->plainGeom : nullptr;
    v3d_CUtilMemStack* stack = m_env ? m_env->GetMemStack() : nullptr;
    // On this early return the previous batch and the batch-valid flag stay as they were.
    if (mesh == nullptr || mesh->variantStamp == 0 || stack == nullptr) return;
    v3d_CUtilMemStackFrame frame(*stack);
    const v3d_CDrvGfxDrawRec* rec = ShVol_MeshPaint(m_data->info.GetChars(), *stack, ShVol_ProgId(m_prog.Get()), mesh);
    v3d_CEngGfxBatchMgr* batches = m_env->GetGfxBatchMgr();
    m_batch = batches != nullptr && rec != nullptr ? batches->GetBatch(m_gfxEnv.Get(), rec) : nullptr;
    // Having no batch counts as valid, because the job can still draw from the mesh's points.
    m_data->batchValid = m_batch ? m_batch->IsValid() : true;
}

v3d_CEngShaderJob* v3d_CEngShaderShVolRegionInst::CreateJob(v3d_CEngRenderJob* job) {
    if (job != nullptr && job->jobCtx != nullptr) EngUtil_JobEnsurePoseQuery(*job);
    // The job receives a plain pointer to the batch, so the instance must hold on to it until the
    // job's last pass has been performed.
    return ShVol_NewJob<v3d_CEngShaderShVolRegionJob>(job, *m_data, m_batch.Get(), ShVol_ProgId(m_prog.Get()));
}

v3d_CEngShaderShVolRegionGfx::v3d_CEngShaderShVolRegionGfx(v3d_CEngShaderShVolRegionDef& def,
                                                           v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv)
    : m_data(&def.GetData()), m_env(def.GetEnv()), m_gfxEnv(gfxEnv) {
    m_prog = ShVol_MakeProg(m_env.Get(), m_data->shaderProgInfo, m_data->shaderProg, changes, gfxEnv);
}

void v3d_CEngShaderShVolRegionGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) {
    result = new v3d_CEngShaderShVolRegionInst(m_data, m_env.Get(), m_gfxEnv.Get(), m_prog);
}

// The bound needs no widening, as the mesh is itself the volume and nothing is extruded from it.
void v3d_CEngShaderShVolRegionDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                            v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) {
    v3d_EngModelBound(modelDef, finalData, centre, halfExtents);
}

std::uint32_t v3d_CEngShaderShVolRegionDef::GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef*, bool) {
    return std::uint32_t(v3d_EngKind::PaintMain);
}

void v3d_CEngShaderShVolRegionDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                             v3d_CEngGfxEnv* gfxEnv) {
    result = new v3d_CEngShaderShVolRegionGfx(*this, changes, gfxEnv);
}
