/*
 * Holds what the cameras share and the control that chooses between them. Free functions read
 * transformations from saves, make look rotations and find configured actors, while the base
 * camera keeps an eye, a focus and a field of view and passes the last to the projection. The
 * control switches cameras, tracks how far a blend has come and tells its command target which
 * engine position to use. The active camera lives in the shared state and its interface in the
 * control, so SwitchCamera and Load have to set both.
 */
#include "game/camera/camera_control.h"

#include <cmath>

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/singletons.h"
#include "game/camera/camera_interface.h"
#include "game/camera/camera_state.h"
#include "game/gui/gui_render.h"
#include "game/world/identity.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "util/math/quat_convert.h"

namespace camera {

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;
using Transf = v3d_CUtilTranslQuat<float>;

constexpr float kPi = 3.14159265358979f;
/// A saved field of view of smaller magnitude loads as the default.
constexpr float kSmallestFov = 0.0001f;
/// A blend ends within this distance of the camera's eye, and at once beyond the far one.
constexpr float kBlendArrived = 0.01f;
constexpr float kBlendTooFar = 100.0f;

// Fills a local vector first, so a missing or non-finite part leaves out wholly unchanged.
bool ReadVec3(const world::SaveGame& save, const char* name, Vec3& out) {
    Vec3 v;
    if (!CameraReadFloat(save, name, v.x, 0) || !CameraReadFloat(save, name, v.y, 1) ||
        !CameraReadFloat(save, name, v.z, 2))
        return false;
    out = v;
    return true;
}

void WriteFloats(world::SaveGame& save, const char* name, std::initializer_list<float> values) {
    v3d_CUtilQlmField* field = save.GetOrAddField(name);
    field->m_Floats.Clear();
    for (const float f : values) field->m_Floats.PushBack(f);
}

}  // namespace

CameraProcessState& CameraState() {
    return *base::GameSingleton<CameraProcessState>::Get();
}

// Writes out only after each check has passed, so a caller can hand in the rotation it has and
// keep it when the look gives none.
bool CameraLookRotation(const Vec3& look, Quat& out) {
    const Vec3 dir = look.GetNormalized();
    if (!dir.IsFinite()) return false;
    const Quat q = v3d_UtilQuatFromLookAt({0.0f, 0.0f, 1.0f}, dir, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    if (!q.IsFinite() || q.IsZero()) return false;
    const Quat n = q.GetNormalized();
    if (!n.IsFinite()) return false;
    out = n;
    return true;
}

bool CameraReadFloat(const world::SaveGame& save, const char* name, float& out, int i) {
    float value = 0.0f;
    if (!save.ReadFloat(name, value, i) || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// All seven floats are needed, position x, y, z and then rotation x, y, z, w; with six of them out
// keeps its old value.
bool CameraReadTransf(const world::SaveGame& save, const char* name, Transf& out) {
    float v[7];
    for (int i = 0; i < 7; ++i)
        if (!CameraReadFloat(save, name, v[i], i)) return false;
    out = {{v[0], v[1], v[2]}, {v[3], v[4], v[5], v[6]}};
    return true;
}

v3d_CFrmActor* CameraFindConfiguredActor(v3d_CFrmAdmin* scope, const v3d_CUtilStr& info, const v3d_CUtilStr& path) {
    if (path.IsEmpty() || scope == nullptr) return nullptr;
    // Text with a slash is tried as an actor path first. When that finds nothing, or there is no
    // slash, the lookup by info and name decides.
    if (path.View().find('/') != std::string_view::npos) {
        if (v3d_CFrmActor* actor = Actor_FindByPath(path.View(), scope)) return actor;
    }
    return v3d_FrmFindActorReq(scope, info, path);
}

CameraBase* GetActiveCamera() noexcept {
    CameraProcessState* state = base::GameSingleton<CameraProcessState>::Find();
    return state != nullptr ? state->activeCamera.Get() : nullptr;
}

// Clearing while no state exists returns early, since there is nothing to clear.
void SetActiveCamera(CameraBase* camera) noexcept {
    if (camera == nullptr && base::GameSingleton<CameraProcessState>::Find() == nullptr) return;
    CameraState().activeCamera = camera;
}

// --- CameraBase ---------------------------------------------------------------------------------

void CameraBase::Action(float) {
    if (m_fovDirty) ApplyFov();
}

void CameraBase::RunPath() {}

float CameraBase::SetDistance(float, bool) {
    return 0.0f;
}

const CameraBase::Vec3& CameraBase::GetEye() const {
    return m_eye;
}

const CameraBase::Vec3& CameraBase::GetFocus() const {
    return m_focus;
}

void CameraBase::SetEye(const Vec3& eye) {
    m_eye = eye;
}

void CameraBase::SetFocus(const Vec3& focus) {
    m_focus = focus;
}

float CameraBase::GetFov() const {
    return m_fov;
}

void CameraBase::SetFov(float degrees) {
    if (degrees == m_fov) return;
    m_fov = degrees;
    ApplyFov();
}

void CameraBase::UpdateOrientation() {}

float CameraBase::GetSpeed() const {
    return 0.0f;
}

float CameraBase::GetMaxSpeed() const {
    return 0.0f;
}

float CameraBase::GetMaxAcceleration() const {
    return 0.0f;
}

// A save without fields changes nothing. Otherwise the members go to their defaults first, so a
// field missing from the save ends at its default and not at the value from before the load.
void CameraBase::Load(world::SaveGame& save) {
    if (!save.HasFields()) return;
    m_lock = false;
    m_eye = {0.0f, 0.0f, 0.0f};
    m_focus = {0.0f, 0.0f, 0.0f};
    m_fov = kDefaultFov;
    int lock = 0;
    if (save.ReadInt("lock", lock)) m_lock = lock != 0;
    ReadVec3(save, "eye", m_eye);
    ReadVec3(save, "focus", m_focus);
    CameraReadFloat(save, "fov", m_fov);
    if (!(std::fabs(m_fov) >= kSmallestFov)) m_fov = kDefaultFov;
    // Only marks the change; the projection gets it when ApplyFov next runs, for instance from
    // Action.
    m_fovDirty = true;
}

void CameraBase::Save(world::SaveGame& save) {
    save.SetInt("lock", m_lock ? 1 : 0);
    WriteFloats(save, "eye", {m_eye.x, m_eye.y, m_eye.z});
    WriteFloats(save, "focus", {m_focus.x, m_focus.y, m_focus.z});
    save.SetFloat("fov", m_fov);
}

void CameraBase::ApplyFov() {
    m_fovDirty = false;
    gui::GuiProjParams& proj = gui::GuiState().proj;
    const float fov = GetFov();
    if (fov == proj.fovXDegrees) return;
    proj.fovXDegrees = fov;
    // The vertical angle follows from the horizontal one and the aspect ratio: for 90 degrees at
    // 4:3, tan(45) / 1.333 = 0.75, whose arctangent is 36.87, which doubles to 73.74 degrees.
    proj.fovYDegrees = 2.0f * std::atan(std::tan(fov * 0.5f * kPi / 180.0f) / proj.aspect) * 180.0f / kPi;
    gui::GUIRender_SetProjection();
}

Transf CameraBase::GetPosTotalTransf() {
    const v3d_CUtilPtr<v3d_CEngPos> pos = GetPos(this);
    return pos ? pos->GetTotalTransf() : Transf{{0, 0, 0}, {0, 0, 0, 0}};
}

// --- CameraControl ------------------------------------------------------------------------------

CameraControl::CameraControl() {
    // The hook captures this object's pointer, so the destructor has to remove it, or a later
    // reload would call into a destroyed control.
    m_reloadHook = base::ChildReloadHooks().Add([this] { SendSetCamera(nullptr); });
    base::GamePort<base::CameraSwitchPort>::Set(this);
}

CameraControl::~CameraControl() {
    base::ChildReloadHooks().Remove(m_reloadHook);
    base::GamePort<base::CameraSwitchPort>::Clear(this);
}

CameraControl* CameraControl::GetInstance() {
    return base::GameSingleton<CameraControl>::Get();
}

CameraControl* CameraControl::Find() noexcept {
    return base::GameSingleton<CameraControl>::Find();
}

void CameraControl::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr targetName, targetInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(targetName, targetInfo, "cmd_target", true, {});
    m_setCameraCmd = cfg.ExtractStr("set_camera_cmd", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    m_cmdTarget = CameraFindConfiguredActor(scope, targetInfo, targetName);
    SetActorState(v3d_FrmActorState::Active);
}

// Moves the stored blend place toward the active camera's eye, while the speed approaches that
// camera's maximum by its acceleration: from 1 toward 5 at acceleration 10, a step of 0.02 gives
// 1.2. A camera that returns the base class's zeros leaves the blend at its starting speed.
void CameraControl::Action(float frameTime) {
    CameraBase* camera = camera::GetActiveCamera();
    if (!m_blending || camera == nullptr) return;
    const Vec3 delta = camera->GetEye() - m_blendTransf.t;
    const float d = delta.GetLength();
    // Comparisons with NaN are false, so the last test is what ends a blend whose distance is NaN.
    // The first also keeps d away from zero for the division below.
    if (d < kBlendArrived || d > kBlendTooFar || !(d == d)) {
        m_blending = false;
        return;
    }
    const float target = camera->GetMaxSpeed();
    const float acceleration = camera->GetMaxAcceleration();
    if (target > m_blendSpeed) {
        m_blendSpeed = std::min(m_blendSpeed + acceleration * frameTime, target);
    } else if (m_blendSpeed > target) {
        m_blendSpeed = std::max(m_blendSpeed - acceleration * frameTime, target);
    }
    const Vec3 step = delta * (m_blendSpeed * frameTime / d);
    // A step that would reach or pass the eye ends the blend instead of overshooting.
    if (step.GetLength() >= d) {
        m_blending = false;
        return;
    }
    m_blendTransf.t += step;
    TurnBlendToward(camera->GetFocus());
}

void CameraControl::TurnBlendToward(const Vec3& focus) {
    CameraLookRotation(focus - m_blendTransf.t, m_blendTransf.q);
}

void CameraControl::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<CameraControl> kRows[] = {
        {"update_camera_transf", [](CameraControl& self, v3d_FrmCaller) { self.UpdateCameraTransf(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void CameraControl::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<CameraControl, world::SaveGame*> kRows[] = {
        {"save", [](CameraControl& self, v3d_FrmCaller, world::SaveGame* save) { self.Save(*save); }},
        {"load", [](CameraControl& self, v3d_FrmCaller, world::SaveGame* save) { self.Load(*save); }},
    };
    world::SaveGame* save = world::AsSaveGame(param);
    // A save or load command whose object is not a save is consumed without effect and does not
    // reach the base class.
    if (v3d_FrmFindCmd(kRows, cmd) != nullptr) {
        if (save != nullptr) v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, save);
        return;
    }
    v3d_CFrmActor::callObj(info, sender, cmd, param);
}

void CameraControl::UpdateCameraTransf() {
    CameraBase* camera = camera::GetActiveCamera();
    const v3d_CFrmActorHold target(m_cmdTarget.Get());
    if (camera == nullptr || !target) return;
    const v3d_CUtilPtr<v3d_CEngPos> pos = camera->GetPos(this);
    if (!pos) return;
    Transf transf = pos->GetTotalTransf();
    const CameraShake& shake = CameraState().shake;
    // A valid shake replaces the rotation and leaves the place. The change is made to the copy
    // sent to the target, so the camera's own position stays as it was.
    if (shake.rotationValid) transf.q = shake.rotation;
    target->callTranslquatf(GetName(), this, "set_camera_transf", transf);
}

// Does nothing when the interface has no camera, when that camera is already active or when the
// old one is locked. Type 0 cuts and another value blends from the old camera's place; without an
// old camera the switch is a cut whatever the type.
void CameraControl::SwitchCamera(CameraInterface& next, int type) {
    CameraBase* camera = next.GetCamera();
    if (camera == nullptr) return;
    CameraBase* old = camera::GetActiveCamera();
    if (camera == old) return;
    if (old != nullptr && old->IsLocked()) return;
    if (old != nullptr) {
        // During a blend the stored place and speed are kept, so a second switch goes on from
        // where the blend stands and not from the old camera's position.
        if (!m_blending) {
            const v3d_CUtilPtr<v3d_CEngPos> oldPos = old->GetPos(this);
            if (oldPos) m_blendTransf = oldPos->GetTransf();
            m_blendSpeed = old->GetSpeed();
            camera->SetFocus(old->GetFocus());
        }
        m_blendType = type;
        old->Deactivate();
    } else {
        const v3d_CUtilPtr<v3d_CEngPos> newPos = camera->GetPos(this);
        if (newPos) m_blendTransf = newPos->GetTransf();
        m_blendType = 0;
        m_blendSpeed = 0.0f;
    }
    SetActiveCamera(camera);
    m_current = &next;
    m_blending = m_blendType != 0;
    camera->Activate();
    const v3d_CUtilPtr<v3d_CEngPos> pos = camera->GetPos(this);
    // The new camera's position takes the blend's start before the target is told of it, so the
    // target does not get the final place first.
    if (m_blending && pos) pos->SetTransf(m_blendTransf);
    SendSetCamera(pos.Get());
}

bool CameraControl::SwitchCamera(v3d_CFrmActor* cameraInterface, int type) {
    auto* next = dynamic_cast<CameraInterface*>(cameraInterface);
    if (next == nullptr) return false;
    const CameraBase* before = camera::GetActiveCamera();
    SwitchCamera(*next, type);
    // Gives false as well when a lock blocked the switch or the camera was active already.
    return camera::GetActiveCamera() != before;
}

bool CameraControl::IsActiveCameraLocked() {
    const CameraBase* camera = camera::GetActiveCamera();
    return camera != nullptr && camera->IsLocked();
}

// Returns the interface, not the camera. Inside this class the bare name finds this method, so
// code that wants the camera writes camera::GetActiveCamera().
v3d_CFrmActor* CameraControl::GetActiveCamera() {
    return m_current.Get();
}

void CameraControl::SendSetCamera(v3d_CEngPos* pos) {
    const v3d_CFrmActorHold target(m_cmdTarget.Get());
    if (target) target->callObj(GetName(), this, m_setCameraCmd, pos);
}

void CameraControl::StoreCamera() {
    m_stored = m_current.Get();
}

// Goes through SwitchCamera as a cut, so a locked camera blocks the restore. The stored interface
// is kept and can be restored again.
void CameraControl::RestoreCamera() {
    if (CameraInterface* stored = m_stored.Get()) SwitchCamera(*stored, 0);
}

CameraInterface* CameraControl::GetCurrent() const noexcept {
    return m_current.Get();
}

CameraInterface* CameraControl::GetStored() const noexcept {
    return m_stored.Get();
}

// The "type" field is written during a blend and not otherwise; Load takes its presence as the
// sign that one was running.
void CameraControl::Save(world::SaveGame& save) const {
    if (m_blending) {
        save.SetInt("type", m_blendType);
        const Transf& b = m_blendTransf;
        WriteFloats(save, "pos", {b.t.x, b.t.y, b.t.z, b.q.x, b.q.y, b.q.z, b.q.w});
        save.SetFloat("speed", m_blendSpeed);
    }
    const CameraInterface* current = m_current.Get();
    save.SetStr("cameraid", current != nullptr ? world::Identity::ToStr(current->GetIdentity()) : v3d_CUtilStr());
    if (const CameraInterface* stored = m_stored.Get()) save.SetId("storedid", stored->GetIdentity());
}

// The saved objects have to be in the object manager before this runs, because the identities are
// looked up there. A current camera that cannot be found ends the blend and sends the target a
// null position.
void CameraControl::Load(const world::SaveGame& save) {
    m_blending = false;
    if (save.ReadInt("type", m_blendType)) {
        m_blending = true;
        CameraReadTransf(save, "pos", m_blendTransf);
        CameraReadFloat(save, "speed", m_blendSpeed);
    }
    SetActiveCamera(nullptr);
    v3d_CUtilStr idText;
    save.ReadStr("cameraid", idText);
    const world::Identity id = world::Identity::FromName(idText.View());
    world::ObjectManager* objects = world::ObjectManager::Find();
    m_current = !id.IsNull() && objects != nullptr ? dynamic_cast<CameraInterface*>(objects->GetObject(id)) : nullptr;
    CameraBase* camera = m_current ? m_current->GetCamera() : nullptr;
    if (camera != nullptr) {
        SetActiveCamera(camera);
        // The camera is set directly and not through SwitchCamera, so no lock can stop it, neither
        // Activate nor Deactivate runs, and the blend just read goes on.
        SendSetCamera(camera->GetPos(this).Get());
    } else {
        m_blending = false;
        SendSetCamera(nullptr);
    }
    m_stored = nullptr;
    world::Identity storedId = world::kNoIdentity;
    if (save.ReadId("storedid", storedId) && objects != nullptr)
        m_stored = dynamic_cast<CameraInterface*>(objects->GetObject(storedId));
}

}  // namespace camera
