/*
 * Eases one quaternion to another by splitting the change into a length factor and a relative
 * turn.
 */
#include "eng/interf/transf_interpolate.h"

#include <cmath>

v3d_CUtilQuat<float> v3d_EngTransfInterpolate(const v3d_CUtilQuat<float>& from, const v3d_CUtilQuat<float>& to,
                                              float f) {
    const float fromLength = from.GetSquaredLength();
    const float toLength = to.GetSquaredLength();
    const float scale = std::sqrt((fromLength + (toLength - fromLength) * f) / fromLength);
    // A zero `from` made the division above yield infinity or NaN.
    if (!v3d_UtilIsFinite(scale)) return to;
    v3d_CUtilQuat<float> turn = from.GetConjugate() * to;
    if (turn.w < 0) turn = -turn;
    return (from * turn.Pow(f)) * scale;
}
