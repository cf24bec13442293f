/// The pad and minigame input components.
///
/// `JoyinputCombat` ("mod_engobj_zantor.joyinput_combat"): the stick (`callFloat` "vel_pos_x",
/// "vel_pos_y") or the direction keys (`callInt` "ctrl_key_right", "ctrl_key_left", "ctrl_key_up",
/// "ctrl_key_down") give attack directions relative to the camera for the combat actor "combat_name"
/// each frame, against the focus target (`callActor` "set_focus", `call` "set_focus_none") or the
/// avatar's facing; "combat_action_1".."combat_action_4" press and release "attack_button_1".. on the
/// combat actor while the component is active.
///
/// `JoyinputFocus` ("mod_engobj_zantor.joyinput_focus"): with the game pad ("controller" 0) the main
/// character turns at once to face the stick direction relative to the camera; a stick inside the dead
/// zone ("deadzone") keeps the last direction in force. "base_torque", "max_torque", "base_sector" and
/// the "step"/"scale" pairs are read and kept.
///
///     type "mod_engobj_zantor.joyinput_focus"
///     param { name "pad_focus" motion_target "motionlock" motion_cmd "add_motion" avatar_name "hero_pos"
///             camera_name "camera" base_torque 2 max_torque 5 base_sector 60 deadzone 0.1 }
///
/// `MultiinputMinigame` ("mod_engobj_zantor.multiinput_minigame", "name" only): the lock-pick
/// minigame's action ("minigame_action"), giving up ("minigame_back") and the selection of the previous
/// or next position ("minigame_key_left", "minigame_key_right" pressed, or the stick's x crossing
/// -0.5 or 0.5 in "minigame_vel_pos_x").
///
/// All start inactive. Main thread only.
#pragma once

#include "game/input/input_helper.h"

namespace input {

class JoyinputCombat final : public InputHelper {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    void ClearInput() override;

    const AttackDirectionState& GetDirections() const noexcept { return m_directions; }

private:
    v3d_CUtilEye<v3d_CFrmActor> m_combat;
    v3d_CUtilEye<v3d_CFrmActor> m_focus;
    float m_x = 0.0f;
    float m_y = 0.0f;
    AttackDirectionState m_directions;
};

class JoyinputFocus final : public InputHelper {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void ClearInput() override;

    float GetTargetAngle() const noexcept { return m_targetAngle; }

private:
    /// The turn towards the stick, the identity for none.
    v3d_FrmTranslQuatf FocusTurn();

    float m_deadZone = 0.1f;
    float m_rescale = 1.0f / 0.9f;
    Vec2 m_stick{0, 0};
    Vec2 m_remembered{0, 0};
    float m_targetAngle = 0.0f;
    float m_baseTorque = 2.0f, m_maxTorque = 5.0f, m_baseSector = 60.0f;
    float m_steps[3] = {0.4f, 0.65f, 0.8f};
    float m_scales[3] = {0.2f, 0.4f, 0.8f};
};

class MultiinputMinigame final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;

private:
    v3d_CFrmAdminEntry m_entry;
    float m_previousX = 0.0f;
};

}  // namespace input
