/*
 * Tilts the active camera's view along a random curve, one step a frame. Action advances the curve
 * parameter, draws new segments as it passes 1, turns the curve's point into a rotation and marks
 * that rotation valid for the frame. The curve lives in the process-wide state, where Start,
 * StopShake and the commands change it, while the wandering speed and its countdown belong to the
 * actor. With the parameter at 1 or more the shake is idle, and Action only clears the rotation's
 * flag.
 */
#include "game/camera/camera_shaker.h"

#include <cmath>

#include "eng/interf/eng_state.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/singletons.h"
#include "game/camera/camera_control.h"
#include "game/camera/camera_interface.h"
#include "game/camera/camera_state.h"
#include "game/gui/gui_render.h"
#include "game/world/save_game.h"
#include "platform/random.h"

namespace camera {

namespace {

using Vec2 = v3d_CUtilVec2<float>;
using Vec3 = v3d_CUtilVec3<float>;

/// The curve speed never falls below this, so a stopped shake always comes to rest.
constexpr float kSlowestSpeed = 0.2f;
/// More segments than this in one step are not walked one by one.
constexpr float kMostSegmentsPerStep = 1024.0f;
/// The view runs through the eye from this far behind it.
constexpr float kViewDepth = -10.0f;

float Uniform() {
    return static_cast<float>(platform::NextRandom()) / static_cast<float>(platform::kRandomMax);
}

// Cubic Hermite blend: u = 0 gives p0 and u = 1 gives p1, with the tangents weighing nothing at
// either end. At u = 0.5 the weights are 0.5 for both points, 0.125 for t0 and -0.125 for t1.
Vec2 CurvePoint(const CameraShake& s) {
    const float u = s.u;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1;
    const float h10 = u3 - 2 * u2 + u;
    const float h01 = -2 * u3 + 3 * u2;
    const float h11 = u3 - u2;
    return s.p0 * h00 + s.t0 * h10 + s.p1 * h01 + s.t1 * h11;
}

/// The next segment: its start is the present end, its end and end tangent random within the radius.
void DrawSegment(CameraShake& s) {
    // The old end and its tangent must be copied before new ones are drawn; this keeps the path
    // free of jumps and kinks where segments meet.
    s.p0 = s.p1;
    s.t0 = s.t1;
    s.p1.x = s.radius * (1 - 2 * Uniform());
    s.p1.y = s.radius * (1 - 2 * Uniform());
    s.t1.x = s.radius * (1 - 2 * Uniform());
    s.t1.y = s.radius * (1 - 2 * Uniform());
    // Keeps the overshoot, so u = 1.3 goes on at 0.3 of the new segment.
    s.u -= 1.0f;
}

/// The view position of the current camera interface, as the view shows it unshaken.
void ShowUnshaken() {
    CameraControl* control = CameraControl::Find();
    CameraInterface* current = control != nullptr ? control->GetCurrent() : nullptr;
    if (current == nullptr) return;
    const v3d_CUtilPtr<v3d_CEngPos> pos = current->GetEngPos();
    control->SendSetCamera(pos.Get());
}

}  // namespace

CameraShaker::~CameraShaker() {
    // Find is used because CameraState() would make a fresh state if the singletons had already
    // been released.
    if (CameraProcessState* state = base::GameSingleton<CameraProcessState>::Find()) state->shakerPos = nullptr;
}

void CameraShaker::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.Finish();
    cfg.Register(m_entry);
    if (v3d_CEngState* world = gui::GUIRender_GetWorldState()) {
        v3d_CUtilPtr<v3d_CEngPos> pos = world->NewPos(GetName(), GetName());
        pos->SetEnable(true);
        CameraState().shakerPos = pos;
    }
    SetActorState(v3d_FrmActorState::Active);
}

void CameraShaker::Start(float maxVel, float maxRndAcc, float maxRndTime, float radius) {
    CameraShake& s = CameraState().shake;
    s.maxVel = maxVel;
    s.maxRndAcc = maxRndAcc;
    s.maxRndTime = maxRndTime;
    s.radius = radius;
    // With all four vectors zero the first segment is flat, so the shake starts from rest; random
    // offsets begin once u reaches 1.
    s.p0 = s.t0 = s.p1 = s.t1 = {0.0f, 0.0f};
    s.shaking = true;
    s.u = 0.0f;
}

void CameraShaker::StopShake() {
    CameraShake& s = CameraState().shake;
    // The present offset has to be taken before u and the end points are overwritten, otherwise
    // the view would jump.
    s.p0 = CurvePoint(s);
    s.t0 = s.p1 = s.t1 = {0.0f, 0.0f};
    s.u = 0.0f;
    s.shaking = false;
}

void CameraShaker::Action(float frameTime) {
    CameraProcessState& state = CameraState();
    CameraShake& s = state.shake;
    // Cleared before any return, so a rotation from an earlier frame is not taken for this one's.
    s.rotationValid = false;
    CameraBase* camera = GetActiveCamera();
    if (!(s.u < 1.0f) || !state.shakerPos || camera == nullptr) return;
    Advance(frameTime);
    // The closing segment has just run out. This happens once, since u now stays at 1 or more and
    // the test above returns on later frames.
    if (!s.shaking && s.u >= 1.0f) {
        ShowUnshaken();
        return;
    }
    if (s.shaking) {
        // A parameter this far out (or not a number) would never count down: it starts the next segment.
        if (!(s.u < kMostSegmentsPerStep)) s.u = 1.0f;
        while (s.u >= 1.0f) DrawSegment(s);
    }
    if (!(s.u < 1.0f)) return;
    const v3d_CUtilTranslQuat<float> t = camera->GetPosTotalTransf();
    const Vec2 offset = CurvePoint(s);
    // The offset is sideways in the camera's own space, so the tilt follows the camera: 1 unit at
    // depth 10 turns the view by about 5.7 degrees.
    const Vec3 behind = t.TransformPoint({offset.x, offset.y, kViewDepth});
    if (CameraLookRotation(t.t - behind, s.rotation)) s.rotationValid = true;
}

void CameraShaker::Advance(float frameTime) {
    CameraShake& s = CameraState().shake;
    if (m_countdownRunning && !m_newAccelerationDue) {
        m_countdown -= frameTime;
        if (m_countdown <= 0.0f) m_newAccelerationDue = true;
    }
    // The countdown starts at 0, so the first step already draws an acceleration, and it is
    // applied in that same step.
    if (m_newAccelerationDue) {
        m_countdown = Uniform() * s.maxRndTime;
        m_acceleration = s.maxRndAcc * (2 * Uniform() - 1);
        m_countdownRunning = true;
        m_newAccelerationDue = false;
    }
    m_speed += m_acceleration * frameTime;
    if (m_speed < kSlowestSpeed) {
        m_speed = kSlowestSpeed;
    } else if (m_speed > s.maxVel) {
        m_speed = s.maxVel;
    }
    s.u += m_speed * frameTime;
}

void CameraShaker::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<CameraShaker> kRows[] = {
        {"reset",
         [](CameraShaker&, v3d_FrmCaller) {
             CameraShake& s = CameraState().shake;
             s.shaking = false;
             // Makes the shake idle, so Action will not restore the view any more; that is why it
             // is done here.
             s.u = 1.0f;
             ShowUnshaken();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void CameraShaker::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<CameraShaker, world::SaveGame*> kRows[] = {
        {"save", [](CameraShaker& self, v3d_FrmCaller, world::SaveGame* save) { self.Save(*save); }},
        {"load", [](CameraShaker& self, v3d_FrmCaller, world::SaveGame* save) { self.Load(*save); }},
    };
    if (v3d_FrmFindCmd(kRows, cmd) != nullptr) {
        // A parameter that is no save game is dropped, and the command still counts as handled.
        if (world::SaveGame* save = world::AsSaveGame(param)) v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, save);
        return;
    }
    v3d_CFrmActor::callObj(info, sender, cmd, param);
}

void CameraShaker::Save(world::SaveGame& save) const {
    const CameraShake& s = CameraState().shake;
    save.SetFloat("maxvel", s.maxVel);
    save.SetFloat("maxrndacc", s.maxRndAcc);
    save.SetFloat("maxrndtime", s.maxRndTime);
    save.SetFloat("radius", s.radius);
    save.SetInt("active", s.shaking ? 1 : 0);
}

void CameraShaker::Load(const world::SaveGame& save) {
    CameraShake& s = CameraState().shake;
    CameraReadFloat(save, "maxvel", s.maxVel);
    CameraReadFloat(save, "maxrndacc", s.maxRndAcc);
    CameraReadFloat(save, "maxrndtime", s.maxRndTime);
    CameraReadFloat(save, "radius", s.radius);
    int active = 0;
    if (save.ReadInt("active", active)) s.shaking = active != 0;
    // The curve is not saved; u keeps its present value on the flattened segment.
    s.p0 = s.t0 = s.p1 = s.t1 = {0.0f, 0.0f};
}

}  // namespace camera
