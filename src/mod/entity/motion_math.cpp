/*
 * Works out how a moving floor carries a transformation, how steep a contact may be and still
 * count as floor, and the motion between two transformations.
 */
#include "mod/entity/motion_math.h"

#include <cmath>

v3d_FrmTranslQuatf v3d_ModEntityCarryAlong(const v3d_FrmTranslQuatf& t, const v3d_FrmVec3f& up,
                                           const v3d_FrmTranslQuatf& a, const v3d_FrmTranslQuatf& b) {
    if (a.IsAllZero() || b.IsAllZero() || a == b) return t;
    v3d_FrmQuatf dq = b.q * a.q.GetInverse();
    if (!up.IsZero()) {
        // Projects the turn's vector part onto up; the division lets up have any length.
        const v3d_FrmVec3f v = up * (dq.GetVector().Dot(up) / up.Dot(up));
        dq = {v.x, v.y, v.z, dq.w};
    }
    if (!dq.IsFinite()) return t;
    return {b.t + dq.RotateVector(t.t - a.t), (dq * t.q).GetNormalized()};
}

// A sphere of radius 1 with step 0.5 has c = 1, b = 0.5 and r = 1, hence v = 0.5, h = 0.866 and
// the cosine 0.5.
float v3d_ModEntityFloorCos(const v3d_CUtilMat3x3<float>& m, const v3d_FrmVec3f& u, float s) {
    const float c = u.Dot(m.Mul(u)) / u.Dot(u);
    const float b = 1 - s / c;
    float squares = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) squares += m.At(row, col) * m.At(row, col);
    }
    const float r = std::sqrt(0.5f * (squares - c * c));
    const float v = r * b;
    const float h = c * std::sqrt(1 - b * b);
    return v / std::sqrt(h * h + v * v);
}

v3d_FrmTranslQuatf v3d_ModEntityRelative(const v3d_FrmTranslQuatf& a, const v3d_FrmTranslQuatf& b) {
    if (a == b) return v3d_FrmTranslQuatf::Identity();
    return a.InvConcat(b);
}
