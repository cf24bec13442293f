/*
 * Box and oriented-box queries go to the shared bound-test functions together with the job's test
 * list, while each id found goes straight to the output array, with no check here for duplicates.
 */
#include "eng/interf/enum_job_std.h"

#include "eng/interf/bound_test_std.h"

bool v3d_CEngUtilEnumJobStd::TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                     const v3d_CUtilVec3<float>& halfExtents) {
    return EngUtil_BoundTestsBox(m_tests, handle, centre, halfExtents);
}

bool v3d_CEngUtilEnumJobStd::TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                             const v3d_CUtilQuat<float>& rotation,
                                             const v3d_CUtilVec3<float>& halfExtents) {
    return EngUtil_BoundTestsOrientedBox(m_tests, handle, centre, rotation, halfExtents);
}

void v3d_CEngUtilEnumJobStd::ProcessInst(int instId) {
    // Without an output array the walk still runs, only for its tests.
    if (m_ids != nullptr) m_ids->PushBack(m_stack, instId);
}
