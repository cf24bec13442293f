// The action camera behind the main character in the test scene: the band and the snap on a
// teleport, the wall pull-in checked every frame against the cast's own geometry, the hidden eye that
// jumps only while the character moves, turning on input, the floor clearance, and the shared tuning
// restored by a load.
#include <gtest/gtest.h>

#include <cmath>

#include "game/base/globals.h"
#include "game/camera/action_camera.h"
#include "game/camera/camera_fixture.h"
#include "game/camera/camera_input.h"
#include "game/world/save_game.h"

using camera::ActionCamera;
using camera::CameraState;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ActionCameraTest : public CameraTest {
protected:
    ActionCamera& MakeCamera() {
        return Kept<ActionCamera>("mod_engobj_zantor.action_camera", "name \"actioncamera\" state \"world\"",
                                  "actioncamera");
    }
    /// The character at (x, y, 0) facing +y.
    void Stand(float x, float y) { PlaceFigure({{x, y, 0}, {0, 0, 0, 1}}); }
    static float Horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

TEST_F(ActionCameraTest, SnapsBehindTheCharacterOnATeleportAndKeepsItsBand) {
    ActionCamera& camera = MakeCamera();
    ASSERT_EQ(rec.ErrorCount(), 0) << ErrorList();
    EXPECT_EQ(ActionCamera::Current(), &camera);
    Stand(10, 0);
    camera.Action(kFrame);
    // Behind by the mean band distance, at the eye height.
    EXPECT_NEAR(camera.GetCameraTransf().t.x, 10.0f, 1e-5f);
    EXPECT_NEAR(camera.GetCameraTransf().t.y, -3.25f, 1e-5f);
    EXPECT_NEAR(camera.GetCameraTransf().t.z, 2.0f, 1e-5f);
    EXPECT_EQ(camera.GetPos(nullptr)->GetTransf(), camera.GetCameraTransf());

    for (int i = 0; i < 240; ++i) {
        Stand(10, 0.03f * static_cast<float>(i));
        camera.Action(kFrame);
        const float d = Horizontal(camera.GetOptimalTransf().t, figurePos->GetTransf().t);
        EXPECT_GE(d, 3.0f - 1e-4f) << "frame " << i;
        EXPECT_LE(d, 3.5f + 1e-4f) << "frame " << i;
        EXPECT_LT(camera.GetCameraTransf().t.y, figurePos->GetTransf().t.y) << "frame " << i;
    }

    const struct {
        float jump;
        bool snaps;
    } cases[] = {{3.01f, true}, {2.99f, false}};
    for (const auto& c : cases) {
        const Vec3 at = figurePos->GetTransf().t;
        Stand(at.x + c.jump, at.y);
        camera.Action(kFrame);
        const Vec3 eye = camera.GetCameraTransf().t;
        const bool snapped = std::fabs(eye.x - (at.x + c.jump)) < 1e-4f && std::fabs(eye.y - (at.y - 3.25f)) < 1e-4f;
        EXPECT_EQ(snapped, c.snaps) << c.jump;
    }
}

TEST_F(ActionCameraTest, TheDesiredEyeStopsAtAWallBehindTheCharacterEveryFrame) {
    // A wall across y = -2 facing the character (+y). The cast starts 0.1 behind the character's
    // vertical line at the eye's height, so it meets the wall after (y + 2) - 0.1, and the eye stays
    // at least 0.15 beyond the cast's start.
    PlaceWallFacingPlusY(-2.0f);
    ActionCamera& camera = MakeCamera();
    Stand(10, 0.5f);
    camera.Action(kFrame);
    int pulled = 0;
    for (int i = 0; i <= 150; ++i) {
        const float y = 0.5f - 0.016f * static_cast<float>(i);
        Stand(10, y);
        camera.Action(kFrame);
        const Vec3 eye = camera.GetOptimalTransf().t;
        const float hit = (y - 0.1f) - (-2.0f);
        const float expected = 0.1f + std::max(hit, 0.15f);
        ASSERT_LT(expected, 3.0f);
        EXPECT_NEAR(Horizontal(eye, {10, y, 0}), expected, 2e-4f) << "y " << y;
        EXPECT_NEAR(eye.x, 10.0f, 1e-4f) << "straight behind";
        if (hit >= 0.15f) {
            EXPECT_GE(eye.y, -2.0f - 1e-4f) << "at the wall, not through it";
        }
        ++pulled;
    }
    EXPECT_EQ(pulled, 151);
}

TEST_F(ActionCameraTest, AHiddenEyeJumpsToItsPlaceOnlyWhileTheCharacterMoves) {
    // The character runs sideways past the end of a wall: the spring-moved eye lags behind the wall,
    // hidden from the focus, while the desired eye is pulled in on the character's side.
    PlaceWallFacingPlusX(1.0f);
    ActionCamera& camera = MakeCamera();
    Stand(0, 0);
    camera.Action(kFrame);
    bool wasHidden = false;
    bool jumped = false;
    for (int i = 0; i < 60; ++i) {
        Stand(0.1f * static_cast<float>(i + 1), 0);
        camera.Action(kFrame);
        wasHidden = wasHidden || camera.GetOccludedTime() > 0;
        EXPECT_LE(camera.GetOccludedTime(), 0.1f + kFrame + 1e-5f);
        if (camera.GetOccludedTime() > 0.1f) {
            EXPECT_EQ(camera.GetCameraTransf().t, camera.GetOptimalTransf().t) << "frame " << i;
            jumped = true;
        }
    }
    EXPECT_TRUE(wasHidden);
    EXPECT_TRUE(jumped);

    // Standing, the eye never jumps: the hidden time stays 0 whatever the spring does.
    Stand(3, 0);
    camera.Action(kFrame);
    for (int i = 0; i < 30; ++i) {
        camera.Action(kFrame);
        EXPECT_EQ(camera.GetOccludedTime(), 0.0f);
    }
}

TEST_F(ActionCameraTest, TurnsAboutTheFocusOnStickAndMouseInput) {
    ActionCamera& camera = MakeCamera();
    camera::CameraInput& input =
        Kept<camera::CameraInput>("mod_engobj_zantor.camera_input", "name \"camerainput\"", "camerainput");
    Stand(10, 0);
    camera.Action(kFrame);
    const auto heading = [&] {
        const Vec3 e = camera.GetOptimalTransf().t;
        return std::atan2(e.y - 0.0f, e.x - 10.0f);
    };
    const float start = heading();
    input.callFloat("t", nullptr, "rot_cam_x", 1.0f);
    for (int i = 0; i < 30; ++i) camera.Action(kFrame);
    // Inside the band the turn runs at 1 - 0.3 (3.5 - 3.25) / 3.5 of pi a second.
    const float rate = 1 - 0.3f * (3.5f - 3.25f) / 3.5f;
    EXPECT_NEAR(heading() - start, 3.1415f * rate * 0.5f, 2e-3f);
    input.callFloat("t", nullptr, "rot_cam_reset", 0);
    EXPECT_EQ(camera.GetTurnInput(), 0.0f);

    // A cursor move turns for one frame only, and only with the mouse camera on.
    base::Globals().prefs.mouseMode = 0;
    input.callFloat("t", nullptr, "motion_cursor_x", 0.05f);
    EXPECT_EQ(camera.GetTurnInput(), 0.0f);
    input.call("t", nullptr, "activate_mouse_camera");
    input.callFloat("t", nullptr, "motion_cursor_x", 0.05f);
    EXPECT_EQ(camera.GetTurnInput(), 2.0f) << "0.05 x (0.84 + 0.5) x 100, clamped to 2";
    const float before = heading();
    camera.Action(kFrame);
    input.Action(kFrame);
    EXPECT_EQ(camera.GetTurnInput(), 0.0f);
    EXPECT_GT(heading(), before);
    const float after = heading();
    camera.Action(kFrame);
    EXPECT_NEAR(heading(), after, 1e-6f);
}

TEST_F(ActionCameraTest, AFloorUnderTheEyeRaisesItAndAnEyeAboveTheCharacterGoesBehind) {
    // A floor 1.0 below the snapped eye at (10, -3.25, 2): it rises to "mindistfloor" above it.
    PlaceSlab(1.0f, 10, -3.25f, 0.5f, true, kFloorKind);
    ActionCamera& camera = MakeCamera();
    Stand(10, 0);
    camera.Action(kFrame);
    EXPECT_NEAR(camera.GetCameraTransf().t.z, 2.5f, 1e-4f);

    camera.Place({{10, 0, 6}, {0, 0, 0, 1}});
    const Vec3 eye = camera.GetOptimalTransf().t;
    EXPECT_TRUE(camera.GetCameraTransf().IsFinite());
    EXPECT_NEAR(eye.x, 10.0f, 1e-4f);
    EXPECT_NEAR(eye.y, -3.0f, 1e-4f) << "pushed out to the band behind the character";
}

TEST_F(ActionCameraTest, WithoutACharacterOrItsRotationTheCameraKeepsItsPlace) {
    ActionCamera& camera = MakeCamera();
    camera.Action(kFrame);
    EXPECT_EQ(camera.GetCameraTransf(), Transf::Identity());
    PlaceFigure({{4, 4, 0}, {0, 0, 0, 0}});
    camera.Action(kFrame);
    EXPECT_EQ(camera.GetCameraTransf(), Transf::Identity());
    const float nan = std::nanf("");
    PlaceFigure({{nan, 4, 0}, {0, 0, 0, 1}});
    camera.Action(kFrame);
    EXPECT_EQ(camera.GetCameraTransf(), Transf::Identity());
}

TEST_F(ActionCameraTest, ALoadRestoresTheSharedTuningAndItsState) {
    ActionCamera& camera = MakeCamera();
    Stand(10, 0);
    camera.Action(kFrame);
    CameraState().actionSettings.maxDist = 5.0f;
    CameraState().actionSettings.pullBehind = 0.3f;
    world::SaveGame save(1);
    camera.Save(save);
    const Transf saved = camera.GetCameraTransf();
    CameraState().actionSettings = {};
    camera.Place({{0, 0, 9}, {0, 0, 0, 1}});

    ActionCamera& other =
        Kept<ActionCamera>("mod_engobj_zantor.action_camera", "name \"other\" state \"world\"", "other");
    EXPECT_EQ(ActionCamera::Current(), &other);
    world::SaveGame load(save.GetChunkPtr(), 1);
    camera.Load(load);
    EXPECT_EQ(ActionCamera::Current(), &camera) << "a load makes it the current one";
    EXPECT_EQ(CameraState().actionSettings.maxDist, 5.0f);
    EXPECT_EQ(CameraState().actionSettings.pullBehind, 0.3f);
    EXPECT_EQ(camera.GetCameraTransf(), saved);

    world::SaveGame damaged(Chunk("previouscameratransf 1.0 2.0 mindist \"far\" camhei 3"), 1);
    const Transf before = camera.GetCameraTransf();
    camera.Load(damaged);
    EXPECT_EQ(camera.GetCameraTransf(), before) << "a short transformation counts as absent";
    EXPECT_EQ(CameraState().actionSettings.minDist, 3.0f);
    EXPECT_EQ(CameraState().actionSettings.cameraHeight, 2.0f);
}

}  // namespace

namespace {

TEST_F(ActionCameraTest, SwingsBehindTheCharacterOnlyAsThePreferencesAndTheAssistModeAllow) {
    // The character turns from +y to face -x, a quarter turn (1.571) from the view direction.
    const struct {
        const char* what;
        bool automaticPad;
        int assistMode;
        bool swings;
    } cases[] = {
        {"automatic off, assist 0", false, 0, false},
        {"automatic off, assist 1 beyond 1.374", false, 1, true},
        {"automatic pad camera", true, 0, true},
    };
    for (const auto& c : cases) {
        made.clear();
        base::ReleaseGameSingletons();
        manager = CameraTest::Make("mod_engobj_zantor.objectmanager", "name \"objectmanager\"", "objectmanager");
        figure = nullptr;
        figurePos = nullptr;
        base::Globals().prefs.controller = 0;
        base::Globals().prefs.fixedCameraPad = c.automaticPad;
        base::Globals().playerInput.assistMode = c.assistMode;
        ActionCamera& camera = MakeCamera();
        Stand(10, 0);
        camera.Action(kFrame);
        PlaceFigure({{10, 0, 0}, Heading(3.14159265f / 2)});
        for (int i = 0; i < 60; ++i) camera.Action(kFrame);
        const Vec3 eye = camera.GetOptimalTransf().t;
        // Swung toward the back of a figure facing -x: the eye moves toward +x.
        EXPECT_EQ(eye.x > 10.5f, c.swings) << c.what << ": eye " << eye.x << " " << eye.y;
    }
}

TEST_F(ActionCameraTest, ASqueezedEyeGoesDownAndAPitchedOneKeepsItsHeight) {
    // Floor 1.0 below the eye, ceiling 0.2 above it: lowered until 0.3 is free above it.
    PlaceSlab(1.0f, 10, -3.25f, 0.5f, true, kFloorKind);
    PlaceSlab(2.2f, 10, -3.25f, 0.5f, false, kWallKind);
    ActionCamera& camera = MakeCamera();
    Stand(10, 0);
    camera.Action(kFrame);
    EXPECT_NEAR(camera.GetCameraTransf().t.z, 1.9f, 1e-4f);

    camera.SetPitchInput(0.5f);
    camera.Action(kFrame);
    // Pitched: 2 - 0.5 x 2 x 0.5 = 1.5, which the floor clearance leaves alone.
    EXPECT_NEAR(camera.GetOptimalTransf().t.z, 1.5f, 1e-4f);
}

}  // namespace
