#include "util/math/quat.h"

#include <cmath>
#include <limits>

#include "util/math/reference_maths.h"

namespace {

using Quat = v3d_CUtilQuat<float>;
using Vec3 = v3d_CUtilVec3<float>;
using ref::kPi;

constexpr double kTol = 2e-5;

/// The rotation matrix of q read off by turning the three basis vectors with the sandwich product
/// q (v, 0) conj(q), which must agree with R(q).
ref::Mat SandwichMatrix(const Quat& q) {
    ref::Mat out;
    const Vec3 basis[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int c = 0; c < 3; ++c) {
        const Quat v = q * Quat{basis[c].x, basis[c].y, basis[c].z, 0} * q.GetConjugate();
        out.m[0][c] = v.x, out.m[1][c] = v.y, out.m[2][c] = v.z;
    }
    return out;
}

}  // namespace

TEST(MathQuatTest, AxisAngleTurnsCounterclockwiseSeenFromTheAxisTip) {
    const Quat q = Quat::FromAxisAngle({0, 0, 2}, static_cast<float>(kPi / 2));
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_NEAR(q.z, 0.7071068f, 1e-7);
    EXPECT_NEAR(q.w, 0.7071068f, 1e-7);
    EXPECT_TRUE(ref::Near(q.RotateVector({1, 0, 0}), {0, 1, 0}, 1e-6));

    const struct {
        ref::Vec axis;
        double angle;
        ref::Mat expected;
    } cases[] = {
        {{1, 0, 0}, 0.7, ref::RotX(0.7)},
        {{0, 3, 0}, -1.2, ref::RotY(-1.2)},
        {{0, 0, 0.5}, 2.9, ref::RotZ(2.9)},
        {{1, 2, -2}, 1.0, ref::RotAxis({1, 2, -2}, 1.0)},
        {{-3, 1, 4}, kPi, ref::RotAxis({-3, 1, 4}, kPi)},
    };
    for (const auto& c : cases) {
        const Quat q2 = Quat::FromAxisAngle(ref::ToFloat(c.axis), static_cast<float>(c.angle));
        EXPECT_NEAR(q2.GetSquaredLength(), 1.0f, 1e-6) << c.angle;
        EXPECT_TRUE(ref::Near(q2.ToMatrix3(), c.expected, kTol)) << c.angle;
        EXPECT_TRUE(ref::Near(q2.ToMatrix3(), SandwichMatrix(q2), kTol)) << c.angle;
    }
    EXPECT_FALSE(Quat::FromAxisAngle({0, 0, 0}, 1).IsFinite());
}

TEST(MathQuatTest, ProductTurnsByTheRightFactorFirst) {
    const ref::Vec axisA{1, -1, 0.5}, axisB{0.2, 1, 3};
    const Quat a = ref::QuatOf(axisA, 0.9), b = ref::QuatOf(axisB, -2.2);
    const ref::Mat expected = ref::RotAxis(axisA, 0.9) * ref::RotAxis(axisB, -2.2);
    EXPECT_TRUE(ref::Near((a * b).ToMatrix3(), expected, kTol));
    EXPECT_TRUE(ref::Near(a.Mul(b).ToMatrix3(), expected, kTol));
    // Quarter turns about x then about y, applied to the z axis: x takes z to -y, y leaves -y alone.
    const Quat qx = ref::QuatOf({1, 0, 0}, kPi / 2), qy = ref::QuatOf({0, 1, 0}, kPi / 2);
    EXPECT_TRUE(ref::Near((qy * qx).RotateVector({0, 0, 1}), {0, -1, 0}, 1e-6));
    EXPECT_TRUE(ref::Near((qx * qy).RotateVector({0, 0, 1}), {1, 0, 0}, 1e-6));
    // Hamilton's rules.
    const Quat i{1, 0, 0, 0}, j{0, 1, 0, 0}, k{0, 0, 1, 0};
    EXPECT_EQ(i * j, k);
    EXPECT_EQ(j * i, -k);
    EXPECT_EQ(i * i, (Quat{0, 0, 0, -1}));
}

TEST(MathQuatTest, NonUnitQuaternionsCarryTheirSquaredNormAsScale) {
    const Quat two{0, 0, 0, 2};
    EXPECT_EQ(two.ToMatrix3(), (v3d_CUtilMat3x3<float>{{4, 0, 0, 0, 4, 0, 0, 0, 4}}));
    EXPECT_EQ(two.GetInverse(), (Quat{-0.0f, -0.0f, -0.0f, 0.5f}));
    EXPECT_EQ(two.GetInverse(), (Quat{0, 0, 0, 0.5f}));

    const ref::Vec axis{2, -1, 1};
    const Quat q = ref::QuatOf(axis, 1.3, 2.5);
    EXPECT_NEAR(q.GetSquaredLength(), 2.5f, 1e-5);
    EXPECT_TRUE(ref::Near(q.ToMatrix3(), ref::RotAxis(axis, 1.3).Scaled(2.5), 1e-4));
    EXPECT_TRUE(ref::Near(q.ToMatrix3(), SandwichMatrix(q), 1e-4));
    // The inverse undoes rotation and scale, so it is not the transpose.
    EXPECT_TRUE(ref::Near(q.ToInverseMatrix3(), ref::RotAxis(axis, -1.3).Scaled(1 / 2.5), 1e-5));
    EXPECT_TRUE(ref::Near((q * q.GetInverse()).GetVector(), {0, 0, 0}, 1e-6));
    EXPECT_NEAR((q * q.GetInverse()).w, 1.0f, 1e-6);
    EXPECT_NEAR(q.GetNormalized().GetSquaredLength(), 1.0f, 1e-6);
    EXPECT_TRUE(ref::Near(q.GetNormalized().ToMatrix3(), ref::RotAxis(axis, 1.3), 1e-5));
    EXPECT_TRUE(ref::Near(q.RotateVector({1, 2, 3}), ref::RotAxis(axis, 1.3).Scaled(2.5).Apply({1, 2, 3}), 1e-4));

    EXPECT_FALSE(Quat{}.GetInverse().IsFinite());
    EXPECT_FALSE(Quat{}.GetNormalized().IsFinite());
}

TEST(MathQuatTest, ComparisonsAndTests) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE((Quat{0, -0.0f, 0, 1} == Quat::Identity()));
    EXPECT_TRUE((Quat{0, 0, 0, nan} != Quat{0, 0, 0, nan}));
    EXPECT_TRUE((Quat{-0.0f, 0, -0.0f, 0}.IsZero()));
    EXPECT_FALSE(Quat::Identity().IsZero());
    EXPECT_FALSE((Quat{0, 0, std::numeric_limits<float>::infinity(), 1}.IsFinite()));
    Quat copy;
    copy.Assign({1, 2, 3, 4});
    EXPECT_EQ(copy, (Quat{1, 2, 3, 4}));
    EXPECT_EQ((Quat{1, 2, 3, 4} - Quat{1, 1, 1, 1}) * 2.0f, (Quat{0, 2, 4, 6}));
}

TEST(MathQuatTest, PowScalesTheAngleAndIgnoresTheNormAndTheSignOfW) {
    const ref::Vec axis{1, 2, 2};
    const Quat q = ref::QuatOf(axis, 1.2, 3.0);
    for (double t : {0.0, 0.25, 0.5, 1.0, 2.0, -0.5}) {
        const Quat p = q.Pow(static_cast<float>(t));
        EXPECT_NEAR(p.GetSquaredLength(), 1.0f, 1e-6) << t;
        EXPECT_TRUE(ref::Near(p.ToMatrix3(), ref::RotAxis(axis, 1.2 * t), kTol)) << t;
        EXPECT_EQ(p, (Quat{q.x, q.y, q.z, -q.w}.Pow(static_cast<float>(t)))) << t;
    }
    // A turn by 1.2 about n written with negative w, as 2π - 1.2 about -n: the angle still comes out
    // below π while the axis stays that of the vector part, so the half power turns 0.6 about -n.
    const Quat longWay = ref::QuatOf({-1, -2, -2}, 2 * kPi - 1.2);
    EXPECT_LT(longWay.w, 0.0f);
    EXPECT_TRUE(ref::Near(longWay.Pow(0.5f).ToMatrix3(), ref::RotAxis({-1, -2, -2}, 0.6), kTol));

    for (const Quat& identityResult : {Quat::Identity(), Quat{}, Quat{0, 0, 0, -3}}) {
        for (float t : {0.0f, 0.5f, 7.0f}) EXPECT_EQ(identityResult.Pow(t), Quat::Identity()) << t;
    }
    EXPECT_EQ(q.Pow(0.0f), Quat::Identity());
    EXPECT_EQ(ref::QuatOf({0, 1, 0}, 1e-5).Pow(0.5f), Quat::Identity());  // below the cosine's resolution
}

TEST(MathQuatTest, AngleIsTheFullRotationAngle) {
    EXPECT_NEAR(v3d_UtilQuatAngle(ref::QuatOf({1, 1, 0}, 0.8, 4.0)), 0.8f, 1e-5);
    EXPECT_NEAR(v3d_UtilQuatAngle(ref::QuatOf({0, 0, 1}, 2 * kPi - 0.8)), 0.8f, 1e-5);
    EXPECT_NEAR(v3d_UtilQuatAngle({1, 0, 0, 0}), static_cast<float>(kPi), 1e-6);
    EXPECT_EQ(v3d_UtilQuatAngle(Quat::Identity()), 0.0f);
    EXPECT_FALSE(v3d_UtilIsFinite(v3d_UtilQuatAngle({})));
}

TEST(MathQuatTest, InterpolateScaledTurnsTheShorterWayAndBlendsTheSquaredNorm) {
    // From 0.3 rad about z at scale 1 to 1.1 rad at scale 4, the target written once with positive and
    // once with negative w: both stand for the same rotation and scale.
    const Quat from = ref::QuatOf({0, 0, 1}, 0.3, 1.0);
    const Quat to = ref::QuatOf({0, 0, 1}, 1.1, 4.0);
    for (const Quat& target : {to, -to}) {
        for (double t : {0.0, 0.25, 0.5, 1.0}) {
            const Quat r = from.InterpolateScaled(target, static_cast<float>(t));
            const double scale = 1 + 3 * t;
            EXPECT_NEAR(r.GetSquaredLength(), scale, 1e-5) << t;
            EXPECT_TRUE(ref::Near(r.ToMatrix3(), ref::RotZ(0.3 + 0.8 * t).Scaled(scale), 1e-4)) << target.w << " " << t;
        }
    }
    // Ends written 2π - 1 apart about x are 1 rad apart the other way round.
    const Quat a = ref::QuatOf({1, 0, 0}, 0.2);
    const Quat b = ref::QuatOf({1, 0, 0}, 0.2 + 2 * kPi - 1.0);
    EXPECT_LT((a.GetConjugate() * b).w, 0.0f);
    EXPECT_TRUE(ref::Near(a.InterpolateScaled(b, 0.5f).ToMatrix3(), ref::RotX(-0.3), kTol));
    EXPECT_TRUE(ref::Near(a.InterpolateScaled(b, 1.0f).ToMatrix3(), ref::RotX(-0.8), kTol));
}

TEST(MathQuatTest, InterpolateScaledAnswersTheTargetWhereTheNormCannotBeBlended) {
    const Quat p{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(Quat{}.InterpolateScaled(p, 0.5f), p);
    EXPECT_EQ(Quat{}.InterpolateScaled(p, 0.0f), p);
    EXPECT_EQ(Quat{}.InterpolateScaled(Quat{}, 0.5f), Quat{});
    // 1 + (0.25 - 1) * 2 is below zero.
    const Quat q = ref::QuatOf({0, 1, 0}, 0.4);
    const Quat half = ref::QuatOf({0, 1, 0}, 0.4, 0.25);
    EXPECT_EQ(q.InterpolateScaled(half, 2.0f), half);
    EXPECT_TRUE(q.InterpolateScaled(half, 1.2f).IsFinite());
    // A zero target shrinks the result towards zero along this quaternion's rotation.
    const Quat shrunk = q.InterpolateScaled(Quat{}, 0.75f);
    EXPECT_NEAR(shrunk.GetSquaredLength(), 0.25f, 1e-6);
    EXPECT_TRUE(ref::Near(shrunk.ToMatrix3(), ref::RotY(0.4).Scaled(0.25), 1e-6));
}

TEST(MathQuatTest, SlerpShortestKeepsTheNormOfTheStart) {
    const Quat from = ref::QuatOf({0, 1, 1}, 0.5, 2.0);
    const Quat to = -ref::QuatOf({0, 1, 1}, 1.5, 2.0);
    for (double t : {0.0, 0.5, 1.0}) {
        const Quat r = v3d_UtilQuatSlerpShortest(from, to, static_cast<float>(t));
        EXPECT_NEAR(r.GetSquaredLength(), 2.0f, 1e-5) << t;
        EXPECT_TRUE(ref::Near(r.ToMatrix3(), ref::RotAxis({0, 1, 1}, 0.5 + t).Scaled(2.0), 1e-4)) << t;
    }
    // Unit ends more than a half turn apart as written: the shorter way round is taken.
    const Quat a = ref::QuatOf({0, 0, 1}, 0.1), b = ref::QuatOf({0, 0, 1}, -0.1 + 2 * kPi);
    EXPECT_TRUE(ref::Near(v3d_UtilQuatSlerpShortest(a, b, 0.5f).ToMatrix3(), ref::RotZ(0), kTol));
}
