/// A 4x4 float matrix, stored row by row (m[4r + c] is row r, column c) and acting on column vectors:
/// the image of v is M v, and the product A B applies B first. The matrix of a transform has its 3x3
/// part in the upper left, the translation in the last column (m[3], m[7], m[11]) and the bottom row
/// 0, 0, 0, 1. A plain value; the default is all zero.
///
/// The inverse does not test the determinant: a singular matrix gives infinities or NaNs.
#pragma once

#include <type_traits>

#include "util/math/mat3x3.h"
#include "util/math/quat.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

template <class T>
struct v3d_CUtilMat4x4 {
    static_assert(std::is_floating_point_v<T>);

    T m[16] = {};

    static v3d_CUtilMat4x4 Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
    /// Rows (r row 0, t.x), (r row 1, t.y), (r row 2, t.z), (bottom, w).
    static v3d_CUtilMat4x4 Assemble(const v3d_CUtilMat3x3<T>& r, const v3d_CUtilVec3<T>& t,
                                    const v3d_CUtilVec3<T>& bottom, T w) {
        const T* a = r.m;
        return {{a[0], a[1], a[2], t.x, a[3], a[4], a[5], t.y, a[6], a[7], a[8], t.z, bottom.x, bottom.y, bottom.z, w}};
    }

    T At(int row, int col) const { return m[4 * row + col]; }
    T& At(int row, int col) { return m[4 * row + col]; }

    /// this b: b applied first.
    v3d_CUtilMat4x4 Mul(const v3d_CUtilMat4x4& b) const {
        v3d_CUtilMat4x4 out;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                const T* row = m + 4 * r;
                out.m[4 * r + c] = row[0] * b.m[c] + row[1] * b.m[4 + c] + row[2] * b.m[8 + c] + row[3] * b.m[12 + c];
            }
        }
        return out;
    }
    /// M v.
    v3d_CUtilVec4<T> Mul(const v3d_CUtilVec4<T>& v) const {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w, m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
                m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w};
    }
    /// The first three components of M (p, 1), without dividing by the fourth.
    v3d_CUtilVec3<T> MulPoint(const v3d_CUtilVec3<T>& p) const {
        return Mul(v3d_CUtilVec4<T>::FromVec3(p, 1)).GetVec3();
    }
    v3d_CUtilMat4x4 GetTransposed() const {
        v3d_CUtilMat4x4 out;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) out.m[4 * c + r] = m[4 * r + c];
        }
        return out;
    }
    /// The general inverse: the adjugate divided by the determinant.
    v3d_CUtilMat4x4 GetInverse() const;

    bool operator==(const v3d_CUtilMat4x4& b) const {
        for (int i = 0; i < 16; ++i) {
            if (m[i] != b.m[i]) return false;
        }
        return true;
    }
};

// Uploaded to drivers and passed through actor calls as 16 bare floats.
static_assert(sizeof(v3d_CUtilMat4x4<float>) == 64 && std::is_standard_layout_v<v3d_CUtilMat4x4<float>>);

template <>
v3d_CUtilMat4x4<float> v3d_CUtilMat4x4<float>::GetInverse() const;

/// The matrix of T: R(q) and t.
v3d_CUtilMat4x4<float> v3d_UtilMat4x4FromTranslQuat(const v3d_CUtilTranslQuat<float>& transf);
/// The matrix of T's inverse: R(q⁻¹) and -R(q⁻¹) t.
v3d_CUtilMat4x4<float> v3d_UtilMat4x4FromInvTranslQuat(const v3d_CUtilTranslQuat<float>& transf);
/// m times the matrix of the rotation (or scaled rotation) r followed by the translation t.
v3d_CUtilMat4x4<float> v3d_UtilMat4x4MulRotTransl(const v3d_CUtilMat4x4<float>& m, const v3d_CUtilVec3<float>& t,
                                                  const v3d_CUtilMat3x3<float>& r);
/// m times the matrix of T.
v3d_CUtilMat4x4<float> v3d_UtilMat4x4MulTranslQuat(const v3d_CUtilMat4x4<float>& m,
                                                   const v3d_CUtilTranslQuat<float>& transf);
/// m times the matrix of T's inverse.
v3d_CUtilMat4x4<float> v3d_UtilMat4x4MulInvTranslQuat(const v3d_CUtilMat4x4<float>& m,
                                                      const v3d_CUtilTranslQuat<float>& transf);
