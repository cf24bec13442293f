/// The engine's standard transform: a translation t and a quaternion q, 7 floats, mapping a point p to
/// R(q) p + t. The quaternion is never normalised: its squared norm is a uniform scale, and every
/// operation here is exact for such scaled transforms. A plain value; the default is all zero, the
/// "no transform" value, not the identity.
///
/// Composition follows the matrices: A.Concat(B) applies B first, then A.
#pragma once

#include <type_traits>

#include "util/math/quat.h"
#include "util/math/vec.h"

template <class T>
struct v3d_CUtilTranslQuat {
    static_assert(std::is_floating_point_v<T>);

    v3d_CUtilVec3<T> t;
    v3d_CUtilQuat<T> q;

    static v3d_CUtilTranslQuat Identity() { return {{0, 0, 0}, {0, 0, 0, 1}}; }

    /// R(q) p + t.
    v3d_CUtilVec3<T> TransformPoint(const v3d_CUtilVec3<T>& p) const { return q.RotateVector(p) + t; }
    /// R(q) v, without the translation.
    v3d_CUtilVec3<T> RotateVector(const v3d_CUtilVec3<T>& v) const { return q.RotateVector(v); }
    /// R(q⁻¹) (p - t): undoes translation, rotation and scale.
    v3d_CUtilVec3<T> InverseTransformPoint(const v3d_CUtilVec3<T>& p) const {
        return q.GetInverse().RotateVector(p - t);
    }

    /// This transform after u: maps p to this(u(p)).
    v3d_CUtilTranslQuat Concat(const v3d_CUtilTranslQuat& u) const { return {t + q.RotateVector(u.t), q * u.q}; }
    /// This transform's inverse after u: u expressed in this transform's frame.
    v3d_CUtilTranslQuat InvConcat(const v3d_CUtilTranslQuat& u) const {
        const v3d_CUtilQuat<T> inv = q.GetInverse();
        return {inv.RotateVector(u.t - t), inv * u.q};
    }
    /// This transform after other's inverse: the opposite order of `InvConcat`.
    v3d_CUtilTranslQuat RelativeTo(const v3d_CUtilTranslQuat& other) const { return Concat(other.GetInverse()); }
    v3d_CUtilTranslQuat GetInverse() const {
        const v3d_CUtilQuat<T> inv = q.GetInverse();
        return {-inv.RotateVector(t), inv};
    }

    bool operator==(const v3d_CUtilTranslQuat& u) const { return t == u.t && q == u.q; }
    /// Translation and vector part all 0 and w equal to s: s = 1 tests for the identity, s = 0 for the
    /// all-zero value.
    bool EqualsScalar(T s) const { return t.IsZero() && q.x == 0 && q.y == 0 && q.z == 0 && q.w == s; }
    bool NotEqualsScalar(T s) const { return !EqualsScalar(s); }
    bool IsAllZero() const { return t.IsZero() && q.IsZero(); }
    bool IsFinite() const { return t.IsFinite() && q.IsFinite(); }
};

// Written to state streams and call records as 7 bare floats.
static_assert(sizeof(v3d_CUtilTranslQuat<float>) == 28 && std::is_standard_layout_v<v3d_CUtilTranslQuat<float>>);
