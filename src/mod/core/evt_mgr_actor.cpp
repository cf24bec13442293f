#include "mod/core/evt_mgr_actor.h"

#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"

void v3d_CModCoreEvtMgr::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr configName, configInfo, entry, entryInfo;
    cfg.Name();
    cfg.ExtractStr(configName, configInfo, "extconfig_actor", true, {});
    v3d_CFrmActor* config = v3d_FrmFindActorReq(scope, configInfo, configName);
    cfg.ExtractStr(entry, entryInfo, "extconfig_entry_log", true, {});
    cfg.Finish();
    cfg.Register(m_entry);

    const bool log = ReadLogFlag(config, configInfo, entry, entryInfo);
    m_evtMgr = new v3d_CFrmEvtMgr;
    m_evtMgr->SetEnv(scope != nullptr ? scope->GetEnv() : GetEnv());
    m_evtMgr->SetName(cfg.GetConfigNameInfo());
    m_evtMgr->SetTrace(log);
    SetActorState(v3d_FrmActorState::Active);
}

bool v3d_CModCoreEvtMgr::ReadLogFlag(v3d_CFrmActor* config, const v3d_CUtilStr& configInfo, const v3d_CUtilStr& entry,
                                     const v3d_CUtilStr& entryInfo) {
    const v3d_CFrmActorHold held(config);
    if (!held) return false;
    held->callStr(entryInfo, this, "select_field_req", entry);
    return held->intCall(configInfo, this, "field_access_int") != 0;
}

void v3d_CModCoreEvtMgr::Action(float frameTime) {
    if (const v3d_CUtilPtr<v3d_CFrmEvtMgr> mgr = m_evtMgr) mgr->Advance(frameTime);
}

void v3d_CModCoreEvtMgr::DumpInfo(v3d_FrmLines& lines) {
    if (m_evtMgr) m_evtMgr->Dump(lines, nullptr);
}

v3d_FrmObjPtr v3d_CModCoreEvtMgr::objCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCoreEvtMgr;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {"get_evtmgrobj", [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.m_evtMgr.Get(); }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

void v3d_CModCoreEvtMgr::call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCoreEvtMgr;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"reset",
         [](Self& self, v3d_FrmCaller) {
             if (self.m_evtMgr) self.m_evtMgr->Reset();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModCoreEvtMgr::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_evtMgr);
}
