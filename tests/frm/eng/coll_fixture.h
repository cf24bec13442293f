// What the collision tests share: a non-spherical ellipsoid, its reach along the world axes, and a
// brute-force distance from it to triangles in its own unit space.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "util/math/mat3x3.h"
#include "util/math/quat.h"
#include "util/math/vec.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Mat3 = v3d_CUtilMat3x3<float>;
using Quat = v3d_CUtilQuat<float>;

// Semi-axes 0.5, 0.8 and 1.2, turned 30 degrees about z.
inline Mat3 Ellipsoid(float angle = 0.5235988f) {
    const Mat3 r = Quat::FromAxisAngle({0, 0, 1}, angle).ToMatrix3();
    Mat3 a = r;
    const float s[3] = {0.5f, 0.8f, 1.2f};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) a.At(row, col) = r.At(row, col) * s[col];
    }
    return a;
}

// How far the ellipsoid reaches along a world axis: the length of that row of A.
inline float Reach(const Mat3& a, int axis) {
    return Vec3{a.At(axis, 0), a.At(axis, 1), a.At(axis, 2)}.GetLength();
}

// The smallest unit-space distance from the ellipsoid's centre to points spread over the triangles.
inline float NearestUnitDistance(const Vec3& centre, const Mat3& axes,
                                 const std::vector<std::array<Vec3, 3>>& triangles) {
    const Mat3 inverse = v3d_UtilMat3x3Inverse(axes);
    float best = 1e30f;
    constexpr int kSteps = 60;
    for (const auto& t : triangles) {
        for (int i = 0; i <= kSteps; ++i) {
            for (int j = 0; i + j <= kSteps; ++j) {
                const Vec3 p = t[0] + (t[1] - t[0]) * (float(i) / kSteps) + (t[2] - t[0]) * (float(j) / kSteps);
                best = std::min(best, inverse.Mul(p - centre).GetLength());
            }
        }
    }
    return best;
}

constexpr float kTolerance = 2e-3f;

}  // namespace
