/// The inform manager ("mod_engobj.informmgr") and its delegate ("mod_engobj.informmgr_del").
///
///     type "mod_engobj.informmgr"
///     param { name "mgr" deleg_name "current" inform "label" ignore_no_target 0 notify_actor "hud"
///             notify_cmd_pre "before" notify_cmd_post "after" fetch_actor "fetch" fetch_cmd "fetch" }
///
/// The manager hands its informed actor to one inform target at a time: the old target gets
/// "assign_inform" with null, the new one "assign_inform" with the informed actor, and the notify
/// actor hears the pre and post commands around the hand-over. New targets come from "assign_target"
/// or from the fetch actor's answer to `actorCall` fetch_cmd. The current target is the target of the
/// owned delegate, which is registered under "deleg_name" so that others reach whichever target is
/// current; a delegate without target reports forwarded calls unless "ignore_no_target" is set.
///
/// Ownership: the manager holds the only counted reference to its delegate; every other actor is
/// watched, so one that dies reads as absent. Missing keys and names are reported at set-up and leave
/// empty values; sends to absent actors are skipped. Active after set-up.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/deleg.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// Stores only the delegate part; the manager configures it.
class v3d_CModEngObjInformMgrDel final : public v3d_CFrmDeleg {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
};

class v3d_CModEngObjInformMgr final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

    /// Null before set-up.
    v3d_CModEngObjInformMgrDel* GetDeleg() const noexcept { return m_deleg.Get(); }
    v3d_CFrmActor* GetTarget() const noexcept { return m_deleg ? m_deleg->GetTarget() : nullptr; }

private:
    void AssignTarget(v3d_CFrmActor* target);
    void FetchTarget();
    /// "assign_inform" with null to the current target, which is then cleared.
    void ReleaseTarget();
    void SendToTarget(v3d_CFrmCmd cmd, v3d_CFrmActor* param);
    void Notify(const v3d_CUtilStr& cmd);

    v3d_CFrmAdminEntry m_entry;
    v3d_CFrmAdminEntry m_delegEntry;
    v3d_CUtilPtr<v3d_CModEngObjInformMgrDel> m_deleg;
    v3d_CUtilEye<v3d_CFrmActor> m_inform;
    v3d_CUtilEye<v3d_CFrmActor> m_notify;
    v3d_CUtilStr m_notifyPre;
    v3d_CUtilStr m_notifyPost;
    v3d_CUtilStr m_fetchInfo;
    v3d_CUtilEye<v3d_CFrmActor> m_fetch;
    v3d_CUtilStr m_fetchCmd;
};
