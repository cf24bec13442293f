/*
 * Moves a camera around the main character one step at a time. Each Update reads the character's
 * transformation, snaps the camera behind it after a long jump, refreshes the state flags and the
 * assist, finds a desired eye in Placement and lets Smooth carry the real eye toward it. The
 * transformations of the camera, the character and the desired eye are stored last, because the
 * steps before compare new values with those of the previous update. The tuning comes from the
 * shared camera state.
 */
#include "game/camera/action_camera.h"

#include <algorithm>
#include <cmath>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/character/character.h"
#include "game/character/combat_control.h"
#include "game/nav/segment_geometry.h"
#include "game/world/position_base.h"
#include "game/world/save_game.h"
#include "mod/engobj/actor_refs.h"

namespace camera {

using nav::NormalisedOrZero;

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;
using Transf = ActionCamera::Transf;

constexpr float kPi = 3.1415f;
/// Camera input beyond this turns the camera.
constexpr float kInputThreshold = 0.2f;
/// The character moves when it goes farther than this in an update (never after a snap) ...
constexpr float kMoveEpsilon = 0.000001f;
/// ... and moves "this frame" above this speed.
constexpr float kMovingSpeed = 0.1f;
/// The automatic swing behind the character, and the path-mode assist's turn and side thresholds.
constexpr float kAssistAngle = 0.167f * kPi;
constexpr float kPathAssistTurnAngle = 1.3744062f;
// About 67.5 degrees. It is smaller than the turn angle, so the player is kept from turning
// farther away before the assist itself begins to turn the camera.
constexpr float kPathAssistSideAngle = 1.1780624f;
constexpr float kIdleBeforeAssist = 0.5f;
/// The heights move only when they are farther than this from their settings.
constexpr float kHeightSlack = 0.05f;
/// The wall cast starts this far out from the character's vertical line, with this radius, and the eye
/// stays at least this far beyond its start.
constexpr float kWallCastStart = 0.1f;
constexpr float kWallCastRadius = 0.1f;
constexpr float kWallNearest = 0.15f;
constexpr float kNoHit = 1000.0f;
/// A pitched camera keeps at least this much floor clearance.
constexpr float kPitchedFloorClearance = 0.3f;
/// An eye hidden from the focus longer than this while the character moves jumps to its place.
constexpr float kLongestOcclusion = 0.1f;
/// A focus nearer the eye than this is looked at from farther back.
constexpr float kNearestLook = 1.2f;
constexpr float kPlaceStep = 0.001f;

constexpr int kFloorKind = 0x1;
constexpr int kWallKind = nav::kCollisionGeometryKind;

Vec3 Horizontal(const Vec3& v) {
    return {v.x, v.y, 0.0f};
}

/// The angle in the ground plane from direction a to direction b, positive counter-clockwise seen
/// from above; 0 when either has no horizontal extent.
float SignedHeadingAngle(const Vec3& a, const Vec3& b) {
    const Vec3 na = NormalisedOrZero(Horizontal(a));
    const Vec3 nb = NormalisedOrZero(Horizontal(b));
    if (na.IsZero() || nb.IsZero()) return 0.0f;
    const float angle = std::acos(std::clamp(na.Dot(nb), -1.0f, 1.0f));
    // The cross product's z gives the side: from +x to +y it is 1, so the result is +pi/2; from +y
    // to +x it is -1, so -pi/2.
    return na.x * nb.y - na.y * nb.x < 0.0f ? -angle : angle;
}

/// The character's facing: its local +y, normalised.
Vec3 Facing(const Transf& c) {
    return NormalisedOrZero(c.q.RotateVector({0.0f, 1.0f, 0.0f}));
}

bool Beyond(float value) {
    return value > kInputThreshold || value < -kInputThreshold;
}

// Writes the position x, y, z and then the rotation x, y, z, w, the order CameraReadTransf
// expects. Without the clear, floats already in the field would stay in front of the new ones.
void WriteTransf(world::SaveGame& save, const char* name, const Transf& t) {
    v3d_CUtilQlmField* field = save.GetOrAddField(name);
    field->m_Floats.Clear();
    for (const float f : {t.t.x, t.t.y, t.t.z, t.q.x, t.q.y, t.q.z, t.q.w}) field->m_Floats.PushBack(f);
}

void ReadBool(const world::SaveGame& save, const char* name, bool& out) {
    int value = 0;
    if (save.ReadInt(name, value)) out = value != 0;
}

struct SettingField {
    const char* name;
    float ActionCameraSettings::*value;
};
constexpr SettingField kSettingFields[] = {
    {"mindist", &ActionCameraSettings::minDist},           {"maxdist", &ActionCameraSettings::maxDist},
    {"mindistfloor", &ActionCameraSettings::minDistFloor}, {"maxdistfloor", &ActionCameraSettings::maxDistFloor},
    {"floorhei", &ActionCameraSettings::floorHeight},      {"camhei", &ActionCameraSettings::cameraHeight},
    {"sprconst", &ActionCameraSettings::springConst},      {"dampconst", &ActionCameraSettings::dampConst},
    {"pullbeh", &ActionCameraSettings::pullBehind},
};

const ActionCameraSettings& Settings() {
    return CameraState().actionSettings;
}

}  // namespace

/// What one update knows of the character: its transformation, the focus (A) and the eye's base (B)
/// above it, its facing, and whether it moved.
struct ActionCamera::Frame {
    Transf c;
    Vec3 focus;
    Vec3 base;
    Vec3 facing;
    bool moved = false;
};

ActionCamera::ActionCamera() {
    m_focusHeight = Settings().floorHeight;
    m_cameraHeight = Settings().cameraHeight;
}

ActionCamera* ActionCamera::Current() noexcept {
    CameraProcessState* state = base::GameSingleton<CameraProcessState>::Find();
    return state != nullptr ? dynamic_cast<ActionCamera*>(state->actionCamera.Get()) : nullptr;
}

void ActionCamera::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr stateName, stateInfo;
    cfg.Name();
    cfg.ExtractStr(stateName, stateInfo, "state", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    // When no state results, m_state and m_pos stay null: the camera still computes its
    // transformations, but CastStack returns null and the collision steps do nothing.
    m_state = v3d_ModEngObjStateOf(*this, stateInfo, CameraFindConfiguredActor(scope, stateInfo, stateName));
    if (m_state) {
        m_pos = m_state->NewPos(GetName(), GetName());
        m_pos->SetEnable(true);
    }
    CameraState().actionCamera = this;
    SetActorState(v3d_FrmActorState::Active);
}

v3d_CUtilPtr<v3d_CEngPos> ActionCamera::GetPos(v3d_CFrmActor*) {
    return m_pos;
}

void ActionCamera::Activate() {
    ApplyFov();
}

void ActionCamera::Action(float frameTime) {
    Update(frameTime);
}

// "update" repeats the frame time of the last Update, which is 0 before the first one. Commands
// outside the table go to the base class.
void ActionCamera::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<ActionCamera> kRows[] = {
        {"reset",
         [](ActionCamera& self, v3d_FrmCaller) {
             self.m_turnInput = 0.0f;
             self.m_pitchInput = 0.0f;
         }},
        {"update", [](ActionCamera& self, v3d_FrmCaller) { self.Update(self.m_frameTime); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) CameraBase::call(info, sender, cmd);
}

bool ActionCamera::CharacterTransf(Transf& out) {
    auto* character = dynamic_cast<world::PositionBase*>(base::MainCharacter().GetMainCharacter());
    if (character == nullptr) return false;
    const v3d_CUtilPtr<v3d_CEngPos> pos = character->GetEngPos();
    if (!pos) return false;
    out = pos->GetTotalTransf();
    return !out.q.IsZero() && out.IsFinite();
}

// A non-null result also proves that m_state is set, which the callers rely on when they
// dereference it for the collision scene.
v3d_CUtilMemStack* ActionCamera::CastStack() const {
    if (!m_state) return nullptr;
    v3d_CUtilMemStack* stack = GetEnv() != nullptr ? GetEnv()->GetMemStack() : nullptr;
    return stack != nullptr ? stack : m_state->GetMemStack();
}

void ActionCamera::Update(float frameTime) {
    m_frameTime = frameTime;
    Frame f;
    if (!CharacterTransf(f.c)) return;
    // m_targetTransf still holds the character's place from the last applied update. With a
    // minDist of 2, a move of 2.5 since then snaps the camera, while 1.5 is left to the normal
    // steps.
    const float jump = (f.c.t - m_targetTransf.t).GetLength();
    bool snapped = false;
    if (jump > Settings().minDist) {
        Snap(f.c);
        snapped = true;
    }
    // Built after the snap, because Snap resets both heights.
    f.focus = f.c.t + Vec3{0.0f, 0.0f, m_focusHeight};
    f.base = f.c.t + Vec3{0.0f, 0.0f, m_cameraHeight};
    f.facing = Facing(f.c);
    f.moved = !snapped && (f.c.t - m_targetTransf.t).GetLength() > kMoveEpsilon;
    // A step of zero time would make the speed threshold zero, so the flags and the timer keep
    // their values.
    if (frameTime > 0.0f) UpdateStateFlags(f);
    UpdateRotationAssist(f);
    const Vec3 desired = Placement(f);
    const Vec3 eye = Smooth(f, desired);
    const Transf result{eye, LookAt(eye, f.focus)};
    // The transformations are stored together or not at all, so after a rejected result the next
    // update measures from the last good ones.
    if (result.IsFinite() && desired.IsFinite()) {
        if (m_pos) {
            m_pos->SetTransf(result);
            m_pos->IncJumpCount();
        }
        m_cameraTransf = result;
        m_targetTransf = f.c;
        m_optimalTransf = {desired, result.q};
        SetEye(eye);
        SetFocus(f.focus);
    }
    // This class's Action does not call the base one, so a field of view marked by Load is applied
    // here.
    if (IsFovDirty()) ApplyFov();
}

// Puts the eye straight behind the character, midway in the band: 3 units back for minDist 2 and
// maxDist 4. All three transformations are replaced, so the spring and the movement test later in
// the same Update start from the new place.
void ActionCamera::Snap(const Transf& c) {
    if (c.q.IsZero()) return;
    const ActionCameraSettings& s = Settings();
    m_focusHeight = s.floorHeight;
    m_cameraHeight = s.cameraHeight;
    const Vec3 facing = Facing(c);
    const float dist = (s.minDist + s.maxDist) * 0.5f;
    const Vec3 focus = c.t + Vec3{0.0f, 0.0f, m_focusHeight};
    Vec3 eye = c.t - facing * dist + Vec3{0.0f, 0.0f, m_cameraHeight};
    PullInFromWall(focus, eye);
    KeepClearance(eye);
    const Transf result{eye, LookAt(eye, focus)};
    if (!result.IsFinite()) return;
    if (m_pos) {
        m_pos->SetTransf(result);
        m_pos->IncJumpCount();
    }
    m_cameraTransf = result;
    m_optimalTransf = result;
    m_targetTransf = c;
}

bool ActionCamera::ReadOpponent() {
    auto* character = dynamic_cast<character::Character*>(base::MainCharacter().GetMainCharacter());
    auto* combat = character != nullptr ? dynamic_cast<character::CombatControl*>(character->GetCombat()) : nullptr;
    if (combat == nullptr || combat->GetState() == character::CombatState::None) return false;
    character::CombatControl* target = combat->GetTarget();
    v3d_CFrmActor* targetPos = target != nullptr ? target->GetPosActor() : nullptr;
    if (targetPos == nullptr) return false;
    m_opponent = targetPos->translquatfCall(GetName(), this, "get_totaltransf").t;
    return true;
}

void ActionCamera::UpdateStateFlags(const Frame& f) {
    m_isInCombat = ReadOpponent();
    // Scaled by the step to act as a speed: at a step of 0.02, more than 0.002 units counts as
    // moving.
    m_targetIsMoving = (f.c.t - m_targetTransf.t).GetLength() > kMovingSpeed * m_frameTime;
    m_cameraIsBeingRotated = Beyond(m_turnInput);
    m_timeSinceRotate += m_frameTime;
    // Either one resets the timer, so it measures time spent standing without turn input.
    if (m_targetIsMoving || m_cameraIsBeingRotated) m_timeSinceRotate = 0.0f;
    // The lock holds back the automatic swing outside combat. A teleport sets it and combat clears
    // it; otherwise turning while standing sets it and walking without turning clears it. When
    // both happen, or neither, it keeps its value.
    if (m_cameraIsTeleported) {
        m_lockCameraPosition = true;
    } else if (m_isInCombat) {
        m_lockCameraPosition = false;
    } else if (!m_targetIsMoving && m_cameraIsBeingRotated) {
        m_lockCameraPosition = true;
    } else if (m_targetIsMoving && !m_cameraIsBeingRotated) {
        m_lockCameraPosition = false;
    }
    m_cameraIsTeleported = false;
    if (base::Globals().prefs.controller == 1 && m_isInCombat) CameraState().verticalReturnRequest = true;
}

// Picks the sign of the assist, which TurnAboutFocus uses in place of the player's input. Outside
// combat, with the preference on, a player who walks and then stands for 0.5 without turning gets
// the swing; one who turned the camera while standing has to walk first to clear the lock.
void ActionCamera::UpdateRotationAssist(const Frame& f) {
    m_assistTurn = 0.0f;
    m_assistSide = 0.0f;
    const base::PreferenceValues& prefs = base::Globals().prefs;
    const bool automatic = prefs.controller == 1 ? prefs.fixedCameraMouse : prefs.fixedCameraPad;
    const bool gateOpen = m_isInCombat ? !m_cameraIsBeingRotated
                                       : !m_cameraIsBeingRotated && !m_lockCameraPosition && automatic &&
                                             m_timeSinceRotate >= kIdleBeforeAssist;
    const Vec3 view = f.focus - m_optimalTransf.t;
    if (gateOpen) {
        const Vec3 wanted = m_isInCombat ? m_opponent - f.c.t : f.facing;
        const float a = SignedHeadingAngle(view, wanted);
        if (a < -kAssistAngle) m_assistTurn = -1.0f;
        if (a > kAssistAngle) m_assistTurn = 1.0f;
        return;
    }
    if (base::Globals().playerInput.assistMode != 1) return;
    const float a = SignedHeadingAngle(view, f.facing);
    if (a < -kPathAssistTurnAngle) m_assistTurn = -1.0f;
    if (a > kPathAssistTurnAngle) m_assistTurn = 1.0f;
    // At 1.2 radians the side becomes 1 while the turn stays 0: TurnAboutFocus then refuses an
    // input of -0.5 but accepts +0.5.
    if (a < -kPathAssistSideAngle) m_assistSide = -1.0f;
    if (a > kPathAssistSideAngle) m_assistSide = 1.0f;
}

Vec3 ActionCamera::Placement(const Frame& f) {
    const ActionCameraSettings& s = Settings();
    // The share of the height gap closed in this update, 0.04 at a step of 0.02. The cap keeps a
    // step longer than 0.5 from overshooting.
    const float k = std::min(2.0f * m_frameTime, 1.0f);
    if (std::fabs(s.floorHeight - m_focusHeight) > kHeightSlack) m_focusHeight += k * (s.floorHeight - m_focusHeight);
    if (std::fabs(s.cameraHeight - m_cameraHeight) > kHeightSlack)
        m_cameraHeight += k * (s.cameraHeight - m_cameraHeight);
    // Starting from the last desired eye lets turns add up. The order matters: the turn keeps the
    // distance to the focus, the band then corrects the distance, the height is set anew, and
    // walls and clearance act on the finished place.
    Vec3 eye = m_optimalTransf.t;
    TurnAboutFocus(f, eye);
    KeepInBand(f, eye);
    eye.z = f.focus.z - m_focusHeight + m_cameraHeight;
    // Added to a height that was just set, so it does not build up: with a camera height of 2, an
    // input of 1 lowers the eye by 1.
    if (Beyond(m_pitchInput)) eye.z += m_pitchInput * m_cameraHeight * -0.5f;
    PullInFromWall(f.base, eye);
    KeepClearance(eye);
    return eye;
}

void ActionCamera::TurnAboutFocus(const Frame& f, Vec3& eye) const {
    const bool wanted = Beyond(m_turnInput) || Beyond(m_pitchInput) || m_assistTurn != 0.0f;
    if (!wanted || m_turnInput * m_assistSide < 0.0f) return;
    const float maxDist = Settings().maxDist;
    const Vec3 offset = Horizontal(eye - f.focus);
    const float d = offset.GetLength();
    // Turning is slower close in: at half of maxDist the rate is 1 - 0.3 * 0.5 = 0.85, and at
    // maxDist or beyond it is 1.
    const float rate = d < maxDist ? 1.0f - 0.3f * (maxDist - d) / maxDist : 1.0f;
    const float input = m_assistTurn != 0.0f ? m_assistTurn : m_turnInput;
    const float angle = kPi * rate * input * m_frameTime;
    const float c = std::cos(angle);
    const float sn = std::sin(angle);
    eye.x = f.focus.x + offset.x * c - offset.y * sn;
    eye.y = f.focus.y + offset.x * sn + offset.y * c;
}

void ActionCamera::KeepInBand(const Frame& f, Vec3& eye) const {
    const ActionCameraSettings& s = Settings();
    const Vec3 offset = Horizontal(eye - f.c.t);
    const float d = offset.GetLength();
    // An eye straight above the character goes behind it.
    Vec3 direction = NormalisedOrZero(offset);
    if (direction.IsZero()) direction = NormalisedOrZero(Horizontal(f.facing * -1.0f));
    if (d > s.maxDist) {
        eye.x = f.c.t.x + direction.x * s.maxDist;
        eye.y = f.c.t.y + direction.y * s.maxDist;
        const Vec3 behind = f.base - f.facing * ((s.minDist + s.maxDist) * 0.5f);
        const Vec3 tested{eye.x, eye.y, f.c.t.z + s.cameraHeight};
        // Draws in an eye that is nearer to the point behind the character than to the focus.
        // Leaving out heights, with the character at the origin facing +y and a band of 2 to 4, an
        // eye at y = -4 is 1 from the point at -3 and 4 from the focus, so a pullBehind of 0.5
        // moves it to -3.5. An eye at y = 4 is 7 and 4 away and stays.
        if ((behind - tested).GetLength() < (f.focus - tested).GetLength()) {
            eye.x += s.pullBehind * (behind.x - eye.x);
            eye.y += s.pullBehind * (behind.y - eye.y);
        }
    } else if (d < s.minDist) {
        eye.x = f.c.t.x + direction.x * s.minDist;
        eye.y = f.c.t.y + direction.y * s.minDist;
    }
}

// A hit 2 units along the cast puts the eye 2.1 out; one at 0.05 is raised to 0.15, so 0.25 out.
// The direction is horizontal, so a pulled-in eye takes the height of from.
void ActionCamera::PullInFromWall(const Vec3& from, Vec3& eye) const {
    v3d_CUtilMemStack* stack = CastStack();
    if (stack == nullptr) return;
    const Vec3 u = NormalisedOrZero(Horizontal(eye - from));
    const Vec3 start = from + u * kWallCastStart;
    if ((eye - start).IsZero()) return;
    float distance = kNoHit;
    const nav::CollisionScene scene{*m_state, *stack};
    if (nav::ThickSegmentHit(start, eye, kWallCastRadius, scene, kWallKind, kWallKind, distance) && distance < kNoHit)
        eye = start + u * std::max(distance, kWallNearest);
}

// Shifts the eye vertically once a floor is nearer than m, while keeping M free above it. These
// casts are read the other way round from the wall cast: false is the result that carries a hit.
void ActionCamera::KeepClearance(Vec3& eye) const {
    v3d_CUtilMemStack* stack = CastStack();
    if (stack == nullptr) return;
    const ActionCameraSettings& s = Settings();
    const nav::CollisionScene scene{*m_state, *stack};
    const float m = std::min(s.minDistFloor, s.cameraHeight);
    const float M = s.maxDistFloor;
    float down = m;
    float hit = 0.0f;
    if (!nav::SegmentClosestHit(eye, eye - Vec3{0.0f, 0.0f, m}, scene, kFloorKind, kFloorKind, hit))
        down = std::min(down, hit);
    float up = m + M;
    if (!nav::SegmentClosestHit(eye, eye + Vec3{0.0f, 0.0f, M + down}, scene, kWallKind, kWallKind, hit))
        up = std::min(up, hit);
    float c = 0.0f;
    if (down < m && up < M) {
        // Squeezed from both sides, the ceiling wins and the eye goes down by what is missing
        // above it.
        c = up - M;
    } else if (down < m) {
        if (!Beyond(m_pitchInput)) {
            c = m - down;
        } else {
            c = down < kPitchedFloorClearance ? kPitchedFloorClearance - down : 0.0f;
        }
        // A rise must not eat into the room above. With m 1, M 0.5, down 0.4 and up 0.8, c starts
        // at 0.6 and would leave 0.2, so it is cut to 0.3 and leaves 0.5.
        if (up - c < M) c = up - M;
    }
    if (c != 0.0f) eye.z += c;
}

// m_optimalTransf is still the previous update's desired eye here, so the spring gets both the new
// goal and the old one.
Vec3 ActionCamera::Smooth(const Frame& f, const Vec3& desired) {
    const ActionCameraSettings& s = Settings();
    Vec3 x = m_cameraTransf.t;
    nav::PullPointAlong(desired, x, m_optimalTransf.t, m_frameTime, s.springConst, s.dampConst);
    bool hidden = false;
    if (f.moved) {
        if (v3d_CUtilMemStack* stack = CastStack()) {
            float distance = 0.0f;
            hidden = !nav::SegmentFirstHit(f.focus, x, nav::CollisionScene{*m_state, *stack}, kWallKind, kWallKind,
                                           distance);
        }
    }
    // A clear view, or an update without movement, restarts the count. At steps of 0.04 the third
    // hidden update in a row reaches 0.12 and puts the eye at its goal.
    m_occludedTime = hidden ? m_occludedTime + m_frameTime : 0.0f;
    if (m_occludedTime > kLongestOcclusion) x = desired;
    return x;
}

Quat ActionCamera::LookAt(const Vec3& eye, const Vec3& focus) const {
    Vec3 target = focus;
    const float distance = (focus - eye).GetLength();
    // Pushes the target past a near focus: from 0.7 away it goes 0.5 farther horizontally. An eye
    // right above the focus has no horizontal direction, so the target stays.
    if (distance < kNearestLook) target = focus + NormalisedOrZero(Horizontal(focus - eye)) * (kNearestLook - distance);
    Quat rotation = m_cameraTransf.q;
    CameraLookRotation(target - eye, rotation);
    return rotation;
}

void ActionCamera::Place(const Transf& position) {
    m_cameraIsTeleported = true;
    m_timeSinceRotate = 0.0f;
    if (auto* character = dynamic_cast<world::PositionBase*>(base::MainCharacter().GetMainCharacter())) {
        const v3d_CUtilPtr<v3d_CEngPos> pos = character->GetEngPos();
        // Brings the stored character place up to date, so that Update sees no jump and does not
        // snap the eye away from the given position.
        m_targetTransf = pos ? pos->GetTotalTransf() : Transf{{0, 0, 0}, {0, 0, 0, 0}};
    }
    m_optimalTransf.t = position.t;
    m_cameraTransf.t = position.t;
    Update(kPlaceStep);
    m_cameraTransf = m_optimalTransf;
    // Update has cleared the flag, so it is set again; the next timed update then locks the camera
    // too and holds back the swing.
    m_cameraIsTeleported = true;
    m_timeSinceRotate = 0.0f;
}

void ActionCamera::Save(world::SaveGame& save) {
    WriteTransf(save, "previouscameratransf", m_cameraTransf);
    WriteTransf(save, "previoustargettransf", m_targetTransf);
    WriteTransf(save, "previousoptimalcameratransf", m_optimalTransf);
    save.SetFloat("focusheight", m_focusHeight);
    save.SetFloat("cameraheight", m_cameraHeight);
    const ActionCameraSettings& s = Settings();
    for (const SettingField& field : kSettingFields) save.SetFloat(field.name, s.*field.value);
    CameraBase::Save(save);
    save.SetInt("IsInCombat", m_isInCombat ? 1 : 0);
    save.SetInt("CameraIsTeleported", m_cameraIsTeleported ? 1 : 0);
    save.SetInt("TargetIsMovingThisFrame", m_targetIsMoving ? 1 : 0);
    save.SetInt("CameraIsBeingRotatedThisFrame", m_cameraIsBeingRotated ? 1 : 0);
    save.SetInt("LockCameraPosition", m_lockCameraPosition ? 1 : 0);
    save.SetFloat("TimeSinceRotate", m_timeSinceRotate);
}

// A transformation or float that is missing or not finite keeps its present value here. The tuning
// goes into the shared state, so the last camera loaded decides it for all action cameras.
void ActionCamera::Load(world::SaveGame& save) {
    CameraReadTransf(save, "previouscameratransf", m_cameraTransf);
    CameraReadTransf(save, "previoustargettransf", m_targetTransf);
    CameraReadTransf(save, "previousoptimalcameratransf", m_optimalTransf);
    CameraReadFloat(save, "focusheight", m_focusHeight);
    CameraReadFloat(save, "cameraheight", m_cameraHeight);
    ActionCameraSettings& s = CameraState().actionSettings;
    for (const SettingField& field : kSettingFields) CameraReadFloat(save, field.name, s.*field.value);
    CameraBase::Load(save);
    ReadBool(save, "IsInCombat", m_isInCombat);
    ReadBool(save, "CameraIsTeleported", m_cameraIsTeleported);
    ReadBool(save, "TargetIsMovingThisFrame", m_targetIsMoving);
    ReadBool(save, "CameraIsBeingRotatedThisFrame", m_cameraIsBeingRotated);
    ReadBool(save, "LockCameraPosition", m_lockCameraPosition);
    CameraReadFloat(save, "TimeSinceRotate", m_timeSinceRotate);
    CameraState().actionCamera = this;
}

}  // namespace camera
