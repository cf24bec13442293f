/*
 * Turns cursor moves into character motion in two steps: command handlers collect scaled moves as
 * they arrive, and Action spends them once a frame. MouseInput holds the walking model;
 * MouseinputWalk publishes its heading in the globals, and MouseinputCombat feeds it to
 * AttackDirection. MouseinputFocus stands apart and turns the avatar to a wanted direction.
 * Walking moves are collected twice, in m_push along the camera's facing and in m_sums along the
 * raw cursor axes, so the walk follows the camera while the heading stays in cursor terms.
 */
#include "game/input/mouse_input.h"

#include <cmath>
#include <numbers>

#include "frm/actor/cmd_table.h"
#include "game/base/globals.h"
#include "game/base/ports.h"

namespace input {

namespace {

using Vec2 = v3d_CUtilVec2<float>;

// The negated test also rejects a NaN length; an infinite one is caught apart, as dividing by it
// could give NaN.
Vec2 UnitOrZero(Vec2 v) {
    const float length = v.GetLength();
    if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, 0.0f};
    return {v.x / length, v.y / length};
}

bool MouseCameraOn() {
    return base::Globals().playerInput.mouseCamera;
}

// The two cursor axes, x first: both move the cursor, each along its own direction.
constexpr v3d_FrmNameRow kCursorAxes[] = {{"move_cursor_x"}, {"move_cursor_y"}};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Walking

void MouseInput::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<MouseInput> kRows[] = {
        {"disable",
         [](MouseInput& self, v3d_FrmCaller) {
             self.m_disabled = true;
             self.ClearInput();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) InputHelper::call(info, sender, cmd);
}

void MouseInput::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    static constexpr v3d_FrmCmdRow<MouseInput, float> kRows[] = {
        {"disable_if_threshold",
         [](MouseInput& self, v3d_FrmCaller, float value) {
             if (std::fabs(value) > 0.1f) {
                 self.m_disabled = true;
                 self.ClearInput();
             }
         }},
    };
    if (v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) return;
    const v3d_FrmNameRow* axis = v3d_FrmFindCmd(kCursorAxes, cmd);
    if (axis == nullptr) return InputHelper::callFloat(info, sender, cmd, param);
    const bool isX = axis == &kCursorAxes[0];
    // A rejected move is dropped, not kept for later, and does not lift m_disabled; the command
    // still counts as handled.
    if (!IsActive() || GetCamera() == nullptr || MouseCameraOn() || !std::isfinite(param)) return;
    const float s = param * (base::Globals().prefs.charSensitivity + 0.5f);
    if (isX) {
        const Vec2 f = GetFacingX(GetCamera());
        m_push += f * s;
        m_sums.x += s;
    } else {
        const Vec2 f = GetFacingZ(GetCamera());
        m_push -= f * s;
        m_sums.y -= s;
    }
    m_disabled = false;
}

void MouseInput::ClearInput() {
    m_maxSpeed = 1.0f;
    m_push = {0, 0};
    m_reversal = 0.0f;
    m_idleTime = 0.0f;
    m_walk = {0, 0};
    m_speed = 0.0f;
}

void MouseInput::WalkUpdate(float t) {
    const float* previous = base::Globals().playerInput.previousMovement;
    if (previous[0] != 0.0f || previous[1] != 0.0f || previous[2] != 0.0f) return;
    const float l = m_push.GetLength();
    const Vec2 u = UnitOrZero(m_push);
    // At a standstill the push itself becomes the walk direction, so the angle test below cannot
    // reject it: the dot product is then the push length, never negative. Idle time runs at a
    // fifth of the rate while pushes come in.
    if (m_speed == 0.0f) {
        m_idleTime += l != 0.0f ? t * 0.2f : t;
        m_walk = m_push;
        m_heading = m_sums;
    } else if (m_speed > 0.1f) {
        m_idleTime = 0.0f;
    }
    // Only a push more than 0.7 pi (126 degrees) off the walk counts as pulling back. Beyond 0.1
    // of idle time the limit is pi, which acos does not exceed, so any push is accepted.
    const float k = m_idleTime > 0.1f ? 1.0f : 0.7f;
    if (l > 0.0f) {
        float c = u.x * m_walk.x + u.y * m_walk.y;
        // Outside -1 to 1 acos gives NaN. Rounding can lead there, and so can a first push, when
        // m_walk is not yet a unit vector.
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        if (std::acos(c) > k * std::numbers::pi_v<float>) {
            // Pulls add up until they exceed the speed: at speed 0.5, pulls of 0.2 stop the walk
            // on the third, at 0.6. An accepted push in between sets the sum back to zero.
            m_reversal += l;
            if (m_reversal > m_speed) m_speed = 0.0f;
            if (m_speed < 0.0f) m_speed = 0.0f;
        } else {
            m_reversal = 0.0f;
            // The gain is quadratic. From rest m_walk equals m_push, so a push of length 0.5 gives
            // d = 0.25 and a speed of 0.125; once walking, m_walk has length 1 and a push of 0.2
            // straight ahead adds 0.08.
            const float d = m_walk.x * m_push.x + m_walk.y * m_push.y;
            if (d != 0.0f) m_speed += 2.0f * d * d;
            const float m = m_speed > 0.0f ? 1.0f : 2.0f;
            m_walk = UnitOrZero(m_walk + m_push * m);
            m_heading = UnitOrZero(m_heading + m_sums * m);
        }
        // Spent moves are cleared, or the next frame would count them again.
        m_push = {0, 0};
        m_sums = {0, 0};
    }
    if (m_speed > m_maxSpeed) m_speed = m_maxSpeed;
    if (m_speed < -m_maxSpeed) m_speed = -m_maxSpeed;
    SendMotion({{m_walk.x * m_speed * t, m_walk.y * m_speed * t, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
}

void MouseinputWalk::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    ReadHelper(cfg);
    FinishHelper(cfg, scope);
    ClearInput();
    m_disabled = true;
}

void MouseinputWalk::Action(float frameTime) {
    if (GetMotionTarget() == nullptr || frameTime == 0.0f || m_disabled) return;
    WalkUpdate(frameTime);
    base::Globals().playerInput.mouseHeading[0] = m_heading.x;
    base::Globals().playerInput.mouseHeading[1] = m_heading.y;
}

void MouseinputCombat::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    ReadHelper(cfg);
    v3d_CUtilStr combatName, combatInfo;
    cfg.ExtractStr(combatName, combatInfo, "combat_name", true, {});
    FinishHelper(cfg, scope);
    m_combat = v3d_FrmFindActorReq(scope, combatInfo, combatName);
    ClearInput();
    m_focus = nullptr;
    m_directions = {};
    m_disabled = true;
}

void MouseinputCombat::Action(float frameTime) {
    if (GetMotionTarget() == nullptr || !m_focus || frameTime == 0.0f || m_disabled) return;
    WalkUpdate(frameTime);
    // m_heading.y was collected with a minus, so negating it restores the cursor's sign. A slow
    // walk still makes the call, with a zero direction.
    if (m_speed > 0.1f)
        AttackDirection(m_combat.Get(), m_focus.Get(), m_heading.x, -m_heading.y, m_directions);
    else
        AttackDirection(m_combat.Get(), m_focus.Get(), 0.0f, 0.0f, m_directions);
}

void MouseinputCombat::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    static constexpr v3d_FrmCmdRow<MouseinputCombat, v3d_CFrmActor*> kRows[] = {
        {"set_focus", [](MouseinputCombat& self, v3d_FrmCaller, v3d_CFrmActor* focus) { self.m_focus = focus; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) MouseInput::callActor(info, sender, cmd, param);
}

// ---------------------------------------------------------------------------------------------------
// Turning

void MouseinputFocus::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    ReadHelper(cfg);
    m_scale = cfg.ExtractFloat("mouse_scale", false, 2.0f);
    FinishHelper(cfg, scope);
    m_wanted = {0, 0};
    m_push = {0, 0};
}

void MouseinputFocus::call(V3D_FRM_SLOT_PARAMS()) {
    // Activating also reaches the helper, as every other command does.
    static constexpr v3d_FrmCmdRow<MouseinputFocus> kRows[] = {
        {"activate",
         [](MouseinputFocus& self, v3d_FrmCaller) {
             if (v3d_CFrmActor* pos = InputHelper_MainCharacterPosActor()) {
                 // The wanted direction starts at the character's present facing, +y of its own
                 // frame, so the first cursor move steers from there.
                 const v3d_CUtilQuat<float> q = self.TotalTransf(pos).q;
                 const v3d_CUtilVec3<float> forward = q.RotateVector({0.0f, 1.0f, 0.0f});
                 self.m_wanted = {forward.x, forward.y};
             }
         }},
    };
    v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd);
    InputHelper::call(info, sender, cmd);
}

void MouseinputFocus::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    const v3d_FrmNameRow* axis = v3d_FrmFindCmd(kCursorAxes, cmd);
    if (axis == nullptr) return InputHelper::callFloat(info, sender, cmd, param);
    const bool isX = axis == &kCursorAxes[0];
    if (!IsActive() || MouseCameraOn() || !std::isfinite(param)) return;
    const float s = param * (base::Globals().prefs.feedbackSensitivity + 0.5f);
    if (isX)
        m_push += GetFacingX(GetCamera()) * s;
    else
        m_push -= GetFacingZ(GetCamera()) * s;
}

void MouseinputFocus::ClearInput() {
    m_wanted = {0, 0};
    m_push = {0, 0};
}

void MouseinputFocus::Action(float frameTime) {
    if (GetMotionTarget() == nullptr || frameTime == 0.0f || base::Globals().prefs.controller != 1) return;
    // The old direction enters with length 1, so the scaled push decides how far it swings: from
    // (0, 1), a push of (0.5, 0) at scale 2 gives (1, 1), which is 45 degrees to the right.
    m_wanted += m_push * m_scale;
    m_push = {0, 0};
    if (m_wanted.x == 0.0f && m_wanted.y == 0.0f) return;
    m_wanted = UnitOrZero(m_wanted);
    const v3d_CUtilVec3<float> forward = TotalTransf(GetAvatar()).q.RotateVector({0.0f, 1.0f, 0.0f});
    const Vec2 f = UnitOrZero({forward.x, forward.y});
    float c = f.x * m_wanted.x + f.y * m_wanted.y;
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    float a = std::acos(c);
    // acos gives no side, the cross product does: facing (0, 1) and wanting (1, 0) gives 1, so the
    // turn becomes -90 degrees about z. All of it goes out in one frame.
    if (m_wanted.x * f.y - m_wanted.y * f.x > 0.0f) a = -a;
    const v3d_FrmTranslQuatf motion{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, std::sin(a * 0.5f), std::cos(a * 0.5f)}};
    if (motion.IsAllZero() || motion == v3d_FrmTranslQuatf::Identity()) return;
    SendMotion(motion);
}

}  // namespace input
