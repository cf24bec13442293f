/// The transform interpolation of the interpolation stage: blends two transforms of the engine's kind
/// (translation and a quaternion whose squared length is a uniform scale), where seven zeros stand for
/// "no transform".
///
/// The rotation is the shared one (eng/interf/transf_interpolate.h), so that what a client shows turns
/// as cameras and movers do. A plain function of values; nothing fails.
#pragma once

#include "util/math/transl_quat.h"

/// The transform at fraction f from `from` to `to`: all zero when either end is all zero; otherwise
/// the translation linearly and the rotation by `v3d_EngTransfInterpolate`, keeping `from`'s quaternion
/// where the two are equal (a zero quaternion there has no scale to interpolate and gives `to`'s).
v3d_CUtilTranslQuat<float> EngEmp_InterpolateTransf(const v3d_CUtilTranslQuat<float>& from,
                                                    const v3d_CUtilTranslQuat<float>& to, float f);
