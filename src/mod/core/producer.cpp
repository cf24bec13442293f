#include "mod/core/producer.h"

#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"

void v3d_CModCoreProducer::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr factoryName, containerName, containerInfo;
    cfg.Name();
    cfg.ExtractStr(factoryName, m_factoryInfo, "factory", true, {});
    cfg.ExtractStr(containerName, containerInfo, "container", true, {});
    cfg.Get("appear_cmd", m_appearCmd, {});
    cfg.Finish();
    cfg.Register(m_entry);
    if (scope == nullptr) return;
    m_factory = scope->FindActorReq(m_factoryInfo, factoryName);
    m_container = scope->FindActorReq(containerInfo, containerName);
}

v3d_FrmActorPtr v3d_CModCoreProducer::Produce() {
    v3d_FrmActorPtr made =
        v3d_FrmCallActorAdmin(GetMsgHandler(), m_factoryInfo, m_factory.Get(), this, "create", m_scope.Get());
    if (!made) return nullptr;
    if (const v3d_CFrmActorHold container(m_container.Get()); container) {
        container->callActor(GetName(), this, "insert_actor", made.Get());
    }
    if (!m_appearCmd.IsEmpty()) made->call(m_factoryInfo, this, m_appearCmd);
    return made;
}

v3d_FrmActorPtr v3d_CModCoreProducer::actorCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCoreProducer;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"produce", [](Self& self, v3d_FrmCaller) { return self.Produce(); }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModCoreProducer::call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCoreProducer;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"produce", [](Self& self, v3d_FrmCaller) { self.Produce(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModCoreProducer::callActor(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                     v3d_CFrmActor* param) {
    using Self = v3d_CModCoreProducer;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_factory", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* factory) { self.m_factory = factory; }},
        {"set_container", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* container) { self.m_container = container; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModCoreProducer::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack(v3d_CUtilStr("Factory='") + v3d_FrmGetActorName(m_factory.Get()) + "'.");
    lines.PushBack(v3d_CUtilStr("Target='") + v3d_FrmGetActorName(m_container.Get()) + "'.");
}

void v3d_CModCoreProducer::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_factoryInfo, m_factory, m_container, m_appearCmd);
}
