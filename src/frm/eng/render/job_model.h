/// The geometry a render job paints: its posed model queried for the view, plain or skinned on the
/// processor, fetched once per job.
///
/// Results are geometry records on the render's temporary allocator (eng/interf/model_mesh.h), valid
/// until the render ends. A query adds to the view's statistics: one instance per query and, for a
/// result, its draw groups, vertices and indices. Missing pieces (no pose, view, query interface or
/// model) give null.
#pragma once

#include "eng/interf/model_mesh.h"
#include "eng/interf/render_job.h"

/// The query interface's model query for the pose, with the view's projection times the job's
/// transform as query transform and the mesh pixel threshold over the viewport size, times factor, as
/// detail scale (0 before the size is known).
const v3d_CEngModelMesh* EngUtil_JobQueryPose(v3d_CEngRenderJob& job, const v3d_CEngEmpInstPose* pose, int queryKind,
                                              float factor);
/// The same, skinned on the processor; null when either step gives nothing.
const v3d_CEngModelMesh* EngUtil_JobQueryPoseSkinned(v3d_CEngRenderJob& job, const v3d_CEngEmpInstPose* pose,
                                                     int queryKind, float factor);
/// Once: the pose, then the plain geometry for painting (`plainGeom`).
void EngUtil_JobEnsurePoseQuery(v3d_CEngRenderJob& job);
/// Once: the plain geometry, then its skinned copy (`skinnedGeom`).
void EngUtil_JobEnsurePoseQueryEx(v3d_CEngRenderJob& job);
