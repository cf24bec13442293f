/*
 * Feeds pad and key commands to three consumers. JoyinputCombat stores the last direction for
 * AttackDirection, called each frame, while its action buttons go straight to the combat actor.
 * JoyinputFocus stores the stick too, and its Action turns the character by what FocusTurn
 * returns. MultiinputMinigame has no frame step: its handlers call the lock-pick directly.
 * Commands are looked up in tables of rows and passed to the base class if no row answers;
 * JoyinputFocus::call passes them on in either case.
 */
#include "game/input/pad_input.h"

#include <cmath>

#include "frm/actor/cmd_table.h"
#include "game/base/globals.h"
#include "game/base/ports.h"

namespace input {

namespace {

using Vec2 = v3d_CUtilVec2<float>;

/// The signed angle of a unit direction from +y: negative to the right (positive x).
float AngleFromY(const Vec2& v) {
    float c = v.y < -1.0f ? -1.0f : (v.y > 1.0f ? 1.0f : v.y);
    const float angle = std::acos(c);
    // acos gives 0 to pi without a side, so x decides the sign: (1, 0) gives -90 degrees and (-1,
    // 0) gives +90. A zero vector comes out as +90 too.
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
    static constexpr v3d_FrmCmdRow<JoyinputCombat> kRows[] = {
        {"set_focus_none", [](JoyinputCombat& self, v3d_FrmCaller) { self.m_focus = nullptr; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) InputHelper::call(info, sender, cmd);
}

void JoyinputCombat::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    static constexpr v3d_FrmCmdRow<JoyinputCombat, v3d_CFrmActor*> kRows[] = {
        {"set_focus", [](JoyinputCombat& self, v3d_FrmCaller, v3d_CFrmActor* focus) { self.m_focus = focus; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) InputHelper::callActor(info, sender, cmd, param);
}

void JoyinputCombat::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = JoyinputCombat;
    // Both keys of an axis write the same field, and so do the stick commands, so the latest
    // command wins. Up is negative y: ctrl_key_up with 1 stores -1, and a param of 0 centers the
    // axis.
    static constexpr v3d_FrmCmdRow<Self, float> kKeys[] = {
        {"ctrl_key_right", [](Self& self, v3d_FrmCaller, float v) { self.m_x = v; }},
        {"ctrl_key_left", [](Self& self, v3d_FrmCaller, float v) { self.m_x = -v; }},
        {"ctrl_key_up", [](Self& self, v3d_FrmCaller, float v) { self.m_y = -v; }},
        {"ctrl_key_down", [](Self& self, v3d_FrmCaller, float v) { self.m_y = v; }},
    };
    // Directions are stored even while the component is inactive; the IsActive test below covers
    // the action buttons only.
    if (v3d_FrmRunCmd(kKeys, *this, {info, sender}, cmd, static_cast<float>(param))) return;
    // Each action button answers the command it is passed on to the combat control as.
    static constexpr v3d_FrmValueRow<Self, const char*> kActions[] = {
        {"combat_action_1", [](Self&, v3d_FrmCaller) { return "attack_button_1"; }},
        {"combat_action_2", [](Self&, v3d_FrmCaller) { return "attack_button_2"; }},
        {"combat_action_3", [](Self&, v3d_FrmCaller) { return "attack_button_3"; }},
        {"combat_action_4", [](Self&, v3d_FrmCaller) { return "attack_button_4"; }},
    };
    const char* attack = nullptr;
    if (!v3d_FrmRunValue(kActions, *this, {info, sender}, cmd, attack))
        return InputHelper::callInt(info, sender, cmd, param);
    // An action button is used up here even if the combat actor is gone or the component inactive;
    // it does not reach the helper. param goes on unchanged, so a release arrives as well as a
    // press.
    if (v3d_CFrmActor* combat = m_combat.Get(); combat != nullptr && IsActive()) {
        const v3d_CFrmActorHold hold(combat);
        combat->callInt(GetName(), this, attack, param);
    }
}

void JoyinputCombat::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = JoyinputCombat;
    // A value that is not finite counts as a centered stick, so no NaN is stored.
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"vel_pos_x", [](Self& self, v3d_FrmCaller, float v) { self.m_x = std::isfinite(v) ? v : 0.0f; }},
        {"vel_pos_y", [](Self& self, v3d_FrmCaller, float v) { self.m_y = std::isfinite(v) ? v : 0.0f; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) InputHelper::callFloat(info, sender, cmd, param);
}

void JoyinputCombat::ClearInput() {
    m_x = 0.0f;
    m_y = 0.0f;
}

void JoyinputCombat::Action(float frameTime) {
    if (GetMotionTarget() == nullptr || frameTime == 0.0f) return;
    // m_focus may be null here, unlike in MouseinputCombat, which waits for a focus.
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
    // Has to follow the read of the dead zone: 0.1 gives 1 / 0.9, about 1.11. A dead zone below 1
    // keeps the result positive and finite.
    m_rescale = 1.0f / (1.0f - m_deadZone);
    ClearInput();
}

void JoyinputFocus::call(V3D_FRM_SLOT_PARAMS()) {
    // Activating also reaches the helper, as every other command does.
    static constexpr v3d_FrmCmdRow<JoyinputFocus> kRows[] = {
        {"activate",
         [](JoyinputFocus& self, v3d_FrmCaller) {
             // m_remembered is cleared along with the stick, since a direction left from earlier
             // use would otherwise turn the character before the stick is touched.
             self.m_stick = {0, 0};
             self.m_remembered = {0, 0};
             self.m_targetAngle = 0.0f;
         }},
    };
    v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd);
    InputHelper::call(info, sender, cmd);
}

void JoyinputFocus::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = JoyinputFocus;
    // y is stored negated, because FocusTurn applies it along GetFacingZ; JoyinputCombat keeps the
    // sign as it comes.
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"vel_pos_x", [](Self& self, v3d_FrmCaller, float v) { self.m_stick.x = std::isfinite(v) ? v : 0.0f; }},
        {"vel_pos_y", [](Self& self, v3d_FrmCaller, float v) { self.m_stick.y = std::isfinite(v) ? -v : 0.0f; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) InputHelper::callFloat(info, sender, cmd, param);
}

void JoyinputFocus::ClearInput() {
    m_stick = {0, 0};
    m_remembered = {0, 0};
    m_targetAngle = 0.0f;
}

// Compares the main character's heading with the target angle, both measured from +y, and returns
// the whole difference as one turn about z. Without a main character or a direction the result is
// the identity, which Action does not send.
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
    // A positive dead zone also keeps l off zero for the division.
    if (l >= m_deadZone) {
        m_targetAngle = AngleFromY({s.x / l, s.y / l});
        // The raw stick is remembered, but m_targetAngle stays fixed while the stick rests, so a
        // camera that moves meanwhile does not change the target.
        m_remembered = m_stick;
    } else {
        s = turned(m_remembered);
        l = s.GetLength();
    }
    // For a resting stick this asks whether any direction is remembered; after a reset there is
    // none and l is 0.
    if (!(l >= m_deadZone)) return identity;
    // Heading 0 and a target at +x give -90 degrees, so z is about -0.71 and w about 0.71. The
    // difference needs no wrapping: 170 minus -170 is 340 degrees, which ends in the same
    // orientation as -20.
    const float turn = m_targetAngle - heading;
    return {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, std::sin(turn * 0.5f), std::cos(turn * 0.5f)}};
}

void JoyinputFocus::Action(float frameTime) {
    (void)frameTime;
    if (GetMotionTarget() == nullptr || base::Globals().prefs.controller != 0) return;
    if (base::MainCharacter().GetMainCharacter() == nullptr) return;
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
        {"minigame_action", [](Self&, v3d_FrmCaller) { base::Minigames().LockpickAction(); }},
        {"minigame_back", [](Self&, v3d_FrmCaller) { base::Minigames().LockpickBack(); }},
    };
    // The base is v3d_CFrmActor, not InputHelper, so activate and deactivate are answered by this
    // table.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void MultiinputMinigame::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = MultiinputMinigame;
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"minigame_key_left",
         [](Self&, v3d_FrmCaller, int down) {
             // Only a press moves the selection; a 0 is taken without effect.
             if (down != 0) base::Minigames().LockpickSelectLeft();
         }},
        {"minigame_key_right",
         [](Self&, v3d_FrmCaller, int down) {
             if (down != 0) base::Minigames().LockpickSelectRight();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void MultiinputMinigame::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = MultiinputMinigame;
    // Only the sideways stick picks; the other axes are taken without effect.
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"minigame_vel_pos_x",
         [](Self& self, v3d_FrmCaller, float v) {
             // Fires on the crossing, not the position, so a held stick selects once: 0.2 to 0.7
             // selects right, 0.7 to 0.9 does nothing, and the stick must drop below 0.5 before it
             // can select right again. A swing from 0.8 straight to -0.8 selects left.
             const float p = self.m_previousX;
             if (p < 0.5f && v > 0.5f)
                 base::Minigames().LockpickSelectRight();
             else if (p > -0.5f && v < -0.5f)
                 base::Minigames().LockpickSelectLeft();
             self.m_previousX = v;
         }},
        {"minigame_vel_pos_y", [](Self&, v3d_FrmCaller, float) {}},
        {"rot_pos_x", [](Self&, v3d_FrmCaller, float) {}},
        {"rot_pos_z", [](Self&, v3d_FrmCaller, float) {}},
    };
    // Rows with an empty body still count as handled, which keeps those axes from reaching the
    // base class.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

}  // namespace input
