/// The mouse-button controller ("mod_action_zantor.mousebuttonctrl"): turns raw mouse buttons, the
/// wheel and pointer motion into named gestures for its command target.
///
///     type "mod_action_zantor.mousebuttonctrl"
///     param { name "mousebuttons" cmdtarget "gamedispatch" click_delay 0.15 hold_delay 0.5 }
///
/// For each button ("ctrl_mouse_left", "_middle", "_right", `callInt` with the state) it sends
/// "mousebutton_<button>_press" with 1 at once, and with 0 at the release after the release's pulse
/// (`callInt` 1 then 0 of "..._release"); a release starts a click, which becomes "..._single" (`call`)
/// when no press follows within the click delay, or a pulse of "..._double" when one does. A button
/// held longer than the hold delay gives "..._hold" (`call`) once, and no click follows it. The wheel
/// ("move_cursor_z") adds up and steps "mousewheel_up" or "mousewheel_down" (`call`) whenever the sum
/// passes 1 or -1; "pre_move_cursor_x" and "_y" go on as "move_cursor_x" scaled by the mouse
/// sensitivity and as "cur_move_cursor_x" scaled by the cursor sensitivity (each + 0.5). While the
/// player uses the game pad (preference "controller" 0) all of this input is ignored.
///
/// Only when the command target is found does the controller register its name and become active.
/// "destroy" sets it to the destroy state. Main thread only.
#pragma once

#include <array>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"

namespace input {

class MouseButtonController final : public v3d_CFrmActor {
public:
    /// A button's gesture state; the hold timer is -1 while no hold is being timed.
    struct Button {
        bool down = false;
        bool clickPending = false;
        float holdTimer = 0.0f;
        float clickTimer = -1.0f;
    };

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Times holds and clicks.
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;

    const Button& GetButton(int i) const { return m_buttons.at(static_cast<std::size_t>(i)); }

private:
    void ChangeButton(int index, int value);
    void Step(int index, float frameTime);
    void Wheel(float value);
    void SendCall(const char* cmd);
    void SendCallInt(const char* cmd, int value);
    void SendCallFloat(const char* cmd, float value);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    float m_clickDelay = 0.15f;
    float m_holdDelay = 0.5f;
    std::array<Button, 3> m_buttons{};
    float m_wheel = 0.0f;
};

}  // namespace input
