/*
 * Runs the collision queries for an ellipsoid attached to a position by an offset. Each query
 * builds its own state on the given stack, gathers the elements around the whole motion, works on
 * the ellipsoid's centre and takes the offset off again before writing the position. One query
 * stops at the first contact; the other slides along surfaces and can also collect touches around
 * the final place.
 */
#include "frm/eng/coll/frm_coll.h"

#include <cfloat>
#include <cmath>

#include "eng/interf/bound_test_std.h"
#include "frm/eng/coll/coll_state.h"

namespace {

// Sweeps run with the ellipsoid shrunk by this part of its size, so that one resting against a surface
// after depenetration does not meet that surface again at the start of its next sweep.
const float kMargin = std::sqrt(FLT_EPSILON);

v3d_CEngFrmCollQuState::Filter MakeFilter(int row, float precision, int excludedPos1, int excludedPos2, int ilkMask,
                                          int ilkValue) {
    v3d_CEngFrmCollQuState::Filter filter;
    filter.row = row;
    filter.precision = precision;
    filter.excluded[0] = excludedPos1;
    filter.excluded[1] = excludedPos2;
    filter.ilkMask = ilkMask;
    filter.ilkValue = ilkValue;
    return filter;
}

// The box around the whole motion, grown by twice the ellipsoid's reach on every axis.
void GatherAround(v3d_CEngFrmCollQuState& state, v3d_CEngAccessInt& query, const v3d_CEngFrmCollQuState::Filter& filter,
                  const v3d_EngVec3f& start, const v3d_EngVec3f& end, const v3d_CUtilMat3x3<float>& axes) {
    // Elements are gathered only once, so the room around the path must also cover later pushes
    // and the enlarged touch test. A move from x = 0 to x = 3 with a reach of 0.5 searches from -1
    // to 4.
    const v3d_EngVec3f grow = EngUtil_BoxExtentsOfMatrix3(axes) * 2;
    const v3d_EngVec3f lo{std::fmin(start.x, end.x), std::fmin(start.y, end.y), std::fmin(start.z, end.z)};
    const v3d_EngVec3f hi{std::fmax(start.x, end.x), std::fmax(start.y, end.y), std::fmax(start.z, end.z)};
    state.Gather(query, filter, lo - grow, hi + grow);
}

}  // namespace

bool FrmColl_QueryA(v3d_CEngFrmCollTouches& touches, v3d_EngVec3f&, v3d_CUtilMemStack& stack, v3d_EngVec3f& position,
                    v3d_CEngAccessInt& query, int row, float precision, const v3d_EngVec3f& offset,
                    const v3d_CUtilMat3x3<float>& axes, int excludedPos1, int excludedPos2, int ilkMask, int ilkValue,
                    const v3d_EngVec3f& motion) {
    v3d_CEngFrmCollQuState state(stack, touches);
    v3d_EngVec3f start = position + offset;
    const v3d_EngVec3f end = start + motion;
    GatherAround(state, query, MakeFilter(row, precision, excludedPos1, excludedPos2, ilkMask, ilkValue), start, end,
                 axes);
    const bool free = state.SweepOnce(start, end, axes, kMargin);
    // After a blocked sweep, start holds the centre at the moment of contact, so the position
    // advances that far even when the answer is false.
    position = start - offset;
    return free;
}

float FrmColl_QueryB(v3d_CEngFrmCollTouches& touches, v3d_EngVec3f& displacement, v3d_CUtilMemStack& stack,
                     v3d_EngVec3f& position, v3d_CEngAccessInt& query, int row, float precision,
                     const v3d_EngVec3f& offset, const v3d_CUtilMat3x3<float>& axes, int excludedPos1, int excludedPos2,
                     int ilkMask, int ilkValue, const v3d_EngVec3f& motion, float touchScale, float maxPush) {
    v3d_CEngFrmCollQuState state(stack, touches);
    v3d_EngVec3f start = position + offset;
    const v3d_EngVec3f end = start + motion;
    GatherAround(state, query, MakeFilter(row, precision, excludedPos1, excludedPos2, ilkMask, ilkValue), start, end,
                 axes);
    const float result = state.SweepSlide(start, displacement, end, axes, kMargin, maxPush);
    // After depenetration little or nothing still overlaps at the true size, so a scale above 1 is
    // what finds surfaces merely close by: 1.1 looks a tenth of the size further. This runs before
    // the failure return, so touches are reported for a failed move as well.
    if (touchScale > 0) {
        v3d_CUtilMat3x3<float> scaled = axes;
        for (float& v : scaled.m) v *= touchScale;
        state.CollectTouches(start, scaled);
    }
    // On failure the position stays as it was, though displacement and touches may already have
    // changed.
    if (result > 0) return result;
    position = start - offset;
    return 0;
}

void FrmColl_TransformQuery(v3d_EngVec3f& outCentre, v3d_CUtilMat3x3<float>& outAxes, v3d_CEngAccessInt& query,
                            int boxId) {
    v3d_EngVec3f centre;
    v3d_EngVec3f halfExtents;
    query.GetBoxBounds(boxId, centre, halfExtents);
    const v3d_CUtilQuat<float> rotation = query.GetPosTotalTransf(query.GetBoxPos(boxId)).q;
    // Only the rotation is applied; a caller that needs the world centre must add the position's
    // translation itself.
    outCentre = rotation.RotateVector(centre);
    outAxes = EngUtil_BoxAxisMatrix(rotation, halfExtents);
}
