// The camera shaker over a real camera control and camera: a shake of radius 0 keeps the view, a
// shake perturbs it and, stopped, comes to rest within five seconds and hands the view back; a step
// that lands exactly on a segment's end goes on shaking; saving and loading.
#include <gtest/gtest.h>

#include <cmath>

#include "game/camera/camera_fixture.h"
#include "game/camera/camera_shaker.h"
#include "game/camera/follow_camera.h"
#include "game/world/save_game.h"
#include "platform/random.h"

using camera::CameraShaker;
using camera::CameraState;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class CameraShakerTest : public CameraTest {
protected:
    CameraShakerTest() {
        // The interface renderer holds the world state in which the shaker makes its position.
        gui = Keep(CameraTest::Make("mod_engobj_zantor.guirender",
                                    "name \"guirender\" gfxenv \"view\" infocollect \"view\" cursor \"view\" "
                                    "state_world \"world\"",
                                    "guirender"));
        camera = &Kept<camera::Camera>("mod_engobj_zantor.camera", "name \"still\" state \"world\"", "still");
        Control().SwitchCamera(Interface(100101, "still"), 0);
        shaker = &Kept<CameraShaker>("mod_engobj_zantor.camerashaker", "name \"camerashaker\"", "camerashaker");
        platform::SeedRandom(100777);
        ViewCalls();
    }
    /// The angle between the shaken view direction and the camera's own.
    float Tilt() const {
        const Vec3 own = camera->GetPos(nullptr)->GetTotalTransf().q.RotateVector({0, 0, 1});
        const Vec3 shaken = CameraState().shake.rotation.RotateVector({0, 0, 1});
        return std::acos(std::clamp(own.Dot(shaken), -1.0f, 1.0f));
    }

    v3d_FrmActorPtr gui;
    camera::Camera* camera = nullptr;
    CameraShaker* shaker = nullptr;
};

TEST_F(CameraShakerTest, ARadiusOfZeroKeepsTheViewDirection) {
    ASSERT_TRUE(CameraState().shakerPos);
    CameraShaker::Start(1.3f, 1.2f, 1.0f, 0.0f);
    for (int i = 0; i < 30; ++i) {
        shaker->Action(kFrame);
        ASSERT_TRUE(CameraState().shake.rotationValid) << i;
        EXPECT_LT(Tilt(), 1e-3f) << i;
    }
}

TEST_F(CameraShakerTest, AShakePerturbsTheViewAndAStoppedOneComesToRest) {
    CameraShaker::Start(1.3f, 1.2f, 1.0f, 0.5f);
    // The first segment runs from rest to rest; the random ones follow it.
    float largest = 0;
    for (int i = 0; i < 600; ++i) {
        shaker->Action(kFrame);
        ASSERT_TRUE(CameraState().shake.rotationValid) << i;
        largest = std::max(largest, Tilt());
    }
    EXPECT_GT(largest, 0.005f);
    EXPECT_LT(largest, std::atan(0.5f * std::sqrt(2.0f) * 2 / 10) + 0.05f);

    Control().call("t", nullptr, "update_camera_transf");
    const std::vector<std::string> sent = ViewCalls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].starts_with("callTranslquatf set_camera_transf")) << sent[0];

    CameraShaker::StopShake();
    int frames = 0;
    while (CameraState().shake.u < 1.0f && frames < 400) {
        shaker->Action(kFrame);
        ++frames;
    }
    EXPECT_LE(frames, 5 * 60) << "the speed never falls below 0.2 segments a second";
    EXPECT_FALSE(CameraState().shake.rotationValid);
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"callObj set_camera_pos ptr"}) << "the view is handed back";
    shaker->Action(kFrame);
    EXPECT_TRUE(ViewCalls().empty()) << "idle: nothing more";
}

TEST_F(CameraShakerTest, AStepLandingExactlyOnASegmentsEndGoesOnShaking) {
    CameraShaker::Start(0.2f, 0.0f, 1.0f, 0.5f);
    CameraState().shake.u = 0.75f;
    // The speed stays at its floor of 0.2: one step of 1.25 s ends the segment at u = 1 exactly.
    shaker->Action(1.25f);
    EXPECT_TRUE(CameraState().shake.rotationValid);
    EXPECT_EQ(CameraState().shake.u, 0.0f);
    shaker->Action(kFrame);
    EXPECT_TRUE(CameraState().shake.rotationValid);
}

TEST_F(CameraShakerTest, ResetAndStopWhileIdleHandTheViewBackAndLoadingKeepsTheParameter) {
    CameraShaker::Start(1.3f, 1.2f, 1.0f, 0.5f);
    for (int i = 0; i < 20; ++i) shaker->Action(kFrame);
    shaker->call("t", nullptr, "reset");
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"callObj set_camera_pos ptr"});
    shaker->Action(kFrame);
    EXPECT_FALSE(CameraState().shake.rotationValid);

    CameraShaker::StopShake();
    int frames = 0;
    while (CameraState().shake.u < 1.0f && frames < 400) {
        shaker->Action(kFrame);
        ++frames;
    }
    EXPECT_GT(frames, 1) << "one segment from the resting offset";
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"callObj set_camera_pos ptr"});

    CameraShaker::Start(1.3f, 1.2f, 1.0f, 0.5f);
    for (int i = 0; i < 20; ++i) shaker->Action(kFrame);
    world::SaveGame save(1);
    shaker->callObj("t", nullptr, "save", &save);
    const float u = CameraState().shake.u;
    CameraState().shake = {};
    CameraState().shake.u = u;
    world::SaveGame load(save.GetChunkPtr(), 1);
    shaker->callObj("t", nullptr, "load", &load);
    EXPECT_TRUE(CameraState().shake.shaking);
    EXPECT_EQ(CameraState().shake.radius, 0.5f);
    EXPECT_EQ(CameraState().shake.u, u);
    shaker->Action(kFrame);
    EXPECT_TRUE(CameraState().shake.rotationValid);
    EXPECT_LT(Tilt(), 1e-3f) << "a flat curve from the present parameter";

    world::SaveGame damaged(Chunk("maxvel \"fast\" radius 2 active 0"), 1);
    shaker->callObj("t", nullptr, "load", &damaged);
    EXPECT_EQ(CameraState().shake.maxVel, 1.3f);
    EXPECT_EQ(CameraState().shake.radius, 0.5f) << "an int where a float belongs counts as absent";
    EXPECT_FALSE(CameraState().shake.shaking);
}

}  // namespace
