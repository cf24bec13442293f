// The camera input against a real action camera and the real converter: the mouse camera's two
// modes (the focus search keeps the pointer), cursor turns that last one frame, the vertical accumulator's bounds and
// its return when the action camera asks for it, and the inverted axes.
#include <gtest/gtest.h>

#include "game/base/globals.h"
#include "game/camera/action_camera.h"
#include "game/camera/camera_fixture.h"
#include "game/camera/camera_input.h"
#include "game/focus/focus_field_manager.h"
#include "game/input/cmd_converter.h"
#include "mod/quilm/module.h"

namespace {

// The vertical return test counts on this step: 30 frames make half a second.
constexpr float kFrame = 1.0f / 60.0f;

class CameraInputTest : public CameraTest {
protected:
    // The config goes first because the converter names it as "inputconfig". The converter sends
    // its commands to the probe "view" rather than to the camera input, so the cases call the
    // camera input themselves.
    CameraInputTest() {
        disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        config = CameraTest::Make("mod_qlm.data", "name \"inputconfig\"", "inputconfig");
        // The row ties the command mouse_camera_on to ctrl_mouse_right, so sending that control 1
        // or 0 through the converter holds or releases the action the camera input looks at.
        config->callChunk("t", nullptr, "set_root",
                          Chunk("states { name \"walk\" active 1 } config { state \"walk\" mapping { } } "
                                "command_mapping { row \"mouse_camera_on\" \"key_mousecam\" \"ctrl_mouse_right\" }")
                              .Get());
        converter =
            Keep(CameraTest::Make("mod_engobj_zantor.cmdconverter",
                                  "name \"cmdconverter\" config \"inputconfig\" target \"view\"", "cmdconverter"));
        camera = &Kept<camera::ActionCamera>("mod_engobj_zantor.action_camera", "name \"actioncamera\" state \"world\"",
                                             "actioncamera");
        input = &Kept<camera::CameraInput>("mod_engobj_zantor.camera_input", "name \"camerainput\"", "camerainput");
    }
    static bool MouseCamera() { return base::Globals().playerInput.mouseCamera; }

    v3d_FrmActorPtr config;
    v3d_FrmActorPtr converter;
    // Both plain pointers refer to actors kept in the fixture's list, which stay valid until the
    // base destructor finishes them.
    camera::ActionCamera* camera = nullptr;
    camera::CameraInput* input = nullptr;
};

// Mode 1 turns the mouse camera on from Action alone, while mode 0 needs an activation and then
// the held action.
TEST_F(CameraInputTest, TheMouseCameraFollowsTheModeAndTheHeldAction) {
    ASSERT_EQ(rec.ErrorCount(), 0) << ErrorList();
    base::Globals().prefs.mouseMode = 1;
    input->Action(kFrame);
    EXPECT_TRUE(MouseCamera());
    input->call("t", nullptr, "deactivate_mouse_camera");
    EXPECT_TRUE(MouseCamera()) << "refused in mode 1";
    input->Action(kFrame);
    EXPECT_TRUE(MouseCamera());

    base::Globals().prefs.mouseMode = 0;
    input->Action(kFrame);
    EXPECT_FALSE(MouseCamera()) << "mode 0: off once the action is not held";
    // The control is held before the activation, since the next Action would otherwise switch the
    // camera off again.
    converter->callInt("t", nullptr, "ctrl_mouse_right", 1);
    input->call("t", nullptr, "activate_mouse_camera");
    for (int i = 0; i < 3; ++i) {
        input->Action(kFrame);
        EXPECT_TRUE(MouseCamera()) << i;
    }
    converter->callInt("t", nullptr, "ctrl_mouse_right", 0);
    input->Action(kFrame);
    EXPECT_FALSE(MouseCamera());
    // The action is no longer held, so no Action may run between these calls. The cursor motion
    // gives the deactivation something to clear.
    input->call("t", nullptr, "activate_mouse_camera");
    input->callFloat("t", nullptr, "motion_cursor_y", 0.3f);
    input->call("t", nullptr, "deactivate_mouse_camera");
    EXPECT_FALSE(MouseCamera());
    EXPECT_EQ(input->GetVerticalAccumulator(), 0.0f);
    EXPECT_EQ(camera->GetPitchInput(), 0.0f);
}

// The action is never held in this case, so the camera's state follows from the focus mode alone.
TEST_F(CameraInputTest, InMouseModeTheFocusSearchKeepsThePointer) {
    ASSERT_EQ(rec.ErrorCount(), 0) << ErrorList();
    base::Globals().prefs.mouseMode = 1;
    focus::FocusFieldManager* focus = focus::FocusFieldManager::GetInstance();
    focus->call("t", nullptr, "set_mode_search");
    for (int i = 0; i < 3; ++i) {
        input->Action(kFrame);
        EXPECT_FALSE(MouseCamera()) << "searching, frame " << i;
    }
    focus->call("t", nullptr, "set_mode_normal");
    input->Action(kFrame);
    EXPECT_TRUE(MouseCamera()) << "back to normal";
    // Searching again while the mouse camera is on lets it go once the action is not held.
    focus->call("t", nullptr, "set_mode_search");
    input->Action(kFrame);
    EXPECT_FALSE(MouseCamera());
}

TEST_F(CameraInputTest, CursorTurnsLastAFrameAndTheVerticalOneSaturates) {
    base::Globals().prefs.mouseMode = 0;
    base::Globals().prefs.cameraSensitivity = 0.5f;
    input->call("t", nullptr, "activate_mouse_camera");
    input->callFloat("t", nullptr, "motion_cursor_x", 0.05f);
    EXPECT_EQ(camera->GetTurnInput(), 2.0f) << "0.05 x 1 x 100 = 5, clamped to 2";
    // A new cursor motion replaces the turn instead of adding to it: -0.001 x 100 gives -0.1, not
    // 1.9.
    input->callFloat("t", nullptr, "motion_cursor_x", -0.001f);
    EXPECT_FLOAT_EQ(camera->GetTurnInput(), -0.1f);
    // Holding the action keeps the mouse camera on through the step, so the zero turn comes from
    // the frame's end and not from a switch-off.
    converter->callInt("t", nullptr, "ctrl_mouse_right", 1);
    input->Action(kFrame);
    EXPECT_EQ(camera->GetTurnInput(), 0.0f);

    // At sensitivity 0.5 each motion adds 0.2 x 1.4 = 0.28, so the fourth would reach 1.12 and is
    // held at 1.
    for (int i = 0; i < 10; ++i) input->callFloat("t", nullptr, "motion_cursor_y", 0.2f);
    EXPECT_EQ(input->GetVerticalAccumulator(), 1.0f);
    EXPECT_EQ(camera->GetPitchInput(), 1.0f);
    // From 1 down to -1 takes eight steps of 0.28; the rest push against the lower bound.
    for (int i = 0; i < 20; ++i) input->callFloat("t", nullptr, "motion_cursor_y", -0.2f);
    EXPECT_EQ(input->GetVerticalAccumulator(), -1.0f);

    base::Globals().prefs.invertCameraX = true;
    base::Globals().prefs.invertCameraY = true;
    // The rot_cam commands set the camera's inputs directly, with the sign turned, and leave the
    // accumulator at -1 for the checks below.
    input->callFloat("t", nullptr, "rot_cam_x", 0.7f);
    input->callFloat("t", nullptr, "rot_cam_y", 0.4f);
    EXPECT_EQ(camera->GetTurnInput(), -0.7f);
    EXPECT_EQ(camera->GetPitchInput(), -0.4f);
    // Inverted, 0.1 pushes down by 0.14 against the bound, while -0.1 lifts the accumulator from
    // -1 to -0.86.
    input->callFloat("t", nullptr, "motion_cursor_y", 0.1f);
    EXPECT_FLOAT_EQ(input->GetVerticalAccumulator(), -1.0f);
    input->callFloat("t", nullptr, "motion_cursor_y", -0.1f);
    EXPECT_FLOAT_EQ(input->GetVerticalAccumulator(), -0.86f);
}

TEST_F(CameraInputTest, TheVerticalTurnReturnsToLevelOnlyWhenAsked) {
    base::Globals().prefs.mouseMode = 0;
    base::Globals().prefs.cameraSensitivity = 0.5f;
    converter->callInt("t", nullptr, "ctrl_mouse_right", 1);
    input->call("t", nullptr, "activate_mouse_camera");
    // Dividing by the vertical factor 1.4 makes the accumulator exactly the half that the frame
    // counts below rely on.
    input->callFloat("t", nullptr, "motion_cursor_y", 0.5f / 1.4f);
    ASSERT_FLOAT_EQ(input->GetVerticalAccumulator(), 0.5f);
    for (int i = 0; i < 30; ++i) input->Action(kFrame);
    EXPECT_FLOAT_EQ(input->GetVerticalAccumulator(), 0.5f) << "nobody asked";
    // Each step uses up the request, so it is set again every frame. The return runs at 1 a
    // second: after 29 frames 0.5 - 29/60 leaves about 0.017, and the thirtieth brings it to 0
    // within rounding.
    for (int i = 0; i < 29; ++i) {
        camera::CameraState().verticalReturnRequest = true;
        input->Action(kFrame);
        EXPECT_GT(input->GetVerticalAccumulator(), 0.0f) << i;
    }
    camera::CameraState().verticalReturnRequest = true;
    input->Action(kFrame);
    EXPECT_NEAR(input->GetVerticalAccumulator(), 0.0f, 1e-5f);
    EXPECT_FALSE(camera::CameraState().verticalReturnRequest) << "consumed";
    camera::CameraState().verticalReturnRequest = true;
    input->Action(kFrame);
    EXPECT_EQ(input->GetVerticalAccumulator(), 0.0f) << "a return that crosses 0 stops at 0";
    EXPECT_EQ(camera->GetPitchInput(), 0.0f);
}

}  // namespace
