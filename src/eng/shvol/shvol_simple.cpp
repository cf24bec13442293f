/*
 * Casts one object's shadow from the first light collected for it, by marking a volume in the
 * stencil and painting a colour there. Prepare settles visibility, light, mesh and the record or
 * batch; Enlist and Perform then only read those results, so it has to run before them. In quick
 * mode a vertex program extrudes seal geometry on the device, otherwise the volume is built here
 * in model space. Calls are also forwarded to a child job, which goes on drawing the object when
 * no shadow can be made.
 */
#include "eng/shvol/shvol_simple.h"

#include "drv/interf/gfx_eng.h"
#include "eng/interf/bound_test_std.h"
#include "eng/shvol/shvol_batch_cache.h"
#include "eng/shvol/shvol_geom.h"
#include "eng/shvol/shvol_passes.h"
#include "eng/shvol/shvol_util.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

// The number is carried in the low 16 bits of the entry's key, where Perform looks for it.
enum Pass { kMark = 0, kColour = 1 };

}  // namespace

void v3d_CEngShaderShVolSimpleJob::Prepare(v3d_CEngRenderJob& job) {
    if (job.jobCtx == nullptr || job.jobCtx->view == nullptr || job.jobCtx->gfx == nullptr) return;
    EngUtil_JobEnsurePoseQueryEx(job);
    EngUtil_JobCollectLights(job, nullptr, m_data.entireEffects);
    const v3d_CEngModelMesh* paint = job.plainGeom != nullptr ? job.plainGeom : job.skinnedGeom;
    // Returning here leaves m_visible false, so the child is not enlisted either.
    if (paint == nullptr) return;
    const v3d_CUtilTranslQuat<float> toWorld = ShVol_ModelToWorld(job);
    // Visibility is settled ahead of the stencil, light and volume checks, so a return from those
    // loses the shadow but not the child's entries.
    m_visible = EngUtil_BoundTestListOrientedBox(&job.jobCtx->boundTests, 0, toWorld.TransformPoint(paint->boundCentre),
                                                 toWorld.q, paint->boundHalfExtents);
    // Quick mode or a positive precFac asks for a separate shadow mesh by the job's pose;
    // otherwise the skinned mesh that is already there serves.
    const bool seal = m_data.quick || m_data.precFac > 0;
    if (seal) {
        EngUtil_JobFetchPose(job);
        m_mesh = EngUtil_JobQueryPose(job, job.pose, int(v3d_EngModelPurpose::SimpleShadow), m_data.precFac);
        if (m_mesh == nullptr) return;
    } else {
        m_mesh = job.skinnedGeom;
    }
    if (job.jobCtx->gfx->GetStencilBits() <= 0 || job.lights.IsEmpty() || m_mesh == nullptr) return;
    // The light is kept in two frames: the camera frame for the extrusion program, and model space
    // for the bound and for the volume built here.
    m_cameraLight = job.lights[0].position;
    m_modelLight = job.transf.InverseTransformPoint(m_cameraLight);
    Vec3 centre;
    Vec3 half;
    ShVol_ExtrudedBound(centre, half, paint->boundCentre, paint->boundHalfExtents, m_modelLight, m_data.length);
    // The test covers the object's bound extended away from the light, since a shadow can reach
    // into view differently from the object. If it fails, both m_rec and m_batchId stay empty and
    // Enlist adds no shadow pass.
    if (!EngUtil_BoundTestListOrientedBox(&job.jobCtx->boundTests, 0, toWorld.TransformPoint(centre), toWorld.q, half))
        return;
    v3d_CUtilMemStack& stack = *job.jobCtx->memStack;
    if (m_data.quick) {
        // Batches are looked up by the mesh's variant stamp; a missing or invalid one falls back
        // to a record on the context's memory stack, which has to last until Perform.
        const auto found = m_cache.find(m_mesh->variantStamp);
        if (found != m_cache.end() && found->second && found->second->IsValid())
            m_batchId = found->second->GetBatchId();
        else
            m_rec = ShVol_SealPaint(m_data.info.GetChars(), stack, m_progId, m_mesh);
        m_open = !m_mesh->seal[1];
    } else {
        const v3d_CEngShVolVolume* volume =
            ShVol_BuildEdgeVolume(ShVol_Handler(m_env), EngUtil_JobCtxAccess(*job.jobCtx), job.instId, stack, m_mesh,
                                  m_modelLight, m_data.shrink, m_data.length, false, m_data.backface);
        m_rec = ShVol_MeshPaint(m_data.info.GetChars(), stack, m_progId, volume);
    }
}

v3d_EngPerformValue v3d_CEngShaderShVolSimpleJob::EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value,
                                                              v3d_CEngRenderJob* litJob,
                                                              v3d_CEngRenderList& lightList) {
    return m_child != nullptr && m_visible ? m_child->EnlistLight(lightJob, value, litJob, lightList) : value;
}

void v3d_CEngShaderShVolSimpleJob::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                          v3d_CEngRenderList& list) {
    // The child comes before the checks below, so it is enlisted for other methods and in nested
    // views too.
    if (m_child != nullptr && m_visible) m_child->Enlist(job, method, selector, list);
    if (method != std::uint32_t(v3d_EngKind::PaintMain) || !AtTopLevel(*job)) return;
    // Either a record or a batch is enough to draw from; with neither, there is no volume.
    if ((m_rec == nullptr && m_batchId == 0) || (selector & std::uint32_t(m_data.methodMask)) == 0) return;
    const float order = EngUtil_JobOrderValue(*job);
    EngUtil_AddKeyedPass(list, job, this, m_data.keyGroupMark, order, kMark);
    EngUtil_AddKeyedPass(list, job, this, m_data.keyGroupDraw, order, kColour);
}

void v3d_CEngShaderShVolSimpleJob::PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) {
    if (m_child != nullptr) m_child->PerformLight(entry, litJob);
}

v3d_EngPerformValue v3d_CEngShaderShVolSimpleJob::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    // AtTopLevel also rejects a null job context, so it must stay ahead of the gfx access.
    if (job == nullptr || !AtTopLevel(*job) || job->jobCtx->gfx == nullptr) return value;
    const int pass = static_cast<int>(entry.key & 0xFFFF);
    if (pass != kMark && pass != kColour) return value;
    EngUtil_JobSetupCamera(*job);
    v3d_CDrvGfxEng& gfx = *job->jobCtx->gfx;
    // The program takes the light in the camera frame, so m_modelLight would be wrong here.
    const v3d_CEngShVolProgArgs args{m_cameraLight, m_data.length, m_data.gap, m_open, m_data.backface};
    bool drew = false;
    // These settings precede the draw because the colour passes keep whatever blending they find.
    if (pass == kColour) {
        gfx.SetMaterialColor(m_data.colour);
        gfx.ClearFog();
        gfx.SetBlend(m_data.blendSrc, m_data.blendDest);
    }
    // Only the quick path needs the bones, as its mesh is still to be posed on the device. They
    // are set for the mark and the colour pass alike, so that both cover the same shape.
    if (m_data.quick && m_mesh != nullptr) ShVol_SetBoneTransfs(gfx, *m_mesh);
    if (pass == kMark)
        drew = m_data.quick ? ShVol_DrawMarkProg(*job->jobCtx, m_rec, m_batchId, args)
                            : ShVol_DrawMarkDepthFail(*job->jobCtx, m_rec, m_batchId);
    else
        drew = m_data.quick ? ShVol_DrawColourProg(*job->jobCtx, m_rec, m_batchId, args)
                            : ShVol_DrawColourRegion(*job->jobCtx, m_rec, m_batchId);
    return drew ? nullptr : value;
}

// A missing context or view counts as not being at the top level.
bool v3d_CEngShaderShVolSimpleJob::AtTopLevel(const v3d_CEngRenderJob& job) {
    return job.jobCtx != nullptr && job.jobCtx->view != nullptr && job.jobCtx->view->recursionLevel == 0;
}

void v3d_CEngShaderShVolSimpleDef::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderShVolSimpleDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                            v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
    ChildBound(centre, halfExtents, params, modelDef, finalData);
    // No light is known here, so the shadow may fall in any direction and every axis grows by the
    // full length: half extents 1, 2, 3 with length 10 become 11, 12, 13.
    if (m_child) halfExtents = halfExtents + Vec3{m_data->length, m_data->length, m_data->length};
}

std::uint32_t v3d_CEngShaderShVolSimpleDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                          bool finalData) {
    return ChildMethods(params, modelDef, finalData);
}

void v3d_CEngShaderShVolSimpleDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                             v3d_CEngGfxEnv* gfxEnv) {
    result = new v3d_CEngShaderShVolSimpleGfx(*this, changes, gfxEnv);
}
