/// Two-, three- and four-float vectors: plain values, copied freely, laid out as their fields in order.
///
/// Nothing is normalised behind the caller's back and nothing tests for division by zero: the length of
/// a zero vector divides to infinities or NaNs, which callers detect with `IsFinite`. Every comparison is
/// exact; equality compares as floats, so 0 equals -0 and a NaN equals nothing.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

/// Neither an infinity nor a NaN: the exponent bits are not all ones. Decided on the bits, so that no
/// compiler option can fold the test away.
constexpr bool v3d_UtilIsFinite(float v) {
    return (std::bit_cast<std::uint32_t>(v) & 0x7F800000u) != 0x7F800000u;
}
constexpr bool v3d_UtilIsFinite(double v) {
    return (std::bit_cast<std::uint64_t>(v) & 0x7FF0000000000000u) != 0x7FF0000000000000u;
}

template <class T>
struct v3d_CUtilMat4x4;

template <class T>
struct v3d_CUtilVec2 {
    static_assert(std::is_floating_point_v<T>);

    T x = 0;
    T y = 0;

    T Dot(const v3d_CUtilVec2& b) const { return x * b.x + y * b.y; }
    /// The z component of the cross product of the two vectors lifted into the plane z = 0: positive
    /// when b lies counterclockwise of this vector.
    T Cross(const v3d_CUtilVec2& b) const { return x * b.y - y * b.x; }
    T GetSquaredLength() const { return x * x + y * y; }
    T GetLength() const { return std::sqrt(GetSquaredLength()); }
    v3d_CUtilVec2 GetNormalized() const { return *this * (T(1) / GetLength()); }

    bool IsEqual(const v3d_CUtilVec2& b) const { return x == b.x && y == b.y; }
    bool operator==(const v3d_CUtilVec2& b) const { return IsEqual(b); }
    bool IsFinite() const { return v3d_UtilIsFinite(x) && v3d_UtilIsFinite(y); }
    bool IsZero() const { return x == 0 && y == 0; }

    v3d_CUtilVec2 operator+(const v3d_CUtilVec2& b) const { return {x + b.x, y + b.y}; }
    v3d_CUtilVec2 operator-(const v3d_CUtilVec2& b) const { return {x - b.x, y - b.y}; }
    v3d_CUtilVec2 operator-() const { return {-x, -y}; }
    v3d_CUtilVec2 operator*(T s) const { return {x * s, y * s}; }
    friend v3d_CUtilVec2 operator*(T s, const v3d_CUtilVec2& v) { return v * s; }
    v3d_CUtilVec2& operator+=(const v3d_CUtilVec2& b) { return *this = *this + b; }
    v3d_CUtilVec2& operator-=(const v3d_CUtilVec2& b) { return *this = *this - b; }
    v3d_CUtilVec2& operator*=(T s) { return *this = *this * s; }
};

template <class T>
struct v3d_CUtilVec3 {
    static_assert(std::is_floating_point_v<T>);

    T x = 0;
    T y = 0;
    T z = 0;

    T Dot(const v3d_CUtilVec3& b) const { return x * b.x + y * b.y + z * b.z; }
    v3d_CUtilVec3 Cross(const v3d_CUtilVec3& b) const {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    /// this · (b × c), the signed volume of the three vectors.
    T TripleProduct(const v3d_CUtilVec3& b, const v3d_CUtilVec3& c) const { return Dot(b.Cross(c)); }
    T GetSquaredLength() const { return x * x + y * y + z * z; }
    T GetLength() const { return std::sqrt(GetSquaredLength()); }
    v3d_CUtilVec3 GetNormalized() const { return *this * (T(1) / GetLength()); }
    v3d_CUtilVec3 ScaledToLength(T len) const { return *this * (len / GetLength()); }

    bool IsEqual(const v3d_CUtilVec3& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator==(const v3d_CUtilVec3& b) const { return IsEqual(b); }
    bool IsFinite() const { return v3d_UtilIsFinite(x) && v3d_UtilIsFinite(y) && v3d_UtilIsFinite(z); }
    bool IsZero() const { return x == 0 && y == 0 && z == 0; }

    /// Component 0, 1 or 2; any other index is a broken contract.
    T operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

    v3d_CUtilVec3 operator+(const v3d_CUtilVec3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    v3d_CUtilVec3 operator-(const v3d_CUtilVec3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    v3d_CUtilVec3 operator-() const { return {-x, -y, -z}; }
    v3d_CUtilVec3 operator*(T s) const { return {x * s, y * s, z * s}; }
    friend v3d_CUtilVec3 operator*(T s, const v3d_CUtilVec3& v) { return v * s; }
    v3d_CUtilVec3& operator+=(const v3d_CUtilVec3& b) { return *this = *this + b; }
    v3d_CUtilVec3& operator-=(const v3d_CUtilVec3& b) { return *this = *this - b; }
    v3d_CUtilVec3& operator*=(T s) { return *this = *this * s; }
};

template <class T>
struct v3d_CUtilVec4 {
    static_assert(std::is_floating_point_v<T>);

    T x = 0;
    T y = 0;
    T z = 0;
    T w = 0;

    static v3d_CUtilVec4 FromVec3(const v3d_CUtilVec3<T>& v, T w) { return {v.x, v.y, v.z, w}; }
    v3d_CUtilVec3<T> GetVec3() const { return {x, y, z}; }

    T Dot(const v3d_CUtilVec4& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    T GetSquaredLength() const { return x * x + y * y + z * z + w * w; }
    T GetLength() const { return std::sqrt(GetSquaredLength()); }
    v3d_CUtilVec4 GetNormalized() const { return *this * (T(1) / GetLength()); }

    /// The vector as a row multiplied from the left: out[j] = sum over k of v[k] m[4k + j], which is the
    /// transposed matrix applied to it. Needs "util/math/mat4x4.h".
    v3d_CUtilVec4 TransformByTranspose(const v3d_CUtilMat4x4<T>& m) const {
        const T* r = m.m;
        return {x * r[0] + y * r[4] + z * r[8] + w * r[12], x * r[1] + y * r[5] + z * r[9] + w * r[13],
                x * r[2] + y * r[6] + z * r[10] + w * r[14], x * r[3] + y * r[7] + z * r[11] + w * r[15]};
    }

    bool IsEqual(const v3d_CUtilVec4& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    bool operator==(const v3d_CUtilVec4& b) const { return IsEqual(b); }
    bool IsFinite() const {
        return v3d_UtilIsFinite(x) && v3d_UtilIsFinite(y) && v3d_UtilIsFinite(z) && v3d_UtilIsFinite(w);
    }
    bool IsZero() const { return x == 0 && y == 0 && z == 0 && w == 0; }

    v3d_CUtilVec4 operator+(const v3d_CUtilVec4& b) const { return {x + b.x, y + b.y, z + b.z, w + b.w}; }
    v3d_CUtilVec4 operator-(const v3d_CUtilVec4& b) const { return {x - b.x, y - b.y, z - b.z, w - b.w}; }
    v3d_CUtilVec4 operator-() const { return {-x, -y, -z, -w}; }
    v3d_CUtilVec4 operator*(T s) const { return {x * s, y * s, z * s, w * s}; }
    friend v3d_CUtilVec4 operator*(T s, const v3d_CUtilVec4& v) { return v * s; }
    v3d_CUtilVec4& operator+=(const v3d_CUtilVec4& b) { return *this = *this + b; }
    v3d_CUtilVec4& operator-=(const v3d_CUtilVec4& b) { return *this = *this - b; }
    v3d_CUtilVec4& operator*=(T s) { return *this = *this * s; }
};

// Uploaded to drivers and written to state streams as bare floats.
static_assert(sizeof(v3d_CUtilVec2<float>) == 8 && std::is_standard_layout_v<v3d_CUtilVec2<float>>);
static_assert(sizeof(v3d_CUtilVec3<float>) == 12 && std::is_standard_layout_v<v3d_CUtilVec3<float>>);
static_assert(sizeof(v3d_CUtilVec4<float>) == 16 && std::is_standard_layout_v<v3d_CUtilVec4<float>>);
static_assert(std::is_trivially_copyable_v<v3d_CUtilVec3<float>>);
