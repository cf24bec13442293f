/// A 3x3 float matrix, stored row by row (m[3r + c] is row r, column c) and acting on column vectors:
/// the image of v is M v, and the product A B applies B first. A plain value; the default is all zero.
///
/// The inverse does not test the determinant: a singular matrix gives infinities or NaNs.
#pragma once

#include <type_traits>

#include "util/math/vec.h"

template <class T>
struct v3d_CUtilMat3x3 {
    static_assert(std::is_floating_point_v<T>);

    T m[9] = {};

    static v3d_CUtilMat3x3 Identity() { return {{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }
    /// The matrix whose columns are a, b and c.
    static v3d_CUtilMat3x3 FromColumns(const v3d_CUtilVec3<T>& a, const v3d_CUtilVec3<T>& b,
                                       const v3d_CUtilVec3<T>& c) {
        return {{a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z}};
    }

    T At(int row, int col) const { return m[3 * row + col]; }
    T& At(int row, int col) { return m[3 * row + col]; }

    /// M v.
    v3d_CUtilVec3<T> Mul(const v3d_CUtilVec3<T>& v) const {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                m[6] * v.x + m[7] * v.y + m[8] * v.z};
    }
    v3d_CUtilMat3x3 GetTransposed() const { return {{m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}}; }

    bool operator==(const v3d_CUtilMat3x3& b) const {
        for (int i = 0; i < 9; ++i) {
            if (m[i] != b.m[i]) return false;
        }
        return true;
    }
};

static_assert(sizeof(v3d_CUtilMat3x3<float>) == 36 && std::is_standard_layout_v<v3d_CUtilMat3x3<float>>);

/// a b: b applied first.
inline v3d_CUtilMat3x3<float> v3d_UtilMat3x3Mul(const v3d_CUtilMat3x3<float>& a, const v3d_CUtilMat3x3<float>& b) {
    v3d_CUtilMat3x3<float> out;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out.m[3 * r + c] = a.m[3 * r] * b.m[c] + a.m[3 * r + 1] * b.m[3 + c] + a.m[3 * r + 2] * b.m[6 + c];
        }
    }
    return out;
}

/// The adjugate divided by the determinant, the determinant expanded along the first row.
inline v3d_CUtilMat3x3<float> v3d_UtilMat3x3Inverse(const v3d_CUtilMat3x3<float>& in) {
    const float* m = in.m;
    const float a = m[4] * m[8] - m[7] * m[5];
    const float b = m[6] * m[5] - m[3] * m[8];
    const float c = m[3] * m[7] - m[6] * m[4];
    const float det = m[0] * a + m[1] * b + m[2] * c;
    return {{a / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,  //
             b / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,  //
             c / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det}};
}

/// The sum of the squares of all nine entries: 3 s² for a rotation scaled by s.
inline float v3d_UtilMat3x3SquaredNorm(const v3d_CUtilMat3x3<float>& in) {
    float sum = 0;
    for (float v : in.m) sum += v * v;
    return sum;
}
