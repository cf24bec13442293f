/// The game's cameras as the rest of the game reaches them: `CameraBase`, which every camera actor
/// derives from, the one active camera, and `CameraControl` ("mod_engobj_zantor.cameracontrol"), the
/// switchboard that changes and blends between cameras and tells the engine-side view which engine
/// position to render from.
///
///     type "mod_engobj_zantor.cameracontrol"
///     param { name "cameracontrol" cmd_target "/client/io/gfx/view" set_camera_cmd "set_camera_pos" }
///
/// Cameras are named by the `Identity` of a camera interface (a positioned data object whose position
/// actor is the camera). `SwitchCamera` makes an interface's camera active, unless it is active
/// already or the active one is locked; a non-zero type blends a moving transformation from the old
/// camera towards the new one's eye, paced by the new camera's maximum speed and acceleration, until it
/// is within 0.01 of it or farther than 100. The first switch of a run never blends. Commands: `call`
/// "update_camera_transf" (the active camera's transformation, with the camera shaker's rotation while
/// that runs, to the command target as "set_camera_transf"); `callObj` "save" and "load" with a
/// `SaveGame` ("type", "pos", "speed" while blending, "cameraid", "storedid"). An unknown saved camera
/// leaves no camera active. One control per process (`GetInstance`; the factory answers the same one).
#pragma once

#include "eng/interf/eng_pos.h"
#include "frm/actor/admin.h"
#include "game/base/hooks.h"
#include "game/base/ports.h"
#include "mod/engbase/pos_base.h"
#include "util/base/eye.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

namespace camera {

class CameraInterface;

}  // namespace camera
namespace world {
class SaveGame;
}  // namespace world

namespace camera {

/// What every camera shares: the eye point, the point looked at, the horizontal field of view in
/// degrees and a lock that keeps it active. A camera applies its field of view to the world's
/// projection when it is activated and in its step while that is due.
class CameraBase : public v3d_CModEngUtilPosBase {
public:
    using Vec3 = v3d_CUtilVec3<float>;

    static constexpr float kDefaultFov = 70.0f;

    void Action(float frameTime) override;
    /// The position's lines.
    void DumpInfo(v3d_FrmLines& lines) override { DumpPosInfo(lines); }

    /// Runs a path camera from its path's start to its end; others do nothing.
    virtual void RunPath();
    /// Moves a path camera toward a place on its path (jump: at once), clamped to the path; answers the
    /// remaining distance. Others answer 0.
    virtual float SetDistance(float position, bool jump);
    virtual const Vec3& GetEye() const;
    virtual const Vec3& GetFocus() const;
    virtual void SetEye(const Vec3& eye);
    virtual void SetFocus(const Vec3& focus);
    virtual float GetFov() const;
    /// A different value is stored and applied.
    virtual void SetFov(float degrees);
    virtual void UpdateOrientation();
    /// The speed along a path, its maximum and the maximum acceleration; 0 for cameras without a path,
    /// so that a blend into them does not advance.
    virtual float GetSpeed() const;
    virtual float GetMaxSpeed() const;
    virtual float GetMaxAcceleration() const;
    /// "lock", "eye", "focus" and "fov"; a chunk without fields loads nothing, a field of view of
    /// magnitude below 0.0001 loads as 70.
    virtual void Load(world::SaveGame& save);
    virtual void Save(world::SaveGame& save);
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;

    bool IsLocked() const noexcept { return m_lock; }
    /// The total transformation of the camera's engine position, all zero without one.
    v3d_CUtilTranslQuat<float> GetPosTotalTransf();
    void SetLocked(bool lock) noexcept { m_lock = lock; }

protected:
    /// Applies the field of view to the world projection of the interface renderer.
    void ApplyFov();
    bool IsFovDirty() const noexcept { return m_fovDirty; }
    /// The configured field of view, applied when the camera is activated or steps.
    void StoreFov(float degrees) noexcept {
        m_fov = degrees;
        m_fovDirty = true;
    }

private:
    bool m_lock = false;
    Vec3 m_eye{0.0f, 0.0f, 0.0f};
    Vec3 m_focus{0.0f, 0.0f, 0.0f};
    float m_fov = kDefaultFov;
    bool m_fovDirty = true;
};

/// The rotation that turns a camera's local +z onto the look direction and its local -y toward world
/// +z, normalised; false, and out unchanged, for a look that is zero, vertical or not finite.
bool CameraLookRotation(const v3d_CUtilVec3<float>& look, v3d_CUtilQuat<float>& out);

/// The actor that a camera's configuration names: a slash path ("/client/state_world") through the
/// scopes and children, or a name in the scope; one that is not found is reported at the key.
v3d_CFrmActor* CameraFindConfiguredActor(v3d_CFrmAdmin* scope, const v3d_CUtilStr& info, const v3d_CUtilStr& path);

/// Value i of a saved float field when it is there and finite; a value that is not finite counts as
/// absent, so that a damaged save cannot leave a camera stuck on a position that is no number.
bool CameraReadFloat(const world::SaveGame& save, const char* name, float& out, int i = 0);
/// The 7 values of a saved transformation, all there and finite, or false with out unchanged.
bool CameraReadTransf(const world::SaveGame& save, const char* name, v3d_CUtilTranslQuat<float>& out);

/// The camera being rendered, null when none; it reads null once its camera is gone.
CameraBase* GetActiveCamera() noexcept;
void SetActiveCamera(CameraBase* camera) noexcept;

/// While it lives, the control is the game's camera switch (`CameraSwitch()`), and a location reload
/// (`ChildReloadHooks`) tells the command target that no camera is left to render from.
class CameraControl final : public v3d_CFrmActor, public base::CameraSwitchPort {
public:
    CameraControl();
    ~CameraControl() override;

    /// The live control, made on first use; `Get` is the same, as the module table asks for it.
    static CameraControl* GetInstance();
    static CameraControl* Get() { return GetInstance(); }
    /// The live control, or null; never makes one.
    static CameraControl* Find() noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Advances a running blend.
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// Makes the camera of `next` active; type 0 cuts, any other blends from the old camera.
    void SwitchCamera(CameraInterface& next, int type);
    /// Tells the command target the engine position to render from (null for none).
    void SendSetCamera(v3d_CEngPos* pos);
    /// Remembers the current camera interface, and switches back to it with a cut.
    void StoreCamera();
    void RestoreCamera();

    CameraInterface* GetCurrent() const noexcept;
    CameraInterface* GetStored() const noexcept;
    bool IsBlending() const noexcept { return m_blending; }
    /// The moving transformation of a running blend.
    const v3d_CUtilTranslQuat<float>& GetBlendTransf() const noexcept { return m_blendTransf; }
    float GetBlendSpeed() const noexcept { return m_blendSpeed; }

    /// The camera switch: another actor than a camera interface switches nothing.
    bool SwitchCamera(v3d_CFrmActor* cameraInterface, int type) override;
    bool IsActiveCameraLocked() override;
    v3d_CFrmActor* GetActiveCamera() override;

private:
    void Save(world::SaveGame& save) const;
    void Load(const world::SaveGame& save);
    void UpdateCameraTransf();
    /// Turns the blend's rotation to look at the focus; a look that gives no rotation keeps it.
    void TurnBlendToward(const v3d_CUtilVec3<float>& focus);

    base::HookKey m_reloadHook = 0;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_cmdTarget;
    v3d_CUtilStr m_setCameraCmd;
    int m_blendType = 0;
    v3d_CUtilTranslQuat<float> m_blendTransf{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    bool m_blending = false;
    v3d_CUtilEye<CameraInterface> m_current;
    float m_blendSpeed = 0.0f;
    v3d_CUtilEye<CameraInterface> m_stored;
};

}  // namespace camera
