/*
 * Checks the limb solver by solving for a goal and rebuilding the limb end from the rotations it
 * answers. Goals go into Solve inverted, and the answered rotations are applied inverted too, so
 * the pose tests rest on ForwardKinematics following the same convention. The limbs in kLimbs vary
 * bone direction, bends and twists of the rest pose, and fixed seeds make the random goals
 * repeatable. The trigonometric equation and the adapters are tested on their own, without a
 * chain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "game/anim/ik_chain.h"
#include "util/math/quat_convert.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;
using Transform = v3d_CUtilTranslQuat<float>;

constexpr float kPi = 3.14159265f;

zt_CBoneData Bone(int index, Vec3 t, Quat q = Quat::Identity()) {
    zt_CBoneData bone;
    bone.index = index;
    bone.rest = {t, q};
    return bone;
}

Transform Turn(const Quat& q) {
    return {{}, q};
}

/// The limb end relative to the chain's base frame for the rotations a solve answers, each applied
/// inverted after its bone's rest transform (the root's rest is part of the base frame).
Transform ForwardKinematics(const zt_CIKChainData& chain, const zt_IkanRotations& rot) {
    return Turn(rot.r[0].GetInverse())
        .Concat(chain.GetBone(1).rest)
        .Concat(Turn(rot.r[1].GetInverse()))
        .Concat(chain.GetBone(2).rest)
        .Concat(Turn(rot.r[2].GetInverse()));
}

// Four independent normal draws have no preferred direction in 4D, so normalizing them spreads the
// rotations evenly. The braces evaluate the draws left to right, which keeps the sequence fixed
// for a seed.
Quat RandomRotation(std::mt19937& rng) {
    std::normal_distribution<float> n;
    return Quat{n(rng), n(rng), n(rng), n(rng)}.GetNormalized();
}

Quat RandomTurnBy(std::mt19937& rng, float minAngle, float maxAngle) {
    std::normal_distribution<float> n;
    std::uniform_real_distribution<float> angle(minAngle, maxAngle);
    return Quat::FromAxisAngle({n(rng), n(rng), n(rng)}, angle(rng));
}

/// Largest difference between the rotation matrices of two unit quaternions.
float RotationError(const Quat& a, const Quat& b) {
    // q and -q are the same rotation but differ in each component. Their matrices are equal, so
    // comparing matrices accepts either sign.
    const auto ma = a.ToMatrix3();
    const auto mb = b.ToMatrix3();
    float worst = 0;
    for (int i = 0; i < 9; ++i) worst = std::max(worst, std::fabs(ma.m[i] - mb.m[i]));
    return worst;
}

struct Limb {
    const char* what;
    bool isArm;
    zt_CBoneData bones[3];
};

const Limb kLimbs[] = {
    {"arm along -z", true, {Bone(3, {0.2f, 0, 0}), Bone(4, {0, 0, -0.32f}), Bone(5, {0, 0, -0.27f})}},
    {"leg along -z", false, {Bone(7, {0.1f, 0, -0.1f}), Bone(8, {0, 0, -0.45f}), Bone(9, {0, 0, -0.42f})}},
    {"arm with turned, slightly bent rest",
     true,
     {Bone(3, {0.2f, 0, 0}, Quat::FromAxisAngle({0, 0, 1}, 0.4f)),
      Bone(4, {0.02f, 0.01f, -0.3f}, Quat::FromAxisAngle({1, 0.3f, 0}, -0.2f)),
      Bone(5, {0, 0.03f, -0.25f}, Quat::FromAxisAngle({0, 1, 0}, 0.5f))}},
    {"leg with twisted rest",
     false,
     {Bone(7, {0.1f, 0, -0.1f}, Quat::FromAxisAngle({0, 0, 1}, kPi)),
      Bone(8, {0, 0.01f, -0.45f}, Quat::FromAxisAngle({0, 0, 1}, 0.3f)), Bone(9, {0, -0.02f, -0.4f})}},
    {"leg whose bones run along +z", false, {Bone(7, {}), Bone(8, {0, 0, 0.45f}), Bone(9, {0, 0, 0.42f})}},
};

TEST(IkChainTest, SolvedLimbLandsOnRandomReachableGoals) {
    for (const Limb& limb : kLimbs) {
        zt_CIKChainData chain(limb.isArm ? zt_IKChain::RightArm : zt_IKChain::RightLeg, limb.bones, 0, limb.isArm);
        // Reseeding for each limb makes goal i of a limb independent of the limbs tested before
        // it.
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> swivel(-kPi, kPi);
        int solved = 0;
        for (int i = 0; i < 1000; ++i) {
            // A goal the limb can take: forward kinematics of random joint turns, within the 0.99 of the
            // reach that the skeleton's clamp leaves (a bent rest reaches full stretch only by bending
            // the middle joint backwards).
            Transform goal;
            // The middle joint's axis is random as well as its angle: a turn about the bone itself
            // leaves the limb straight however large the angle is. Such poses end too far out and
            // are drawn again.
            do {
                zt_IkanRotations pose{{RandomRotation(rng), RandomTurnBy(rng, 0.2f, 2.8f), RandomRotation(rng)}};
                goal = ForwardKinematics(chain, pose);
            } while (goal.t.GetLength() > 0.99f * chain.GetReach());
            zt_IkanRotations out;
            // A refused goal is skipped here and shows up in the count after the loop, so one run
            // tells how many of the 1000 fail. The swivel is random because it may move only the
            // middle joint; the end must land on the goal whatever its value.
            if (!chain.Solve(goal.GetInverse(), swivel(rng), out)) continue;
            ++solved;
            const Transform reached = ForwardKinematics(chain, out);
            ASSERT_NEAR((reached.t - goal.t).GetLength(), 0, 1e-4f) << limb.what << " goal " << i;
            ASSERT_LT(RotationError(reached.q, goal.q), 1e-4f) << limb.what << " goal " << i;
        }
        EXPECT_EQ(solved, 1000) << limb.what;
    }
}

}  // namespace

namespace {

TEST(IkChainTest, UnreachableGoalStretchesStraightTowardsIt) {
    for (const Limb& limb : kLimbs) {
        zt_CIKChainData chain(zt_IKChain::LeftArm, limb.bones, 0, limb.isArm);
        // About 2.57 from the base, while the longest limb in the table has bones of 0.45 + 0.42 =
        // 0.87. Solve must still answer true and give a usable pose.
        const Vec3 far = Vec3{0.6f, 1.5f, -2.0f};
        zt_IkanRotations out;
        ASSERT_TRUE(chain.Solve(Transform{far, Quat::Identity()}.GetInverse(), 0.7f, out)) << limb.what;
        const Transform reached = ForwardKinematics(chain, out);
        const Vec3 stretched = far.GetNormalized() * (chain.GetReach() / 1.01f);
        EXPECT_NEAR((reached.t - stretched).GetLength(), 0, 1e-4f) << limb.what;
        // Nearly straight: 1 % short of full stretch leaves the middle joint near the line to the end.
        const Vec3 elbow = Turn(out.r[0].GetInverse()).Concat(chain.GetBone(1).rest).t;
        // Subtracting the part along the goal line leaves the elbow's distance from it. With bones
        // of 0.32 and 0.27 and the end at 0.59 / 1.01 = 0.584, that distance is about 0.041, below
        // the limit of 0.059.
        const float offLine = (elbow - far.GetNormalized() * elbow.Dot(far.GetNormalized())).GetLength();
        EXPECT_LT(offLine, 0.1f * chain.GetReach()) << limb.what;
    }
}

TEST(IkChainTest, SwivelTurnsTheElbowAroundTheGoalLine) {
    const Limb& arm = kLimbs[0];
    zt_CIKChainData chain(zt_IKChain::RightArm, arm.bones, 0, true);
    // The goal is 0.436 away, well inside the arm's 0.59, so the elbow is clearly bent. It circles
    // the goal line at a radius of about 0.197, and half a turn of swivel moves it by about 0.39.
    const Transform goal{{0.1f, 0.3f, -0.3f}, Quat::FromAxisAngle({1, 0, 0}, 0.3f)};
    auto elbowAt = [&](float swivel) {
        zt_IkanRotations out;
        // EXPECT rather than ASSERT, because a fatal assertion returns void and this lambda
        // returns a position.
        EXPECT_TRUE(chain.Solve(goal.GetInverse(), swivel, out));
        return Turn(out.r[0].GetInverse()).Concat(chain.GetBone(1).rest).t;
    };
    EXPECT_NEAR((elbowAt(0.8f) - elbowAt(0.8f + 2 * kPi)).GetLength(), 0, 1e-5f);
    EXPECT_GT((elbowAt(0.8f) - elbowAt(0.8f + kPi)).GetLength(), 0.1f);
}

// The equation is a·cos θ + b·sin θ = c. With γ = atan2(b, a) and θ0 = acos(c / √(a² + b²)), its
// solutions are γ + θ0 and γ - θ0. They merge into one when θ0 is 0, and none exist when |c|
// exceeds the amplitude √(a² + b²).
TEST(IkChainTest, ElbowEquationSolutions) {
    const struct {
        double a, b, c;
        int count;
        float theta[2];
    } cases[] = {
        {1, 0, 1, 1, {0, 0}},                     // f = 0: one solution
        {1, 1, 1, 2, {kPi / 2, 0}},               // γ = θ0 = π/4
        {1, 0, 2, 0, {0, 0}},                     // |c| beyond the amplitude
        {-1, 0.0001, 0.5, 2, {-2.0943, 2.0943}},  // wrapped back into -π to π
    };
    for (const auto& c : cases) {
        const zt_IkanAngles got = zt_IkanSolveTrig(c.a, c.b, c.c);
        ASSERT_EQ(got.count, c.count) << c.a << " " << c.b << " " << c.c;
        for (int i = 0; i < got.count; ++i) {
            EXPECT_NEAR(c.a * std::cos(got.theta[i]) + c.b * std::sin(got.theta[i]), c.c, 1e-5);
        }
        // Only the case with γ = π/4 is compared with its listed angles, order included; the
        // others are checked by count and substitution.
        if (c.count == 2 && c.a > 0) {
            EXPECT_NEAR(got.theta[0], c.theta[0], 1e-5f);
            EXPECT_NEAR(got.theta[1], c.theta[1], 1e-5f);
        }
    }
}

TEST(IkChainTest, AdaptersInvertEachOther) {
    std::mt19937 rng(7);
    for (const zt_CIkanVorakAdapter& adapter : {zt_CIkanVorakAdapter::Arm(), zt_CIkanVorakAdapter::Leg()}) {
        const Quat q = RandomRotation(rng);
        EXPECT_LT(RotationError(adapter.QuatToEngine(adapter.QuatToSolver(q)), q), 1e-6f);
        EXPECT_LT(RotationError(adapter.QuatToSolver(adapter.QuatToEngine(q)), q), 1e-6f);
    }
}

}  // namespace
