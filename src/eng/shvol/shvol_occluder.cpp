/*
 * Draws an object's shadow volume into the stencil for the light being performed, and takes the
 * marks out again. Enlist adds mark and unmark entries; Perform reads the pass number back from
 * the entry and picks one of two routes. The plain route builds the volume on the CPU in model
 * space, while the quick route hands seal geometry and a camera-frame light to a shader program.
 * Both need the light's parameters, including the lengths the light job appends, and unmarking
 * relies on the same values as marking. ShVol_PrepareSealBatch fills the kind of cache the quick
 * mark pass looks into.
 */
#include "eng/shvol/shvol_occluder.h"

#include <cstdint>
#include <map>
#include "drv/interf/gfx_eng.h"

#include "eng/shvol/shvol_batch_cache.h"
#include "eng/shvol/shvol_geom.h"
#include "eng/shvol/shvol_passes.h"
#include "eng/shvol/shvol_util.h"
#include "frm/eng/render/batch_mgr.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;

enum Pass { kMark = 0, kUnmark = 1 };

}  // namespace

v3d_EngPerformValue v3d_CEngShaderShVolOccluderJob::EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value,
                                                                v3d_CEngRenderJob* litJob,
                                                                v3d_CEngRenderList& lightList) {
    return m_child != nullptr ? m_child->EnlistLight(lightJob, value, litJob, lightList) : value;
}

void v3d_CEngShaderShVolOccluderJob::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                            v3d_CEngRenderList& list) {
    if (m_child != nullptr) m_child->Enlist(job, method, selector, list);
    // The two tests are independent: a selector that meets both masks adds both entries, mark
    // before unmark.
    if ((selector & std::uint32_t(m_data.methodMaskMark)) != 0) EngUtil_AddKeyedPass(list, job, this, 0, 0, kMark);
    if ((selector & std::uint32_t(m_data.methodMaskUnmark)) != 0) EngUtil_AddKeyedPass(list, job, this, 0, 0, kUnmark);
}

void v3d_CEngShaderShVolOccluderJob::PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) {
    if (m_child != nullptr) m_child->PerformLight(entry, litJob);
}

v3d_EngPerformValue v3d_CEngShaderShVolOccluderJob::Perform(const v3d_CEngRenderPass& entry,
                                                            v3d_EngPerformValue value) {
    if (entry.job == nullptr || entry.job->jobCtx == nullptr) return value;
    // The pass number sits in the low 16 bits of the key, so a key of 0x30001 gives pass 1,
    // unmark. Numbers other than 0 and 1 draw nothing.
    const int pass = static_cast<int>(entry.key & 0xFFFF);
    bool drew = false;
    if (pass == kMark)
        drew = m_data.quick ? MarkQuick(*entry.job) : Mark(*entry.job);
    else if (pass == kUnmark)
        drew = m_data.quick ? UnmarkQuick(*entry.job) : Unmark(*entry.job);
    // Null comes back only if something was drawn; otherwise the incoming value passes through.
    return drew ? nullptr : value;
}

bool v3d_CEngShaderShVolOccluderJob::ReadLight(const v3d_CEngRenderJob& job, Light& light) const {
    const auto& vectors = job.params.vectors;
    const int pos = m_data.posParamSlot;
    // The slot is checked against the list before it is read. The range in w only has to be
    // positive and is not kept.
    if (pos < 0 || pos >= vectors.GetCount() || !(vectors[pos].w > 0)) return false;
    const int len = m_data.lengthParamSlot;
    // A length slot outside the list gives zero lengths, which the last test refuses. With slots 0
    // and 1, a list holding only the position fails, while {50, 2, 0, 0} behind it gives maxAbs 50
    // and maxRel 2.
    const Vec4 lengths = len >= 0 && len < vectors.GetCount() ? vectors[len] : Vec4{};
    light = {{vectors[pos].x, vectors[pos].y, vectors[pos].z}, lengths.x, lengths.y};
    return light.maxAbs > 0 && light.maxRel > 0;
}

// The CPU builds its volume from vertex positions, so both branches ask for geometry with the pose
// already applied.
const v3d_CEngModelMesh* v3d_CEngShaderShVolOccluderJob::VolumeMesh(v3d_CEngRenderJob& job) const {
    if (m_data.precFac > 0) {
        EngUtil_JobFetchPose(job);
        return EngUtil_JobQueryPoseSkinned(job, job.pose, int(v3d_EngModelPurpose::ShadowPrecise), m_data.precFac);
    }
    EngUtil_JobEnsurePoseQueryEx(job);
    return job.skinnedGeom;
}

// Uses the plain pose query, not the skinned one, because MarkQuick passes the bones to the driver
// itself.
const v3d_CEngModelMesh* v3d_CEngShaderShVolOccluderJob::SealMesh(v3d_CEngRenderJob& job) const {
    EngUtil_JobFetchPose(job);
    return EngUtil_JobQueryPose(job, job.pose, int(v3d_EngModelPurpose::Shadow), m_data.precFac);
}

bool v3d_CEngShaderShVolOccluderJob::MakeFrame(const v3d_CEngRenderJob& job, const v3d_CEngModelMesh& mesh,
                                               const Light& light, Frame& frame) {
    const v3d_CUtilTranslQuat<float> toWorld = ShVol_ModelToWorld(job);
    const float length = ShVol_ExtrusionLength(mesh.boundHalfExtents, toWorld.q, light.maxAbs, light.maxRel);
    // Rotating by a quaternion also scales by its squared length, so this is the model's uniform
    // scale. With a value of 2, a world length of 10 becomes 5 model units.
    const float s2 = toWorld.q.GetSquaredLength();
    // The negated comparisons also catch NaN. The test has to stand before the inverse transform
    // and the division, which both need a scale above 0.
    if (!(length > 0) || !(s2 > 0)) return false;
    frame.modelLight = toWorld.InverseTransformPoint(light.position);
    // The plain passes use modelLight and the program passes cameraLight, but the length is in
    // model units for both.
    frame.cameraLight = job.jobCtx->invCamera.TransformPoint(light.position);
    frame.length = length / s2;
    return frame.modelLight.IsFinite();
}

bool v3d_CEngShaderShVolOccluderJob::Mark(v3d_CEngRenderJob& job) {
    Light light;
    Frame frame;
    // The light is read first, so no mesh is posed for a pass without a usable light.
    const v3d_CEngModelMesh* mesh = ReadLight(job, light) ? VolumeMesh(job) : nullptr;
    if (mesh == nullptr || !MakeFrame(job, *mesh, light, frame)) return false;
    const v3d_CEngShVolVolume* volume = ShVol_BuildEdgeVolume(ShVol_Handler(m_env), EngUtil_JobCtxAccess(*job.jobCtx),
                                                              job.instId, *job.jobCtx->memStack, mesh, frame.modelLight,
                                                              m_data.shrink, frame.length, false, m_data.backface);
    const v3d_CDrvGfxDrawRec* rec = ShVol_MeshPaint(m_data.info.GetChars(), *job.jobCtx->memStack, m_progId, volume);
    if (rec == nullptr) return false;
    EngUtil_JobSetupCamera(job);
    // Depth-fail marking counts the volume faces that lie behind the scene, which keeps the count
    // right when the camera is inside the volume.
    return ShVol_DrawMarkDepthFail(*job.jobCtx, rec, 0);
}

bool v3d_CEngShaderShVolOccluderJob::MarkQuick(v3d_CEngRenderJob& job) {
    Light light;
    Frame frame;
    const v3d_CEngModelMesh* mesh = ReadLight(job, light) ? SealMesh(job) : nullptr;
    // A missing seal ends the pass silently here; UnmarkQuick is the one that reports it.
    if (mesh == nullptr || !mesh->seal[0] || !MakeFrame(job, *mesh, light, frame)) return false;
    int batchId = 0;
    const v3d_CDrvGfxDrawRec* rec = nullptr;
    // Three cases follow. A valid cached batch is drawn by its id without a record; with no cached
    // batch the id stays 0 and a record is built; a batch that is no longer valid keeps its id and
    // gets a record as well.
    const auto found = m_cache.find(mesh->variantStamp);
    if (found != m_cache.end() && found->second) batchId = found->second->GetBatchId();
    if (found == m_cache.end() || !found->second || !found->second->IsValid())
        rec = ShVol_SealPaint(m_data.info.GetChars(), *job.jobCtx->memStack, m_progId, mesh);
    if (rec == nullptr && batchId == 0) return false;
    EngUtil_JobSetupCamera(job);
    ShVol_SetBoneTransfs(*job.jobCtx->gfx, *mesh);
    return ShVol_DrawMarkProg(*job.jobCtx, rec, batchId,
                              {frame.cameraLight, frame.length, m_data.gap, !mesh->seal[1], m_data.backface});
}

// Undoes the marks with a simpler shape than the edge volume: the mesh's bounding box, extruded
// from the same light by the same length. Mesh and frame must be chosen as in Mark, or the box may
// not cover the marked region.
bool v3d_CEngShaderShVolOccluderJob::Unmark(v3d_CEngRenderJob& job) {
    Light light;
    Frame frame;
    const v3d_CEngModelMesh* mesh = ReadLight(job, light) ? VolumeMesh(job) : nullptr;
    if (mesh == nullptr || !MakeFrame(job, *mesh, light, frame)) return false;
    const Vec3& h = mesh->boundHalfExtents;
    // The three vectors are half axes: half extents (1, 2, 3) give (1, 0, 0), (0, 2, 0) and (0, 0,
    // 3), a box of 2 by 4 by 6 around boundCentre.
    const Vec3* points = ShVol_BuildBoxVolume(*job.jobCtx->memStack, mesh->boundCentre, {h.x, 0, 0}, {0, h.y, 0},
                                              {0, 0, h.z}, frame.modelLight, frame.length);
    const v3d_CDrvGfxDrawRec* rec = ShVol_BoxVolumePaint(m_data.info.GetChars(), *job.jobCtx->memStack, points);
    EngUtil_JobSetupCamera(job);
    return ShVol_DrawUnmark(*job.jobCtx, rec, 0);
}

bool v3d_CEngShaderShVolOccluderJob::UnmarkQuick(v3d_CEngRenderJob& job) {
    Light light;
    // The checks are split up, unlike in MarkQuick, so the report is made only when light and mesh
    // are usable and just the seal is missing.
    if (!ReadLight(job, light)) return false;
    const v3d_CEngModelMesh* mesh = SealMesh(job);
    if (mesh == nullptr) return false;
    if (!mesh->seal[0]) {
        ShVol_ReportNoSeal(ShVol_Handler(m_env), EngUtil_JobCtxAccess(*job.jobCtx), job.instId);
        return false;
    }
    Frame frame;
    if (!MakeFrame(job, *mesh, light, frame)) return false;
    const Vec3& h = mesh->boundHalfExtents;
    const v3d_CDrvGfxDrawRec* rec = ShVol_BuildSealBox(m_data.info.GetChars(), *job.jobCtx->memStack, mesh->boundCentre,
                                                       {h.x, 0, 0}, {0, h.y, 0}, {0, 0, h.z}, m_progId);
    EngUtil_JobSetupCamera(job);
    // Light, length and gap are derived as in MarkQuick, so the box is extruded to match the
    // marked volume.
    return ShVol_DrawUnmarkProg(*job.jobCtx, rec, 0, {frame.cameraLight, frame.length, m_data.gap, false, false});
}

// Prepares a mesh's batch ahead of drawing and stores it under the variantStamp, the key MarkQuick
// searches by. The returns before batchValid is assigned leave the caller's value as it was.
void ShVol_PrepareSealBatch(bool& batchValid, v3d_CEngShaderEnv* env, v3d_CEngGfxEnv* gfxEnv, const char* name,
                            int progId, const v3d_CEngModelMesh* mesh, v3d_EngModelPurpose purpose,
                            ShVol_BatchCache& cache) {
    if (mesh == nullptr || mesh->variantStamp == 0 || mesh->purpose != purpose || !mesh->seal[0]) return;
    v3d_CUtilMemStack* stack = env != nullptr ? env->GetMemStack() : nullptr;
    if (stack == nullptr) return;
    v3d_CUtilMemStackFrame frame(*stack);
    const v3d_CDrvGfxDrawRec* rec = ShVol_SealPaint(name, *stack, progId, mesh);
    v3d_CEngGfxBatchMgr* batches = env->GetGfxBatchMgr();
    // Stays true when there is no batch manager, record or batch, since MarkQuick can still draw
    // from a record it builds itself. Only a batch that exists and is not valid turns it false.
    batchValid = true;
    if (batches == nullptr || rec == nullptr) return;
    // Has to happen while the stack frame is open, because the record's memory is released with
    // it.
    v3d_CUtilPtr<v3d_CEngGfxBatchObj> batch = batches->GetBatch(gfxEnv, rec);
    if (!batch) return;
    cache[mesh->variantStamp] = batch;
    batchValid = batch->IsValid();
}

void v3d_CEngShaderShVolOccluderDef::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderShVolOccluderDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                              v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
    ChildBound(centre, halfExtents, params, modelDef, finalData);
}

std::uint32_t v3d_CEngShaderShVolOccluderDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                            bool finalData) {
    // Unlike the light's mask, this one gets nothing added: the mark and unmark methods do not
    // show in it.
    return ChildMethods(params, modelDef, finalData);
}

void v3d_CEngShaderShVolOccluderDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                               v3d_CEngGfxEnv* gfxEnv) {
    // No capability is checked here, so the occluder's own graphics side is created in every case;
    // without a child it is not valid.
    result = new v3d_CEngShaderShVolOccluderGfx(*this, changes, gfxEnv);
}
