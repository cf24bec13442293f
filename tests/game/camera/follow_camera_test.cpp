// The rail camera in the test scene: it keeps its distance band to its target and brakes onto the
// place that gives it, the "path" key rule, clamped and remembered jumps, the frozen focus within the
// slack, orientation without a target or with a vertical look, and its save with the target's handle.
#include <gtest/gtest.h>

#include <cmath>

#include "game/camera/camera_fixture.h"
#include "game/camera/follow_camera.h"
#include "game/world/position_register.h"
#include "game/world/save_game.h"

using camera::Camera;

namespace {

// Steps a camera made from configuration text at sixty frames a second and compares its place,
// focus and rotation with values worked out by hand. Make gives the camera and Target the actor it
// follows; a test then moves the figure with PlaceFigure, calls Action and reads the answer from
// the camera's getters. Activation puts the camera in place at once, while a figure that moves
// afterwards is followed over frames, so the order of Activate and the moves matters.
constexpr float kFrame = 1.0f / 60.0f;

class FollowCameraTest : public CameraTest {
protected:
    Camera& Make(const std::string& config) {
        return Kept<Camera>("mod_engobj_zantor.camera", "name \"rail\" state \"world\" " + config, "rail");
    }
    /// The main character's position actor, which the camera can take as its target.
    v3d_CFrmActor* Target(float x, float y, float z) {
        PlaceFigure({{x, y, z}, {0, 0, 0, 1}});
        return scope->FindActor("figure_pos");
    }
};

// Two keys of seven floats, a position and then a rotation, make a straight line from (0, 0, 3) to
// (20, 0, 3). Path position therefore equals the eye's x, which the tests rely on.
constexpr const char* kStraightRail = "path 0.0 0.0 3.0 0.0 0.0 0.0 1.0 20.0 0.0 3.0 0.0 0.0 0.0 1.0";

TEST_F(FollowCameraTest, KeepsItsDistanceBandAndBrakesOntoThePlaceThatGivesIt) {
    Camera& camera = Make(std::string("movement_mode \"set_distance\" min_distance 4.0 max_distance 6.0 "
                                      "max_velocity 3.0 max_acceleration 2.0 max_deceleration 2.0 "
                                      "targetpositionslack 0.0 ") +
                          kStraightRail);
    ASSERT_EQ(rec.ErrorCount(), 0) << ErrorList();
    // From the rail's start the target is sqrt(10 * 10 + 3 * 3) = 10.44 away, outside the band of
    // 4 to 6, so activation has to move the camera.
    camera.SetCameraTarget(Target(10, 3, 3));
    camera.Activate();
    // At 6 from (10, 3, 3) on the line y = 0, z = 3: x = 10 +- sqrt(27); the one nearer the start.
    EXPECT_NEAR(camera.GetPathPos(), 10 - std::sqrt(27.0f), 2e-3f);
    EXPECT_EQ(camera.GetPathVel(), 0.0f) << "activation lands at once";

    PlaceFigure({{14, 3, 3}, {0, 0, 0, 1}});
    // The goal is 8.80 and the camera stands at 4.80, so it has 4 units to cover, starting and
    // ending at rest.
    const float goal = 14 - std::sqrt(27.0f);
    float previous = camera.GetPathPos();
    float fastest = 0;
    int frames = 0;
    for (; frames < 600; ++frames) {
        camera.Action(kFrame);
        ASSERT_GE(camera.GetPathPos(), previous - 1e-6f) << "frame " << frames;
        EXPECT_LE(camera.GetPathPos(), camera.GetPathTargetPos() + 1e-6f) << "never past its target";
        EXPECT_LE(std::fabs(camera.GetPathVel()), 3.0f);
        fastest = std::max(fastest, camera.GetPathVel());
        previous = camera.GetPathPos();
        // A velocity still at zero in the first frames must not pass for arrival, hence the
        // minimum frame count.
        if (camera.GetPathVel() == 0.0f && frames > 10) break;
    }
    EXPECT_NEAR(camera.GetPathPos(), goal, 0.02f);
    // The computed goal is allowed 0.02, but the camera's own target nothing: braking has to end
    // on it, not creep near it.
    EXPECT_EQ(camera.GetPathPos(), camera.GetPathTargetPos()) << "arrival is exact";
    EXPECT_GT(fastest, 1.0f);
    // With 2 for both acceleration and braking, 4 units take 2 * sqrt(4 / 2) = 2.83 seconds, about
    // 170 frames, and peak near 2.83, just under the limit of 3.
    EXPECT_LT(frames, 300);
    for (int i = 0; i < 300; ++i) camera.Action(kFrame);
    EXPECT_NEAR((camera.GetEye() - Vec3{14, 3, 3}).GetLength(), 6.0f, 2e-3f);
    // Inside the band the place stays: (13.5, 3, 3) lies 5.57 from the eye.
    const float settled = camera.GetPathPos();
    PlaceFigure({{13.5f, 3, 3}, {0, 0, 0, 1}});
    for (int i = 0; i < 60; ++i) camera.Action(kFrame);
    // Compared exactly, because a pull toward some preferred distance inside the band would show
    // as a small drift.
    EXPECT_EQ(camera.GetPathPos(), settled);
}

TEST_F(FollowCameraTest, OnlyWholeSevenFloatKeysMakeThePathAndFewerThanTwoMakeNoPoints) {
    const struct {
        const char* path;
        int keys;
        int points;
        // The mode depends on whether the "path" key is there, not on whether it yields keys: six
        // floats make no key and still give KeepDistance.
        Camera::MovementMode mode;
    } cases[] = {
        {"", 0, 0, Camera::MovementMode::Fixed},
        {"path 1.0 2.0 3.0 0.0 0.0 0.0", 0, 0, Camera::MovementMode::KeepDistance},
        {"path 1.0 2.0 3.0 0.0 0.0 0.0 1.0 5.0", 1, 0, Camera::MovementMode::KeepDistance},
        {"path 0.0 0.0 3.0 0.0 0.0 0.0 1.0 8.0 0.0 3.0 0.0 0.0 0.0 1.0 4.0 4.0", 2, 5,
         Camera::MovementMode::KeepDistance},
    };
    for (const auto& c : cases) {
        // Every case starts afresh: the kept actors go before the singletons, and a new object
        // manager is made before the next camera.
        made.clear();
        base::ReleaseGameSingletons();
        // The qualified name is needed because this fixture's own Make hides the inherited one.
        manager = CameraTest::Make("mod_engobj_zantor.objectmanager", "name \"objectmanager\"", "objectmanager");
        rec.errors.clear();
        Camera& camera = Make(std::string("movement_mode \"whatever\" ") + c.path);
        EXPECT_EQ(rec.ErrorCount(), 0) << c.path << ErrorList();
        EXPECT_EQ(static_cast<int>(camera.GetPath().GetKeys().size()), c.keys) << c.path;
        EXPECT_EQ(static_cast<int>(camera.GetPath().GetPoints().size()), c.points) << c.path;
        EXPECT_EQ(camera.GetMovementMode(), c.mode) << c.path;
        camera.Activate();
        // With no key or a single one there is no stretch to move along, and stepping must still
        // leave a finite position.
        for (int i = 0; i < 3; ++i) camera.Action(kFrame);
        EXPECT_TRUE(camera.GetPos(nullptr)->GetTransf().IsFinite()) << c.path;
    }
}

TEST_F(FollowCameraTest, JumpsAreClampedAndAJumpWhileInactiveSurvivesTheActivation) {
    Camera& camera = Make(std::string("movement_mode \"fixed\" ") + kStraightRail);
    // The result is the distance still to go. A jump covers it at once, so it is 0 even when the
    // request was clamped from -5 to 0 or from 100 to 20.
    EXPECT_EQ(camera.SetDistance(-5, true), 0.0f);
    EXPECT_EQ(camera.GetPathPos(), 0.0f);
    EXPECT_EQ(camera.SetDistance(100, true), 0.0f);
    EXPECT_NEAR(camera.GetPathPos(), 20.0f, 1e-4f);
    camera.Activate();
    EXPECT_NEAR(camera.GetPathPos(), 20.0f, 1e-4f) << "the landing step does not undo the jump";
    // Without a jump the camera stays for now, and the result is 20 - 5 = 15.
    EXPECT_NEAR(camera.SetDistance(5, false), camera.GetPathPos() - 5, 1e-4f);
    for (int i = 0; i < 1200; ++i) camera.Action(kFrame);
    EXPECT_EQ(camera.GetPathPos(), 5.0f);
    EXPECT_NEAR(camera.GetEye().x, 5.0f, 1e-4f);
}

TEST_F(FollowCameraTest, TheFocusFreezesWithinATenthOfTheSlack) {
    Camera& camera = Make("targetpositionslack 0.5");
    camera.SetCameraTarget(Target(0, 10, 0));
    camera.Activate();
    // A tenth of the slack of 0.5 is 0.05, so an offset of 0.04 freezes the focus and the later
    // one of 3 releases it.
    PlaceFigure({{0.04f, 10, 0}, {0, 0, 0, 1}});
    camera.Action(kFrame);
    EXPECT_EQ(camera.GetFollowTime(), 1000000000.0f);
    EXPECT_NEAR(camera.GetFocus().x, 0.0f, 1e-6f) << "a frozen focus all but stands";
    PlaceFigure({{3, 10, 0}, {0, 0, 0, 1}});
    camera.Action(kFrame);
    EXPECT_LT(camera.GetFollowTime(), 1.0f);
    // One frame only has to start the focus on its way to 3.
    EXPECT_GT(camera.GetFocus().x, 0.0f);
}

TEST_F(FollowCameraTest, WithoutATargetItLooksAlongThePathAndNeverTurnsItsOwnResultAgain) {
    const float half = std::sqrt(0.5f);
    const struct {
        const char* config;
        Quat expected;
    } cases[] = {
        // Looking along +y with -y up toward +z: the quarter turn about -x.
        {"", {-half, 0, 0, half}},
        {"use_roll_info 1", {-half, 0, 0, half}},
    };
    for (const auto& c : cases) {
        made.clear();
        base::ReleaseGameSingletons();
        manager = CameraTest::Make("mod_engobj_zantor.objectmanager", "name \"objectmanager\"", "objectmanager");
        Camera& camera = Make(c.config);
        camera.Activate();
        // Several frames are needed to catch a rotation applied to its own result: two quarter
        // turns would already give w = 0 instead of 0.7071.
        for (int i = 0; i < 5; ++i) {
            camera.Action(kFrame);
            const Quat q = camera.GetPos(nullptr)->GetTransf().q;
            EXPECT_NEAR(q.x, c.expected.x, 1e-5f) << c.config << " frame " << i;
            EXPECT_NEAR(q.w, c.expected.w, 1e-5f) << c.config << " frame " << i;
            EXPECT_NEAR(camera.GetFocus().y, 1.0f, 1e-5f) << c.config;
        }
    }
}

TEST_F(FollowCameraTest, AVerticalLookKeepsTheRotationAndASecondTargetWaitsForAFirst) {
    Camera& camera = Make("");
    camera.Activate();
    const Quat before = camera.GetPos(nullptr)->GetTransf().q;
    camera.SetSecondCameraTarget(Target(0, 0, -5));
    EXPECT_EQ(camera.GetFocus(), (Vec3{0, 1, 0})) << "no first target: the focus stays";
    // Both targets are now the same actor, straight below the eye, so the focus is its position
    // however the two are combined.
    camera.SetCameraTarget(scope->FindActor("figure_pos"));
    for (int i = 0; i < 3; ++i) camera.Action(kFrame);
    const Quat after = camera.GetPos(nullptr)->GetTransf().q;
    EXPECT_TRUE(after.IsFinite());
    EXPECT_EQ(after, before) << "straight down gives no rotation: the last one stays";
    EXPECT_EQ(camera.GetFocus(), (Vec3{0, 0, -5}));
}

TEST_F(FollowCameraTest, SavesItsPathStateAndItsTargetByHandle) {
    Camera& camera = Make(std::string("movement_mode \"fixed\" ") + kStraightRail);
    camera.SetCameraTarget(Target(5, 5, 0));
    camera.Activate();
    camera.SetDistance(7, false);
    // Half a second leaves the camera on its way to 7, so the save is taken in mid-move.
    for (int i = 0; i < 30; ++i) camera.Action(kFrame);
    world::SaveGame save(1);
    camera.Save(save);
    ASSERT_NE(save.FindField("realtarpos"), nullptr);
    EXPECT_EQ(save.FindField("realtarpos")->m_Ints[0], world::PositionRegister::HandleOf(figurePos.Get()));

    // The copy is never activated here; being active has to come from the save.
    Camera& loaded =
        Kept<Camera>("mod_engobj_zantor.camera",
                     std::string("name \"copy\" state \"world\" movement_mode \"fixed\" ") + kStraightRail, "copy");
    world::SaveGame load(save.GetChunkPtr(), 1);
    loaded.Load(load);
    EXPECT_TRUE(loaded.IsCameraActive());
    EXPECT_EQ(loaded.GetPathPos(), camera.GetPathPos());
    EXPECT_EQ(loaded.GetPathVel(), camera.GetPathVel());
    EXPECT_EQ(loaded.GetFocus(), camera.GetFocus());
    for (int i = 0; i < 30; ++i) {
        camera.Action(kFrame);
        loaded.Action(kFrame);
    }
    // Exact equality after another 30 shared frames shows that what steers the movement was
    // restored, not just the place.
    EXPECT_EQ(loaded.GetPathPos(), camera.GetPathPos());
    EXPECT_EQ(loaded.GetEye(), camera.GetEye());

    // This is loaded over a camera that is active and away from the start, so absent values must
    // reset it rather than leave the old ones.
    world::SaveGame damaged(Chunk("curpathpos 1 active \"yes\" realtarpos 12345"), 1);
    loaded.Load(damaged);
    EXPECT_FALSE(loaded.IsCameraActive());
    EXPECT_EQ(loaded.GetPathPos(), 0.0f) << "an int where a float belongs counts as absent";
}

}  // namespace
