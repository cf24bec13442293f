/*
 * Finds the geometry a render job paints and keeps it on the job, so that later callers share one
 * result. The two Ensure functions do the caching, the skinned one building on the plain one,
 * while the two Query functions ask anew and count in the statistics on each call that gets as far
 * as the model query.
 */
#include "frm/eng/render/job_model.h"

#include "eng/interf/access_gfx.h"
#include "eng/interf/access_int.h"
#include "eng/interf/render_stat.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_util.h"
#include "util/math/mat4x4.h"

const v3d_CEngModelMesh* EngUtil_JobQueryPose(v3d_CEngRenderJob& job, const v3d_CEngEmpInstPose* pose, int queryKind,
                                              float factor) {
    if (pose == nullptr || job.jobCtx == nullptr || job.jobCtx->view == nullptr) return nullptr;
    v3d_CEngAccessInt* access = job.gfxAccess != nullptr ? job.gfxAccess->GetAccess() : nullptr;
    if (access == nullptr) return nullptr;
    const v3d_CEngViewRec& view = *job.jobCtx->view;
    // The job's transform already leads from model to camera space, so the projection alone
    // completes the path to clip space.
    const v3d_CUtilMat4x4<float> matrix = v3d_UtilMat4x4MulTranslQuat(view.proj, job.transf);
    const v3d_CUtilVec3<float> scales{EngUtil_PixelScale(view.renderMeshPix, view.width) * factor,
                                      EngUtil_PixelScale(view.renderMeshPix, view.height) * factor, 1};
    const v3d_CEngModelMesh* mesh = access->QueryInstModel(pose, queryKind, matrix, {1, 1, 1}, scales);
    if (view.stat != nullptr) {
        v3d_CEngRenderStat::Counters& c = view.stat->counters;
        // Counted even when the query finds no mesh.
        ++c.inst;
        if (mesh != nullptr) {
            c.fam += static_cast<std::int64_t>(mesh->familyIndexCounts.size());
            c.vtx += mesh->vertexCount;
            c.indices += static_cast<std::int64_t>(mesh->indices.size());
        }
    }
    return mesh;
}

const v3d_CEngModelMesh* EngUtil_JobQueryPoseSkinned(v3d_CEngRenderJob& job, const v3d_CEngEmpInstPose* pose,
                                                     int queryKind, float factor) {
    const v3d_CEngModelMesh* mesh = EngUtil_JobQueryPose(job, pose, queryKind, factor);
    if (mesh == nullptr || job.jobCtx->memStack == nullptr) return nullptr;
    // A non-null mesh proves that the context, graphics access and query interface exist, hence no
    // further checks.
    return job.gfxAccess->GetAccess()->SkinGeometry(*job.jobCtx->memStack, mesh);
}

void EngUtil_JobEnsurePoseQuery(v3d_CEngRenderJob& job) {
    if (job.plainGeomQueried) return;
    // Set before the work, so a query that finds nothing is not repeated and plainGeom stays as it
    // was.
    job.plainGeomQueried = true;
    EngUtil_JobFetchPose(job);
    job.plainGeom = EngUtil_JobQueryPose(job, job.pose, static_cast<int>(v3d_EngModelPurpose::Paint), 1.0f);
}

void EngUtil_JobEnsurePoseQueryEx(v3d_CEngRenderJob& job) {
    if (job.skinnedGeomQueried) return;
    job.skinnedGeomQueried = true;
    // Going through the cached query keeps the instance from being counted twice when plain and
    // skinned geometry are both wanted.
    EngUtil_JobEnsurePoseQuery(job);
    v3d_CEngAccessInt* access = job.gfxAccess != nullptr ? job.gfxAccess->GetAccess() : nullptr;
    if (access == nullptr || job.plainGeom == nullptr || job.jobCtx == nullptr || job.jobCtx->memStack == nullptr)
        return;
    job.skinnedGeom = access->SkinGeometry(*job.jobCtx->memStack, job.plainGeom);
}
