/// Whether a line segment meets a box: a separating-axis test over the three box axes and the three
/// cross axes, without tolerance. A segment that only touches a face of the box counts as missing it.
#pragma once

#include "util/math/quat.h"
#include "util/math/vec.h"

/// The box from -halfExtents to halfExtents, aligned with the axes.
bool v3d_UtilSegmentIntersectsBox(const v3d_CUtilVec3<float>& halfExtents, const v3d_CUtilVec3<float>& p0,
                                  const v3d_CUtilVec3<float>& p1);

/// The box of the given half extents centred at centre and turned by R(rotation); the segment is brought
/// into the box's frame by the inverse of rotation, so a scaled rotation scales the box along with it.
bool v3d_UtilSegmentIntersectsOrientedBox(const v3d_CUtilVec3<float>& centre, const v3d_CUtilQuat<float>& rotation,
                                          const v3d_CUtilVec3<float>& halfExtents, const v3d_CUtilVec3<float>& p0,
                                          const v3d_CUtilVec3<float>& p1);
