#include "mod/core/deleg_ctrl.h"

#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"

void v3d_CModCoreDeleg::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr delegName, delegInfo, targetName, targetInfo;
    bool enable = true;
    bool quiet = false;
    cfg.Name();
    cfg.ExtractStr(delegName, delegInfo, "deleg_name", true, {});
    cfg.ExtractStr(targetName, targetInfo, "deleg_target", false, {});
    cfg.Get("enable", enable, true).Get("ignore_no_target", quiet, false).Finish();

    m_deleg = new v3d_CModCoreDelegDel;
    v3d_ModCoreSetUpCompanion(*m_deleg, *this, "_del");
    cfg.Register(m_entry);
    if (scope != nullptr) {
        scope->Register(delegInfo, m_delegEntry, delegName, m_deleg.Get());
        v3d_CFrmActor* target = scope->FindActorReq(targetInfo, targetName);
        m_deleg->SetTarget(target);
        m_deleg->SetLocalTarget(target);
    }
    m_deleg->SetEnabled(enable);
    m_deleg->SetQuietNoTarget(quiet);
}

int v3d_CModCoreDeleg::intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    if (cmd == "get_enable") return m_deleg && m_deleg->IsEnabled() ? 1 : 0;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

v3d_FrmActorPtr v3d_CModCoreDeleg::actorCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    if (cmd == "get_deleg_target") return m_deleg ? m_deleg->GetTarget() : nullptr;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModCoreDeleg::call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    v3d_CModCoreDelegDel* deleg = m_deleg.Get();
    if (cmd == "set_deleg_target_none") {
        if (deleg != nullptr) deleg->SetTarget(nullptr);
    } else if (cmd == "set_enable_off" || cmd == "set_enable_on") {
        if (deleg != nullptr) deleg->SetEnabled(cmd == "set_enable_on");
    } else {
        v3d_CFrmActor::call(info, sender, cmd);
    }
}

void v3d_CModCoreDeleg::callActor(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                  v3d_CFrmActor* param) {
    if (!(cmd == "set_deleg_target")) return v3d_CFrmActor::callActor(info, sender, cmd, param);
    if (m_deleg) m_deleg->SetTarget(param);
}

void v3d_CModCoreDeleg::DumpInfo(v3d_FrmLines& lines) {
    const v3d_CFrmActor* target = m_deleg ? m_deleg->GetTarget() : nullptr;
    lines.PushBack(v3d_CUtilStr("Target=\"") + v3d_FrmGetActorName(target) + "\"");
}

void v3d_CModCoreDeleg::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_delegEntry);
    v3d_ModCoreSerCompanion(ctx, *this, m_deleg);
}
