// Reference geometry for the maths tests, in double precision and built from first principles
// (explicit rotation matrices, Rodrigues' formula), so that expected values do not come from the code
// under test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "util/math/mat3x3.h"
#include "util/math/quat.h"
#include "util/math/vec.h"

namespace ref {

using Vec3f = v3d_CUtilVec3<float>;
using Quatf = v3d_CUtilQuat<float>;
using Mat3f = v3d_CUtilMat3x3<float>;

constexpr double kPi = std::numbers::pi;

struct Vec {
    double x = 0, y = 0, z = 0;
};

/// Row-major, acting on column vectors.
struct Mat {
    double m[3][3] = {};

    Vec Apply(const Vec& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Mat operator*(const Mat& b) const {
        Mat out;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                for (int k = 0; k < 3; ++k) out.m[r][c] += m[r][k] * b.m[k][c];
            }
        }
        return out;
    }
    Mat Scaled(double s) const {
        Mat out = *this;
        for (auto& row : out.m) {
            for (double& v : row) v *= s;
        }
        return out;
    }
    Mat3f ToFloat() const {
        Mat3f out;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) out.m[3 * r + c] = static_cast<float>(m[r][c]);
        }
        return out;
    }
};

inline Mat RotX(double a) {
    return {{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}};
}
inline Mat RotY(double a) {
    return {{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}};
}
inline Mat RotZ(double a) {
    return {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
}

/// Rodrigues: the counterclockwise turn by a about the axis (any length but zero).
inline Mat RotAxis(Vec axis, double a) {
    const double len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const double x = axis.x / len, y = axis.y / len, z = axis.z / len;
    const double c = std::cos(a), s = std::sin(a), k = 1 - c;
    return {{{c + x * x * k, x * y * k - z * s, x * z * k + y * s},
             {y * x * k + z * s, c + y * y * k, y * z * k - x * s},
             {z * x * k - y * s, z * y * k + x * s, c + z * z * k}}};
}

inline Vec ToRef(const Vec3f& v) {
    return {v.x, v.y, v.z};
}
inline Vec3f ToFloat(const Vec& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

/// The quaternion of a turn by a about axis, carrying the uniform scale s, built from the half-angle
/// definition alone.
inline Quatf QuatOf(Vec axis, double a, double s = 1) {
    const double len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const double f = std::sin(a / 2) / len * std::sqrt(s);
    return {static_cast<float>(axis.x * f), static_cast<float>(axis.y * f), static_cast<float>(axis.z * f),
            static_cast<float>(std::cos(a / 2) * std::sqrt(s))};
}

inline ::testing::AssertionResult Near(const Vec3f& actual, const Vec& expected, double tol) {
    const double dx = actual.x - expected.x, dy = actual.y - expected.y, dz = actual.z - expected.z;
    if (std::fabs(dx) <= tol && std::fabs(dy) <= tol && std::fabs(dz) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

inline ::testing::AssertionResult Near(const Mat3f& actual, const Mat& expected, double tol) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (!(std::fabs(actual.m[3 * r + c] - expected.m[r][c]) <= tol)) {
                return ::testing::AssertionFailure()
                       << "entry " << r << "," << c << ": " << actual.m[3 * r + c] << " != " << expected.m[r][c];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

/// A few points spread around the origin, none on an axis.
inline const Vec kPoints[] = {{1, 0.5, -0.25}, {-2, 3, 1}, {0.3, -0.7, 2.5}, {5, 5, -5}};

/// Uniform values for the randomised tests, seeded so that every run sees the same cases.
class Rng {
public:
    explicit Rng(unsigned seed) : m_engine(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_engine); }
    Vec UniformVec(double lo, double hi) { return {Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)}; }

private:
    std::mt19937 m_engine;
};

}  // namespace ref
