/*
 * Turns raw button changes, wheel movement and pointer movement into commands for one target.
 * Button events set flags and send the immediate press, release and double-click commands, while
 * the frame step advances the timers and sends what only time can decide, the hold and the single
 * click. Both work on the same state for each button, whose index also picks its command names.
 * Pointer movement is only scaled and passed on, and the wheel keeps a running sum of its own.
 */
#include "game/input/mouse_button_controller.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"

namespace input {

namespace {

/// A button's input and the gestures it sends.
struct Names {
    const char* input;
    const char* press;
    const char* release;
    const char* twice;
    const char* single;
    const char* hold;
};

// The order counts: the index of a row here is also the index of the button's state.
constexpr Names kButtonNames[] = {
    {"ctrl_mouse_left", "mousebutton_left_press", "mousebutton_left_release", "mousebutton_left_double",
     "mousebutton_left_single", "mousebutton_left_hold"},
    {"ctrl_mouse_middle", "mousebutton_middle_press", "mousebutton_middle_release", "mousebutton_middle_double",
     "mousebutton_middle_single", "mousebutton_middle_hold"},
    {"ctrl_mouse_right", "mousebutton_right_press", "mousebutton_right_release", "mousebutton_right_double",
     "mousebutton_right_single", "mousebutton_right_hold"},
};

// Read afresh at each event and step, so a changed preference takes effect without setting the
// actor up again.
bool UsesPad() {
    return base::Globals().prefs.controller == 0;
}

}  // namespace

void MouseButtonController::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr targetName, targetInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(targetName, targetInfo, "cmdtarget", true, {});
    cfg.Get("click_delay", m_clickDelay).Get("hold_delay", m_holdDelay).Finish();
    m_buttons.fill(Button{});
    m_wheel = 0.0f;
    m_target = v3d_FrmFindActorReq(scope, targetInfo, targetName);
    // Leaves before the name is registered, so a controller without a target cannot be found by
    // its name either.
    if (!m_target) return;
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
}

void MouseButtonController::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<MouseButtonController> kRows[] = {
        {"destroy", [](MouseButtonController& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Destroy); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void MouseButtonController::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    for (int i = 0; i < 3; ++i) {
        if (cmd == kButtonNames[i].input) return ChangeButton(i, param);
    }
    v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void MouseButtonController::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    static constexpr v3d_FrmCmdRow<MouseButtonController, float> kRows[] = {
        {"move_cursor_z", [](MouseButtonController& self, v3d_FrmCaller, float v) { self.Wheel(v); }},
        {"pre_move_cursor_x",
         [](MouseButtonController& self, v3d_FrmCaller, float v) {
             if (UsesPad()) return;
             // The added 0.5 keeps the pointer moving at sensitivity 0: a movement of 4 is sent as
             // 2 there, and as 4 at sensitivity 0.5.
             self.SendCallFloat("move_cursor_x", v * (base::Globals().prefs.mouseSensitivity + 0.5f));
             self.SendCallFloat("cur_move_cursor_x", v * (base::Globals().prefs.cursorSensitivity + 0.5f));
         }},
        {"pre_move_cursor_y",
         [](MouseButtonController& self, v3d_FrmCaller, float v) {
             if (UsesPad()) return;
             self.SendCallFloat("move_cursor_y", v * (base::Globals().prefs.mouseSensitivity + 0.5f));
             self.SendCallFloat("cur_move_cursor_y", v * (base::Globals().prefs.cursorSensitivity + 0.5f));
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void MouseButtonController::ChangeButton(int index, int value) {
    if (UsesPad()) return;
    Button& button = m_buttons[static_cast<std::size_t>(index)];
    const Names& names = kButtonNames[index];
    if (value > 0) {
        button.down = true;
        SendCallInt(names.press, 1);
        // The click timer has run since the last release. With a delay of 0.15, a second press at
        // 0.10 makes a double click.
        if (button.clickPending && button.clickTimer < m_clickDelay) {
            SendCallInt(names.twice, 1);
            SendCallInt(names.twice, 0);
            // The second press of a double click no longer counts as down, so it cannot grow into
            // a hold and its release starts no new click.
            button.down = false;
        }
        button.clickPending = false;
        return;
    }
    // The flag is already cleared after a hold or a double click; the release commands below still
    // go out, but no click is started.
    if (button.down) {
        button.down = false;
        button.clickPending = true;
    }
    SendCallInt(names.release, 1);
    SendCallInt(names.release, 0);
    SendCallInt(names.press, 0);
    // Takes the hold timer back from -1, which is what allows the next press to be timed as a
    // hold.
    button.holdTimer = 0.0f;
    button.clickTimer = 0.0f;
}

void MouseButtonController::Action(float frameTime) {
    // While the pad is in use the timers stand still; they are not reset.
    if (UsesPad()) return;
    for (int i = 0; i < 3; ++i) Step(i, frameTime);
}

void MouseButtonController::Step(int index, float frameTime) {
    Button& button = m_buttons[static_cast<std::size_t>(index)];
    // The -1 bars a second hold until a release resets the timer, even if another press value
    // arrives first.
    if (button.down && button.holdTimer != -1.0f) {
        button.holdTimer += frameTime;
        // The hold comes with the first step that passes the delay: with 0.5 and steps of 0.2 the
        // timer reads 0.2, 0.4, 0.6, and the third step sends it.
        if (button.holdTimer > m_holdDelay) {
            button.holdTimer = -1.0f;
            button.clickPending = false;
            // The state is settled before the command goes out, so a target that calls back finds
            // the hold finished.
            button.down = false;
            SendCall(kButtonNames[index].hold);
        }
    }
    if (button.clickPending) {
        button.clickTimer += frameTime;
        // A single click is sent only once a double click is ruled out, so it comes later than the
        // release by at least the click delay.
        if (button.clickTimer > m_clickDelay) {
            button.clickPending = false;
            SendCall(kButtonNames[index].single);
        }
    }
}

void MouseButtonController::Wheel(float value) {
    if (UsesPad()) return;
    m_wheel += value;
    // The sum starts again at zero and the excess is dropped. Two values of 0.6 give 1.2 and one
    // step up; a single value of 2.5 also gives just one. Exactly 1 gives none yet.
    if (m_wheel > 1.0f) {
        m_wheel = 0.0f;
        SendCall("mousewheel_up");
    } else if (m_wheel < -1.0f) {
        m_wheel = 0.0f;
        SendCall("mousewheel_down");
    }
}

void MouseButtonController::SendCall(const char* cmd) {
    // The target is looked up for each command; when there is none, the command is dropped without
    // a report.
    const v3d_CFrmActorHold target(m_target.Get());
    if (target) target->call(GetName(), this, cmd);
}

void MouseButtonController::SendCallInt(const char* cmd, int value) {
    const v3d_CFrmActorHold target(m_target.Get());
    if (target) target->callInt(GetName(), this, cmd, value);
}

void MouseButtonController::SendCallFloat(const char* cmd, float value) {
    const v3d_CFrmActorHold target(m_target.Get());
    if (target) target->callFloat(GetName(), this, cmd, value);
}

}  // namespace input
