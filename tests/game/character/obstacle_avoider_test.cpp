/*
 * Checks how a walker is pushed away from characters near it and how those pushes turn into
 * steering. One test calls RepulsionFrom directly with a table of positions; the others run an
 * avoider over a walker at the origin and one other character, which they move or disable between
 * Steer calls. The avoider carries its side, its timers and its last steering from call to call,
 * so where a timer is checked, the order and the time steps of the calls are part of the test.
 */
#include "game/character/obstacle_avoider.h"

#include <limits>

#include "game/character/motion_fixture.h"

using nav::NavVec3f;

namespace {

TEST(RepulsionTest, PushesGrowAsOthersComeCloserAndCountBehindAtTwiceTheDistance) {
    const NavVec3f walker{0, 0, 0};
    const NavVec3f heading{0, 10, 0};
    const struct {
        const char* what;
        NavVec3f other;
        NavVec3f push;
        float distance;
    } cases[] = {
        {"5.0 beside: nothing", {5, 0, 0}, {0, 0, 0}, -1},
        {"1.0 beside: 0.22 x 0.8", {1, 0, 0}, {-0.176f, 0, 0}, -1},
        {"0.5 ahead, halved: capped", {0, 0.5f, 0}, {0, -0.38f, 0}, 0.25f},
        {"2.0 at 45 degrees ahead: reported", {2 * 0.6f, 2 * 0.8f, 0}, {-0.6f * 0.066f, -0.8f * 0.066f, 0}, 2.0f},
        {"2.0 behind counts as 4.0", {0, -2, 0}, {0, 0.011f, 0}, -1},
        {"3.0 behind counts as 6.0: nothing", {0, -3, 0}, {0, 0, 0}, -1},
        {"on the walker: nothing", {0, 0, 0}, {0, 0, 0}, -1},
        {"height does not count", {1, 0, 7}, {-0.176f, 0, 0}, -1},
    };
    // The expected lengths fit 0.22 / d x (1 - d / 5), with d doubled behind the walker: 2.0 ahead
    // gives 0.11 x 0.6 = 0.066, and 2.0 behind gives 0.055 x 0.2 = 0.011. From d = 5 on nothing is
    // left. At d = 0.25 the formula gives 0.836, which the cap cuts to 0.38. A distance of -1
    // means that no character ahead was reported.
    for (const auto& c : cases) {
        const character::Repulsion r = character::RepulsionFrom(walker, c.other, heading);
        EXPECT_NEAR(r.push.x, c.push.x, 1e-5f) << c.what;
        EXPECT_NEAR(r.push.y, c.push.y, 1e-5f) << c.what;
        EXPECT_EQ(r.push.z, 0.0f) << c.what;
        EXPECT_NEAR(r.distance, c.distance, 1e-5f) << c.what;
    }
}

class ObstacleAvoiderTest : public MotionTest {
protected:
    ObstacleAvoiderTest() {
        walker = Body("walker", {0, 0, 0});
        other = Body("other", {0.3f, 1, 0});
        AddCharacter(*walker);
        AddCharacter(*other);
    }
    v3d_CUtilPtr<HandleActor> walker;
    v3d_CUtilPtr<HandleActor> other;
};

TEST_F(ObstacleAvoiderTest, ANearTargetOrABrokenWalkerGivesNoSteering) {
    character::ObstacleAvoider avoider(walker->pos.Get(), walker->box.Get(), nullptr);
    EXPECT_FALSE(avoider.Steer(0.05f, {0, 5, 0}).IsZero());
    // A target 0.49 away is too near to steer for. The zero also replaces the steering remembered
    // from the call before, which the next check reads.
    EXPECT_TRUE(avoider.Steer(0.05f, {0, 0.49f, 0}).IsZero());
    EXPECT_TRUE(avoider.GetLastSteering().IsZero());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    walker->pos->SetTransf({{nan, 0, 0}, {0, 0, 0, 1}});
    EXPECT_TRUE(avoider.Steer(0.05f, {0, 5, 0}).IsZero());
}

TEST_F(ObstacleAvoiderTest, APushThatReversesGivesNoSteeringFor0_1Seconds) {
    character::ObstacleAvoider avoider(walker->pos.Get(), walker->box.Get(), nullptr);
    const NavVec3f target{0, 5, 0};
    other->pos->SetTransf({{0.5f, 0.1f, 0}, {0, 0, 0, 1}});
    EXPECT_LT(avoider.Steer(0.05f, target).x, 0.0f);
    // It crosses to the other side: the push reverses.
    other->pos->SetTransf({{-0.5f, 0.1f, 0}, {0, 0, 0, 1}});
    EXPECT_TRUE(avoider.Steer(0.05f, target).IsZero());
    EXPECT_FLOAT_EQ(avoider.GetPauseTimer(), 0.1f);
    EXPECT_TRUE(avoider.Steer(0.05f, target).IsZero());
    // The pause of 0.1 s has 0.05 left after the call before, so a step of 0.06 takes it clearly
    // past zero and steering returns, now towards +x because the other stands on the left.
    EXPECT_GT(avoider.Steer(0.06f, target).x, 0.0f);
}

TEST_F(ObstacleAvoiderTest, ASideStepPassesTheNearestAndAChangeOfSidesWaits) {
    character::ObstacleAvoider avoider(walker->pos.Get(), walker->box.Get(), nullptr);
    const NavVec3f target{0, 5, 0};
    // Ahead and to the right: it steps left of it, half the push across the way.
    const NavVec3f push = character::RepulsionFrom({0, 0, 0}, {0.3f, 1, 0}, target).push;
    const NavVec3f first = avoider.Steer(0.05f, target);
    EXPECT_EQ(avoider.GetSide(), character::ObstacleAvoider::Side::Left);
    // The side step adds half the push's length at right angles to the way. The way runs along +y,
    // so a step to the left changes x alone and y keeps the plain push.
    EXPECT_NEAR(first.x, push.x - 0.5f * push.GetLength(), 1e-5f);
    EXPECT_NEAR(first.y, push.y, 1e-5f);
    // Ahead and to the left: passing on the right waits 0.1 s.
    other->pos->SetTransf({{-0.3f, 1, 0}, {0, 0, 0, 1}});
    avoider.Steer(0.05f, target);
    EXPECT_EQ(avoider.GetSide(), character::ObstacleAvoider::Side::None);
    EXPECT_FLOAT_EQ(avoider.GetSideTimer(), 0.1f);
}

TEST_F(ObstacleAvoiderTest, OthersWithoutAnEnabledPositionAreIgnored) {
    character::ObstacleAvoider avoider(walker->pos.Get(), walker->box.Get(), nullptr);
    other->pos->SetEnable(false);
    EXPECT_TRUE(avoider.Steer(0.05f, {0, 5, 0}).IsZero());
    // Enabled again, so that the missing position alone explains the zero steering below.
    other->pos->SetEnable(true);
    other->pos = nullptr;
    EXPECT_TRUE(avoider.Steer(0.05f, {0, 5, 0}).IsZero());
}

}  // namespace
