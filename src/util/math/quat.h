/// Quaternions (x, y, z, w): the vector part first, the scalar part last. A plain value; the default is
/// all zero, not the identity.
///
/// A quaternion of squared norm s stands for its rotation combined with a uniform scale s: R(q) is the
/// rotation matrix times s, and every operation that applies a quaternion to a vector uses R(q). The
/// product p ⊗ q is the Hamilton product and rotates by q first, then by p. The quaternion
/// (n sin(a/2), cos(a/2)) for a unit axis n turns counterclockwise by a seen from the tip of n.
/// Nothing normalises its input unless it says so and nothing tests for division by zero unless it says
/// so: a zero quaternion inverts to NaNs, which callers detect with `IsFinite`.
#pragma once

#include <cmath>
#include <type_traits>

#include "util/math/mat3x3.h"
#include "util/math/vec.h"

template <class T>
struct v3d_CUtilQuat {
    static_assert(std::is_floating_point_v<T>);

    T x = 0;
    T y = 0;
    T z = 0;
    T w = 0;

    static v3d_CUtilQuat Identity() { return {0, 0, 0, 1}; }
    /// A unit quaternion for any non-zero axis; the axis need not be normalised. Angle in radians.
    static v3d_CUtilQuat FromAxisAngle(const v3d_CUtilVec3<T>& axis, T angle) {
        const T half = angle * T(0.5);
        const v3d_CUtilVec3<T> v = axis * (std::sin(half) / axis.GetLength());
        return {v.x, v.y, v.z, std::cos(half)};
    }

    void Assign(const v3d_CUtilQuat& q) { *this = q; }
    v3d_CUtilVec3<T> GetVector() const { return {x, y, z}; }

    T GetSquaredLength() const { return x * x + y * y + z * z + w * w; }
    v3d_CUtilQuat GetNormalized() const { return *this * (T(1) / std::sqrt(GetSquaredLength())); }
    v3d_CUtilQuat GetConjugate() const { return {-x, -y, -z, w}; }
    /// The conjugate divided by the squared norm: undoes rotation and scale alike.
    v3d_CUtilQuat GetInverse() const { return GetConjugate() * (T(1) / GetSquaredLength()); }

    /// this ⊗ p: p's rotation first, then this one's; the squared norms multiply.
    v3d_CUtilQuat Mul(const v3d_CUtilQuat& p) const {
        return {w * p.x + p.w * x + (y * p.z - z * p.y), w * p.y + p.w * y + (z * p.x - x * p.z),
                w * p.z + p.w * z + (x * p.y - y * p.x), w * p.w - (x * p.x + y * p.y + z * p.z)};
    }
    v3d_CUtilQuat operator*(const v3d_CUtilQuat& p) const { return Mul(p); }

    /// R(q): the rotation matrix times the squared norm.
    v3d_CUtilMat3x3<T> ToMatrix3() const {
        const T xx = x * x, yy = y * y, zz = z * z, ww = w * w;
        return {{ww + xx - yy - zz, T(2) * x * y - T(2) * w * z, T(2) * x * z + T(2) * w * y,  //
                 T(2) * x * y + T(2) * w * z, ww + yy - zz - xx, T(2) * y * z - T(2) * w * x,  //
                 T(2) * x * z - T(2) * w * y, T(2) * y * z + T(2) * w * x, ww + zz - xx - yy}};
    }
    /// R of the inverse, which undoes the rotation and the scale (not the transpose unless q is a unit).
    v3d_CUtilMat3x3<T> ToInverseMatrix3() const { return GetInverse().ToMatrix3(); }
    /// R(q) v.
    v3d_CUtilVec3<T> RotateVector(const v3d_CUtilVec3<T>& v) const { return ToMatrix3().Mul(v); }

    /// A unit quaternion about this one's axis turning t times its rotation angle, which is taken from
    /// the cosine (w² - |v|²) / (w² + |v|²), so the sign of w does not enter: callers wanting the
    /// shorter arc negate first. The identity for a zero quaternion or a zero vector part. Angles below
    /// about 3e-4 rad come out as the identity, as the cosine rounds to 1.
    v3d_CUtilQuat Pow(T t) const {
        const T n = x * x + y * y + z * z;
        const T ww = w * w;
        const T c = (ww - n) / (ww + n);
        if (!v3d_UtilIsFinite(c)) return Identity();
        const T h = std::acos(c) * T(0.5) * t;
        const T s = std::sin(h) / std::sqrt(n);
        if (!v3d_UtilIsFinite(s)) return Identity();
        return {x * s, y * s, z * s, std::cos(h)};
    }

    /// From this quaternion (t = 0) towards p (t = 1): the rotation along the shorter arc, the squared
    /// norm linearly. At t = 1 the result may be -p, the same rotation and scale. Where the interpolated
    /// squared norm is not usable (this quaternion zero, or below zero for t outside 0 to 1) the result
    /// is p.
    v3d_CUtilQuat InterpolateScaled(const v3d_CUtilQuat& p, T t) const {
        const T nq = GetSquaredLength();
        const T np = p.GetSquaredLength();
        const T r = std::sqrt((nq + (np - nq) * t) / nq);
        if (!v3d_UtilIsFinite(r)) return p;
        v3d_CUtilQuat d = GetConjugate() * p;
        if (d.w < 0) d = -d;
        return (*this * d.Pow(t)) * r;
    }

    bool IsEqual(const v3d_CUtilQuat& p) const { return x == p.x && y == p.y && z == p.z && w == p.w; }
    bool operator==(const v3d_CUtilQuat& p) const { return IsEqual(p); }
    bool IsFinite() const {
        return v3d_UtilIsFinite(x) && v3d_UtilIsFinite(y) && v3d_UtilIsFinite(z) && v3d_UtilIsFinite(w);
    }
    bool IsZero() const { return x == 0 && y == 0 && z == 0 && w == 0; }

    v3d_CUtilQuat operator+(const v3d_CUtilQuat& p) const { return {x + p.x, y + p.y, z + p.z, w + p.w}; }
    v3d_CUtilQuat operator-(const v3d_CUtilQuat& p) const { return {x - p.x, y - p.y, z - p.z, w - p.w}; }
    v3d_CUtilQuat operator-() const { return {-x, -y, -z, -w}; }
    v3d_CUtilQuat operator*(T s) const { return {x * s, y * s, z * s, w * s}; }
    friend v3d_CUtilQuat operator*(T s, const v3d_CUtilQuat& q) { return q * s; }
};

static_assert(sizeof(v3d_CUtilQuat<float>) == 16 && std::is_standard_layout_v<v3d_CUtilQuat<float>>);

/// The rotation angle of q in radians, 0 to π, from the same cosine as `Pow`.
inline float v3d_UtilQuatAngle(const v3d_CUtilQuat<float>& q) {
    const float n = q.x * q.x + q.y * q.y + q.z * q.z;
    const float ww = q.w * q.w;
    return std::acos((ww - n) / (ww + n));
}

/// From `from` (t = 0) towards `to` along the shorter arc; the norm stays that of `from`.
inline v3d_CUtilQuat<float> v3d_UtilQuatSlerpShortest(const v3d_CUtilQuat<float>& from, const v3d_CUtilQuat<float>& to,
                                                      float t) {
    v3d_CUtilQuat<float> d = from.GetInverse() * to;
    if (d.w < 0) d = -d;
    return from * d.Pow(t);
}
