/*
 * Poses small skeletons with limb goals, a hip offset and hair physics and compares the resulting
 * bone positions and turns with values worked out by hand. A test creates a definition from a
 * skeleton and rig name, fills Controls with weights (modes), animated bone turns (inputs) and
 * control transforms, and passes them to Run, which returns one transform per bone in skeleton
 * space. The weights decide how far a control replaces the animation. The last tests cover sharing
 * a pose within a frame and a skeleton with broken parents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/anim/skel_fixture.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;

constexpr float kPi = 3.14159265f;

/// Both legs: root, pelvis, then thigh, shin and foot of the right leg and of the left, along -z.
/// Both legs: root, pelvis, then thigh, shin and foot of the right leg and of the left, along -z; the
/// thighs' rest turn about z is the test's.
std::string TwoLegs(const char* thighTurn) {
    return std::string(
               "name \"body\" bone_name_array \"root\" \"pelvis\" \"r_thigh\" \"r_shin\" \"r_foot\" "
               "\"l_thigh\" \"l_shin\" \"l_foot\" bone_parent_idx_array -1 0 1 2 3 1 5 6 "
               "bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1.  0.1 0. 0. ") +
           thighTurn + "  0. 0. -0.45 0. 0. 0. 1.  0. 0. -0.42 0. 0. 0. 1.  -0.1 0. 0. " + thighTurn +
           "  0. 0. -0.45 0. 0. 0. 1.  0. 0. -0.42 0. 0. 0. 1.";
}
// The bone names have to be those of TwoLegs, in order from the hip down to the foot.
const char* kTwoLegRig =
    "ikchain { ikchaintype \"rightleg\" ikrigbone { bonename \"r_thigh\" } { bonename \"r_shin\" } "
    "{ bonename \"r_foot\" } } "
    "ikchain { ikchaintype \"leftleg\" ikrigbone { bonename \"l_thigh\" } { bonename \"l_shin\" } "
    "{ bonename \"l_foot\" } }";

// These index the control transforms, not the weights in modes. The arm and physics tests below
// use further ones by number: 5 and 6 for the right arm's goal and offset, 9 for the physics.
enum { RightFootGoal = 0, RightFootOffset = 1, LeftFootGoal = 2, LeftFootOffset = 3, HipOffset = 4 };

// Compares matrices because a quaternion and its negative are the same rotation, and comparing
// their components would call them different. The result is the largest difference among the nine
// entries.
float RotationError(const Quat& a, const Quat& b) {
    const auto ma = a.ToMatrix3();
    const auto mb = b.ToMatrix3();
    float worst = 0;
    for (int i = 0; i < 9; ++i) worst = std::max(worst, std::fabs(ma.m[i] - mb.m[i]));
    return worst;
}

class PoseTest : public SkelTest {
protected:
    PoseTest() {
        files->Put("s.bsr", BytesOf(SkelText(kLegSkeleton)));
        files->Put("legs.rig", BytesOf(RigText(kLegRig)));
        files->Put("two.bsr", BytesOf(SkelText(TwoLegs("0. 0. 0. 1."))));
        // The quaternion 0 0 1 0 is a half turn about z, the other rest convention for thighs.
        files->Put("turned.bsr", BytesOf(SkelText(TwoLegs("0. 0. 1. 0."))));
        files->Put("two.rig", BytesOf(RigText(kTwoLegRig)));
    }
};

TEST_F(PoseTest, WithoutWeightsThePoseIsTheAnimatedSkeleton) {
    const auto def = Create("s.bsr#body|legs.rig");
    Controls c(7);
    // Inputs are turns added to the rest pose, so an empty translation keeps the bone at its rest
    // offset. A quarter turn about x takes the shin's (0, 0, -0.45) to (0, 0.45, 0), and the foot
    // follows to y = 0.87; the two hair bones are not compared.
    c.inputs[2] = {{}, Quat::FromAxisAngle({1, 0, 0}, kPi / 2)};
    const std::vector<Transform> pose = Run(*def, c.modes, c.inputs);
    ASSERT_EQ(pose.size(), 7u);
    const Vec3 expected[] = {{0, 0, 1}, {0, 0, 1}, {0.1f, 0, 1}, {0.1f, 0.45f, 1}, {0.1f, 0.87f, 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR((pose[i].t - expected[i]).GetLength(), 0, 1e-5f) << i;
    }
}

TEST_F(PoseTest, LegReachesItsAbsoluteGoal) {
    const auto def = Create("s.bsr#body|legs.rig");
    Controls c(7);
    c.modes[0] = 1;
    c.modes[1] = 1;
    // With an identity offset the foot has to land on the goal itself.
    c.Control(RightFootOffset) = Transform{};
    // The hip is at (0.1, 0, 1), about 0.73 from this goal and so within the leg's reach of 0.87.
    const Transform goal{{0.3f, 0.1f, 0.3f}, Quat::FromAxisAngle({0, 0, 1}, 0.4f)};
    c.Control(RightFootGoal) = goal;
    const std::vector<Transform> pose = Run(*def, c.modes, c.inputs);
    ASSERT_EQ(pose.size(), 7u);
    EXPECT_NEAR((pose[4].t - goal.t).GetLength(), 0, 1e-4f);
    EXPECT_LT(RotationError(pose[4].q, goal.q), 1e-4f);

    // Reach without plant: hip and knee bend, the foot keeps its animated turn under the shin.
    c.modes[1] = 0;
    c.inputs[4] = {{}, Quat::FromAxisAngle({1, 0, 0}, 0.3f)};
    const std::vector<Transform> reach = Run(*def, c.modes, c.inputs);
    EXPECT_NEAR((reach[4].t - goal.t).GetLength(), 0, 1e-4f);
    // The inverse of the shin's turn times the foot's turn is the foot's turn relative to the
    // shin, which has to equal the animated one.
    EXPECT_LT(RotationError(reach[3].q.GetInverse() * reach[4].q, c.inputs[4].q), 1e-5f);
}

TEST_F(PoseTest, LegRestConventionSetsKneeDirectionAndTwist) {
    // Legs along -z with the character facing +y, posed from an untwisted animation over a goal under
    // each hip: with identity thigh rests the knees bend back (-y) and the thighs twist a half turn;
    // thighs turned a half turn about z at rest bend their knees forward without a twist. The sample's
    // rigs use the second.
    const struct {
        const char* name;
        float kneeSide;
        float thighX;
    } cases[] = {{"two.bsr#body|two.rig", -1, -1}, {"turned.bsr#body|two.rig", 1, 1}};
    for (const auto& k : cases) {
        const auto def = Create(k.name);
        Controls c(8);
        for (int m : {0, 1, 2, 3}) c.modes[static_cast<std::size_t>(m)] = 1;
        c.Control(RightFootOffset) = Transform{};
        c.Control(LeftFootOffset) = Transform{};
        // Each goal is 0.75 below its hip. With bones of 0.45 and 0.42 that puts the knee about
        // 0.22 to one side, well beyond the 0.1 asked for below.
        c.Control(RightFootGoal) = {{0.1f, 0, 0.25f}, Quat::Identity()};
        c.Control(LeftFootGoal) = {{-0.1f, 0, 0.25f}, Quat::Identity()};
        const std::vector<Transform> pose = Run(*def, c.modes, c.inputs);
        ASSERT_EQ(pose.size(), 8u);
        // The thighs are bones 2 and 5, each followed by its shin and foot.
        for (int thigh : {2, 5}) {
            const Vec3 hip = pose[thigh].t;
            const Vec3 knee = pose[thigh + 1].t;
            const Vec3 foot = pose[thigh + 2].t;
            EXPECT_NEAR((foot - c.Control(thigh == 2 ? RightFootGoal : LeftFootGoal).t).GetLength(), 0, 1e-4f);
            // The knee stays in the plane x = hip.x, so the bend goes straight forward or back and
            // not sideways.
            EXPECT_NEAR(knee.x, hip.x, 1e-4f) << k.name << thigh;
            EXPECT_GT(knee.y * k.kneeSide, 0.1f) << k.name << thigh;
            // Follows the thigh's own x axis: -1 means it ended a half turn about, +1 that it
            // points as in the character.
            EXPECT_GT(pose[thigh].q.RotateVector({1, 0, 0}).x * k.thighX, 0.99f) << k.name << thigh;
        }
    }
}

TEST_F(PoseTest, ArmGoalBeyondReachIsPulledInAlongItsDirection) {
    // An arm of 0.3 + 0.3 from a shoulder at (0.2, 0, 1.4); a goal 3 away ends at 0.98 of the reach.
    files->Put("arm.bsr", BytesOf(SkelText("name \"body\" bone_name_array \"root\" \"upper\" \"fore\" \"hand\" "
                                           "bone_parent_idx_array -1 0 1 2 "
                                           "bone_rel_transf_array 0. 0. 1.4 0. 0. 0. 1.  0.2 0. 0. 0. 0. 0. 1.  "
                                           "0. 0. -0.3 0. 0. 0. 1.  0. 0. -0.3 0. 0. 0. 1.")));
    files->Put("arm.rig", BytesOf(RigText("ikchain { ikchaintype \"rightarm\" ikrigbone { bonename \"upper\" } "
                                          "{ bonename \"fore\" } { bonename \"hand\" } }")));
    const auto def = Create("arm.bsr#body|arm.rig");
    Controls c(4);
    c.modes[4] = 1;
    c.Control(6) = Transform{};
    const Vec3 shoulder{0.2f, 0, 1.4f};
    // Only the direction counts here: once normalized and scaled by 3, the goal is five times the
    // arm's length away.
    const Vec3 direction = Vec3{0.6f, 2.0f, -2.2f}.GetNormalized();
    c.Control(5) = {shoulder + direction * 3.0f, Quat::Identity()};
    const std::vector<Transform> pose = Run(*def, c.modes, c.inputs);
    ASSERT_EQ(pose.size(), 4u);
    // 0.98 of 0.6 is 0.588; stopping short of the full length keeps the elbow from locking
    // straight.
    EXPECT_NEAR((pose[3].t - (shoulder + direction * 0.588f)).GetLength(), 0, 1e-4f);
}

TEST_F(PoseTest, HipOffsetMovesTheRootWhileALegReaches) {
    const auto def = Create("s.bsr#body|legs.rig");
    Controls c(7);
    c.Control(HipOffset) = {{0, 0, -0.1f}, Quat::Identity()};
    EXPECT_NEAR(Run(*def, c.modes, c.inputs)[0].t.z, 1.0f, 1e-6f) << "no leg weight, no offset";
    // Half a leg weight moves the root by the full -0.1, from 1.0 to 0.9, so the offset is not
    // scaled to 0.95 here.
    c.modes[2] = 0.5f;
    EXPECT_NEAR(Run(*def, c.modes, c.inputs)[0].t.z, 0.9f, 1e-6f);
}

TEST_F(PoseTest, UnsolvableGoalsLeaveTheAnimatedLimb) {
    const auto def = Create("s.bsr#body|legs.rig");
    Controls c(7);
    c.inputs[3] = {{}, Quat::FromAxisAngle({1, 0, 0}, 0.5f)};
    // This pose, taken before any weight is raised, is the reference for the failed goals.
    const std::vector<Transform> plain = Run(*def, c.modes, c.inputs);
    c.modes[0] = 1;
    c.modes[1] = 1;
    c.Control(RightFootOffset) = Transform{};
    const float nan = std::nanf("");
    // The first goal has no usable position. The second has one within reach, and only its turn is
    // bad, yet the whole limb has to stay animated.
    for (const Transform& goal : {Transform{{nan, 0, 0}, Quat::Identity()}, Transform{{0, 0, 0.5f}, {0, nan, 0, 1}}}) {
        c.Control(RightFootGoal) = goal;
        const std::vector<Transform> pose = Run(*def, c.modes, c.inputs);
        ASSERT_EQ(pose.size(), plain.size());
        for (int i = 2; i < 5; ++i) {
            // Exact equality is meant: the limb must be left untouched, not solved to something
            // close.
            EXPECT_EQ(pose[i].t, plain[i].t) << i;
            EXPECT_EQ(pose[i].q, plain[i].q) << i;
        }
    }
}

TEST_F(PoseTest, TooFewControlsGiveNoBones) {
    const auto def = Create("s.bsr#body|legs.rig");
    Controls c(7);
    // One weight or one input short of what the skeleton needs gives an empty pose instead of a
    // read past the end.
    c.modes.pop_back();
    EXPECT_TRUE(Run(*def, c.modes, c.inputs).empty());
    Controls d(7);
    d.inputs.pop_back();
    EXPECT_TRUE(Run(*def, d.modes, d.inputs).empty());
}

TEST_F(PoseTest, PhysicsBonesHangFromTheirAnimatedRoot) {
    const auto def = Create("s.bsr#body|legs.rig");
    Controls c(7);
    c.modes[8] = 1.0f / 60;
    c.modes[10] = 1;
    c.Control(9) = {{5, 0, 0}, Quat::Identity()};
    std::vector<Transform> pose;
    // Ninety steps of a sixtieth make 1.5 seconds, time for the hair to come to rest before it is
    // measured.
    for (int i = 0; i < 90; ++i) pose = Run(*def, c.modes, c.inputs);
    // In skeleton space: hair1 stays at its rest place on the root, hair2 hangs below it.
    EXPECT_NEAR((pose[5].t - Vec3{0, 0, 1.6f}).GetLength(), 0, 1e-4f);
    // The link between the hair bones is 0.1 long, so hair2 settles at 1.6 - 0.1 = 1.5. Its x
    // stays near 0 although control 9 lies 5 away, as the pose is relative to the skeleton.
    EXPECT_NEAR(pose[6].t.z, 1.5f, 0.01f);
    EXPECT_NEAR(pose[6].t.x, 0, 0.01f);

    const zt_CAlteredBoneSkelData* skel = def->GetSkel(true);
    c.modes[9] = 1;
    for (int i = 0; i < 3; ++i) {
        Run(*def, c.modes, c.inputs);
        // With weight 9 held up the counter is raised again in each frame, so it can't run down to
        // 0.
        EXPECT_GE(skel->meshes[0]->resetCounter, 1) << "raised to 2, one used by the step";
    }
}

// The frame source is a plain function pointer, which can't carry a captured counter, so the frame
// number lives at namespace scope.
std::uint32_t g_frame = 0;
std::uint32_t CurrentFrame() {
    return g_frame;
}

TEST_F(PoseTest, OnePosePerGeneratorNamePerFrame) {
    zt_AltBoneSkelSetFrameSource(&CurrentFrame);
    g_frame = 7;
    const auto first = Create("s.bsr#body|legs.rig");
    const auto again = Create("s.bsr#body|legs.rig");
    const auto other = Create("s.bsr#body2|legs.rig");
    EXPECT_EQ(first.Get(), again.Get());
    Controls still(7);
    Controls turned(7);
    turned.inputs[2] = {{}, Quat::FromAxisAngle({1, 0, 0}, 1.0f)};

    // The order matters: the first run in a frame fixes the pose for its name, so the untouched
    // pose has to be made before the turned inputs are tried on the same name.
    const std::vector<Transform> a = Run(*first, still.modes, still.inputs);
    const std::vector<Transform> shared = Run(*again, turned.modes, turned.inputs);
    const std::vector<Transform> b = Run(*other, turned.modes, turned.inputs);
    EXPECT_EQ(shared[4].t, a[4].t) << "the second user of the name gets the frame's pose";
    // Turning a leg of 0.87 by 1 radian moves the foot by 2 * 0.87 * sin(0.5), about 0.83, far
    // more than the 0.1 asked for.
    EXPECT_GT((b[4].t - a[4].t).GetLength(), 0.1f) << "another name poses on its own";
    // A new frame number ends the sharing, and the turned inputs now take effect under the first
    // name too.
    ++g_frame;
    EXPECT_EQ(Run(*again, turned.modes, turned.inputs)[4].t, b[4].t);
}

TEST_F(PoseTest, ParentsAfterTheBoneAreRoots) {
    // The thigh names itself and the shin a later bone as parent: both are roots, and posing ends.
    files->Put(
        "loop.bsr",
        BytesOf(SkelText("name \"body\" bone_name_array \"root\" \"pelvis\" \"thigh\" \"shin\" \"foot\" "
                         "bone_parent_idx_array -1 0 2 4 3 "
                         "bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1.  0.1 0. 0. 0. 0. 0. 1.  "
                         "0. 0. -0.45 0. 0. 0. 1.  0. 0. -0.42 0. 0. 0. 1.")));
    files->Put("loop.rig", BytesOf(RigText(kLegRig)));
    const auto def = Create("loop.bsr#body|loop.rig");
    Controls c(5);
    // The leg weight is raised so that the limb solver meets the broken parents too, not only the
    // plain pose.
    c.modes[0] = 1;
    const std::vector<Transform> pose = Run(*def, c.modes, c.inputs);
    ASSERT_EQ(pose.size(), 5u);
    // As roots the two bones keep their own rest translations: the thigh lacks the pelvis height
    // of 1, and the shin doesn't get the thigh's 0.1 in x.
    EXPECT_EQ(pose[2].t, (Vec3{0.1f, 0, 0}));
    EXPECT_EQ(pose[3].t, (Vec3{0, 0, -0.45f}));
    for (const Transform& t : pose) EXPECT_TRUE(t.IsFinite());
}

}  // namespace
