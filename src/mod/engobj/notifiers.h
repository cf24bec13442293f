/// The instance notifier ("mod_engobj.notifyinst") and the volume notifier ("mod_engobj.notifyvol").
///
///     type "mod_engobj.notifyinst"
///     param { name "near" state "state_world" transf_actor "player" sender "player" enum_range 3.0
///             enum_prec 0.1 cmd_begin "near_begin" cmd_end "near_end" kind "near" target "hud" }
///     type "mod_engobj.notifyvol"
///     param { name "vol" state "state_world" transf_actor "player" sender "player" enum_prec 0.01
///             max_step 0.5 kind "volume" cmd_enter "enter" cmd_leave "leave" target "" }
///
/// Both watch the engine positions around the point of their transformation actor and announce every
/// change through a position watch: the target gets `callObj` with the begin or end command and the
/// position, and the actors registered for the position that answer `HasCmd` with "kind" get `call`
/// with the command. The instance notifier takes the visible instances of kind 16 inside a cube
/// around the point, every step (an all-zero point leaves them all). The volume notifier takes the
/// instances of kind 8 whose geometry holds the point; between steps it sweeps from the last point in
/// steps of at most "max_step", so that a thin volume crossed within one step is still entered and
/// left. A jump beyond 1000 units is reported and swept over its first 1000 units only; the sweep
/// also ends where the step no longer shortens the distance left, so a tiny "max_step" far from the
/// origin cannot loop for ever. The final query is always made at the point.
///
/// Ownership: both hold the state and the registry counted; actor references are watched. Missing
/// keys and actors are reported at set-up; without an engine state or registry the step does nothing.
/// The volume notifier's tear-down leaves every watched position; the instance notifier's does not.
/// Both are active after set-up.
#pragma once

#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "mod/engbase/resp_registry.h"
#include "util/base/eye.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CModEngObjNotifyInst final : public v3d_CFrmActor {
public:
    static constexpr int kKind = 16;

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

    const v3d_CModEngUtilPosWatch& GetWatch() const noexcept { return m_watch; }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilStr m_transfInfo;
    v3d_CUtilEye<v3d_CFrmActor> m_transfActor;
    v3d_CModEngUtilPosWatch m_watch;
    float m_enumRange = 0;
    float m_enumPrec = 0;
};

class v3d_CModEngObjNotifyVol final : public v3d_CFrmActor {
public:
    static constexpr int kKind = 8;
    /// The longest sweep, in world units.
    static constexpr float kMaxSweep = 1000;

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void Action(float frameTime) override;
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

    const v3d_CModEngUtilPosWatch& GetWatch() const noexcept { return m_watch; }
    /// How many point queries the steps made; for the tests of the sweep.
    int GetQueryCount() const noexcept { return m_queryCount; }

private:
    v3d_FrmTranslQuatf TakeTransf();
    void Jump();
    void QueryPoint(v3d_CEngState& state, const v3d_FrmVec3f& point);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilStr m_transfInfo;
    v3d_CUtilEye<v3d_CFrmActor> m_transfActor;
    v3d_FrmTranslQuatf m_last{};
    v3d_CModEngUtilPosWatch m_watch;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    float m_enumPrec = 0;
    float m_maxStep = 0;
    int m_queryCount = 0;
};
