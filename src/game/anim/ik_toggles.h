/// Two debug switches, both on at start and shared by the whole process: inverse kinematics of every
/// skeleton extension ("toggle_ik" on a "mod_action_zantor.ikdebugactor") and the physics-collision flag
/// ("toggle_physics_collision" on a "mod_action_zantor.physicscollider").
///
///     type "mod_action_zantor.ikdebugactor"      param { name "ikdebug" }
///     type "mod_action_zantor.physicscollider"   param { name "physcoll" state "state" }
///
/// Each toggle reports the new setting as information to the actor's handler. Nothing but the toggle
/// reads the physics-collision flag. The switches are a game singleton: the release of the singletons
/// and `ResetIkToggles` switch both on again, for tests and a new run.
/// Ownership: the physics collider holds the engine state its "state" actor answers (counted) from
/// set-up until it goes.
#pragma once

#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"

namespace anim {

struct IkToggles {
    bool ik = true;
    bool physicsCollision = true;
};
IkToggles& GetIkToggles() noexcept;
void ResetIkToggles() noexcept;

class IKDebugActor final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

private:
    v3d_CFrmAdminEntry m_entry;
};

}  // namespace anim

class zt_CPhysicsCollider final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

private:
    v3d_CFrmAdminEntry m_entry;
    /// Fetched at set-up and kept; nothing reads it.
    v3d_CUtilPtr<v3d_CEngState> m_state;
};
