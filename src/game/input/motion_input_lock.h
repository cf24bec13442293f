/// The motion-input lock ("mod_action_zantor.motioninputlock"): sits between what produces the
/// player's motions and the motion actor, passes each motion on at once and, while locked, repeats
/// the last one every frame without new input.
///
///     type "mod_action_zantor.motioninputlock"
///     param { name "motionlock" motionactor "motionserver" motioncommand "add_motion" }
///
/// `callTranslquatf` "add_motion" (or the configured motion command) stores the motion and its sender
/// and passes it on; "lock_motion" stores the motion, locks and passes it on; "add_motion_direct"
/// goes on at once as "add_direct_motion" and is never stored. `call` "lock_inputmotion" and
/// "unlock_inputmotion" lock and unlock. A motion goes on only when all its numbers are finite and it
/// is neither the identity nor all zeros, with the stored sender as sender. The lock becomes active
/// only when the motion actor is found; before the first motion the stored one is all zeros, so a
/// lock repeats nothing. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/str.h"

namespace input {

class MotionInputLock final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    /// Repeats the stored motion while locked.
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) override;

    bool IsLocked() const noexcept { return m_locked; }
    const v3d_FrmTranslQuatf& GetStoredMotion() const noexcept { return m_motion; }

private:
    void Forward();
    /// Takes the motion from the sender and forwards it.
    void Add(const v3d_FrmTranslQuatf& motion, v3d_CFrmActor* sender);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_motionActor;
    v3d_CUtilStr m_motionCommand;
    bool m_locked = false;
    v3d_FrmTranslQuatf m_motion{{0, 0, 0}, {0, 0, 0, 0}};
    v3d_CUtilEye<v3d_CFrmActor> m_sender;
};

}  // namespace input
