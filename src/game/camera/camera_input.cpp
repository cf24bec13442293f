/*
 * Feeds the current action camera's turn and pitch inputs from two sources. The `rot_cam_*`
 * commands pass their value on unscaled, while cursor motion goes through `CursorX` and `CursorY`,
 * which apply the sensitivity and do nothing while the mouse-camera flag is off. A cursor turn is
 * set when the motion arrives and cleared by the next `Action`; cursor pitch lives in an
 * accumulator that `Action` moves back toward 0 on request. The camera is looked up anew at each
 * use, so a change of camera needs no notice here.
 */
#include "game/camera/camera_input.h"

#include <algorithm>
#include <cmath>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/camera/action_camera.h"
#include "game/camera/camera_state.h"
#include "game/focus/focus_field_manager.h"
#include "game/input/cmd_converter.h"

namespace camera {

namespace {

/// A cursor turn's scale, and its bounds.
constexpr float kCursorTurnScale = 100.0f;
constexpr float kLargestCursorTurn = 2.0f;
constexpr float kVerticalScale = 1.4f;

float Inverted(float value, bool invert) {
    return invert ? -value : value;
}

/// The camera's sensitivity as the cursor uses it.
float CameraSensitivity() {
    // The offset keeps the cursor working at a preference of 0, where the factor is 0.5; a
    // preference of 0.5 gives a factor of 1.
    return base::Globals().prefs.cameraSensitivity + 0.5f;
}

/// Whether the focus looks for an object to act on, in which case the mouse keeps its pointer. Without
/// a focus-field manager nothing is searched.
bool FocusIsSearching() {
    const focus::FocusFieldManager* focus = base::GameSingleton<focus::FocusFieldManager>::Find();
    return focus != nullptr && focus->GetMode() == focus::FocusFieldManager::Mode::Search;
}

/// Without a converter nothing is held.
bool MouseCameraHeld() {
    const input::CmdConverter* converter = base::GameSingleton<input::CmdConverter>::Find();
    const int action = input::CmdConverter::FindAction("mouse_camera_on");
    // A negative index counts as not held, so it never reaches `IsActionOn`.
    return converter != nullptr && action >= 0 && converter->IsActionOn(action);
}

}  // namespace

void CameraInput::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.Finish();
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
}

void CameraInput::Action(float frameTime) {
    base::PlayerInputValues& input = base::Globals().playerInput;
    // The release is handled before mode 1, which may set the flag again in the same step. In mode
    // 1 the held action therefore matters only while the focus is searching.
    if (input.mouseCamera && !MouseCameraHeld()) input.mouseCamera = false;
    if (base::Globals().prefs.mouseMode == 1 && !FocusIsSearching()) input.mouseCamera = true;
    ActionCamera* camera = ActionCamera::Current();
    // Motion is reported while the cursor moves, so without this reset the last turn would go on
    // after it stops. The flag limits the reset to cursor turns; a turn set by `rot_cam_x` stays
    // until another command changes it.
    if (m_movedThisFrame) {
        if (camera != nullptr) camera->SetTurnInput(0.0f);
        m_movedThisFrame = false;
    }
    // The request is used up by reading it: the pitch moves back by one step for each time it is
    // raised.
    bool& request = CameraState().verticalReturnRequest;
    if (!request) return;
    request = false;
    // Each side is clamped at 0 so that the return cannot overshoot: 0.01 less a frame time of
    // 0.02 gives 0, not -0.01.
    if (m_vertical > 0.0f) {
        m_vertical = std::max(m_vertical - frameTime, 0.0f);
    } else if (m_vertical < 0.0f) {
        m_vertical = std::min(m_vertical + frameTime, 0.0f);
    }
    if (camera != nullptr) camera->SetPitchInput(m_vertical);
}

void CameraInput::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<CameraInput> kRows[] = {
        {"activate_mouse_camera", [](CameraInput&, v3d_FrmCaller) { base::Globals().playerInput.mouseCamera = true; }},
        {"deactivate_mouse_camera",
         [](CameraInput& self, v3d_FrmCaller) {
             // The refusal comes before anything is changed, so the camera's inputs and the
             // accumulator keep their values too.
             if (base::Globals().prefs.mouseMode == 1) return;
             base::Globals().playerInput.mouseCamera = false;
             if (ActionCamera* camera = ActionCamera::Current()) {
                 camera->SetTurnInput(0.0f);
                 camera->SetPitchInput(0.0f);
             }
             // Cleared even without a camera, so that the next cursor motion starts from 0 instead
             // of jumping back to the old pitch.
             self.m_vertical = 0.0f;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void CameraInput::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    static constexpr v3d_FrmCmdRow<CameraInput, float> kRows[] = {
        {"rot_cam_x",
         [](CameraInput&, v3d_FrmCaller, float value) {
             if (ActionCamera* camera = ActionCamera::Current())
                 camera->SetTurnInput(Inverted(value, base::Globals().prefs.invertCameraX));
         }},
        {"rot_cam_y",
         [](CameraInput&, v3d_FrmCaller, float value) {
             if (ActionCamera* camera = ActionCamera::Current())
                 camera->SetPitchInput(Inverted(value, base::Globals().prefs.invertCameraY));
         }},
        {"rot_cam_reset",
         [](CameraInput&, v3d_FrmCaller, float) {
             if (ActionCamera* camera = ActionCamera::Current()) {
                 camera->SetTurnInput(0.0f);
                 camera->SetPitchInput(0.0f);
             }
         }},
        {"motion_cursor_x", [](CameraInput& self, v3d_FrmCaller, float value) { self.CursorX(value); }},
        {"motion_cursor_y", [](CameraInput& self, v3d_FrmCaller, float value) { self.CursorY(value); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void CameraInput::CursorX(float value) {
    if (!base::Globals().playerInput.mouseCamera) return;
    // With a sensitivity factor of 1, a motion of 0.01 gives a turn of 1, and one of 0.05 gives 5,
    // which is cut to 2.
    const float v = Inverted(value * CameraSensitivity(), base::Globals().prefs.invertCameraX) * kCursorTurnScale;
    const float turn = std::clamp(v, -kLargestCursorTurn, kLargestCursorTurn);
    if (ActionCamera* camera = ActionCamera::Current()) camera->SetTurnInput(turn);
    m_movedThisFrame = true;
}

void CameraInput::CursorY(float value) {
    // The accumulator lasts: a value that is not a number would stay in it for good.
    if (!base::Globals().playerInput.mouseCamera || !std::isfinite(value)) return;
    const float v = Inverted(value * CameraSensitivity(), base::Globals().prefs.invertCameraY);
    // The camera gets the running total, not the single motion. With a factor of 1 and 0.9
    // accumulated, a motion of 0.1 adds 0.14 and the total stops at 1.
    m_vertical = std::clamp(m_vertical + v * kVerticalScale, -1.0f, 1.0f);
    if (ActionCamera* camera = ActionCamera::Current()) camera->SetPitchInput(m_vertical);
}

}  // namespace camera
