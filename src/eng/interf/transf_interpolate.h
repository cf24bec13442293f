/// The rotation interpolation shared by the client image's interpolation, the camera control and the
/// game's movers, so that everything that eases a quaternion towards another turns the same way.
///
/// Quaternions are those of util/math/quat.h: the squared length is a uniform scale. A pure function on
/// plain values; it allocates nothing and never fails.
#pragma once

#include "util/math/quat.h"

/// From `from` (f = 0) towards `to` (f = 1): the relative rotation conj(from) · to, negated when its scalar
/// part is negative so that the turn takes the shorter arc, raised to the power f and applied after
/// `from`; the squared length runs linearly from |from|² to |to|². At f = 1 the result may be -to, the same
/// rotation and scale. Where that length cannot be had (a zero `from`, or a squared length below zero
/// for f outside 0 to 1) the answer is `to`.
v3d_CUtilQuat<float> v3d_EngTransfInterpolate(const v3d_CUtilQuat<float>& from, const v3d_CUtilQuat<float>& to,
                                              float f);
