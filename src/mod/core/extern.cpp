#include "mod/core/extern.h"

#include "comp/core/res_mgr.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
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

v3d_CModCoreExtern::v3d_CModCoreExtern() noexcept : m_observer(this, &v3d_CModCoreExtern::OnResChanged) {}

v3d_CModCoreExtern::~v3d_CModCoreExtern() = default;

void v3d_CModCoreExtern::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr notifyName, notifyInfo, delegName, delegInfo, watchName, watchInfo;
    bool quiet = false;
    bool activateNow = true;
    cfg.Name(false);
    cfg.ExtractStr(m_resName, m_resInfo, "res", true, {});
    cfg.ExtractStr(notifyName, notifyInfo, "notify_target", false, {});
    cfg.Get("notify_cmd_pre", m_notifyCmdPre, {}).Get("notify_cmd_post", m_notifyCmdPost, {});
    cfg.ExtractStr(delegName, delegInfo, "deleg_name", false, {});
    cfg.Get("ignore_no_target", quiet, false).Get("activate_now", activateNow, true);
    cfg.ExtractStr(watchName, watchInfo, "watch_target", false, {});
    cfg.Get("watch_cmd", m_watchCmd, {}).Finish();
    cfg.Register(m_entry);

    m_deleg = new v3d_CModCoreExternDel;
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

void v3d_CModCoreExtern::LoadRes() {
    m_pending = false;
    m_delay = 0;
    if (m_child) {
        ReportError(kCannotLoadNow, GetName(), m_resName, m_resInfo, m_child->GetName());
        return;
    }
    if (m_resName.IsEmpty()) return;
    ReportInfo(kLoading, GetName(), m_resName, m_resInfo);

    v3d_CUtilQlmChunkPtr chunk;
    if (const v3d_CUtilPtr<v3d_CUtilStream> stream = OpenRes(GetEnv(), Watcher(), m_resInfo, m_resName)) {
        chunk = v3d_UtilQlmLoadChunk(GetMsgHandler(), m_resInfo, stream.Get(), true);
        stream->Close();
    }
    if (!chunk) return;

    v3d_CUtilQlmExtract desc(GetMsgHandler(), chunk);
    v3d_CUtilStr type, typeInfo;
    v3d_CUtilQlmChunkPtr param;
    desc.ExtractStr(type, typeInfo, "actor_type", true, {});
    desc.Require("actor_param", param).Finish();

    v3d_FrmActorPtr child = v3d_FrmCreateActor(GetEnv(), typeInfo, type, m_scope.Get(), param.Get());
    m_child = child;
    if (m_deleg) {
        m_deleg->SetTarget(child.Get());
        m_deleg->SetLocalTarget(child.Get());
    }
}

void v3d_CModCoreExtern::UnloadChild() {
    if (const v3d_FrmActorPtr child = m_child) child->DoneActor();
    m_observer.Detach();
    m_child = nullptr;
    if (m_deleg) {
        m_deleg->SetTarget(nullptr);
        m_deleg->SetLocalTarget(nullptr);
    }
}

void v3d_CModCoreExtern::OnResChanged() {
    Send(m_watchTarget, m_watchCmd);
}

void v3d_CModCoreExtern::Action(float frameTime) {
    if (m_pending) {
        if (m_delay > 0) {
            --m_delay;
        } else {
            Send(m_notifyTarget, m_notifyCmdPre);
            UnloadChild();
            OnChildUnloaded();
            LoadRes();
            Send(m_notifyTarget, m_notifyCmdPost);
        }
    }
    if (const v3d_FrmActorPtr child = m_child) child->Action(frameTime);
}

void v3d_CModCoreExtern::DoneActor() {
    if (const v3d_FrmActorPtr child = m_child) child->DoneActor();
}

void v3d_CModCoreExtern::SetActive(bool active) {
    if (const v3d_FrmActorPtr child = m_child) child->SetActive(active);
}

v3d_CUtilStr v3d_CModCoreExtern::strCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCoreExtern;
    static constexpr v3d_FrmValueRow<Self, v3d_CUtilStr> kRows[] = {
        {"get_res_name", [](Self& self, v3d_FrmCaller) { return self.m_resName; }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

v3d_FrmActorPtr v3d_CModCoreExtern::actorCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCoreExtern;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"get_child", [](Self& self, v3d_FrmCaller) -> v3d_FrmActorPtr { return self.m_child; }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModCoreExtern::call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCoreExtern;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"delete", [](Self& self, v3d_FrmCaller c) { self.Request({}, c.sender, 0); }},
        {"delete_delayed", [](Self& self, v3d_FrmCaller c) { self.Request({}, c.sender, 1); }},
        {"reload", [](Self& self, v3d_FrmCaller) { self.Request(0); }},
        {"load", [](Self& self, v3d_FrmCaller) { self.Request(0); }},
        {"reload_delayed", [](Self& self, v3d_FrmCaller) { self.Request(1); }},
        {"load_delayed", [](Self& self, v3d_FrmCaller) { self.Request(1); }},
        {"activate", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Active); }},
        {"deactivate", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Deactive); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModCoreExtern::callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                 const v3d_CUtilStr& param) {
    using Self = v3d_CModCoreExtern;
    using Text = const v3d_CUtilStr&;
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"load", [](Self& self, v3d_FrmCaller c, Text name) { self.Request(name, c.sender, 0); }},
        {"load_delayed", [](Self& self, v3d_FrmCaller c, Text name) { self.Request(name, c.sender, 1); }},
        {"load_perform",
         [](Self& self, v3d_FrmCaller c, Text name) {
             self.m_resName = name;
             self.m_resInfo = v3d_FrmGetActorName(c.sender);
             self.LoadRes();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModCoreExtern::Request(const v3d_CUtilStr& name, v3d_CFrmActor* sender, int delay) {
    m_resName = name;
    m_resInfo = v3d_FrmGetActorName(sender);
    Request(delay);
}

void v3d_CModCoreExtern::Request(int delay) {
    m_pending = true;
    m_delay = delay;
}

v3d_CUtilNotify* v3d_CModCoreExtern::Watcher() noexcept {
    return m_watchTarget && !m_watchCmd.IsEmpty() ? &m_observer : nullptr;
}

void v3d_CModCoreExtern::Send(const v3d_CUtilEye<v3d_CFrmActor>& target, const v3d_CUtilStr& cmd) {
    // Copies, so that the call may replace the command it came from.
    const v3d_CUtilStr sent = cmd;
    const v3d_CUtilStr info = GetName();
    if (const v3d_CFrmActorHold held(target.Get()); held && !sent.IsEmpty()) held->call(info, this, sent);
}

void v3d_CModCoreExtern::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack(v3d_CUtilStr("ResName=\"") + m_resName + "\"");
    lines.PushBack(v3d_CUtilStr("ResInfo=\"") + m_resInfo + "\"");
    lines.PushBack(v3d_CUtilStr("Child=\"") + v3d_FrmGetActorName(m_child.Get()) + "\"");
}

void v3d_CModCoreExtern::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_scope, m_entry);
    v3d_ModCoreSerCompanion(ctx, *this, m_deleg);
    v3d_CompSer(ctx, GetName(), m_delegEntry, m_resName, m_resInfo, m_pending, m_delay, m_notifyTarget, m_notifyCmdPre,
                m_notifyCmdPost, m_child, m_watchTarget, m_watchCmd);
    // The observer is not state: watching starts again with a request of its own.
    if (!ctx.IsWriting() && Watcher() != nullptr) OpenRes(GetEnv(), Watcher(), m_resInfo, m_resName);
}
