#include "game/input/pad_input.h"

#include <cmath>

#include "frm/actor/cmd_table.h"
#include "game/base/globals.h"
#include "game/base/ports.h"

namespace {

using Vec2 = v3d_CUtilVec2<float>;

/// The signed angle of a unit direction from +y: negative to the right (positive x).
float AngleFromY(const Vec2& v) {
    float c = v.y < -1.0f ? -1.0f : (v.y > 1.0f ? 1.0f : v.y);
    const float angle = std::acos(c);
    return v.x > 0.0f ? -angle : angle;
}

Vec2 UnitOrZero(Vec2 v) {
    const float length = v.GetLength();
    if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, 0.0f};
    return {v.x / length, v.y / length};
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Combat directions from the pad

void JoyinputCombat::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    ReadHelper(cfg);
    v3d_CUtilStr combatName, combatInfo;
    cfg.ExtractStr(combatName, combatInfo, "combat_name", true, {});
    FinishHelper(cfg, scope);
    m_combat = v3d_FrmFindActorReq(scope, combatInfo, combatName);
    m_focus = nullptr;
    m_directions = {};
}

void JoyinputCombat::call(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "set_focus_none") {
        m_focus = nullptr;
        return;
    }
    InputHelper::call(info, sender, cmd);
}

void JoyinputCombat::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    if (cmd == "set_focus") {
        m_focus = param;
        return;
    }
    InputHelper::callActor(info, sender, cmd, param);
}

void JoyinputCombat::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    const auto value = static_cast<float>(param);
    using Self = JoyinputCombat;
    struct KeyRow {
        const char* cmd;
        void (*apply)(Self&, float);
    };
    static constexpr KeyRow kKeys[] = {
        {"ctrl_key_right", [](Self& self, float v) { self.m_x = v; }},
        {"ctrl_key_left", [](Self& self, float v) { self.m_x = -v; }},
        {"ctrl_key_up", [](Self& self, float v) { self.m_y = -v; }},
        {"ctrl_key_down", [](Self& self, float v) { self.m_y = v; }},
    };
    for (const KeyRow& row : kKeys) {
        if (cmd == row.cmd) return row.apply(*this, value);
    }
    static constexpr const char* kActions[][2] = {{"combat_action_1", "attack_button_1"},
                                                  {"combat_action_2", "attack_button_2"},
                                                  {"combat_action_3", "attack_button_3"},
                                                  {"combat_action_4", "attack_button_4"}};
    for (const auto& action : kActions) {
        if (!(cmd == action[0])) continue;
        if (v3d_CFrmActor* combat = m_combat.Get(); combat != nullptr && IsActive()) {
            const v3d_CFrmActorHold hold(combat);
            combat->callInt(GetName(), this, action[1], param);
        }
        return;
    }
    InputHelper::callInt(info, sender, cmd, param);
}

void JoyinputCombat::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    if (cmd == "vel_pos_x") {
        m_x = std::isfinite(param) ? param : 0.0f;
        return;
    }
    if (cmd == "vel_pos_y") {
        m_y = std::isfinite(param) ? param : 0.0f;
        return;
    }
    InputHelper::callFloat(info, sender, cmd, param);
}

void JoyinputCombat::ClearInput() {
    m_x = 0.0f;
    m_y = 0.0f;
}

void JoyinputCombat::Action(float frameTime) {
    if (GetMotionTarget() == nullptr || frameTime == 0.0f) return;
    AttackDirection(m_combat.Get(), m_focus.Get(), m_x, m_y, m_directions);
}

// ---------------------------------------------------------------------------------------------------
// Facing the stick

void JoyinputFocus::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    ReadHelper(cfg);
    m_baseTorque = cfg.ExtractFloat("base_torque", true, 2.0f);
    m_maxTorque = cfg.ExtractFloat("max_torque", true, 5.0f);
    m_baseSector = cfg.ExtractFloat("base_sector", true, 60.0f);
    m_deadZone = cfg.ExtractFloat("deadzone", true, 0.1f);
    static constexpr const char* kStepKeys[] = {"step1", "step2", "step3"};
    static constexpr const char* kScaleKeys[] = {"scale1", "scale2", "scale3"};
    static constexpr float kSteps[] = {0.4f, 0.65f, 0.8f};
    static constexpr float kScales[] = {0.2f, 0.4f, 0.8f};
    for (int i = 0; i < 3; ++i) {
        m_steps[i] = cfg.ExtractFloat(kStepKeys[i], false, kSteps[i]);
        m_scales[i] = cfg.ExtractFloat(kScaleKeys[i], false, kScales[i]);
    }
    FinishHelper(cfg, scope);
    m_rescale = 1.0f / (1.0f - m_deadZone);
    ClearInput();
}

void JoyinputFocus::call(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "activate") {
        m_stick = {0, 0};
        m_remembered = {0, 0};
        m_targetAngle = 0.0f;
    }
    InputHelper::call(info, sender, cmd);
}

void JoyinputFocus::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    if (cmd == "vel_pos_x") {
        m_stick.x = std::isfinite(param) ? param : 0.0f;
        return;
    }
    if (cmd == "vel_pos_y") {
        m_stick.y = std::isfinite(param) ? -param : 0.0f;
        return;
    }
    InputHelper::callFloat(info, sender, cmd, param);
}

void JoyinputFocus::ClearInput() {
    m_stick = {0, 0};
    m_remembered = {0, 0};
    m_targetAngle = 0.0f;
}

v3d_FrmTranslQuatf JoyinputFocus::FocusTurn() {
    const v3d_FrmTranslQuatf identity = v3d_FrmTranslQuatf::Identity();
    v3d_CFrmActor* pos = InputHelper_MainCharacterPosActor();
    if (pos == nullptr) return identity;
    const v3d_CUtilVec3<float> forward = TotalTransf(pos).q.RotateVector({0.0f, 1.0f, 0.0f});
    const float heading = AngleFromY(UnitOrZero({forward.x, forward.y}));
    const Vec2 fx = GetFacingX(GetCamera());
    const Vec2 fz = GetFacingZ(GetCamera());
    const auto turned = [&](const Vec2& stick) { return fz * stick.y + fx * stick.x; };
    Vec2 s = turned(m_stick);
    float l = s.GetLength();
    if (l >= m_deadZone) {
        m_targetAngle = AngleFromY({s.x / l, s.y / l});
        m_remembered = m_stick;
    } else {
        s = turned(m_remembered);
        l = s.GetLength();
    }
    if (!(l >= m_deadZone)) return identity;
    const float turn = m_targetAngle - heading;
    return {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, std::sin(turn * 0.5f), std::cos(turn * 0.5f)}};
}

void JoyinputFocus::Action(float frameTime) {
    (void)frameTime;
    if (GetMotionTarget() == nullptr || Globals().prefs.controller != 0) return;
    if (MainCharacter().GetMainCharacter() == nullptr) return;
    const v3d_FrmTranslQuatf motion = FocusTurn();
    if (motion.IsAllZero() || motion == v3d_FrmTranslQuatf::Identity()) return;
    SendMotion(motion);
}

// ---------------------------------------------------------------------------------------------------
// The lock-pick

void MultiinputMinigame::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.Finish();
    cfg.Register(m_entry);
}

void MultiinputMinigame::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = MultiinputMinigame;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"activate", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Active); }},
        {"deactivate", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Deactive); }},
        {"minigame_action", [](Self&, v3d_FrmCaller) { Minigames().LockpickAction(); }},
        {"minigame_back", [](Self&, v3d_FrmCaller) { Minigames().LockpickBack(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void MultiinputMinigame::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    if (cmd == "minigame_key_left") {
        if (param != 0) Minigames().LockpickSelectLeft();
        return;
    }
    if (cmd == "minigame_key_right") {
        if (param != 0) Minigames().LockpickSelectRight();
        return;
    }
    v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void MultiinputMinigame::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    if (cmd == "minigame_vel_pos_x") {
        const float p = m_previousX;
        if (p < 0.5f && param > 0.5f)
            Minigames().LockpickSelectRight();
        else if (p > -0.5f && param < -0.5f)
            Minigames().LockpickSelectLeft();
        m_previousX = param;
        return;
    }
    if (cmd == "minigame_vel_pos_y" || cmd == "rot_pos_x" || cmd == "rot_pos_z") return;
    v3d_CFrmActor::callFloat(info, sender, cmd, param);
}
