/*
 * Builds projection matrices, carries points through them and back, and tests boxes against the
 * clip space they define. Both pick functions invert the view-projection matrix and send clip
 * points through the same projection as world points, since either direction ends in a division by
 * w. The box tests compare matrix elements without dividing, so a w of zero needs no special case.
 */
#include "eng/interf/render_math.h"

#include <cmath>

v3d_CUtilVec3<float> v3d_EngProjectPoint(const v3d_CUtilMat4x4<float>& m, const v3d_CUtilVec3<float>& point) {
    const v3d_CUtilVec4<float> h = m.Mul(v3d_CUtilVec4<float>{point.x, point.y, point.z, 1});
    const float invW = 1 / h.w;
    return {h.x * invW, h.y * invW, h.z * invW};
}

v3d_CUtilMat4x4<float> v3d_EngMakeProjMatrix(bool ortho, float openX, float openY, float centerX, float centerY,
                                             float nearZ, float farZ) {
    v3d_CUtilMat4x4<float> r;
    if (openX == 0 || openY == 0 || nearZ == farZ) return r;
    const float depth = farZ - nearZ;
    r.At(0, 0) = 1 / openX;
    r.At(1, 1) = 1 / openY;
    if (ortho) {
        r.At(0, 3) = -centerX / openX;
        r.At(1, 3) = -centerY / openY;
        r.At(2, 2) = 2 / depth;
        r.At(2, 3) = -(nearZ + farZ) / depth;
        r.At(3, 3) = 1;
    } else {
        // Multiplied by z here and divided by w = z later, the shift stays the same at every
        // depth.
        r.At(0, 2) = -centerX / openX;
        r.At(1, 2) = -centerY / openY;
        // With near 1 and far 3 this row gives 2z - 3, so z = 1 yields -1 / 1 = -1 and z = 3
        // yields 3 / 3 = +1.
        r.At(2, 2) = (nearZ + farZ) / depth;
        r.At(2, 3) = -2 * nearZ * farZ / depth;
        r.At(3, 2) = 1;
    }
    return r;
}

v3d_CUtilTranslQuat<float> v3d_EngTranslQuatRelativeTo(const v3d_CUtilTranslQuat<float>& a,
                                                       const v3d_CUtilTranslQuat<float>& b) {
    return b.InvConcat(a);
}

bool v3d_EngBoxInClipSpace(const v3d_CUtilMat4x4<float>& m, const v3d_CUtilVec3<float>& s) {
    // Plane s_i·w ± x_i ≥ 0 over the cube: its largest value is the constant column plus the absolute
    // values of the others; at most 0 means every corner lies outside.
    for (int i = 0; i < 3; ++i) {
        for (const float sign : {1.0f, -1.0f}) {
            float largest = s[i] * m.At(3, 3) + sign * m.At(i, 3);
            for (int j = 0; j < 3; ++j) largest += std::fabs(s[i] * m.At(3, j) + sign * m.At(i, j));
            if (largest <= 0) return false;
        }
    }
    return true;
}

bool v3d_EngBoxExceedsMatrix(const v3d_CUtilMat4x4<float>& m, const v3d_CUtilVec3<float>& s) {
    // Smallest w over the cube while the centre's w is positive; a box reaching the eye plane gets
    // 0 or less and passes for positive s.
    const float minW = std::fabs(m.At(3, 3)) - std::fabs(m.At(3, 0)) - std::fabs(m.At(3, 1)) - std::fabs(m.At(3, 2));
    for (int i = 0; i < 3; ++i) {
        // Leaves out the offset column, so this is a half size wherever the box stands: 2 against
        // minW 8 passes for s = 0.25.
        const float extent = std::fabs(m.At(i, 0)) + std::fabs(m.At(i, 1)) + std::fabs(m.At(i, 2));
        if (extent >= minW * s[i]) return true;
    }
    return false;
}

v3d_CEngPickSegment v3d_EngPickSegmentToPoint(const v3d_CUtilMat4x4<float>& viewProj,
                                              const v3d_CUtilVec3<float>& point) {
    const v3d_CUtilVec3<float> screen = v3d_EngProjectPoint(viewProj, point);
    return {v3d_EngProjectPoint(viewProj.GetInverse(), {screen.x, screen.y, -1}), point};
}

v3d_CEngPickSegment v3d_EngPickSegmentAtScreen(const v3d_CUtilMat4x4<float>& viewProj, float x, float y) {
    const v3d_CUtilMat4x4<float> inverse = viewProj.GetInverse();
    const float cx = 2 * x - 1;
    const float cy = 2 * y - 1;
    return {v3d_EngProjectPoint(inverse, {cx, cy, -1}), v3d_EngProjectPoint(inverse, {cx, cy, 1})};
}
