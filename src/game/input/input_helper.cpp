/*
 * Turns a stick or movement vector, read relative to the camera, into attack direction commands,
 * and gives input helpers their shared set-up and actor calls. ReadHelper stores the names that
 * FinishHelper then resolves into the motion target, avatar and camera, so it must run first.
 * Facings come from an actor's total transform, flattened to the ground plane x/y, with a zero
 * vector meaning "no direction" throughout. AttackDirection compares such vectors and reports only
 * changes of direction, remembered in the state its caller passes in.
 */
#include "game/input/input_helper.h"

#include <cmath>
#include <numbers>

#include "frm/actor/cmd_table.h"
#include "game/base/ports.h"
#include "game/world/position_base.h"

namespace input {

namespace {

using Vec2 = v3d_CUtilVec2<float>;

Vec2 UnitOrZero(Vec2 v) {
    const float length = v.GetLength();
    // The negated comparison also catches a NaN length, which would pass a plain test for zero or
    // less.
    if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, 0.0f};
    return {v.x / length, v.y / length};
}

// 1 and 2 are values of the forward/back slot, 3 and 4 of the left/right slot; 0 gives null, for
// which no command is sent.
const char* DirectionName(int state) {
    switch (state) {
        case 1: return "attack_forward";
        case 2: return "attack_back";
        case 3: return "attack_left";
        case 4: return "attack_right";
        default: return nullptr;
    }
}

}  // namespace

// Expects unit vectors, as the dot product is used directly as the cosine. The result is positive
// when b lies counterclockwise of a: (1,0) to (0,1) gives +pi/2; exactly opposite vectors give
// +pi.
float InputHelper_SignedAngle(const Vec2& a, const Vec2& b) {
    float c = a.x * b.x + a.y * b.y;
    // Rounding can push the product of two unit vectors just past 1, where acos returns NaN.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    const float angle = std::acos(c);
    return b.x * a.y - b.y * a.x > 0.0f ? -angle : angle;
}

v3d_CFrmActor* InputHelper_MainCharacterPosActor() {
    auto* character = dynamic_cast<world::PositionBase*>(base::MainCharacter().GetMainCharacter());
    // Null both when there is no main character and when it is not a PositionBase.
    return character != nullptr ? character->GetPosActor() : nullptr;
}

void InputHelper::ReadHelper(v3d_CFrmConfig& cfg) {
    cfg.Name();
    cfg.ExtractStr(m_motionName, m_motionInfo, "motion_target", true, {});
    m_motionCmd = cfg.ExtractStr("motion_cmd", true, "add_motion");
    cfg.ExtractStr(m_avatarName, m_avatarInfo, "avatar_name", true, {});
    cfg.ExtractStr(m_cameraName, m_cameraInfo, "camera_name", true, {});
}

void InputHelper::FinishHelper(v3d_CFrmConfig& cfg, v3d_CFrmAdmin* scope) {
    cfg.Finish();
    cfg.Register(m_entry);
    m_motionTarget = v3d_FrmFindActorReq(scope, m_motionInfo, m_motionName);
    m_avatar = v3d_FrmFindActorReq(scope, m_avatarInfo, m_avatarName);
    m_camera = v3d_FrmFindActorReq(scope, m_cameraInfo, m_cameraName);
}

void InputHelper::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<InputHelper> kRows[] = {
        {"activate", [](InputHelper& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Active); }},
        {"deactivate", [](InputHelper& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Deactive); }},
        {"clear_input", [](InputHelper& self, v3d_FrmCaller) { self.ClearInput(); }},
    };
    // Commands outside the table go on to the base class.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void InputHelper::SendMotion(const v3d_FrmTranslQuatf& motion) {
    v3d_CFrmActor* target = m_motionTarget.Get();
    if (target == nullptr) return;
    // A local copy, so the argument does not refer to the member while the target runs.
    const v3d_CUtilStr command = m_motionCmd;
    const v3d_CFrmActorHold hold(target);
    target->callTranslquatf(GetName(), this, command, motion);
}

v3d_FrmTranslQuatf InputHelper::TotalTransf(v3d_CFrmActor* actor) {
    // The all-zero quaternion is no rotation; the facing methods test for it to tell a missing
    // actor from an unrotated one.
    if (actor == nullptr) return {{0, 0, 0}, {0, 0, 0, 0}};
    const v3d_CFrmActorHold hold(actor);
    return actor->translquatfCall(GetName(), this, "get_totaltransf");
}

InputHelper::Vec2 InputHelper::GetFacingX(v3d_CFrmActor* actor) {
    const v3d_FrmTranslQuatf transf = TotalTransf(actor);
    if (transf.q.IsZero()) return {0.0f, 0.0f};
    const v3d_CUtilVec3<float> axis = transf.q.RotateVector({1.0f, 0.0f, 0.0f});
    return UnitOrZero({axis.x, axis.y});
}

InputHelper::Vec2 InputHelper::GetFacingZ(v3d_CFrmActor* actor) {
    const v3d_FrmTranslQuatf transf = TotalTransf(actor);
    if (transf.q.IsZero()) return {0.0f, 0.0f};
    const v3d_CUtilVec3<float> axis = transf.q.RotateVector({0.0f, 0.0f, 1.0f});
    // Dropping z leaves nothing of a vertical axis: an unrotated actor's Z axis is (0,0,1) and
    // gives (0,0).
    return UnitOrZero({axis.x, axis.y});
}

void InputHelper::AttackDirection(v3d_CFrmActor* combat, v3d_CFrmActor* focus, float x, float y,
                                  AttackDirectionState& state) {
    if (combat == nullptr || !m_avatar || !m_camera) return;
    const v3d_CFrmActorHold combatHold(combat);
    const v3d_FrmTranslQuatf avatar = TotalTransf(m_avatar.Get());
    v3d_CUtilVec3<float> d;
    if (focus != nullptr) {
        d = TotalTransf(focus).t - avatar.t;
    } else {
        const v3d_CUtilQuat<float>& q = avatar.q;
        // The avatar's local Y axis turned by its rotation, so without a focus the reference is
        // its own facing; no rotation gives (0,1,0).
        d = {2.0f * (q.x * q.y - q.w * q.z), q.w * q.w - q.x * q.x + q.y * q.y - q.z * q.z,
             2.0f * (q.y * q.z + q.w * q.x)};
    }
    Vec2 w{0.0f, 0.0f};
    if (std::fabs(x) > 0.1f || std::fabs(y) > 0.1f) {
        const Vec2 fx = GetFacingX(m_camera.Get());
        const Vec2 fz = GetFacingZ(m_camera.Get());
        // Negative y points along the camera's Z axis: with fx (1,0) and fz (0,1), the input
        // (0,-1) gives w (0,1).
        w = UnitOrZero({fx.x * x - fz.x * y, fx.y * x - fz.y * y});
    }
    int forwardBack = 0, leftRight = 0;
    // A reference straight up or down has no ground direction: it gives none.
    const Vec2 e = UnitOrZero({d.x, d.y});
    if (w.GetLength() > 0.05f && (e.x != 0.0f || e.y != 0.0f)) {
        constexpr float kQuarter = std::numbers::pi_v<float> / 4.0f;
        constexpr float kThreeQuarters = 3.0f * std::numbers::pi_v<float> / 4.0f;
        float c = w.x * e.x + w.y * e.y;
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        float a = std::acos(c);
        // Negative means w lies clockwise of the reference, to its right: w (1,0) against e (0,1)
        // gives -pi/2, so attack_right.
        if (w.x * e.y - e.x * w.y > 0.0f) a = -a;
        // The four ranges do not overlap, so at most one slot is set; exact diagonals at 45
        // degrees count as forward, those at 135 as sideways.
        if (a >= -kQuarter && a <= kQuarter) forwardBack = 1;
        if (a > kThreeQuarters || a < -kThreeQuarters) forwardBack = 2;
        if (a > kQuarter && a <= kThreeQuarters) leftRight = 3;
        if (a >= -kThreeQuarters && a < -kQuarter) leftRight = 4;
    }
    // Within a slot the old direction is released before the new one is pressed, and an unchanged
    // one sends nothing.
    const auto change = [&](int& stored, int wanted) {
        if (wanted == stored) return;
        if (const char* old = DirectionName(stored)) combat->callInt(GetName(), this, old, 0);
        if (const char* now = DirectionName(wanted)) combat->callInt(GetName(), this, now, 1);
        stored = wanted;
    };
    // The slots change one after the other, so going from forward to left sends attack_left 1
    // before attack_forward 0.
    change(state.leftRight, leftRight);
    change(state.forwardBack, forwardBack);
    // Sent on each pass that gets here, also as a zero vector when the input is inside the dead
    // zone.
    combat->callVec3f(GetName(), this, "attack_vector", {w.x, w.y, 0.0f});
}

}  // namespace input
