/// Headings in the ground plane, as the motion code turns characters: z is up, a character faces its
/// local +y axis, and a positive angle turns counter-clockwise seen from above. Pure functions.
#pragma once

#include "game/nav/segment_geometry.h"
#include "util/math/quat.h"

namespace character {

using HeadingQuat = v3d_CUtilQuat<float>;

/// The signed angle from a to b taken in x and y only: 0 when either is a zero vector or not finite,
/// else the arc cosine of the clamped dot product of the two unit directions, negative when b lies
/// clockwise of a.
float SignedHeading(const nav::NavVec3f& a, const nav::NavVec3f& b);
/// The turn by the angle about +z: (0, 0, sin(a/2), cos(a/2)).
HeadingQuat HeadingTurn(float angle);
/// The rotation's +y axis.
nav::NavVec3f FacingOf(const HeadingQuat& q);
/// The vector turned about +z by the angle.
nav::NavVec3f TurnedBy(const nav::NavVec3f& v, float angle);

}  // namespace character
