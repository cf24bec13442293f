/// The geometry that the motion server and the motion client share: carrying a transformation along
/// with the floor it stands on, the cosine that separates floor contacts from walls, and the small
/// transformation tests of the motion actors. Pure functions.
#pragma once

#include "frm/actor/call_slots.h"
#include "util/math/mat3x3.h"

/// T moved with a floor that went from a (at the previous move) to b (now): only the turn of the floor
/// about up is carried (all of it for a zero up). T unchanged when a or b is all zero, when they are
/// equal, or when the carried turn is not finite. The turn is applied as it is, not normalised.
v3d_FrmTranslQuatf v3d_ModEntityCarryAlong(const v3d_FrmTranslQuatf& t, const v3d_FrmVec3f& up,
                                           const v3d_FrmTranslQuatf& a, const v3d_FrmTranslQuatf& b);

/// The cosine between up (u) and a contact normal below which a contact is no floor, for the ellipsoid
/// m and the step height s: the normal of the ellipse of m's extent along u and its mean horizontal
/// radius, at height s above its lowest point. 1 for s = 0; NaN when s exceeds twice the extent.
float v3d_ModEntityFloorCos(const v3d_CUtilMat3x3<float>& m, const v3d_FrmVec3f& u, float s);

/// True unless the motion is exactly (0, 0, 0, 0, 0, 0, 1).
inline bool v3d_ModEntityIsMotionPending(const v3d_FrmTranslQuatf& motion) {
    return !motion.EqualsScalar(1);
}

/// a⁻¹ ∘ b, the identity when a and b are equal in all seven components.
v3d_FrmTranslQuatf v3d_ModEntityRelative(const v3d_FrmTranslQuatf& a, const v3d_FrmTranslQuatf& b);
