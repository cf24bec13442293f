/*
 * Steers two kinds of tree walk, one from a viewer point and one from a light: which boxes are
 * entered, in what order, and what a taken instance leaves behind. Both jobs judge boxes against
 * their own test list, which ProcessInst can extend during the walk, so the visiting order affects
 * the result: an instance taken early can rule out boxes met later. Output arrays grow on the
 * stack handed to the viewer's job, or on the job context's stack for the light's.
 */
#include "frm/eng/render/enum_jobs.h"

#include <algorithm>
#include <cmath>

#include "frm/eng/render/job_ctx.h"

namespace {

// Signs are dropped, so (1, -4, 2) gives 4.
float LargestHalfExtent(const v3d_CUtilVec3<float>& h) {
    return std::max({std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)});
}

}  // namespace

// Lower values come first: half extents (1, 4, 2) give -4 and go ahead of a unit cube at -1. Large
// cells thus get to add their tests before smaller boxes are judged.
float v3d_CEngUtilEnumJobStdVisib::GetBoxPriority(v3d_EngTreeHandle, const v3d_CUtilVec3<float>&,
                                                  const v3d_CUtilVec3<float>& halfExtents) {
    return -LargestHalfExtent(halfExtents);
}

// A quaternion of length 2 scales by its squared length, 4, so a largest half extent of 3 yields
// -12. A unit rotation changes nothing, which keeps these values comparable with GetBoxPriority.
float v3d_CEngUtilEnumJobStdVisib::GetOrientedBoxPriority(v3d_EngTreeHandle, const v3d_CUtilVec3<float>&,
                                                          const v3d_CUtilQuat<float>& rotation,
                                                          const v3d_CUtilVec3<float>& halfExtents) {
    return -(LargestHalfExtent(halfExtents) * rotation.GetSquaredLength());
}

bool v3d_CEngUtilEnumJobStdVisib::TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                          const v3d_CUtilVec3<float>& halfExtents) {
    return EngUtil_BoundTestsBox(m_tests, handle, centre, halfExtents);
}

bool v3d_CEngUtilEnumJobStdVisib::TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                                  const v3d_CUtilQuat<float>& rotation,
                                                  const v3d_CUtilVec3<float>& halfExtents) {
    return EngUtil_BoundTestsOrientedBox(m_tests, handle, centre, rotation, halfExtents);
}

// The new test counts from the next TestBox call on. With no id array the walk still gathers
// tests, which is what EngUtil_JobSeenFrom uses it for.
void v3d_CEngUtilEnumJobStdVisib::ProcessInst(int instId) {
    m_access.GetInstVisibTest(instId, m_viewer, m_tests);
    if (m_ids != nullptr) m_ids->PushBack(m_stack, instId);
}

// The centre is copied, but the context, matrix and output arrays are borrowed and must outlive
// the walk.
v3d_CEngUtilEnumJobStdLight::v3d_CEngUtilEnumJobStdLight(v3d_CEngRenderJobCtx& jobCtx,
                                                         const v3d_CUtilVec3<float>& centre, float radius,
                                                         const v3d_CUtilMat4x4<float>* matrix, bool collectVisib,
                                                         v3d_CUtilMemStackArray<v3d_EngTreeHandle>* visited,
                                                         v3d_CUtilMemStackArray<int>* ids) noexcept
    : m_jobCtx(jobCtx),
      m_centre(centre),
      m_radius(radius),
      m_matrix(matrix),
      m_collectVisib(collectVisib),
      m_visited(visited),
      m_ids(ids) {}

float v3d_CEngUtilEnumJobStdLight::GetBoxPriority(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& centre,
                                                  const v3d_CUtilVec3<float>& halfExtents) {
    return EngUtil_LightDistFactor(m_centre, centre, v3d_CUtilQuat<float>::Identity(), halfExtents);
}

float v3d_CEngUtilEnumJobStdLight::GetOrientedBoxPriority(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& centre,
                                                          const v3d_CUtilQuat<float>& rotation,
                                                          const v3d_CUtilVec3<float>& halfExtents) {
    return EngUtil_LightDistFactor(m_centre, centre, rotation, halfExtents);
}

bool v3d_CEngUtilEnumJobStdLight::TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                          const v3d_CUtilVec3<float>& halfExtents) {
    return TestOrientedBox(handle, centre, v3d_CUtilQuat<float>::Identity(), halfExtents);
}

bool v3d_CEngUtilEnumJobStdLight::TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                                  const v3d_CUtilQuat<float>& rotation,
                                                  const v3d_CUtilVec3<float>& halfExtents) {
    // All three must pass. The context's list, as EngUtil_CreateJobCtx fills it, holds the view's
    // frustum and clip plane, so boxes the light reaches outside the view are rejected too.
    return EngUtil_LightInfluence(m_centre, m_radius, m_matrix, centre, rotation, halfExtents) &&
           EngUtil_BoundTestsOrientedBox(m_tests, handle, centre, rotation, halfExtents) &&
           EngUtil_BoundTestsOrientedBox(m_jobCtx.boundTests, handle, centre, rotation, halfExtents);
}

void v3d_CEngUtilEnumJobStdLight::VisitNode(v3d_EngTreeHandle handle) {
    if (m_visited != nullptr && m_jobCtx.memStack != nullptr) m_visited->PushBack(*m_jobCtx.memStack, handle);
}

void v3d_CEngUtilEnumJobStdLight::VisitEntry(v3d_EngTreeHandle handle) {
    VisitNode(handle);
}

void v3d_CEngUtilEnumJobStdLight::ProcessInst(int instId) {
    if (m_collectVisib) {
        // The test goes to the job's own list, leaving the context's shared list unchanged for its
        // other users.
        if (v3d_CEngAccessInt* access = EngUtil_JobCtxAccess(m_jobCtx))
            access->GetInstVisibTest(instId, m_centre, m_tests);
    }
    if (m_ids != nullptr && m_jobCtx.memStack != nullptr) m_ids->PushBack(*m_jobCtx.memStack, instId);
}
