/// The walk to target ("walkgoto"): steers a character towards a target actor. Each step it turns the
/// character about its own z axis towards the target, at most max_spin × dt, and while moving ("move_to",
/// not "rotate_to") walks it forwards at most max_vel × dt once the target lies within the opening
/// ahead, until the target's forward distance falls below aim_dist. The motion goes to the physics
/// actor as "add_motion"; the notify target hears when the character arrives and when it leaves the
/// arrived state. A target behind the character counts as arrived. Missing actors, all-zero or
/// non-finite transformations and a target at the character's origin stop the step silently.
///
///     type "mod_entity.walkgoto"
///     param { name "goto" phys_actor "phys" max_vel 3.0 max_spin 2.0 walk_opening 0.5 aim_dist 0.5
///             move_to "" notify_target "ctl" notify_cmd_arrived_on "here" notify_cmd_arrived_off "away" }
///
/// Active from set-up.
#pragma once

#include "mod/entity/entity_actor.h"
#include "util/base/eye.h"
#include "util/base/str.h"

class v3d_CModEntityWalkGoto final : public v3d_CModEntityActor<> {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

private:
    void Steer(v3d_CFrmActor* target, bool move);

    v3d_CUtilEye<v3d_CFrmActor> m_physActor;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    bool m_active = false;
    bool m_move = false;
    float m_maxVel = 0;
    float m_maxSpin = 0;
    float m_walkOpening = 1;
    float m_aimDist = 0;
    v3d_CUtilEye<v3d_CFrmActor> m_notifyTarget;
    v3d_CUtilStr m_cmdArrivedOn, m_cmdArrivedOff;
    bool m_arrived = true;
};
