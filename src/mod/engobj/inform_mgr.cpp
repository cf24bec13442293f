/*
 * Moves one informed actor between inform targets and tells a second actor before and after. The
 * delegate's target is the single record of who is current. Commands arrive through the call
 * tables and lead to AssignTarget, FetchTarget and ReleaseTarget; a fetch ends in an assignment,
 * and an assignment begins with a release. Sends run the handlers of other actors in the middle of
 * these methods, which is why actors are held and the delegate is tested again.
 */
#include "mod/engobj/inform_mgr.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/engobj/send.h"

void v3d_CModEngObjInformMgrDel::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
}

void v3d_CModEngObjInformMgr::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr delegName, delegInfo, inform, informInfo, notify, notifyInfo, fetch;
    bool quiet = false;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(delegName, delegInfo, "deleg_name", true, {});
    cfg.ExtractStr(inform, informInfo, "inform", true, {});
    cfg.Get("ignore_no_target", quiet, false);
    cfg.ExtractStr(notify, notifyInfo, "notify_actor", true, {});
    cfg.Require("notify_cmd_pre", m_notifyPre).Require("notify_cmd_post", m_notifyPost);
    // The info text of the fetch actor goes into a member, since a later fetch passes it along
    // with its call; the other info texts serve only this set-up.
    cfg.ExtractStr(fetch, m_fetchInfo, "fetch_actor", true, {});
    cfg.Require("fetch_cmd", m_fetchCmd).Finish();
    cfg.Register(m_entry);
    if (scope != nullptr) {
        m_notify = scope->FindActorReq(notifyInfo, notify);
        m_inform = scope->FindActorReq(informInfo, inform);
        m_fetch = scope->FindActorReq(m_fetchInfo, fetch);
    }
    m_deleg = new v3d_CModEngObjInformMgrDel;
    m_deleg->SetCompType(GetTypeName() + "_del", GetTypeVersion());
    m_deleg->SetName(GetName());
    m_deleg->SetEnv(GetEnv());
    m_deleg->SetQuietNoTarget(quiet);
    if (scope != nullptr) scope->Register(delegInfo, m_delegEntry, delegName, m_deleg.Get());
    SetActorState(v3d_FrmActorState::Active);
}

// As an actorCall, "fetch_target" only reads the current target; the plain call of the same name
// releases it and fetches a new one.
v3d_FrmActorPtr v3d_CModEngObjInformMgr::actorCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjInformMgr;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"fetch_target", [](Self& self, v3d_FrmCaller) -> v3d_FrmActorPtr { return self.GetTarget(); }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModEngObjInformMgr::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjInformMgr;
    // "refresh_target" repeats "assign_inform" without a null before it and without the notify
    // commands. The two inform_ commands send "set_inform" and leave the target in place.
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"unassign_target", [](Self& self, v3d_FrmCaller) { self.ReleaseTarget(); }},
        {"refresh_target", [](Self& self, v3d_FrmCaller) { self.SendToTarget("assign_inform", self.m_inform.Get()); }},
        {"fetch_target", [](Self& self, v3d_FrmCaller) { self.FetchTarget(); }},
        {"check_target",
         [](Self& self, v3d_FrmCaller) {
             if (self.GetTarget() == nullptr) self.FetchTarget();
         }},
        {"inform_reset", [](Self& self, v3d_FrmCaller) { self.SendToTarget("set_inform", nullptr); }},
        {"inform_set", [](Self& self, v3d_FrmCaller) { self.SendToTarget("set_inform", self.m_inform.Get()); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjInformMgr::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEngObjInformMgr;
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"set_fetch_cmd", [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& fetchCmd) { self.m_fetchCmd = fetchCmd; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModEngObjInformMgr::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjInformMgr;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"assign_target", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) { self.AssignTarget(target); }},
        {"set_fetch_actor", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* fetch) { self.m_fetch = fetch; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

// With target A current and B given, the order is: A gets null, pre command, delegate set to B, B
// gets the informed actor, post command. A null target stops after the release, so neither notify
// command is sent.
void v3d_CModEngObjInformMgr::AssignTarget(v3d_CFrmActor* target) {
    // Held because the old target's handler runs first and could drop the last reference to the
    // new one.
    const v3d_CFrmActorHold hold(target);
    ReleaseTarget();
    if (target == nullptr || !m_deleg) return;
    Notify(m_notifyPre);
    m_deleg->SetTarget(target);
    v3d_ModEngObjSendActor(target, GetName(), this, "assign_inform", m_inform.Get());
    Notify(m_notifyPost);
}

// Releases first, so the old target is gone even when there is no fetch actor, the command is
// empty or the answer is null. The release inside AssignTarget then finds no target, unless the
// fetch call itself assigned one.
void v3d_CModEngObjInformMgr::FetchTarget() {
    ReleaseTarget();
    if (!m_fetch || m_fetchCmd.IsEmpty()) return;
    const v3d_FrmActorPtr found = v3d_FrmCallActor(GetMsgHandler(), m_fetchInfo, m_fetch.Get(), this, m_fetchCmd);
    AssignTarget(found.Get());
}

void v3d_CModEngObjInformMgr::ReleaseTarget() {
    if (!m_deleg) return;
    v3d_CFrmActor* current = m_deleg->GetTarget();
    const v3d_CFrmActorHold hold(current);
    if (current != nullptr) v3d_ModEngObjSendActor(current, GetName(), this, "assign_inform", nullptr);
    if (m_deleg) m_deleg->SetTarget(nullptr);
}

void v3d_CModEngObjInformMgr::SendToTarget(v3d_CFrmCmd cmd, v3d_CFrmActor* param) {
    v3d_ModEngObjSendActor(GetTarget(), GetName(), this, v3d_CUtilStr(cmd.GetChars()), param);
}

void v3d_CModEngObjInformMgr::Notify(const v3d_CUtilStr& cmd) {
    if (!cmd.IsEmpty()) v3d_ModEngObjSendCall(m_notify.Get(), GetName(), this, cmd);
}

// Reading takes the fields in the order they are written, so a change of order here breaks stored
// states. A read that yields no delegate keeps the present one.
void v3d_CModEngObjInformMgr::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_delegEntry);
    if (ctx.IsWriting()) {
        v3d_CompSerWriteObj(ctx, GetName(), m_deleg.Get(), true);
    } else if (v3d_CUtilPtr<v3d_CModEngObjInformMgrDel> read =
                   v3d_ModEngObjReadObjAs<v3d_CModEngObjInformMgrDel>(ctx, GetName())) {
        m_deleg = read;
    }
    v3d_CompSer(ctx, GetName(), m_inform, m_notify, m_notifyPre, m_notifyPost, m_fetchInfo, m_fetch, m_fetchCmd);
}
