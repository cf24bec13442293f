// The game's cameras in the real program, in this process, over the combat arena's courtyard
// (combat_arena.h): the sample's camera control (player.cdr), whose view goes to the program's view,
// a rail camera with its "path" keys that keeps 4 m from the hero along a rail south
// of the fight, a still camera at the player's eye, a rail far beyond reach, each known by its camera
// interface, and the camera shaker. Cameras are switched through the game's camera switch, as
// scripts switch them. Every frame is 20 ms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat_arena.h"
#include "game/base/ports.h"
#include "game/camera/action_camera.h"
#include "game/camera/camera_control.h"
#include "game/camera/camera_interface.h"
#include "game/camera/camera_shaker.h"
#include "game/camera/camera_state.h"
#include "game/camera/follow_camera.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"

using camera::GetActiveCamera;

namespace {

using namespace combat_arena;
using Vec3 = v3d_CUtilVec3<float>;

constexpr int kRailView = 100310, kStillView = 100311, kFarView = 100312;

constexpr const char* kCameraRows = R"(
  { type "mod_engobj_zantor.camera" param { name "rail_cam" state "state_world" movement_mode "set_distance"
      min_distance 4.0 max_distance 4.0 max_velocity 2.0 max_acceleration 3.0 max_deceleration 3.0
      path -6.0 -1.0 2.0 0.0 0.0 0.0 1.0  0.0 -1.2 2.0 0.0 0.0 0.0 1.0  6.0 -1.0 2.0 0.0 0.0 0.0 1.0 } }
  { type "mod_engobj_zantor.camerainterface" param { id 100310 selectpos_actor "rail_cam" } }
  { type "mod_engobj_zantor.camera" param { name "still_cam" state "state_world" eye_actor "player_scene"
      eye_name "eye" } }
  { type "mod_engobj_zantor.camerainterface" param { id 100311 selectpos_actor "still_cam" } }
  { type "mod_engobj_zantor.camera" param { name "far_cam" state "state_world" movement_mode "fixed"
      path 300.0 0.0 5.0 0.0 0.0 0.0 1.0  310.0 0.0 5.0 0.0 0.0 0.0 1.0 } }
  { type "mod_engobj_zantor.camerainterface" param { id 100312 selectpos_actor "far_cam" } }
  { type "mod_engobj_zantor.camerashaker" param { name "camerashaker" } }
)";

camera::CameraInterface* View(int id) {
    return dynamic_cast<camera::CameraInterface*>(world::ObjectManager::Get()->GetObject(world::Identity(id)));
}

float Distance(const Vec3& a, const Vec3& b) {
    return (a - b).GetLength();
}

class CameraRoadTest : public ::testing::Test {
protected:
    CameraRoadTest() : arena({}, false, kCameraRows) {}
    void SetUp() override {
        ASSERT_TRUE(arena.Start());
        arena.Frames(3);
        control = camera::CameraControl::Find();
        ASSERT_NE(control, nullptr);
        for (const int id : {kRailView, kStillView, kFarView}) ASSERT_NE(View(id), nullptr) << id;
        rail = dynamic_cast<camera::Camera*>(View(kRailView)->GetCamera());
        ASSERT_NE(rail, nullptr);
        rail->SetCameraTarget(arena.Actor("/client/hero_pos"));
    }
    Arena arena;
    camera::CameraControl* control = nullptr;
    camera::Camera* rail = nullptr;
};

TEST_F(CameraRoadTest, TheRailCameraKeepsItsDistanceAndBrakesOntoItsPlace) {
    ASSERT_TRUE(base::CameraSwitch().SwitchCamera(View(kRailView), 0));
    EXPECT_EQ(GetActiveCamera(), rail);
    EXPECT_GT(rail->GetPath().GetPoints().size(), 2u);
    // The hero stands at (0.8, 2): the places 4 m from it lie east and west of the rail's middle.
    float speed = 0, fastest = 0;
    int reversals = 0;
    float previousVel = 0;
    for (int i = 0; i < 150; ++i) {
        arena.Frames(1);
        speed = rail->GetPathVel();
        fastest = std::max(fastest, std::fabs(speed));
        if ((speed > 0) != (previousVel > 0) && previousVel != 0 && speed != 0) ++reversals;
        previousVel = speed;
    }
    EXPECT_LE(fastest, 2.0f + 1e-4f);
    EXPECT_EQ(reversals, 0) << "it brakes onto its place without overshooting";
    EXPECT_EQ(rail->GetPathVel(), 0.0f);
    EXPECT_EQ(rail->GetPathPos(), rail->GetPathTargetPos());
    const Vec3 hero = arena.Transf("hero").t;
    EXPECT_NEAR(Distance(rail->GetEye(), hero), 4.0f, 0.05f);
    arena.Shot("camera_rail");

    // The hero steps back 0.6 m west: the camera follows to keep its distance, and stands again.
    arena.Call("guard", "set_npc_off");
    arena.Call("guard", "start_combat");
    arena.Tap(kKeyR);
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Idle));
    arena.Key(kKeyS, true);
    arena.Key(kKeyF, true);
    arena.Frames(3);
    arena.Key(kKeyS, false);
    arena.Key(kKeyF, false);
    // The focus follows the hero slowly once it is within the camera's slack, so the camera may take
    // its time to come to rest.
    for (int i = 0; i < 600 && (rail->GetPathVel() != 0.0f || rail->GetPathPos() != rail->GetPathTargetPos()); ++i)
        arena.Frames(1);
    EXPECT_EQ(rail->GetPathVel(), 0.0f);
    EXPECT_NEAR(Distance(rail->GetEye(), arena.Transf("hero").t), 4.0f, 0.05f);
    EXPECT_TRUE(arena.Stop());
}

TEST_F(CameraRoadTest, ABlendMovesContinuouslyIntoTheRailCameraALockRefusesAndFarAwayItCuts) {
    // The level's first frame switched to the action camera; a switch without a transition cuts.
    ASSERT_TRUE(base::CameraSwitch().SwitchCamera(View(kStillView), 0));
    EXPECT_FALSE(control->IsBlending()) << "a switch without a transition cuts";
    arena.Frames(2);
    ASSERT_TRUE(base::CameraSwitch().SwitchCamera(View(kRailView), 1));
    ASSERT_TRUE(control->IsBlending());
    Vec3 previous = control->GetBlendTransf().t;
    float longest = 0;
    int frames = 0;
    for (; frames < 400 && control->IsBlending(); ++frames) {
        arena.Frames(1);
        const Vec3 now = control->IsBlending() ? control->GetBlendTransf().t : rail->GetEye();
        longest = std::max(longest, Distance(now, previous));
        previous = now;
        if (control->IsBlending() && frames == 20) {
            // The picture's frames are left out of the steps.
            arena.Shot("camera_blend");
            previous = control->GetBlendTransf().t;
        }
    }
    EXPECT_FALSE(control->IsBlending());
    EXPECT_GT(frames, 5) << "a blend takes its time";
    // At most the rail camera's top speed for a frame, and a little for the frame that lands.
    EXPECT_LT(longest, 2.0f * kFrameMs / 1000.0f + 0.011f);
    EXPECT_LE(Distance(previous, rail->GetEye()), 0.01f);
    EXPECT_EQ(GetActiveCamera(), rail);

    // Locked, the rail camera stays active whatever is asked.
    rail->SetLocked(true);
    EXPECT_TRUE(base::CameraSwitch().IsActiveCameraLocked());
    EXPECT_FALSE(base::CameraSwitch().SwitchCamera(View(kStillView), 0));
    EXPECT_EQ(GetActiveCamera(), rail);
    rail->SetLocked(false);

    // A camera more than 100 away is cut to: the blend ends as soon as the camera has its eye there,
    // and the camera renders from its own position.
    ASSERT_TRUE(base::CameraSwitch().SwitchCamera(View(kFarView), 1));
    arena.Frames(2);
    EXPECT_FALSE(control->IsBlending());
    camera::CameraBase* far = View(kFarView)->GetCamera();
    EXPECT_EQ(GetActiveCamera(), far);
    EXPECT_GT(far->GetEye().x, 299.0f);
    EXPECT_LE(Distance(far->GetPosTotalTransf().t, far->GetEye()), 1e-3f);
    EXPECT_TRUE(arena.Stop());
}

TEST_F(CameraRoadTest, ABlendSavedHalfwayContinuesAfterLoadingAndEndsAtTheEye) {
    ASSERT_TRUE(base::CameraSwitch().SwitchCamera(View(kStillView), 0));
    arena.Frames(2);
    ASSERT_TRUE(base::CameraSwitch().SwitchCamera(View(kRailView), 1));
    arena.Frames(15);
    ASSERT_TRUE(control->IsBlending());
    const Vec3 halfway = control->GetBlendTransf().t;
    const float speed = control->GetBlendSpeed();
    EXPECT_GT(speed, 0.0f);
    world::SaveGame save(1);
    control->callObj("test", nullptr, "save", &save);
    // Elsewhere meanwhile: the still camera again.
    ASSERT_TRUE(base::CameraSwitch().SwitchCamera(View(kStillView), 0));
    EXPECT_FALSE(control->IsBlending());
    arena.Frames(5);

    control->callObj("test", nullptr, "load", &save);
    EXPECT_TRUE(control->IsBlending());
    EXPECT_EQ(GetActiveCamera(), rail);
    EXPECT_LE(Distance(control->GetBlendTransf().t, halfway), 1e-4f);
    EXPECT_FLOAT_EQ(control->GetBlendSpeed(), speed);
    Vec3 previous = halfway;
    float longest = 0;
    for (int i = 0; i < 400 && control->IsBlending(); ++i) {
        arena.Frames(1);
        const Vec3 now = control->IsBlending() ? control->GetBlendTransf().t : rail->GetEye();
        longest = std::max(longest, Distance(now, previous));
        previous = now;
    }
    EXPECT_FALSE(control->IsBlending());
    EXPECT_LT(longest, 2.0f * kFrameMs / 1000.0f + 0.011f) << "it went on from where it was";
    EXPECT_LE(Distance(previous, rail->GetEye()), 0.01f);
    EXPECT_TRUE(arena.Stop());
}

TEST_F(CameraRoadTest, AShakeTurnsTheViewAwayFromTheCamerasOwnAndComesToRest) {
    ASSERT_TRUE(base::CameraSwitch().SwitchCamera(View(kStillView), 0));
    arena.Frames(3);
    // The view's rotation against the still camera's before the shake: the angle between them, in
    // radians. While it shakes, the shaken rotation goes to the view.
    const v3d_CUtilQuat<float> still = GetActiveCamera()->GetPosTotalTransf().q;
    const auto turnedBy = [&] {
        const camera::CameraShake& shake = camera::CameraState().shake;
        const v3d_CUtilQuat<float> shown =
            shake.rotationValid ? shake.rotation : GetActiveCamera()->GetPosTotalTransf().q;
        const float dot = std::fabs(still.x * shown.x + still.y * shown.y + still.z * shown.z + still.w * shown.w);
        return 2 * std::acos(std::min(1.0f, dot));
    };
    // Within what the angle between two float rotations resolves.
    constexpr float kSame = 2e-3f;
    EXPECT_LT(turnedBy(), kSame);
    camera::CameraShaker::Start(2.0f, 4.0f, 0.5f, 0.5f);
    float widest = 0;
    for (int i = 0; i < 150; ++i) {
        arena.Frames(1);
        widest = std::max(widest, turnedBy());
    }
    EXPECT_GT(widest, 5 * kSame) << "the view trembles";
    arena.Shot("camera_shake");
    camera::CameraShaker::StopShake();
    const auto resting = [] { return !camera::CameraState().shake.shaking && camera::CameraState().shake.u >= 1.0f; };
    for (int i = 0; i < 300 && !resting(); ++i) arena.Frames(1);
    EXPECT_TRUE(resting()) << "the shake came to rest";
    arena.Frames(2);
    EXPECT_LT(turnedBy(), kSame);
    EXPECT_TRUE(arena.Stop());
}

/// The sample's action camera of normal play (player.cdr), known as the default camera, on the hero,
/// made the main character by the sample's level player controller; the camera input turns it on the
/// mouse (the "mousemode2" preference 1: the mouse camera is always on) and on the pad's right stick,
/// as the sample's converter routes them.
constexpr int kActionView = 1343548206;

/// The hero by the west wall, facing east, the guard far off.
Placing ByTheWestWall() {
    Placing at;
    at.heroX = -6.0f;
    at.heroY = -5.0f;
    at.heroHeading = -1.5707964f;
    at.guardX = 6.0f;
    at.guardY = 6.0f;
    return at;
}

float Horizontal(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(ActionCameraRoadTest, KeepsItsBandPullsInAtTheWallEveryFrameSnapsOnATeleportAndOrbitsOnMouseAndStick) {
    Arena arena(ByTheWestWall(), true);
    ASSERT_GE(arena.Pad(), 0);
    ASSERT_TRUE(arena.Start());
    arena.Frames(3);
    base::Globals().prefs.mouseMode = 1;
    v3d_CFrmActor* hero = dynamic_cast<v3d_CFrmActor*>(world::ObjectManager::Get()->GetObject(world::Identity(100720)));
    ASSERT_NE(hero, nullptr);
    arena.Actor("/client/levelplayer")->callActor("test", nullptr, "set_main_char", hero);
    ASSERT_NE(base::MainCharacter().GetMainCharacter(), nullptr);
    auto* camera = dynamic_cast<camera::ActionCamera*>(View(kActionView)->GetCamera());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera::GetActiveCamera(), camera) << "the level's first frame starts on the action camera";
    ASSERT_EQ(camera::ActionCamera::Current(), camera);
    arena.Frames(60);

    // Behind the hero, which faces east, inside the band of 3 to 3.5.
    const auto eye = [&] { return camera->GetCameraTransf().t; };
    const camera::ActionCameraSettings& band = camera::CameraState().actionSettings;
    Vec3 at = arena.Transf("hero").t;
    EXPECT_GE(Horizontal(eye(), at), band.minDist - 0.05f);
    EXPECT_LE(Horizontal(eye(), at), band.maxDist + 0.05f);
    EXPECT_LT(eye().x, at.x - 2.5f) << "behind";
    arena.Shot("camera_action");

    // Moved to 1.5 m from the west wall (x = -10) and on along it northwards: in every frame the
    // wanted eye lies on the wall's face, at the cast's hit, short of where the band would put it.
    v3d_CFrmActor* heroPos = arena.Actor("/client/hero_pos");
    const v3d_CUtilQuat<float> east{0, 0, -0.70710678f, 0.70710678f};
    for (int i = 0; i < 60; ++i) {
        heroPos->callTranslquatf("test", nullptr, "update_transf", TQ{{-8.5f, -5.0f + 0.02f * i, at.z}, east});
        arena.Frames(1);
        const Vec3 wanted = camera->GetOptimalTransf().t;
        ASSERT_GE(wanted.x, -10.0f - 0.11f) << "frame " << i;
        ASSERT_LE(wanted.x, -10.0f + 0.11f) << "frame " << i;
    }
    arena.Shot("camera_action_wall");

    // A teleport farther than the band's inner radius: behind the hero at once.
    const v3d_CUtilQuat<float> north{0, 0, 0, 1};
    heroPos->callTranslquatf("test", nullptr, "update_transf", TQ{{-3.0f, 3.0f, at.z}, north});
    heroPos->call("test", nullptr, "jump_transf");
    arena.Frames(1);
    at = arena.Transf("hero").t;
    EXPECT_NEAR(at.x, -3.0f, 1e-3f);
    EXPECT_GE(Horizontal(eye(), at), band.minDist - 0.05f);
    EXPECT_LE(Horizontal(eye(), at), band.maxDist + 0.05f);
    EXPECT_LT(eye().y, at.y - 2.5f) << "behind, to the south";
    arena.Frames(30);

    // The mouse, moved right, and the right stick turn the camera about the hero.
    const auto azimuth = [&] { return std::atan2(eye().y - at.y, eye().x - at.x); };
    const float before = azimuth();
    for (int i = 0; i < 15; ++i) {
        platform::inject::MouseMotion(arena.Program().Window(), 400 + 20 * i, 300, 20, 0);
        arena.Frames(1);
    }
    arena.Frames(20);
    const float afterMouse = azimuth();
    EXPECT_GT(std::fabs(afterMouse - before), 0.1f) << "the mouse turned it";
    platform::inject::SetPadAxis(arena.Pad(), platform::inject::kRightX, 32767);
    for (int i = 0; i < 60 && std::fabs(azimuth() - afterMouse) < 0.1f; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        arena.Frames(1);
    }
    platform::inject::SetPadAxis(arena.Pad(), platform::inject::kRightX, 0);
    EXPECT_GT(std::fabs(azimuth() - afterMouse), 0.1f) << "the stick turned it";
    EXPECT_NEAR(Horizontal(eye(), at), (band.minDist + band.maxDist) / 2, band.maxDist - band.minDist);
    EXPECT_TRUE(arena.Stop());
}

}  // namespace
