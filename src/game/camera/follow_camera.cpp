/*
 * Moves an eye along a rail and turns it towards a focus that trails one target or the midpoint of
 * two. Each Action adapts the follow time, moves the focus, steps along the path and then orients
 * the eye, in that order, because each stage uses the result of the one before. The place on the
 * rail is a distance along the sampled points, with a goal, a velocity and limits on both speed
 * and acceleration. Setting a target or activating the camera runs the same stages with a huge
 * time step, so that they land instead of gliding. Whatever the stages compute ends up in one
 * engine position, m_pos.
 */
#include "game/camera/follow_camera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "eng/interf/eng_state.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/camera/camera_state.h"
#include "game/nav/segment_geometry.h"
#include "game/world/position_register.h"
#include "game/world/save_game.h"
#include "mod/engobj/actor_refs.h"
#include "util/cont/array.h"

namespace camera {

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;
using Transf = v3d_CUtilTranslQuat<float>;

/// A time step that lands the focus and the path place at once.
constexpr float kLandAtOnce = 1000000.0f;
/// The largest lag of the focus that speeds its following up.
constexpr float kLargestLag = 10.0f;
/// Goals farther out than this (or not finite) leave the focus alone.
constexpr float kWorldBound = 10000.0f;
/// A focus that never moves follows this slowly.
constexpr float kFrozenFollowTime = 1000000000.0f;
/// A path candidate nearer the wanted distance than this is a hit.
constexpr float kHitTolerance = 0.001f;

struct ModeName {
    std::string_view text;
    Camera::MovementMode mode;
};
constexpr ModeName kModeNames[] = {
    {"fixed", Camera::MovementMode::Fixed},
    {"max_distance", Camera::MovementMode::Farthest},
    {"min_distance", Camera::MovementMode::Nearest},
    {"set_distance", Camera::MovementMode::KeepDistance},
};

// An empty or unknown name falls back to KeepDistance, which is therefore also the mode when the
// parameter is left out.
Camera::MovementMode ModeOf(const v3d_CUtilStr& text) {
    for (const ModeName& m : kModeNames)
        if (text.View() == m.text) return m.mode;
    return Camera::MovementMode::KeepDistance;
}

Vec3 TranslationOf(v3d_CEngPos* pos) {
    return pos->GetTotalTransf().t;
}

bool InsideWorld(const Vec3& v) {
    // The test is negated so that NaN, for which both comparisons are false, is rejected too.
    for (const float c : {v.x, v.y, v.z})
        if (!(c >= -kWorldBound && c <= kWorldBound)) return false;
    return true;
}

/// The points of segment a -> b at distance r from the centre: one or two, or the segment's point
/// nearest the centre when the sphere misses it.
int SegmentSphere(const Vec3& a, const Vec3& b, const Vec3& centre, float r, Vec3 (&out)[2]) {
    // Puts a + d * t into the sphere's equation and solves A t² + B t + C = 0. For a = 0, b = 10
    // and centre = 5 on the x axis with r = 3: A = 100, B = -100, C = 16, disc = 3600, so t is 0.8
    // and 0.2 and the points are x = 8 and x = 2.
    const Vec3 d = b - a;
    const float A = d.GetSquaredLength();
    const float B = 2.0f * (a - centre).Dot(d);
    const float C = centre.GetSquaredLength() + a.GetSquaredLength() - 2.0f * centre.Dot(a) - r * r;
    // A segment without length would divide by zero below, so it is sent to the nearest-point
    // case. FindPathPosition passes one first, as its walk begins with prev on the first point.
    const float disc = A <= 0.0f ? -1.0f : B * B - 4.0f * A * C;
    if (disc < 0.0f) {
        out[0] = nav::ClosestPointOnSegment(a, b, centre);
        return 1;
    }
    if (disc == 0.0f) {
        out[0] = a + d * std::clamp(-B / (2.0f * A), 0.0f, 1.0f);
        return 1;
    }
    const float root = std::sqrt(disc);
    // Clamping moves a crossing outside the segment to its end, so a returned point need not lie
    // at distance r; the caller measures the error again. If both clamp to the same end, one point
    // is reported.
    out[0] = a + d * std::clamp((root - B) / (2.0f * A), 0.0f, 1.0f);
    out[1] = a + d * std::clamp((-B - root) / (2.0f * A), 0.0f, 1.0f);
    return out[0] == out[1] ? 1 : 2;
}

// A name missing from the save leaves the value as it was, so callers set the default first.
void ReadBool(const world::SaveGame& save, const char* name, bool& out) {
    int value = 0;
    if (save.ReadInt(name, value)) out = value != 0;
}

}  // namespace

void Camera::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr eyeActor, eyeActorInfo, stateName, stateInfo;
    v3d_CUtilArray<float> pathValues;
    cfg.Name();
    cfg.ExtractStr(eyeActor, eyeActorInfo, "eye_actor", false, {});
    const v3d_CUtilStr eyeName = cfg.ExtractStr("eye_name", false, {});
    m_minDistance = cfg.ExtractFloat("min_distance", false, 0.0f);
    m_maxDistance = cfg.ExtractFloat("max_distance", false, 0.0f);
    m_maxVelocity = cfg.ExtractFloat("max_velocity", false, 10.0f);
    m_maxAcceleration = cfg.ExtractFloat("max_acceleration", false, 10.0f);
    m_maxDeceleration = cfg.ExtractFloat("max_deceleration", false, 10.0f);
    m_targetPositionSlack = cfg.ExtractFloat("targetpositionslack", false, 0.5f);
    m_targetFollowTime = cfg.ExtractFloat("targetfollowtime", false, 0.5f);
    StoreFov(cfg.ExtractFloat("fov_horiz", false, kDefaultFov));
    m_movementMode = ModeOf(cfg.ExtractStr("movement_mode", false, {}));
    cfg.ExtractStr(stateName, stateInfo, "state", true, {});
    cfg.ExtractFloatArray(pathValues, "path", false);
    m_useRollInfo = cfg.ExtractBool("use_roll_info", false, false);
    cfg.Finish();

    if (!eyeActor.IsEmpty()) {
        const v3d_FrmActorPtr actor = CameraFindConfiguredActor(scope, eyeActorInfo, eyeActor);
        if (actor) m_pos = v3d_ModEngUtilSelectPosObj(eyeActorInfo, this, actor.Get(), eyeName);
    }
    // Reached without an eye actor or when it yields no position: the camera then makes its own in
    // the configured state.
    if (!m_pos) {
        const v3d_CUtilPtr<v3d_CEngState> state =
            v3d_ModEngObjStateOf(*this, stateInfo, CameraFindConfiguredActor(scope, stateInfo, stateName));
        if (state) {
            m_pos = state->NewPos({}, {});
            // The identity gives the position a rotation; UpdateOrientation leaves positions with
            // a zero quaternion alone.
            m_pos->SetTransf(Transf::Identity());
            m_pos->SetEnable(true);
        }
    }
    // Without a position the actor is neither set active nor registered.
    if (!m_pos) return;

    SetCameraTarget(nullptr);
    SetActorState(v3d_FrmActorState::Active);
    cfg.Register(m_entry);
    if (pathValues.GetCount() == 0) {
        // With no rail there is nothing to search, so Fixed replaces any configured mode; PathStep
        // then returns before it touches the position.
        m_movementMode = MovementMode::Fixed;
        return;
    }
    const std::span<const float> values(pathValues.GetData(), static_cast<std::size_t>(pathValues.GetCount()));
    // Seven floats make a key and an incomplete last key is dropped: 15 values give 2 keys.
    m_path.SetPoints(values, pathValues.GetCount() / 7, GetMsgHandler());
    m_pos->SetTransf(m_path.Evaluate(0.0f));
    m_pos->IncJumpCount();
}

v3d_CUtilPtr<v3d_CEngPos> Camera::GetPos(v3d_CFrmActor*) {
    return m_pos;
}

void Camera::Action(float frameTime) {
    // Cleared even while the camera is off, so a jump made while off counts only until the next
    // Action.
    m_jumpedWhileOff = false;
    if (!m_active) return;
    if (IsFovDirty()) ApplyFov();
    UpdateFollowTime();
    UpdateFocus(frameTime);
    PathStep(frameTime);
    UpdateOrientation();
    const CameraControl* control = CameraControl::Find();
    // During a blend the active camera shows the blended transformation, so it is written last,
    // over the result of the stages above.
    if (control != nullptr && control->IsBlending() && camera::GetActiveCamera() == this && m_pos)
        m_pos->SetTransf(control->GetBlendTransf());
}

void Camera::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    static constexpr v3d_FrmCmdRow<Camera, v3d_CFrmActor*> kRows[] = {
        {"set_camera_target", [](Camera& self, v3d_FrmCaller, v3d_CFrmActor* actor) { self.SetCameraTarget(actor); }},
        {"set_second_camera_target",
         [](Camera& self, v3d_FrmCaller, v3d_CFrmActor* actor) { self.SetSecondCameraTarget(actor); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) CameraBase::callActor(info, sender, cmd, param);
}

// Drops both targets first, so a second target has to be set after the first. A null actor, or one
// without a position, leaves the camera untargeted.
void Camera::SetCameraTarget(v3d_CFrmActor* actor) {
    m_target = nullptr;
    m_secondTarget = nullptr;
    if (auto* posActor = dynamic_cast<v3d_CModEngUtilPosBase*>(actor)) {
        const v3d_CUtilPtr<v3d_CEngPos> pos = posActor->GetPos(this);
        if (pos) m_target = pos.Get();
    }
    if (v3d_CEngPos* target = m_target.Get()) SetFocus(TranslationOf(target));
    // Lands the path place and the orientation for the new focus at once; on an inactive camera it
    // does nothing beyond clearing the jump flag.
    Action(kLandAtOnce);
}

void Camera::SetSecondCameraTarget(v3d_CFrmActor* actor) {
    m_secondTarget = nullptr;
    if (actor == nullptr) return;
    auto* posActor = dynamic_cast<v3d_CModEngUtilPosBase*>(actor);
    const v3d_CUtilPtr<v3d_CEngPos> pos = posActor != nullptr ? posActor->GetPos(this) : nullptr;
    if (!pos) return;
    m_secondTarget = pos.Get();
    // Without a first target there is no midpoint: the second waits for one.
    if (v3d_CEngPos* target = m_target.Get()) SetFocus((TranslationOf(target) + TranslationOf(pos.Get())) * 0.5f);
    Action(kLandAtOnce);
}

// Puts the place at the start and only sets the goal at the end; later PathStep calls do the
// travelling. In the Farthest and Nearest modes PathStep picks its own goal instead.
void Camera::RunPath() {
    if (m_path.GetPoints().empty()) return;
    SetDistance(0.0f, true);
    SetDistance(m_path.GetLength(), false);
}

// Returns the distance still to travel, which is 0 after a jump. Positions outside the path are
// clamped to its ends.
float Camera::SetDistance(float position, bool jump) {
    m_pathTargetPos = std::clamp(position, 0.0f, m_path.GetLength());
    if (jump) {
        m_pathPos = m_pathTargetPos;
        m_pathVel = 0.0f;
        if (m_active) {
            UpdateOrientation();
        } else {
            // Tells Activate to skip its landing step. After RunPath on an inactive camera that
            // step would carry the place straight to the path's end.
            m_jumpedWhileOff = true;
        }
    }
    return std::fabs(m_pathPos - m_pathTargetPos);
}

float Camera::GetSpeed() const {
    return std::fabs(m_pathVel);
}

float Camera::GetMaxSpeed() const {
    return m_maxVelocity;
}

float Camera::GetMaxAcceleration() const {
    return m_maxAcceleration;
}

void Camera::Activate() {
    ApplyFov();
    m_active = true;
    UpdateFollowTime();
    const CameraControl* control = CameraControl::Find();
    // While a blend runs the focus is not landed, and later Action calls let it glide from where
    // it is.
    if (control == nullptr || !control->IsBlending()) UpdateFocus(kLandAtOnce);
    if (!m_jumpedWhileOff) PathStep(kLandAtOnce);
    UpdateOrientation();
}

void Camera::Deactivate() {
    m_active = false;
}

bool Camera::FocusGoal(Vec3& goal) const {
    v3d_CEngPos* target = m_target.Get();
    if (target == nullptr) return false;
    goal = TranslationOf(target);
    if (v3d_CEngPos* second = m_secondTarget.Get()) goal = (goal + TranslationOf(second)) * 0.5f;
    return true;
}

// Sets the follow time from the lag behind the first target, with hysteresis. Below a tenth of the
// slack the focus freezes; from there up to the slack the rate stays as it was, so a frozen focus
// waits until the lag exceeds the slack. Beyond that the rate grows with the lag.
void Camera::UpdateFollowTime() {
    v3d_CEngPos* target = m_target.Get();
    if (target == nullptr) return;
    const float d = std::min((GetFocus() - TranslationOf(target)).GetLength(), kLargestLag);
    const float maxRate = m_targetFollowTime > 0.0f ? 1.0f / m_targetFollowTime : 1000000.0f;
    const float minRate = maxRate * 0.01f;
    const float slack = m_targetPositionSlack;
    float rate = 1.0f / m_followTime;
    if (slack <= 0.0f) {
        rate = maxRate;
    } else if (d < slack * 0.1f) {
        rate = 0.0f;
    } else if (d > slack) {
        // With slack 0.5 and follow time 0.5 the rates run from 0.02 to 2: a lag of 0.75 wants
        // 1.01, and a lag of 1 reaches the full 2. Taking the larger of wanted and present rate
        // keeps the focus from slowing down while it catches up.
        const float wanted = (d - slack) / slack * (maxRate - minRate) + minRate;
        rate = std::min(std::max(wanted, rate), maxRate);
    }
    // The stored time must never be 0 or infinite, because the next call takes its reciprocal.
    m_followTime = rate == 0.0f ? kFrozenFollowTime : 1.0f / rate;
}

void Camera::UpdateFocus(float frameTime) {
    Vec3 goal;
    if (!FocusGoal(goal) || !InsideWorld(goal)) return;
    const float k = m_followTime * 0.5f;
    // Covers a share of the gap per step: with follow time 0.5, k is 0.25 and a frame of 0.05
    // closes a fifth of it. Capping the share at 1 prevents overshoot.
    const float f = k > frameTime ? frameTime / k : 1.0f;
    SetFocus(GetFocus() + (goal - GetFocus()) * f);
}

void Camera::PathStep(float frameTime) {
    m_prevPathTargetPos = m_pathTargetPos;
    switch (m_movementMode) {
        // No path point is expected at this distance, so the smallest error picks the farthest
        // one; a distance of 0 picks the nearest in the same way.
        case MovementMode::Farthest: m_pathTargetPos = FindPathPosition(1000000.0f, m_pathPos); break;
        case MovementMode::Nearest: m_pathTargetPos = FindPathPosition(0.0f, m_pathPos); break;
        case MovementMode::KeepDistance: {
            const float d = (m_path.Evaluate(m_pathPos).t - GetFocus()).GetLength();
            // Stays negative inside the band, which leaves the earlier goal in place. Outside it,
            // the goal is the band's nearer edge.
            float wanted = -1.0f;
            if (d < m_minDistance) {
                wanted = m_minDistance;
            } else if (d > m_maxDistance) {
                wanted = m_maxDistance;
            }
            if (wanted >= 0.0f) m_pathTargetPos = FindPathPosition(wanted, m_pathPos);
            break;
        }
        case MovementMode::Fixed:
            if (m_path.GetKeys().empty() || m_path.GetPoints().empty()) return;
            break;
    }
    if (m_pathPos == m_pathTargetPos) {
        m_pathTargetVel = 0.0f;
    } else {
        m_pathTargetVel = m_pathTargetPos > m_pathPos ? m_maxVelocity : -m_maxVelocity;
    }
    if (m_pathVel != m_pathTargetVel) {
        m_pathVel += m_pathTargetVel > m_pathVel ? m_maxAcceleration * frameTime : -m_maxAcceleration * frameTime;
        m_pathVel = std::clamp(m_pathVel, -m_maxVelocity, m_maxVelocity);
    }
    const float remaining = m_pathTargetPos - m_pathPos;
    const bool sameSign = (m_pathVel > 0.0f && remaining > 0.0f) || (m_pathVel < 0.0f && remaining < 0.0f);
    // v² / (2a) is the stopping distance. At speed 10 and deceleration 10 it is 5; with 3.2 left
    // the speed is cut to sqrt(2 * 10 * 3.2) = 8, the fastest from which the camera can still stop
    // at the goal.
    if (sameSign && m_pathVel * m_pathVel / (2.0f * m_maxDeceleration) > std::fabs(remaining)) {
        m_pathTargetVel = 0.0f;
        m_pathVel = std::copysign(std::sqrt(2.0f * m_maxDeceleration * std::fabs(remaining)), m_pathVel);
    }
    m_pathVel = std::clamp(m_pathVel, -m_maxVelocity, m_maxVelocity);
    const float next = m_pathPos + m_pathVel * frameTime;
    const bool passes = (m_pathPos >= m_pathTargetPos && m_pathTargetPos >= next) ||
                        (m_pathPos <= m_pathTargetPos && m_pathTargetPos <= next);
    if (m_pathVel != 0.0f && passes) {
        // Landing exactly on the goal rather than near it is what lets the equality test above
        // report arrival and prevents swinging around the goal.
        m_pathPos = m_pathTargetPos;
        m_pathVel = 0.0f;
    } else {
        m_pathPos = next;
    }
    if (m_pos) m_pos->SetTransf(m_path.Evaluate(m_pathPos));
}

// Walks the points, adding up their distances, and returns the place whose distance to the focus
// fits best. Among exact hits the one closest to the current place along the path wins, so the
// camera does not leap to an equally good spot elsewhere. Without a hit the smallest error
// decides, and the first one found wins a tie.
float Camera::FindPathPosition(float distance, float current) const {
    const std::vector<Transf>& points = m_path.GetPoints();
    if (points.empty()) return 0.0f;
    const Vec3 focus = GetFocus();
    Vec3 prev = points.front().t;
    float length = 0.0f;
    float bestError = std::numeric_limits<float>::infinity();
    float bestPos = 0.0f;
    bool hit = false;
    float hitPos = 0.0f;
    for (const Transf& point : points) {
        length += (point.t - prev).GetLength();
        Vec3 candidates[2];
        const int count = SegmentSphere(prev, point.t, focus, distance, candidates);
        for (int c = 0; c < count; ++c) {
            // The length already includes the whole segment, so the part behind the candidate is
            // taken off: a segment ending at 12 with the candidate 2 before its end gives 10.
            const float pos = length - (point.t - candidates[c]).GetLength();
            const float error = std::fabs((candidates[c] - focus).GetLength() - distance);
            if (error < bestError) {
                bestError = error;
                bestPos = pos;
            }
            if (error < kHitTolerance && (!hit || std::fabs(pos - current) < std::fabs(hitPos - current))) {
                hit = true;
                hitPos = pos;
            }
        }
        prev = point.t;
    }
    return hit ? hitPos : bestPos;
}

// Turns the position towards the focus, or along the rail when there is no target, and remembers
// both what it found and what it wrote.
void Camera::UpdateOrientation() {
    if (!m_pos) return;
    const Transf local = m_pos->GetTransf();
    Transf total = m_pos->GetTotalTransf();
    // A position that was never placed has no rotation to turn.
    if (local.q.IsZero() || total.q.IsZero()) return;
    // If the position still holds the last result, that turn is taken out and the unturned
    // transformation put back under the same parent. Otherwise an untargeted camera would take its
    // own turned axes as the rail's and turn further on each call. A different value means
    // something else has placed the position, and it becomes the new base.
    if (m_oriented && local == m_orientedLocal) {
        total = total.Concat(local.GetInverse()).Concat(m_unturnedLocal);
    } else {
        m_unturnedLocal = local;
    }
    const Vec3 eye = total.t;
    SetEye(eye);
    Quat rotation = m_pos->GetTotalTransf().q;
    const bool targeted = m_target.Get() != nullptr;
    // Without a target the focus is one unit ahead along the rail's +y, so the look rotation below
    // faces the direction of travel.
    if (!targeted) SetFocus(total.TransformPoint({0.0f, 1.0f, 0.0f}));
    if (!targeted && m_useRollInfo) {
        // The path's forward (+y) becomes the view direction (+z), its up (+z) the camera's -y.
        const float half = 0.70710678f;
        // The right-hand factor is a turn of -90 degrees about x, half being the sine and cosine
        // of 45 degrees.
        rotation = (total.q * Quat{-half, 0.0f, 0.0f, half}).GetNormalized();
    } else {
        CameraLookRotation(GetFocus() - eye, rotation);
    }
    Transf result{eye, rotation};
    if (m_pos->GetParentCount() > 0) {
        if (v3d_CEngPos* parent = m_pos->GetParentAt(0)) {
            const Transf p = parent->GetTotalTransf();
            const Quat inverse = p.q.GetInverse();
            // SetTransf takes a transformation relative to the parent, so the world result is
            // brought into the first parent's space.
            result = {inverse.RotateVector(eye - p.t), inverse * rotation};
        }
    }
    // A result with NaN or infinity is dropped, and the position keeps its last transformation.
    if (!result.IsFinite()) return;
    m_pos->SetTransf(result);
    m_orientedLocal = result;
    m_oriented = true;
}

void Camera::Save(world::SaveGame& save) {
    CameraBase::Save(save);
    save.SetFloat("currfoltime", m_followTime);
    save.SetInt("scptpwctf", m_jumpedWhileOff ? 1 : 0);
    save.SetInt("active", m_active ? 1 : 0);
    save.SetFloat("pathtarpos", m_pathTargetPos);
    save.SetFloat("pathtarvel", m_pathTargetVel);
    save.SetFloat("curpathpos", m_pathPos);
    save.SetFloat("curvel", m_pathVel);
    save.SetFloat("prevpathtarpos", m_prevPathTargetPos);
    const v3d_CEngPos* target = m_target.Get();
    const world::PositionRegister* positions = world::PositionRegister::Find();
    // The target is saved as a register handle, so an unregistered one is left out and is null
    // after loading.
    if (target != nullptr && positions != nullptr && positions->IsRegistered(target))
        save.SetInt("realtarpos", world::PositionRegister::HandleOf(target));
}

void Camera::Load(world::SaveGame& save) {
    CameraBase::Load(save);
    m_target = nullptr;
    // Defaults come before the reads. The follow time's must not be 0, as UpdateFollowTime divides
    // by it.
    m_followTime = 0.5f;
    m_jumpedWhileOff = false;
    m_active = false;
    m_pathTargetPos = m_pathTargetVel = m_pathPos = m_pathVel = m_prevPathTargetPos = 0.0f;
    CameraReadFloat(save, "currfoltime", m_followTime);
    ReadBool(save, "scptpwctf", m_jumpedWhileOff);
    ReadBool(save, "active", m_active);
    // These are distances along the rail, which is not restored here, so they only fit if the
    // actor was set up with the same path.
    CameraReadFloat(save, "pathtarpos", m_pathTargetPos);
    CameraReadFloat(save, "pathtarvel", m_pathTargetVel);
    CameraReadFloat(save, "curpathpos", m_pathPos);
    CameraReadFloat(save, "curvel", m_pathVel);
    CameraReadFloat(save, "prevpathtarpos", m_prevPathTargetPos);
    int handle = 0;
    const world::PositionRegister* positions = world::PositionRegister::Find();
    if (save.ReadInt("realtarpos", handle) && positions != nullptr) m_target = positions->GetPosition(handle);
}

}  // namespace camera
