#include "game/world/extern_child.h"

#include "comp/core/res_mgr.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/base/hooks.h"
#include "game/world/location_model.h"
#include "util/quilm/extract.h"
#include "util/quilm/load_store.h"

namespace {

constexpr v3d_UtilMsgDef kCannotLoadNow{
    "mod/core/mod_core_extern.cannot_load_now",
    "[0:]Cannot load \"[1]\" requested by \"[2]\" before the current child \"[3]\" is unloaded."};
constexpr v3d_UtilMsgDef kLoading{"mod/core/mod_core_extern.loading", "[0:]Loading \"[1]\" requested by \"[2]\"."};

/// The stream of the resource from the environment's manager, or null when there is none.
v3d_CUtilPtr<v3d_CUtilStream> OpenRes(v3d_CFrmEnv* env, v3d_CUtilNotify* watcher, const v3d_CUtilStr& info,
                                      const v3d_CUtilStr& name) {
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    v3d_CDrvResMgr* mgr = env != nullptr ? env->GetResMgr() : nullptr;
    if (mgr == nullptr) return stream;
    bool final = false;
    mgr->GetResource(stream, final, watcher, info, name, true, v3d_DrvResGenerosity::WantFinal);
    return stream;
}

}  // namespace

zt_Extern::zt_Extern() noexcept : m_observer(this, &zt_Extern::OnResChanged) {}

zt_Extern::~zt_Extern() = default;

void zt_Extern::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr notifyName, notifyInfo, delegName, delegInfo, watchName, watchInfo;
    bool quiet = false;
    bool activateNow = true;
    cfg.Name(false);
    cfg.ExtractStr(m_resName, m_requester, "res", true, {});
    cfg.ExtractStr(notifyName, notifyInfo, "notify_target", false, {});
    cfg.Get("notify_cmd_pre", m_notifyCmdPre, {}).Get("notify_cmd_post", m_notifyCmdPost, {});
    cfg.ExtractStr(delegName, delegInfo, "deleg_name", false, {});
    cfg.Get("ignore_no_target", quiet, false).Get("activate_now", activateNow, true);
    cfg.ExtractStr(watchName, watchInfo, "watch_target", false, {});
    cfg.Get("watch_cmd", m_watchCmd, {}).Finish();
    cfg.Register(m_entry);

    m_deleg = new zt_ExternDel;
    v3d_ModCoreSetUpCompanion(*m_deleg, *this, "_del");
    m_deleg->SetQuietNoTarget(quiet);
    if (scope != nullptr) {
        scope->Register(delegInfo, m_delegEntry, delegName, m_deleg.Get());
        m_notifyTarget = scope->FindActorReq(notifyInfo, notifyName);
        m_watchTarget = scope->FindActorReq(watchInfo, watchName);
    }

    LoadRes();
    if (activateNow) SetActorState(v3d_FrmActorState::Active);
}

void zt_Extern::LoadRes() {
    m_pending = false;
    m_delay = 0;
    if (m_child) {
        ReportError(kCannotLoadNow, GetName(), m_resName, m_requester, m_resName);
        return;
    }
    if (m_resName.IsEmpty()) return;
    ReportInfo(kLoading, GetName(), m_resName, m_requester);

    v3d_CUtilQlmChunkPtr chunk;
    if (const v3d_CUtilPtr<v3d_CUtilStream> stream = OpenRes(GetEnv(), Watcher(), m_requester, m_resName)) {
        chunk = v3d_UtilQlmLoadChunk(GetMsgHandler(), m_requester, stream.Get(), true);
        stream->Close();
    }
    if (!chunk) return;

    v3d_CUtilQlmExtract desc(GetMsgHandler(), chunk);
    v3d_CUtilStr type, typeInfo;
    v3d_CUtilQlmChunkPtr param;
    desc.ExtractStr(type, typeInfo, "actor_type", true, {});
    desc.Require("actor_param", param).Finish();

    m_child = v3d_FrmCreateActor(GetEnv(), typeInfo, type, m_scope.Get(), param.Get());
    if (m_deleg) {
        m_deleg->SetTarget(m_child.Get());
        m_deleg->SetLocalTarget(m_child.Get());
    }
}

void zt_Extern::UnloadChild() {
    if (const v3d_FrmActorPtr child = m_child) child->DoneActor();
    m_observer.Detach();
    m_child = nullptr;
    if (m_deleg) {
        m_deleg->SetTarget(nullptr);
        m_deleg->SetLocalTarget(nullptr);
    }
}

void zt_Extern::Reload() {
    Send(m_notifyTarget, m_notifyCmdPre);
    UnloadChild();
    if (v3d_CFrmEnv* env = GetEnv()) env->ClearStrPool();
    ChildReloadHooks().Run();
    // Definitions made from the old block keep it alive for as long as they are shown.
    LocationModel_SetBlock(nullptr);
    LoadRes();
    Send(m_notifyTarget, m_notifyCmdPost);
}

void zt_Extern::Action(float frameTime) {
    // The delay of a request is whole frames: a frame that counts it down does not reload.
    if (m_pending) {
        if (m_delay > 0) {
            --m_delay;
        } else {
            Reload();
        }
    }
    if (const v3d_FrmActorPtr child = m_child) child->Action(frameTime);
}

void zt_Extern::OnResChanged() {
    Send(m_watchTarget, m_watchCmd);
}

v3d_CUtilStr zt_Extern::strCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "get_res_name") return m_resName;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

v3d_FrmActorPtr zt_Extern::actorCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "get_child") return m_child;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void zt_Extern::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<zt_Extern> kRows[] = {
        {"delete", [](zt_Extern& self, v3d_FrmCaller c) { self.Request({}, c.sender, 0); }},
        {"delete_delayed", [](zt_Extern& self, v3d_FrmCaller c) { self.Request({}, c.sender, 1); }},
        {"delete_immediately",
         [](zt_Extern& self, v3d_FrmCaller c) {
             self.Request({}, c.sender, 0);
             self.Action(0.0f);
         }},
        {"reload", [](zt_Extern& self, v3d_FrmCaller) { self.Request(0); }},
        {"load", [](zt_Extern& self, v3d_FrmCaller) { self.Request(0); }},
        {"reload_delayed", [](zt_Extern& self, v3d_FrmCaller) { self.Request(1); }},
        {"load_delayed", [](zt_Extern& self, v3d_FrmCaller) { self.Request(1); }},
        {"activate", [](zt_Extern& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Active); }},
        {"deactivate", [](zt_Extern& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Deactive); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void zt_Extern::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<zt_Extern, const v3d_CUtilStr&> kRows[] = {
        {"load", [](zt_Extern& self, v3d_FrmCaller c, const v3d_CUtilStr& name) { self.Request(name, c.sender, 0); }},
        {"load_delayed",
         [](zt_Extern& self, v3d_FrmCaller c, const v3d_CUtilStr& name) { self.Request(name, c.sender, 1); }},
        {"load_perform",
         [](zt_Extern& self, v3d_FrmCaller c, const v3d_CUtilStr& name) {
             self.m_resName = name;
             self.m_requester = v3d_FrmGetActorName(c.sender);
             self.LoadRes();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void zt_Extern::Request(const v3d_CUtilStr& name, v3d_CFrmActor* sender, int delay) {
    // Copied first: the name may be the very string that is replaced.
    const v3d_CUtilStr resName = name;
    m_resName = resName;
    m_requester = v3d_FrmGetActorName(sender);
    Request(delay);
}

void zt_Extern::Request(int delay) {
    m_pending = true;
    m_delay = delay;
}

v3d_CUtilNotify* zt_Extern::Watcher() noexcept {
    return m_watchTarget && !m_watchCmd.IsEmpty() ? &m_observer : nullptr;
}

void zt_Extern::Send(const v3d_CUtilEye<v3d_CFrmActor>& target, const v3d_CUtilStr& cmd) {
    // Copies, so that the call may replace the command it came from.
    const v3d_CUtilStr sent = cmd;
    const v3d_CUtilStr info = GetName();
    if (const v3d_CFrmActorHold held(target.Get()); held && !sent.IsEmpty()) held->call(info, this, sent);
}

void zt_Extern::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_scope, m_entry);
    v3d_ModCoreSerCompanion(ctx, *this, m_deleg);
    v3d_CompSer(ctx, GetName(), m_delegEntry, m_resName, m_requester, m_pending, m_delay, m_notifyTarget,
                m_notifyCmdPre, m_notifyCmdPost, m_child, m_watchTarget, m_watchCmd);
    // The observer is not state: watching starts again with a request of its own.
    if (!ctx.IsWriting() && Watcher() != nullptr) OpenRes(GetEnv(), Watcher(), m_requester, m_resName);
}
