/*
 * Reduces the segment to a centre and a half vector and returns false at the first axis that
 * separates it from the box; the oriented test maps both endpoints into the box's frame and reuses
 * the aligned one.
 */
#include "util/math/segment_box.h"

#include <cmath>

bool v3d_UtilSegmentIntersectsBox(const v3d_CUtilVec3<float>& halfExtents, const v3d_CUtilVec3<float>& p0,
                                  const v3d_CUtilVec3<float>& p1) {
    const v3d_CUtilVec3<float> h = (p1 - p0) * 0.5f;
    const v3d_CUtilVec3<float> c = (p0 + p1) * 0.5f;
    const v3d_CUtilVec3<float>& e = halfExtents;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(c[i]) - e[i] - std::fabs(h[i]) >= 0.0f) return false;
    }
    // Perpendicular to h the segment projects to a point, so only c and the box's reach count. A
    // segment along x gives 0 > 0 here; >= would wrongly report a miss.
    if (std::fabs(h.z * c.y - h.y * c.z) - std::fabs(h.y * e.z) - std::fabs(h.z * e.y) > 0.0f) return false;
    if (std::fabs(h.x * c.z - h.z * c.x) - std::fabs(h.z * e.x) - std::fabs(h.x * e.z) > 0.0f) return false;
    if (std::fabs(h.y * c.x - h.x * c.y) - std::fabs(h.x * e.y) - std::fabs(h.y * e.x) > 0.0f) return false;
    return true;
}

bool v3d_UtilSegmentIntersectsOrientedBox(const v3d_CUtilVec3<float>& centre, const v3d_CUtilQuat<float>& rotation,
                                          const v3d_CUtilVec3<float>& halfExtents, const v3d_CUtilVec3<float>& p0,
                                          const v3d_CUtilVec3<float>& p1) {
    const v3d_CUtilMat3x3<float> toBox = rotation.ToInverseMatrix3();
    return v3d_UtilSegmentIntersectsBox(halfExtents, toBox.Mul(p0 - centre), toBox.Mul(p1 - centre));
}
