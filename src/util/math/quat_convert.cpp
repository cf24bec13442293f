#include "util/math/quat_convert.h"

#include <cmath>

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;
using Mat3 = v3d_CUtilMat3x3<float>;

/// A unit vector perpendicular to v: v crossed with the coordinate axis along v's smallest component,
/// which keeps the cross product far from zero.
Vec3 PerpendicularUnit(const Vec3& v) {
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    const Vec3 axis = ax <= ay && ax <= az ? Vec3{1, 0, 0} : ay <= az ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    return v.Cross(axis).GetNormalized();
}

/// The orthonormal frame of a direction and an up vector, as the columns direction, up, side.
Mat3 Frame(const Vec3& dir, const Vec3& up) {
    const Vec3 d = dir.GetNormalized();
    const Vec3 u = (up - d * up.Dot(d)).GetNormalized();
    return Mat3::FromColumns(d, u, d.Cross(u));
}

}  // namespace

v3d_CUtilQuat<float> v3d_UtilQuatFromEuler(float ax, float ay, float az) {
    const float sx = std::sin(ax * 0.5f), cx = std::cos(ax * 0.5f);
    const float sy = std::sin(ay * 0.5f), cy = std::cos(ay * 0.5f);
    const float sz = std::sin(az * 0.5f), cz = std::cos(az * 0.5f);
    return {sz * cx * sy + cz * sx * cy, cz * cx * sy - sz * sx * cy, sz * cx * cy + cz * sx * sy,
            cz * cx * cy - sz * sx * sy};
}

v3d_CUtilVec3<float> v3d_UtilQuatToEuler(const v3d_CUtilQuat<float>& q) {
    // R = Rx(ax) Ry(ay) Rz(az) has the last column (sin ay, -sin ax cos ay, cos ax cos ay).
    const float sinXcosY = 2.0f * (q.x * q.w - q.z * q.y);
    const float cosXcosY = q.w * q.w - q.x * q.x - q.y * q.y + q.z * q.z;
    const float ax = std::atan2(sinXcosY, cosXcosY);
    const float ay = std::atan2(2.0f * (q.z * q.x + q.y * q.w), std::sqrt(sinXcosY * sinXcosY + cosXcosY * cosXcosY));
    const Quat firstTwo = v3d_UtilQuatFromEuler(ax, ay, 0.0f);
    const Quat rest = firstTwo.GetConjugate() * q;
    const float az = std::atan2(2.0f * (rest.x * rest.y + rest.w * rest.z),
                                rest.w * rest.w + rest.x * rest.x - rest.y * rest.y - rest.z * rest.z);
    return {ax, ay, az};
}

v3d_CUtilQuat<float> v3d_UtilQuatRotationBetween(const v3d_CUtilVec3<float>& from, const v3d_CUtilVec3<float>& to) {
    const float sq = from.GetSquaredLength();
    const Vec3 a{from.x / sq, from.y / sq, from.z / sq};
    const Vec3 c = a.Cross(to);
    const float d = a.Dot(to);
    const float k = std::sqrt(c.GetSquaredLength() + d * d);
    const float b = std::sqrt(2.0f * std::fabs(k + d));
    if (b == 0.0f && d < 0.0f) {
        // Opposite directions: every perpendicular axis gives a shortest arc.
        const Vec3 axis = PerpendicularUnit(from) * std::sqrt(k);
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    return {c.x / b, c.y / b, c.z / b, b * 0.5f};
}

v3d_CUtilQuat<float> v3d_UtilQuatFromLookAt(const v3d_CUtilVec3<float>& fromDir, const v3d_CUtilVec3<float>& toDir,
                                            const v3d_CUtilVec3<float>& fromUp, const v3d_CUtilVec3<float>& toUp) {
    const Mat3 turn = v3d_UtilMat3x3Mul(Frame(toDir, toUp), v3d_UtilMat3x3Inverse(Frame(fromDir, fromUp)));
    return v3d_UtilQuatFromMat3x3(turn) * std::sqrt(toDir.GetLength() / fromDir.GetLength());
}

v3d_CUtilQuat<float> v3d_UtilQuatFromMat3x3(const v3d_CUtilMat3x3<float>& in) {
    const float* m = in.m;
    const float s = std::sqrt(v3d_UtilMat3x3SquaredNorm(in) * 0.33333334f);
    const float d = m[0] - m[4];
    const float e = m[0] + m[4];
    // Each case builds the quaternion times four times its largest component, which keeps the
    // normalising division far from zero.
    float x, y, z, w;
    if (std::fabs(d) - std::fabs(e) > 2.0f * m[8]) {
        if (d > 0.0f) {
            x = m[0] + s - m[4] - m[8], y = m[3] + m[1], z = m[6] + m[2], w = m[7] - m[5];
        } else {
            x = m[3] + m[1], y = m[4] + s - m[8] - m[0], z = m[7] + m[5], w = m[2] - m[6];
        }
    } else if (e < 0.0f) {
        x = m[6] + m[2], y = m[7] + m[5], z = m[8] + s - m[0] - m[4], w = m[3] - m[1];
    } else {
        x = m[7] - m[5], y = m[2] - m[6], z = m[3] - m[1], w = m[8] + m[4] + m[0] + s;
    }
    float f = std::sqrt(s / (x * x + y * y + z * z + w * w));
    if (w < 0.0f) f = -f;
    if (!v3d_UtilIsFinite(f)) f = 0.0f;
    return {f * x, f * y, f * z, f * w};
}
