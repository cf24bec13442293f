/*
 * Checks the conversions from Euler angles, vector pairs, direction-and-up frames and 3x3 matrices
 * to quaternions, and the split back into Euler angles, against double-precision reference
 * geometry. The tests compare matrices or rotated vectors rather than components alone, because q
 * and -q stand for the same rotation. A quaternion carries a uniform scale as its squared length,
 * so that length is checked beside the rotation. Degenerate inputs are pinned as well, some to an
 * exact result and others to a non-finite one. Random cases come from fixed seeds, so an extra
 * draw inside a loop shifts the cases after it.
 */
#include "util/math/quat_convert.h"

#include <cmath>

#include "util/math/reference_maths.h"

namespace {

using Quat = v3d_CUtilQuat<float>;
using Vec3 = v3d_CUtilVec3<float>;
using Mat3 = v3d_CUtilMat3x3<float>;
using ref::kPi;

constexpr double kTol = 2e-5;

}  // namespace

TEST(MathQuatConvertTest, EulerAnglesTurnAboutZThenYThenX) {
    const struct {
        double ax, ay, az;
    } cases[] = {{0, 0, 0.8}, {0.8, 0, 0}, {0, -1.1, 0}, {0.3, -0.4, 1.2}, {-2.5, 1.0, 3.0}, {1.0, kPi / 2, -0.5}};
    for (const auto& c : cases) {
        const Quat q =
            v3d_UtilQuatFromEuler(static_cast<float>(c.ax), static_cast<float>(c.ay), static_cast<float>(c.az));
        EXPECT_NEAR(q.GetSquaredLength(), 1.0f, 1e-6);
        // The reference matrices act on column vectors, so the rightmost factor, the turn about z,
        // is applied first.
        EXPECT_TRUE(ref::Near(q.ToMatrix3(), ref::RotX(c.ax) * ref::RotY(c.ay) * ref::RotZ(c.az), kTol))
            << c.ax << " " << c.ay << " " << c.az;
    }
    // A matrix cannot tell q from -q, so the sign is settled here by components: z = sin 0.4 ≈
    // 0.389 and w = cos 0.4 ≈ 0.921, both positive.
    const Quat aboutZ = v3d_UtilQuatFromEuler(0, 0, 0.8f);
    const Quat expected = Quat::FromAxisAngle({0, 0, 1}, 0.8f);
    EXPECT_NEAR(aboutZ.z, expected.z, 1e-7);
    EXPECT_NEAR(aboutZ.w, expected.w, 1e-7);
    EXPECT_EQ(v3d_UtilQuatFromEuler(0, 0, 0), Quat::Identity());
}

TEST(MathQuatConvertTest, EulerSplitRebuildsTheRotationOfAnyQuaternion) {
    // With the middle angle inside ±π/2 and the outer ones inside ±π the split is unique, so the
    // same three angles must come back.
    const Vec3 known = v3d_UtilQuatToEuler(v3d_UtilQuatFromEuler(0.3f, -0.4f, 1.2f));
    EXPECT_TRUE(ref::Near(known, {0.3, -0.4, 1.2}, 1e-5));

    ref::Rng rng(163);
    for (int i = 0; i < 500; ++i) {
        const ref::Vec axis = rng.UniformVec(-1, 1);
        const double angle = rng.Uniform(-kPi, kPi), scale = rng.Uniform(0.2, 5);
        // Even passes negate the quaternion and the scale varies, yet the expected matrix below is
        // the plain unscaled turn: neither sign nor length may affect the angles.
        const Quat q = ref::QuatOf(axis, angle, scale) * (i % 2 ? 1.0f : -1.0f);
        const Vec3 e = v3d_UtilQuatToEuler(q);
        ASSERT_TRUE(e.IsFinite());
        // The float nearest to π lies about 9e-8 above it, so these bounds need a little slack.
        EXPECT_LE(std::fabs(e.x), kPi + 1e-6);
        EXPECT_LE(std::fabs(e.y), kPi / 2 + 1e-6);
        EXPECT_LE(std::fabs(e.z), kPi + 1e-6);
        EXPECT_TRUE(ref::Near(v3d_UtilQuatFromEuler(e.x, e.y, e.z).ToMatrix3(), ref::RotAxis(axis, angle), 1e-4)) << i;
    }
    // Where the middle turn is a quarter turn the outer two are not unique; the three still rebuild q.
    for (double ay : {kPi / 2, -kPi / 2}) {
        // At +π/2 the turn about z acts like one about x, so only the sum of the outer angles
        // counts, 0.7 - 0.2 = 0.5; at -π/2 it is the difference, 0.9. Hence matrices are compared,
        // not angles.
        const Quat q = v3d_UtilQuatFromEuler(0.7f, static_cast<float>(ay), -0.2f);
        const Vec3 e = v3d_UtilQuatToEuler(q);
        EXPECT_TRUE(ref::Near(v3d_UtilQuatFromEuler(e.x, e.y, e.z).ToMatrix3(),
                              ref::RotX(0.7) * ref::RotY(ay) * ref::RotZ(-0.2), 1e-4))
            << ay;
    }
    // A zero quaternion has no rotation to split, but the result must be exact zeros and not NaN.
    EXPECT_EQ(v3d_UtilQuatToEuler({}), (Vec3{0, 0, 0}));
}

TEST(MathQuatConvertTest, RotationBetweenTurnsAndScalesTheFirstVectorOntoTheSecond) {
    // The squared length is the ratio of the vector lengths, here 2 / 1, and RotateVector applies
    // it as the scale.
    const Quat q = v3d_UtilQuatRotationBetween({1, 0, 0}, {0, 2, 0});
    EXPECT_NEAR(q.GetSquaredLength(), 2.0f, 1e-6);
    EXPECT_TRUE(ref::Near(q.RotateVector({1, 0, 0}), {0, 2, 0}, 1e-6));
    EXPECT_EQ(v3d_UtilQuatRotationBetween({0, 0, 3}, {0, 0, 3}), Quat::Identity());

    ref::Rng rng(1163);
    for (int i = 0; i < 500; ++i) {
        const ref::Vec a = rng.UniformVec(-3, 3), b = rng.UniformVec(-3, 3);
        const Quat r = v3d_UtilQuatRotationBetween(ref::ToFloat(a), ref::ToFloat(b));
        EXPECT_TRUE(ref::Near(r.RotateVector(ref::ToFloat(a)), b, 1e-3)) << i;
        // The shortest arc turns about a × b, by less than a half turn.
        const Vec3 normal = ref::ToFloat(a).Cross(ref::ToFloat(b));
        // These three checks fix the arc together: w >= 0 keeps the turn within a half turn, the
        // cross product puts the axis on the normal's line, and the dot product picks its
        // direction. The cross product grows with the normal, so its limit does too.
        EXPECT_GE(r.w, 0.0f);
        EXPECT_NEAR(r.GetVector().Cross(normal).GetLength(), 0.0f, 1e-3 * normal.GetLength()) << i;
        EXPECT_GE(r.GetVector().Dot(normal), 0.0f) << i;
    }
}

TEST(MathQuatConvertTest, RotationBetweenOppositeVectorsIsAHalfTurn) {
    const struct {
        Vec3 from, to;
    } cases[] = {
        {{1, 0, 0}, {-3, 0, 0}},   {{0, 2, 0}, {0, -1, 0}},   {{0, 0, -0.5f}, {0, 0, 4}},
        {{1, 2, 3}, {-2, -4, -6}}, {{-1, 1, -1}, {1, -1, 1}}, {{1, 0, 0}, {-1, 1e-4f, 0}},
    };
    for (const auto& c : cases) {
        const Quat q = v3d_UtilQuatRotationBetween(c.from, c.to);
        ASSERT_TRUE(q.IsFinite()) << c.to.x;
        // For opposite vectors the cross product vanishes and gives no axis. Any axis
        // perpendicular to the first vector will do, so the test asks for that property and an
        // exactly zero w, not for a particular axis.
        EXPECT_EQ(q.w, 0.0f);
        EXPECT_NEAR(q.GetSquaredLength(), c.to.GetLength() / c.from.GetLength(), 1e-5);
        EXPECT_NEAR(q.GetVector().Dot(c.from), 0.0f, 1e-6);
        // The last case is 1e-4 off exact opposition but must still give w = 0. Its half turn
        // lands on about (-1, 0, 0), missing the target by 1e-4, which the limit of 2e-4 allows.
        EXPECT_TRUE(ref::Near(q.RotateVector(c.from), ref::ToRef(c.to), 2e-4)) << c.to.x;
    }
    EXPECT_FALSE(v3d_UtilQuatRotationBetween({0, 0, 0}, {1, 0, 0}).IsFinite());
    EXPECT_FALSE(v3d_UtilQuatRotationBetween({1, 0, 0}, {0, 0, 0}).IsFinite());
}

TEST(MathQuatConvertTest, LookAtTurnsOneFrameOntoTheOther) {
    ref::Rng rng(31);
    for (int i = 0; i < 200; ++i) {
        const ref::Vec axis = rng.UniformVec(-1, 1);
        const double angle = rng.Uniform(-kPi, kPi), k = rng.Uniform(0.25, 4);
        const ref::Mat turn = ref::RotAxis(axis, angle);
        const ref::Vec fromDir = rng.UniformVec(-2, 2), fromUp = rng.UniformVec(-2, 2);
        const ref::Vec toDir = turn.Scaled(k).Apply(fromDir);
        // Any up vector whose part orthogonal to the direction points the same way will do.
        const ref::Vec upTurned = turn.Scaled(2).Apply(fromUp);
        const ref::Vec toUp{upTurned.x + 0.7 * toDir.x, upTurned.y + 0.7 * toDir.y, upTurned.z + 0.7 * toDir.z};
        const Quat q = v3d_UtilQuatFromLookAt(ref::ToFloat(fromDir), ref::ToFloat(toDir), ref::ToFloat(fromUp),
                                              ref::ToFloat(toUp));
        // The scale comes from the two directions alone; the up vectors differ by a factor of 2,
        // which must not show up here.
        EXPECT_NEAR(q.GetSquaredLength(), k, 1e-3 * k) << i;
        EXPECT_TRUE(ref::Near(q.ToMatrix3(), turn.Scaled(k), 2e-3 * k)) << i;
    }
    // An up vector parallel to its direction leaves the roll undefined, and a zero direction
    // leaves no frame at all; both must be detectable through IsFinite.
    EXPECT_FALSE(v3d_UtilQuatFromLookAt({1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {0, 0, 1}).IsFinite());
    EXPECT_FALSE(v3d_UtilQuatFromLookAt({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}).IsFinite());
}

TEST(MathQuatConvertTest, QuaternionOfAScaledRotationMatrixCarriesTheScale) {
    EXPECT_EQ(v3d_UtilQuatFromMat3x3(Mat3::Identity()), Quat::Identity());
    EXPECT_EQ(v3d_UtilQuatFromMat3x3(Mat3{}), Quat{});

    // Half turns and near half turns about each axis, where the scalar part vanishes, as well as
    // random turns.
    struct Case {
        ref::Vec axis;
        double angle, scale;
    };
    // The turn by 2π/3 about (1, 1, 1) has x = y = z = w = 0.5, a tie between all four components.
    std::vector<Case> cases = {{{1, 0, 0}, kPi, 2},         {{0, 1, 0}, kPi, 0.5},     {{0, 0, 1}, kPi, 3},
                               {{1, 0.1, 0.05}, 3.0, 1},    {{-0.1, 1, 0.2}, -3.1, 7}, {{0.1, 0.1, -1}, 2.9, 0.1},
                               {{1, 1, 1}, 2 * kPi / 3, 1}, {{0, 0, 1}, 1e-3, 2}};
    ref::Rng rng(7);
    for (int i = 0; i < 300; ++i)
        cases.push_back({rng.UniformVec(-1, 1), rng.Uniform(-kPi, kPi), rng.Uniform(0.1, 10)});
    for (const Case& c : cases) {
        const ref::Mat expected = ref::RotAxis(c.axis, c.angle).Scaled(c.scale);
        const Quat q = v3d_UtilQuatFromMat3x3(expected.ToFloat());
        EXPECT_NEAR(q.GetSquaredLength(), c.scale, 2e-6 * c.scale) << c.angle;
        // Of the two quaternions that fit a matrix, the one with w not negative is required.
        EXPECT_GE(q.w, 0.0f) << c.angle;
        EXPECT_TRUE(ref::Near(q.ToMatrix3(), expected, 1e-5 * c.scale)) << c.angle << " " << c.scale;
    }
}
