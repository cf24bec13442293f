/// The collision queries: move an ellipsoid through the scene of a query interface until it stops,
/// slide it along what it meets, and report what it touched.
///
/// The ellipsoid is a centre and an axis matrix A whose columns are its semi-axes. The queries gather,
/// inside one box around the whole motion, the collision triangles of the instances of kind 1 (from
/// their collision geometry) and the oriented boxes of the scene's box objects, and test them exactly
/// in the ellipsoid's unit space, where it is the unit sphere. Instances and boxes at either excluded
/// position (the mover's own) and those whose ilk int differs from the ilk value in a bit of the ilk
/// mask take no part. The row names the texture layer whose per-group ints are the triangles' material
/// indices (-1 for none); the precision is the smallest size that counts.
///
/// Memory: every work array comes from the given temporary allocator, inside the frame the caller has
/// open; the touch array is the caller's and may collect the touches of several calls. Nothing is
/// reported: a scene without geometry lets the whole motion happen, a step that is not finite ends
/// sliding, and a penetration that cannot be resolved is returned as a positive value. Main thread.
#pragma once

#include "eng/interf/access_int.h"
#include "util/math/mat3x3.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

/// What the queries hand back for every element touched: the contact normal in world space (not
/// normalised, pointing towards the ellipsoid), the position of the touched object, the instance (0 for
/// a box) and the material index of its draw group (0 for a box, -1 without one).
struct v3d_CEngFrmCollQuTouch {
    v3d_EngVec3f normal;
    int posId = 0;
    int instId = 0;
    int material = 0;

    bool operator==(const v3d_CEngFrmCollQuTouch&) const = default;
};

using v3d_CEngFrmCollTouches = v3d_CUtilMemStackArray<v3d_CEngFrmCollQuTouch>;

/// Moves the ellipsoid centred at position + offset by the motion until its first contact, updating the
/// position; the displacement is left as it is. True when the whole motion was done without contact.
bool FrmColl_QueryA(v3d_CEngFrmCollTouches& touches, v3d_EngVec3f& displacement, v3d_CUtilMemStack& stack,
                    v3d_EngVec3f& position, v3d_CEngAccessInt& query, int row, float precision,
                    const v3d_EngVec3f& offset, const v3d_CUtilMat3x3<float>& axes, int excludedPos1, int excludedPos2,
                    int ilkMask, int ilkValue, const v3d_EngVec3f& motion);

/// Pushes the ellipsoid out of what it penetrates (each push at most maxPush long), sweeps it by the
/// motion and slides it along what it meets, up to four times. Answers 0 after a successful move (the
/// position updated) or the penetration left (above 0; the position unchanged). The displacement
/// receives the move in both cases. With a touch scale above 0, everything the ellipsoid scaled by it
/// overlaps at the end is added to the touches.
float FrmColl_QueryB(v3d_CEngFrmCollTouches& touches, v3d_EngVec3f& displacement, v3d_CUtilMemStack& stack,
                     v3d_EngVec3f& position, v3d_CEngAccessInt& query, int row, float precision,
                     const v3d_EngVec3f& offset, const v3d_CUtilMat3x3<float>& axes, int excludedPos1, int excludedPos2,
                     int ilkMask, int ilkValue, const v3d_EngVec3f& motion, float touchScale, float maxPush);

/// The oriented box of a box object in the orientation of its position, without the position's
/// translation: the centre turned by the position's world rotation, and the axes as that rotation times
/// the half extents.
void FrmColl_TransformQuery(v3d_EngVec3f& outCentre, v3d_CUtilMat3x3<float>& outAxes, v3d_CEngAccessInt& query,
                            int boxId);
