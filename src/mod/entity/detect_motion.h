/// The motion detector ("detectmotion"): watches one actor's total transformation and decides, once
/// per check period, whether the actor moved or rested during it; actors that asked to be told get
/// their command once, at the next decision of the kind they asked for.
///
///     type "mod_entity.detectmotion"
///     param { name "det" evtmgr "events" observe "guard" check_period 0.5 check_move 0.1 check_rot 0.05 }
///
/// Each step adds the frame time, the distance the watched actor went and the tangent of half the
/// angle it turned (nothing for a rotation step whose w is not above 0); when the period is over, a
/// sum that reaches its threshold fires the move notification, otherwise the rest notification, and
/// the sums start again. The first step measures from the all-zero transformation: the whole distance
/// from the origin counts as movement, the rotation as none. `callStr` "init_evt_rest" and
/// "init_evt_move" arm a notification for the sending actor with the argument as command (replacing an
/// armed one) and restart the sums. The notifications live in the event manager that "evtmgr" names
/// ("get_evtmgrobj"); without one nothing is armed and nothing fires. Active from set-up.
#pragma once

#include "frm/actor/evt_mgr.h"
#include "mod/entity/entity_actor.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

class v3d_CModEntityDetectMotion final : public v3d_CModEntityActor<> {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    /// The name registration, the event manager, the three thresholds, the last transformation, the
    /// watched actor, the three sums and the two notifications.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    float GetMoved() const noexcept { return m_moved; }
    float GetRotated() const noexcept { return m_rotated; }

private:
    void Measure();
    void Decide();
    void Arm(v3d_CFrmEvtSig& sig, v3d_CFrmActor* receiver, const v3d_CUtilStr& cmd);

    v3d_CUtilPtr<v3d_CFrmEvtMgr> m_evtMgr;
    float m_checkPeriod = 0;
    float m_checkMove = 0;
    float m_checkRot = 0;
    v3d_FrmTranslQuatf m_last{};
    v3d_CUtilEye<v3d_CFrmActor> m_observed;
    float m_elapsed = 0;
    float m_moved = 0;
    float m_rotated = 0;
    v3d_CFrmEvtSig m_rest;
    v3d_CFrmEvtSig m_move;
};
