/// Interpolation between two transforms of the engine's kind (translation and a quaternion whose
/// squared length is a uniform scale), as the interpolation stage blends received positions and as
/// cameras and movers ease towards a goal.
///
/// `Transf_Interpolate` turns the rotation from the first quaternion towards the second along the
/// shorter arc and moves the squared length linearly between theirs; for unit quaternions it is the
/// spherical linear interpolation. A first quaternion of length 0 (or a fraction that makes the
/// interpolated squared length negative) has no usable scale: the result is then the second
/// quaternion. Plain functions of values; nothing fails.
#pragma once

#include "util/math/quat.h"
#include "util/math/transl_quat.h"

/// From q0 (f = 0) towards q1 (f = 1).
v3d_CUtilQuat<float> Transf_Interpolate(const v3d_CUtilQuat<float>& q0, const v3d_CUtilQuat<float>& q1, float f);

/// The transform at fraction f from `from` to `to`: all zero when either end is all zero (no
/// transform); otherwise the translation linearly and the rotation by `Transf_Interpolate`, keeping
/// `from`'s quaternion where the two are equal.
v3d_CUtilTranslQuat<float> EngEmp_InterpolateTransf(const v3d_CUtilTranslQuat<float>& from,
                                                    const v3d_CUtilTranslQuat<float>& to, float f);
