/*
 * Blends the translation and the scaled rotation separately, once ends that mean "no transform"
 * are ruled out.
 */
#include "eng/emp/transf_interp.h"

#include "eng/interf/transf_interpolate.h"

v3d_CUtilTranslQuat<float> EngEmp_InterpolateTransf(const v3d_CUtilTranslQuat<float>& from,
                                                    const v3d_CUtilTranslQuat<float>& to, float f) {
    if (from.IsAllZero() || to.IsAllZero()) return {};
    v3d_CUtilTranslQuat<float> result;
    // f is not clamped here: x from 2 to 6 gives 3 at 0.25 and 8 at 1.5.
    result.t = {from.t.x + (to.t.x - from.t.x) * f, from.t.y + (to.t.y - from.t.y) * f,
                from.t.z + (to.t.z - from.t.z) * f};
    result.q = from.q == to.q ? from.q : v3d_EngTransfInterpolate(from.q, to.q, f);
    return result;
}
