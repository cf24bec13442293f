/// The activation control ("mod_engobj.activectrl") and the waker ("mod_engobj.waker").
///
///     type "mod_engobj.activectrl"
///     param { state "state_world" inst_actor "scene" inst_name "door" wait 5.0 target "door_logic"
///             cmd_activate "activate" cmd_deactivate "deactivate" }
///     type "mod_engobj.waker"
///     param { name "wk" state "state_world" transf_actor "player" enum_range 10.0 enum_prec 0.1 activate_now 1 }
///
/// The activation control marks its instance wakeable (kind bit 4) and registers the instance's
/// position with itself in the response registry; woken ("wake"), or activated by command, it is
/// active for a time, sending cmd_activate to the target on every change from inactive to active and
/// cmd_deactivate back. It sets its own actor state to match, so that its owner steps it only while
/// active: an activation of t seconds ends in the first step that begins after the time ran out, and
/// the largest finite float means for ever. It answers `HasCmd` only for "can_wake".
///
/// The waker, every step, finds the wakeable instances that the standard visibility enumeration sees
/// inside a cube around its transformation actor's point and sends "wake" to the activation controls
/// registered for their positions. An all-zero transformation wakes nobody; without an engine state
/// or registry the step does nothing.
///
/// Ownership: both hold the registry (and the waker the state) counted; every actor reference is
/// watched. Missing keys and actors are reported at set-up; a control without instance or registry is
/// still activated by command, never woken.
#pragma once

#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "mod/engbase/resp_registry.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CModEngObjActiveCtrl final : public v3d_CFrmActor {
public:
    /// The kind bit of wakeable instances.
    static constexpr int kWakeKind = 4;
    /// The timer of an activation for ever.
    static constexpr float kForEver = 3.4028235e+38F;

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    bool HasCmd(v3d_CFrmCmd cmd) override;
    void Action(float frameTime) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;

    bool IsOn() const noexcept { return m_active; }
    float GetTimer() const noexcept { return m_timer; }

private:
    void Activate(float seconds);
    void Deactivate();

    v3d_CUtilPtr<v3d_CModEngUtilResp> m_registry;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilStr m_cmdActivate;
    v3d_CUtilStr m_cmdDeactivate;
    float m_wait = 0;
    float m_timer = 0;
    bool m_active = false;
};

class v3d_CModEngObjWaker final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CModEngUtilResp> m_registry;
    v3d_CUtilStr m_transfInfo;
    v3d_CUtilEye<v3d_CFrmActor> m_transfActor;
    float m_enumRange = 0;
    float m_enumPrec = 0;
};
