/*
 * Stores named input values as they arrive and turns them into one relative motion per update.
 * Move and rot values add up in sums, while velocity axes and buttons hold their last value until
 * it is overwritten or stopped. Action gathers the elapsed time; Update multiplies the held
 * velocities by it, smooths the result, sends it and clears the sums. Smoothed and Output change
 * nothing, so PeekMotion runs the same computation as Update without using up the inputs.
 */
#include "mod/entity/motion_input.h"
#include "frm/actor/cmd_table.h"

#include <cmath>
#include <optional>
#include <span>
#include <string_view>

namespace {

// Move and Rot are increments, Vel and Spin are rates per time; callInt accepts only the last two,
// callFloat all four.
enum class Family { Move, Rot, Vel, Spin };

/// One input name, "<family>_<pos|neg>_<x|y|z>": its family, its sign and its axis (0 x, 1 y, 2 z).
struct InputName {
    Family family;
    bool negative;
    int axis;
};

constexpr struct {
    std::string_view prefix;
    Family family;
} kFamilies[] = {{"move_", Family::Move}, {"rot_", Family::Rot}, {"vel_", Family::Vel}, {"spin_", Family::Spin}};

/// The input that the whole name denotes, if any.
std::optional<InputName> FindInput(v3d_CFrmCmd cmd) {
    // "rot_neg_z" matches "rot_", leaves "neg_z" and gives Rot, negative, axis 'z' - 'x' = 2. No
    // prefix is the start of another, so the first match decides and a bad remainder can return at
    // once.
    const std::string_view name = cmd.View();
    for (const auto& f : kFamilies) {
        if (!name.starts_with(f.prefix)) continue;
        const std::string_view rest = name.substr(f.prefix.size());
        // The size is tested first, so that the indexes 3 and 4 exist.
        if (rest.size() != 5 || rest[3] != '_' || rest[4] < 'x' || rest[4] > 'z') return std::nullopt;
        const std::string_view sign = rest.substr(0, 3);
        if (sign != "pos" && sign != "neg") return std::nullopt;
        return InputName{f.family, sign == "neg", rest[4] - 'x'};
    }
    return std::nullopt;
}

float& Axis(v3d_FrmVec3f& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

/// The velocity that a group of six buttons asks for, at the switch speeds. The diagonal factors are
/// these rounded constants, not the exact roots.
v3d_FrmVec3f ButtonDirection(std::span<const bool, 6> buttons, const v3d_FrmVec3f& speeds) {
    v3d_FrmVec3f direction{};
    int axes = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // Opposite buttons cancel: +x and -x together give 0 and do not count as an axis, so they
        // do not slow a third button.
        const float d = (buttons[axis] ? 1.0f : 0.0f) - (buttons[axis + 3] ? 1.0f : 0.0f);
        Axis(direction, axis) = d;
        if (d != 0) ++axes;
    }
    // With +x and +y pressed and speeds of 2, each axis gets 1 * 0.707 * 2 = 1.414.
    const float f = axes <= 1 ? 1.0f : axes == 2 ? 0.707f : 0.577f;
    return {direction.x * f * speeds.x, direction.y * f * speeds.y, direction.z * f * speeds.z};
}

/// The smoothing step toward raw over the time: no smoothing when the time reaches the smoothing time;
/// a raw value that is not finite keeps the smoothed one.
v3d_FrmVec3f Smooth(const v3d_FrmVec3f& smoothed, const v3d_FrmVec3f& raw, float time, float smoothTime) {
    if (!raw.IsFinite()) return smoothed;
    // This also covers a smoothing time of 0, so the division below never has a zero divisor. With
    // time 0.02 and smoothing time 0.1 the value goes 20% of the way to raw.
    if (time >= smoothTime) return raw;
    return smoothed + (raw - smoothed) * (time / smoothTime);
}

}  // namespace

void v3d_CModEntityMotionInput::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    const auto vec = [&cfg](const char* x, const char* y, const char* z, v3d_FrmVec3f& v) {
        cfg.Require(x, v.x, 0.0f).Require(y, v.y, 0.0f).Require(z, v.z, 0.0f);
    };
    vec("move_scale_x", "move_scale_y", "move_scale_z", m_moveScale);
    vec("vel_scale_x", "vel_scale_y", "vel_scale_z", m_velScale);
    vec("vel_switch_x", "vel_switch_y", "vel_switch_z", m_velSwitch);
    vec("rot_scale_x", "rot_scale_y", "rot_scale_z", m_rotScale);
    vec("spin_scale_x", "spin_scale_y", "spin_scale_z", m_spinScale);
    vec("spin_switch_x", "spin_switch_y", "spin_switch_z", m_spinSwitch);
    const v3d_CModEntityActorName target = v3d_ModEntityReadActorName(cfg, "motion_target", true);
    cfg.Require("motion_cmd", m_cmd, v3d_CUtilStr());
    const v3d_CModEntityActorName config = v3d_ModEntityReadActorName(cfg, "extconfig_actor", true);
    v3d_CUtilStr deadZoneField, smoothMoveField, smoothRotField;
    cfg.Require("extconfig_entry_deadzone", deadZoneField)
        .Require("extconfig_entry_smooth_move", smoothMoveField)
        .Require("extconfig_entry_smooth_rot", smoothRotField)
        .Finish();
    Register(cfg);
    m_target = target.Find(scope);
    ReadExtConfig(config.Find(scope), config.info, deadZoneField, smoothMoveField, smoothRotField);
    SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModEntityMotionInput::ReadExtConfig(v3d_CFrmActor* config, const v3d_CUtilStr& info,
                                              const v3d_CUtilStr& deadZoneField, const v3d_CUtilStr& smoothMoveField,
                                              const v3d_CUtilStr& smoothRotField) {
    // The zeros stand when there is no configuration actor: DeadZone then only scales its value,
    // and Smooth returns raw at once.
    m_deadZone = m_smoothMove = m_smoothRot = 0;
    const v3d_CFrmActorHold held(config);
    if (!held) return;
    const auto read = [&](const v3d_CUtilStr& field) {
        // The reading call names no field; it relies on the selection made just before it, so each
        // pair must stay together.
        held->callStr(info, this, "select_field_req", field);
        return held->floatCall(info, this, "field_access_float");
    };
    m_deadZone = read(deadZoneField);
    m_smoothMove = read(smoothMoveField);
    m_smoothRot = read(smoothRotField);
}

void v3d_CModEntityMotionInput::Action(float frameTime) {
    // The time adds up over the frames, so updates may come less often than frames without losing
    // movement.
    m_time += frameTime;
}

void v3d_CModEntityMotionInput::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityMotionInput;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"update",
         [](Self& self, v3d_FrmCaller) {
             self.Update();
             // Cleared only after Update, which integrates the velocities over this time.
             self.m_time = 0;
         }},
        {"stop", [](Self& self, v3d_FrmCaller) { self.Stop(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEntityMotionInput::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    const std::optional<InputName> input = FindInput(cmd);
    // An integer under a move or rot name is no button and goes on to the base class.
    if (input && (input->family == Family::Vel || input->family == Family::Spin)) {
        Buttons& buttons = input->family == Family::Vel ? m_velButtons : m_spinButtons;
        // "vel_neg_y" sets index 1 + 3 = 4.
        buttons[input->axis + (input->negative ? 3 : 0)] = param != 0;
        return;
    }
    v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void v3d_CModEntityMotionInput::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    if (const std::optional<InputName> input = FindInput(cmd)) {
        const float sign = input->negative ? -1.0f : 1.0f;
        const int a = input->axis;
        switch (input->family) {
            // Increments add up: two values of 3 at scale 0.5 give 3.
            case Family::Move: Axis(m_moveSum, a) += sign * Axis(m_moveScale, a) * param; break;
            case Family::Rot: Axis(m_rotSum, a) += sign * Axis(m_rotScale, a) * param; break;
            // A velocity replaces the last one, and the pos and neg names share one slot:
            // "vel_neg_x" with 0 also ends what "vel_pos_x" set.
            case Family::Vel: Axis(m_velAxis, a) = sign * DeadZone(Axis(m_velScale, a), param); break;
            case Family::Spin: Axis(m_spinAxis, a) = sign * DeadZone(Axis(m_spinScale, a), param); break;
        }
        return;
    }
    using Self = v3d_CModEntityMotionInput;
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"set_factor_move", [](Self& self, v3d_FrmCaller, float factor) { self.m_moveFactor = factor; }},
        {"set_factor_rot", [](Self& self, v3d_FrmCaller, float factor) { self.m_rotFactor = factor; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

float v3d_CModEntityMotionInput::DeadZone(float scale, float v) const {
    // The dead zone is subtracted, so the output grows from 0 at its edge without a jump: dead
    // zone 0.2, scale 2 and v 0.5 give 0.6. A NaN fails both tests and gives 0.
    if (v > m_deadZone) return scale * (v - m_deadZone);
    if (v < -m_deadZone) return scale * (v + m_deadZone);
    return 0;
}

v3d_CModEntityMotionInput::Result v3d_CModEntityMotionInput::Smoothed() const {
    // Buttons and analog axes add, so both may drive the same axis at once.
    const v3d_FrmVec3f v = ButtonDirection(m_velButtons, m_velSwitch) + m_velAxis;
    const v3d_FrmVec3f w = ButtonDirection(m_spinButtons, m_spinSwitch) + m_spinAxis;
    const v3d_FrmVec3f t = m_moveSum + v * m_time;
    const v3d_FrmVec3f r = m_rotSum + w * m_time;
    return {Smooth(m_smoothed.translation, t, m_time, m_smoothMove),
            Smooth(m_smoothed.rotation, r, m_time, m_smoothRot)};
}

v3d_FrmTranslQuatf v3d_CModEntityMotionInput::Output(const Result& smoothed, float moveFactor, float rotFactor) {
    const v3d_FrmVec3f a = smoothed.rotation * rotFactor;
    // A zero rotation gives w = 1 exactly, which the identity test in Update relies on. The turn
    // angle is 2 * atan(|a|), so it is not linear: |a| = 1 gives 90 degrees.
    const float w = 1.0f / std::sqrt(1.0f + a.GetSquaredLength());
    return {smoothed.translation * moveFactor, {a.x * w, a.y * w, a.z * w, w}};
}

v3d_FrmTranslQuatf v3d_CModEntityMotionInput::PeekMotion() const {
    return Output(Smoothed(), m_moveFactor, m_rotFactor);
}

void v3d_CModEntityMotionInput::Update() {
    // Kept without the factors, so a changed factor acts at once and does not enter the smoothing
    // history.
    m_smoothed = Smoothed();
    // Only the increments are used up; held buttons and axes count again in the next update.
    m_moveSum = m_rotSum = {};
    const v3d_FrmTranslQuatf motion = Output(m_smoothed, m_moveFactor, m_rotFactor);
    // With smoothing, motions can still follow after the inputs are released, while the smoothed
    // value fades.
    if (motion.EqualsScalar(1)) return;
    if (!m_cmd.IsEmpty()) Send(m_target.Get(), m_cmd, motion);
}

void v3d_CModEntityMotionInput::Stop() {
    // The time goes too, so that a velocity set after the stop is not integrated over time that
    // passed before it.
    m_time = 0;
    m_moveSum = m_rotSum = m_velAxis = m_spinAxis = {};
    m_velButtons = {};
    m_spinButtons = {};
}
