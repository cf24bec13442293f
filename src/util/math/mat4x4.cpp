/*
 * Inverts general 4x4 matrices and builds or appends the matrices of rigid transforms. The
 * transform functions turn the quaternion into a 3x3 part, assemble it with a translation and,
 * where a matrix m is given, multiply it on the right of m, so the transform acts before m does.
 */
#include "util/math/mat4x4.h"

namespace {

using Mat4 = v3d_CUtilMat4x4<float>;

// With 1 as the last entry, this bottom row keeps a point's fourth component at 1, so no division
// is needed afterwards.
constexpr v3d_CUtilVec3<float> kNoProjection{0.0f, 0.0f, 0.0f};

}  // namespace

template <>
v3d_CUtilMat4x4<float> v3d_CUtilMat4x4<float>::GetInverse() const {
    // Cofactors through the 2x2 minors of the upper two rows (s) and the lower two rows (c).
    const float s0 = m[0] * m[5] - m[4] * m[1];
    const float s1 = m[0] * m[6] - m[4] * m[2];
    const float s2 = m[0] * m[7] - m[4] * m[3];
    const float s3 = m[1] * m[6] - m[5] * m[2];
    const float s4 = m[1] * m[7] - m[5] * m[3];
    const float s5 = m[2] * m[7] - m[6] * m[3];
    const float c5 = m[10] * m[15] - m[14] * m[11];
    const float c4 = m[9] * m[15] - m[13] * m[11];
    const float c3 = m[9] * m[14] - m[13] * m[10];
    const float c2 = m[8] * m[15] - m[12] * m[11];
    const float c1 = m[8] * m[14] - m[12] * m[10];
    const float c0 = m[8] * m[13] - m[12] * m[9];
    // Each upper minor meets the lower minor of the other two columns, hence s0 with c5. For the
    // diagonal 2, 2, 2, 1 this is 4 * 2 = 8.
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;

    // Already transposed: entry 1 is the cofactor of m[4]. For that diagonal entry 0 is 2 * 2 = 4,
    // and 4 / 8 gives 0.5.
    const float adj[16] = {
        m[5] * c5 - m[6] * c4 + m[7] * c3,     -m[1] * c5 + m[2] * c4 - m[3] * c3,
        m[13] * s5 - m[14] * s4 + m[15] * s3,  -m[9] * s5 + m[10] * s4 - m[11] * s3,
        -m[4] * c5 + m[6] * c2 - m[7] * c1,    m[0] * c5 - m[2] * c2 + m[3] * c1,
        -m[12] * s5 + m[14] * s2 - m[15] * s1, m[8] * s5 - m[10] * s2 + m[11] * s1,
        m[4] * c4 - m[5] * c2 + m[7] * c0,     -m[0] * c4 + m[1] * c2 - m[3] * c0,
        m[12] * s4 - m[13] * s2 + m[15] * s0,  -m[8] * s4 + m[9] * s2 - m[11] * s0,
        -m[4] * c3 + m[5] * c1 - m[6] * c0,    m[0] * c3 - m[1] * c1 + m[2] * c0,
        -m[12] * s3 + m[13] * s1 - m[14] * s0, m[8] * s3 - m[9] * s1 + m[10] * s0,
    };
    Mat4 out;
    for (int i = 0; i < 16; ++i) out.m[i] = adj[i] / det;
    return out;
}

v3d_CUtilMat4x4<float> v3d_UtilMat4x4FromTranslQuat(const v3d_CUtilTranslQuat<float>& transf) {
    return Mat4::Assemble(transf.q.ToMatrix3(), transf.t, kNoProjection, 1.0f);
}

v3d_CUtilMat4x4<float> v3d_UtilMat4x4FromInvTranslQuat(const v3d_CUtilTranslQuat<float>& transf) {
    const v3d_CUtilMat3x3<float> inv = transf.q.ToInverseMatrix3();
    // Undoing x' = R x + t gives x = R⁻¹ x' - R⁻¹ t, so the translation must be rotated back as
    // well as negated. Without rotation, (1, 2, 3) becomes (-1, -2, -3).
    return Mat4::Assemble(inv, -inv.Mul(transf.t), kNoProjection, 1.0f);
}

v3d_CUtilMat4x4<float> v3d_UtilMat4x4MulRotTransl(const v3d_CUtilMat4x4<float>& m, const v3d_CUtilVec3<float>& t,
                                                  const v3d_CUtilMat3x3<float>& r) {
    // A point is turned by r, then moved by t, then mapped by m, so t is measured in the space m
    // takes its input from.
    return m.Mul(Mat4::Assemble(r, t, kNoProjection, 1.0f));
}

v3d_CUtilMat4x4<float> v3d_UtilMat4x4MulTranslQuat(const v3d_CUtilMat4x4<float>& m,
                                                   const v3d_CUtilTranslQuat<float>& transf) {
    return m.Mul(v3d_UtilMat4x4FromTranslQuat(transf));
}

v3d_CUtilMat4x4<float> v3d_UtilMat4x4MulInvTranslQuat(const v3d_CUtilMat4x4<float>& m,
                                                      const v3d_CUtilTranslQuat<float>& transf) {
    return m.Mul(v3d_UtilMat4x4FromInvTranslQuat(transf));
}
