/*
 * Collects the player's input commands between two "update" commands and turns them into a single
 * translation and rotation for the motion target. The command handlers store key flags, rates and
 * one-off amounts in the members, and Action adds up the frame time. Update turns all of this into
 * one vector each for movement and rotation, smooths both, scales them and sends the result.
 * Separately from that path, Action switches the main character in or out of sneaking through its
 * meta states and its retargeting mode.
 */
#include "game/character/motion_input_ext.h"

#include <cmath>

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_path.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/action/fsm_actors.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/character/character.h"
#include "game/character/level_player_controller.h"
#include "game/character/motion_manager.h"
#include "game/focus/focus_field_manager.h"
#include "game/input/cmd_converter.h"

namespace {

using Axes = zt_CModEntityMotionInputExt::Axes;

// About 1/sqrt(2) and 1/sqrt(3): a direction held on two or three axes keeps a length near 1, so a
// diagonal is no faster than a straight line.
constexpr float kTwoAxes = 0.707f;
constexpr float kThreeAxes = 0.577f;

// Without a converter every action reads as off, so Update then clears the four movement keys and
// SneakSwitch does not want sneaking.
bool ActionOn(std::string_view name) {
    input::CmdConverter* converter = input::CmdConverter::GetInstance();
    return converter != nullptr && converter->IsActionOn(input::CmdConverter::FindAction(name));
}

/// The previous smoothed movement, which every extension and the game's other input parts share.
float (&PreviousMovement())[3] {
    return base::Globals().playerInput.previousMovement;
}

bool AllFinite(const Axes& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

/// m moves towards the smoothed value over the smoothing time; the smoothed value becomes m. A
/// non-finite m leaves the smoothed value as it was.
void Smooth(Axes m, float time, float smoothing, Axes& smoothed) {
    // Each smoothed value is built on the one before it, so a single NaN or infinity taken in here
    // would stay in every later result.
    if (!AllFinite(m)) return;
    if (time < smoothing) {
        // With a smoothed value of 0, an input of 1, a time of 0.02 and a smoothing of 0.1, the
        // result is 0.2. A time equal to or above the smoothing takes the input unchanged, which
        // also keeps a smoothing of 0 from being divided by.
        for (int i = 0; i < 3; ++i) m[i] = smoothed[i] + (m[i] - smoothed[i]) * time / smoothing;
    }
    smoothed = m;
}

}  // namespace

namespace character {

/// The per-axis command families, one function per axis and sign.
template <int Axis, int Sign>
struct MotionInputRows {
    using Self = zt_CModEntityMotionInputExt;
    static constexpr float kSign = static_cast<float>(Sign);

    static void Move(Self& self, v3d_FrmCaller, float v) {
        // Amounts add up until the next update: with scale 1, "move_pos_x" 2 followed by
        // "move_neg_x" 0.5 leaves 1.5.
        self.m_moveAcc[Axis] += kSign * (self.m_moveScale[Axis] * v);
    }
    static void Rot(Self& self, v3d_FrmCaller, float v) { self.m_rotAcc[Axis] += kSign * (self.m_rotScale[Axis] * v); }
    static void Vel(Self& self, v3d_FrmCaller, float v) {
        // A velocity is a rate that replaces the former one and stays until the next command or
        // Stop. Both signs write the same slot, so the last command for an axis wins.
        self.m_velocity[Axis] = kSign * self.DeadZone(v, self.m_velScale[Axis]);
    }
    static void Spin(Self& self, v3d_FrmCaller, float v) {
        self.m_spin[Axis] = kSign * self.DeadZone(v, self.m_spinScale[Axis]);
    }
};

}  // namespace character

zt_CModEntityMotionInputExt::zt_CModEntityMotionInputExt() {
    for (float& v : PreviousMovement()) v = 0.0f;
}

void zt_CModEntityMotionInputExt::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    const auto axes = [&](const char* prefix, Axes& out) {
        const std::string base(prefix);
        // The axis letter is counted up from 'x', so "move_scale_" with i = 1 reads
        // "move_scale_y".
        for (int i = 0; i < 3; ++i) out[i] = cfg.ExtractFloat((base + static_cast<char>('x' + i)).c_str(), true, 0.0f);
    };
    axes("move_scale_", m_moveScale);
    axes("vel_scale_", m_velScale);
    axes("vel_switch_", m_velSwitch);
    axes("rot_scale_", m_rotScale);
    axes("spin_scale_", m_spinScale);
    axes("spin_switch_", m_spinSwitch);
    v3d_CUtilStr target, targetInfo, configActor, configInfo;
    cfg.ExtractStr(target, targetInfo, "motion_target", true, {});
    m_motionCmd = cfg.ExtractStr("motion_cmd", true, {});
    cfg.ExtractStr(configActor, configInfo, "extconfig_actor", true, {});
    const v3d_CUtilStr fields[3] = {cfg.ExtractStr("extconfig_entry_deadzone", true, {}),
                                    cfg.ExtractStr("extconfig_entry_smooth_move", true, {}),
                                    cfg.ExtractStr("extconfig_entry_smooth_rot", true, {})};
    cfg.Finish();
    cfg.Register(m_entry);
    // The target is looked up only here. If there is none, Update still computes and smooths but
    // sends nothing.
    m_motionTarget = v3d_FrmFindActorReq(scope, targetInfo, target);
    ReadExternalConfig(scope, configActor, configInfo, fields);
    SetActorState(v3d_FrmActorState::Active);
}

void zt_CModEntityMotionInputExt::ReadExternalConfig(v3d_CFrmAdmin* scope, const v3d_CUtilStr& actor,
                                                     const v3d_CUtilStr& info, const v3d_CUtilStr (&fields)[3]) {
    const v3d_CFrmActorHold config(v3d_FrmFindActorReq(scope, info, actor));
    if (!config) return;
    float* values[3] = {&m_deadZone, &m_smoothMove, &m_smoothRot};
    // The entries of values and fields belong together by index. Each field has to be selected
    // before it is read, because the read call names no field itself.
    for (int i = 0; i < 3; ++i) {
        config->callStr(GetName(), this, "select_field_req", fields[i]);
        *values[i] = config->floatCall(GetName(), this, "field_access_float");
    }
}

void zt_CModEntityMotionInputExt::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry);
}

void zt_CModEntityMotionInputExt::Action(float frameTime) {
    m_time += frameTime;
    SneakSwitch();
}

void zt_CModEntityMotionInputExt::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<zt_CModEntityMotionInputExt> kRows[] = {
        {"update",
         [](zt_CModEntityMotionInputExt& self, v3d_FrmCaller) {
             // The gathered time is used up by the update. A second "update" before the next
             // Action runs with time 0, so held keys and velocities add nothing to it.
             self.Update(self.m_time);
             self.m_time = 0.0f;
         }},
        {"stop", [](zt_CModEntityMotionInputExt& self, v3d_FrmCaller) { self.Stop(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void zt_CModEntityMotionInputExt::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = zt_CModEntityMotionInputExt;
    using Row = v3d_FrmCmdRow<Self, int>;
// The key is pasted in as a constant, so the lambda needs no capture and can still become a plain
// function pointer in the table.
#define MOTION_KEY_ROW(name, key)                                                 \
    Row {                                                                         \
        name, [](Self& self, v3d_FrmCaller, int v) { self.m_keys[key] = v != 0; } \
    }
    static constexpr Row kRows[] = {
        {"run", [](Self& self, v3d_FrmCaller, int v) { self.m_moveFactor = v != 0 ? kRunFactor : kWalkFactor; }},
        MOTION_KEY_ROW("ctrl_key_right", Right),
        MOTION_KEY_ROW("ctrl_key_left", Left),
        MOTION_KEY_ROW("ctrl_key_up", Up),
        MOTION_KEY_ROW("ctrl_key_down", Down),
        MOTION_KEY_ROW("spin_pos_x", SpinPosX),
        MOTION_KEY_ROW("spin_neg_x", SpinNegX),
        MOTION_KEY_ROW("spin_pos_y", SpinPosY),
        MOTION_KEY_ROW("spin_neg_y", SpinNegY),
        MOTION_KEY_ROW("spin_pos_z", SpinPosZ),
        MOTION_KEY_ROW("spin_neg_z", SpinNegZ),
    };
#undef MOTION_KEY_ROW
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void zt_CModEntityMotionInputExt::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = zt_CModEntityMotionInputExt;
    using Row = v3d_FrmCmdRow<Self, float>;
// Joins the family name and the axis suffix as adjacent string literals, so each row's text and
// its Axis and Sign arguments have to be kept in step here.
#define MOTION_AXIS_ROWS(family, fn)                                       \
    Row{family "_pos_x", &character::MotionInputRows<0, 1>::fn},           \
        Row{family "_neg_x", &character::MotionInputRows<0, -1>::fn},      \
        Row{family "_pos_y", &character::MotionInputRows<1, 1>::fn},       \
        Row{family "_neg_y", &character::MotionInputRows<1, -1>::fn},      \
        Row{family "_pos_z", &character::MotionInputRows<2, 1>::fn}, Row { \
        family "_neg_z", &character::MotionInputRows<2, -1>::fn            \
    }
    static constexpr Row kRows[] = {
        MOTION_AXIS_ROWS("move", Move),
        MOTION_AXIS_ROWS("rot", Rot),
        MOTION_AXIS_ROWS("vel", Vel),
        MOTION_AXIS_ROWS("spin", Spin),
        {"set_factor_move", [](Self& self, v3d_FrmCaller, float v) { self.m_moveFactor = v; }},
        {"set_factor_rot", [](Self& self, v3d_FrmCaller, float v) { self.m_rotFactor = v; }},
    };
#undef MOTION_AXIS_ROWS
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

// Subtracting the dead zone makes the output start from 0 at its edge instead of jumping. With a
// dead zone of 0.2 and scale 2, 0.5 gives 0.6 and 0.2 gives 0. A NaN fails both comparisons and
// gives 0.
float zt_CModEntityMotionInputExt::DeadZone(float value, float scale) const noexcept {
    if (value > m_deadZone) return (value - m_deadZone) * scale;
    if (value < -m_deadZone) return (value + m_deadZone) * scale;
    return 0.0f;
}

// The factors and the smoothed movement and rotation stay as they are, so with smoothing
// configured the next updates ease out towards zero rather than halting at once.
void zt_CModEntityMotionInputExt::Stop() {
    m_time = 0.0f;
    m_moveAcc = {};
    m_rotAcc = {};
    m_velocity = {};
    m_spin = {};
    m_keys = {};
}

void zt_CModEntityMotionInputExt::ReleaseKeysOfOffActions() {
    // This runs on every update, so a factor set by "set_factor_move" outlasts the next update
    // only while "run" is on.
    if (!ActionOn("run")) m_moveFactor = kWalkFactor;
    const struct {
        const char* action;
        Key key;
    } held[] = {{"move_up", Up}, {"move_right", Right}, {"move_down", Down}, {"move_left", Left}};
    // Clears movement flags whose action is off, so a key cannot stay held when its release
    // command did not arrive. The spin keys are not checked and rely on their own commands or
    // Stop.
    for (const auto& h : held) {
        if (!ActionOn(h.action)) m_keys[h.key] = false;
    }
}

// Opposite keys held together cancel to 0, and KeyDirection then does not count that axis as held.
float zt_CModEntityMotionInputExt::KeyPair(Key positive, Key negative) const {
    return static_cast<float>(static_cast<int>(m_keys[positive]) - static_cast<int>(m_keys[negative]));
}

Axes zt_CModEntityMotionInputExt::KeyDirection(Axes d, const Axes& switches) {
    // Axes are counted before the switches apply, so an axis switched to 0 still reduces the
    // others: spin x and z held with switches 1, 0, 0 gives 0.707 on x, not 1.
    const int count = (d[0] != 0.0f) + (d[1] != 0.0f) + (d[2] != 0.0f);
    const float share = count == 2 ? kTwoAxes : count == 3 ? kThreeAxes : 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (count >= 2) d[i] *= share;
        d[i] *= switches[i];
    }
    return d;
}

void zt_CModEntityMotionInputExt::Update(float time) {
    ReleaseKeysOfOffActions();
    const Axes keyMove = KeyDirection({KeyPair(Right, Left), KeyPair(Up, Down), 0.0f}, m_velSwitch);
    const Axes keySpin = KeyDirection(
        {KeyPair(SpinPosX, SpinNegX), KeyPair(SpinPosY, SpinNegY), KeyPair(SpinPosZ, SpinNegZ)}, m_spinSwitch);
    Axes m, r;
    for (int i = 0; i < 3; ++i) {
        // Accumulated moves are finished amounts, while keys and velocities are rates and need the
        // time. With only Right held, switch 1, time 0.02 and no smoothing, m is 0.02 on x, and a
        // move factor of 3 makes it 0.06.
        m[i] = m_moveAcc[i] + (keyMove[i] + m_velocity[i]) * time;
        r[i] = m_rotAcc[i] + (keySpin[i] + m_spin[i]) * time;
    }
    // Only the one-off amounts are cleared; key flags and rates carry over to the next update.
    m_moveAcc = {};
    m_rotAcc = {};
    float(&shared)[3] = PreviousMovement();
    Axes previous = {shared[0], shared[1], shared[2]};
    Smooth(m, time, m_smoothMove, previous);
    for (int i = 0; i < 3; ++i) shared[i] = previous[i];
    Smooth(r, time, m_smoothRot, m_prevRot);

    v3d_CUtilTranslQuat<float> motion;
    motion.t = {m_moveFactor * previous[0], m_moveFactor * previous[1], m_moveFactor * previous[2]};
    const Axes a = {m_rotFactor * m_prevRot[0], m_rotFactor * m_prevRot[1], m_rotFactor * m_prevRot[2]};
    // Normalises (a, 1) to a unit quaternion. The added 1 keeps the root from being zero, and a
    // zero vector gives the identity. The angle is 2 * atan(|a|), so 0.1 on one axis turns by
    // about 0.199 radians.
    const float n = 1.0f / std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + 1.0f);
    motion.q = {a[0] * n, a[1] * n, a[2] * n, n};
    m_lastMotion = motion;
    // While smoothing is still fading out, the motion is not yet the identity and continues to be
    // sent after the input has ended.
    if (motion == v3d_CUtilTranslQuat<float>::Identity() || m_motionCmd.IsEmpty()) return;
    // The local copy keeps the command text unchanged during the call, even if the target's
    // handling leads back into this actor.
    const v3d_CUtilStr command = m_motionCmd;
    const v3d_CFrmActorHold target(m_motionTarget.Get());
    if (target) target->callTranslquatf(GetName(), this, command, motion);
}

bool zt_CModEntityMotionInputExt::IsPlayStateNormal() {
    if (!m_playFsmLookedUp) {
        // Marked before the search so that it happens once. If the actor is not found or is no
        // zt_CModFSM, this returns false from then on and sneaking cannot start.
        m_playFsmLookedUp = true;
        m_playFsm = dynamic_cast<zt_CModFSM*>(Actor_FindByPath(base::GameActorPath::kPlayFsm, m_scope.Get()));
    }
    return m_playFsm && m_playFsm->GetFSM().GetCurrentName() == "normal";
}

void zt_CModEntityMotionInputExt::SneakSwitch() {
    const focus::FocusFieldManager* field = base::GameSingleton<focus::FocusFieldManager>::Find();
    const bool searching = field != nullptr && field->GetMode() == focus::FocusFieldManager::Mode::Search;
    // All conditions are checked again each frame, so a focus search or a play state other than
    // "normal" ends sneaking even while the action is held.
    const bool wanted = ActionOn("sneak") && !searching && IsPlayStateNormal();
    character::LevelPlayerController* controller = character::LevelPlayerController::GetCurrent();
    character::Character* main = controller != nullptr ? controller->GetMainChar() : nullptr;
    zt_CModMetaStateEngine* meta = main != nullptr ? main->GetMetaStates() : nullptr;
    if (meta == nullptr) return;
    const int sneak = meta->FindState("sneak_actions");
    // A negative index means this character has no such state, and it is left alone.
    if (sneak < 0) return;
    character::NewMotionManager* motion = main->GetMotionServer();
    // Sneaking is entered only from "normal_actions"; with another set active, a held action has
    // no effect until that state is active again. Leaving only requires that the sneak state is
    // active.
    if (wanted && meta->IsStateActive("normal_actions")) {
        meta->SetStateActive(sneak);
        if (motion != nullptr) motion->GetRetargeting().SetMode("sneak");
    } else if (!wanted && meta->IsStateActiveIndex(sneak)) {
        meta->SetStateInactive(sneak);
        // The retargeting mode has to change together with the meta state in both branches. A
        // character without a motion server changes its state only.
        if (motion != nullptr) motion->GetRetargeting().SetMode("normal");
    }
}
