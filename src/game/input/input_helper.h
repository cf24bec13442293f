/// `InputHelper`: the base of the mouse and pad input components that steer the player's character
/// and give the combat control its attack directions. It reads the keys every component shares,
///
///     name "mouse_walk" motion_target "motionlock" motion_cmd "add_motion" avatar_name "hero_pos"
///     camera_name "camera"
///
/// looks the three actors up in the scope (a missing one is reported) and leaves the component
/// inactive: `call` "activate" and "deactivate" switch it, "clear_input" drops what it collected.
///
/// The attack direction classifies a 2D input, turned into the ground plane by the camera, against the
/// direction from the avatar to its focus target (or the avatar's own facing): within 45 degrees of it
/// is forward, beyond 135 back, between them left or right. Each change releases the old direction
/// ("attack_forward", "attack_back", "attack_left", "attack_right" with `callInt` 0) and presses the new
/// one (1), and every step sends the input direction as `callVec3f` "attack_vector". Helpers that need
/// a missing actor do nothing or answer zero. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/config.h"
#include "util/base/eye.h"
#include "util/base/str.h"
#include "util/math/vec.h"

namespace input {

class InputHelper : public v3d_CFrmActor {
public:
    using Vec2 = v3d_CUtilVec2<float>;

    void call(V3D_FRM_SLOT_PARAMS()) override;
    /// Drops the collected input of the component.
    virtual void ClearInput() {}

    /// The x and y of the actor's rotated x axis (`GetFacingX`) or z axis (`GetFacingZ`), at unit
    /// length; zero for no actor, a zero rotation or an axis along z.
    Vec2 GetFacingX(v3d_CFrmActor* actor);
    Vec2 GetFacingZ(v3d_CFrmActor* actor);

    /// The states of one attack direction: forward or back, left or right.
    struct AttackDirectionState {
        int forwardBack = 0;
        int leftRight = 0;
    };
    /// Classifies the input and tells the combat actor, as described above; only when the combat
    /// actor, the avatar and the camera exist.
    void AttackDirection(v3d_CFrmActor* combat, v3d_CFrmActor* focus, float x, float y, AttackDirectionState& state);

    v3d_CFrmActor* GetMotionTarget() const noexcept { return m_motionTarget.Get(); }
    v3d_CFrmActor* GetAvatar() const noexcept { return m_avatar.Get(); }
    v3d_CFrmActor* GetCamera() const noexcept { return m_camera.Get(); }

protected:
    /// Reads the shared keys; the subclass reads its own, then calls `FinishHelper`.
    void ReadHelper(v3d_CFrmConfig& cfg);
    /// Ends the reading, registers the name and finds the three actors.
    void FinishHelper(v3d_CFrmConfig& cfg, v3d_CFrmAdmin* scope);
    /// The motion command to the motion target with the translation and rotation.
    void SendMotion(const v3d_FrmTranslQuatf& motion);
    /// The actor's total transformation, all zeros for none.
    v3d_FrmTranslQuatf TotalTransf(v3d_CFrmActor* actor);

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_motionTarget;
    v3d_CUtilStr m_motionCmd;
    v3d_CUtilEye<v3d_CFrmActor> m_avatar;
    v3d_CUtilEye<v3d_CFrmActor> m_camera;
    v3d_CUtilStr m_motionName, m_motionInfo, m_avatarName, m_avatarInfo, m_cameraName, m_cameraInfo;
};

/// The main character's position actor, or null (through the main-character port).
v3d_CFrmActor* InputHelper_MainCharacterPosActor();
/// The signed angle from a to b in the plane (both at unit length): acos of their dot product,
/// negative when b lies clockwise of a.
float InputHelper_SignedAngle(const v3d_CUtilVec2<float>& a, const v3d_CUtilVec2<float>& b);

}  // namespace input
