#include "mod/core/pool.h"

#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"

void v3d_CModCorePool::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeContainer(ctx, info);
    v3d_CompSer(ctx, GetName(), m_factory, m_appearCmd);
}

void v3d_CModCorePool::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr factoryName;
    int preProduce = 0;
    v3d_CFrmConfig cfg(*this, scope, param);
    ReadKeys(cfg);
    cfg.Get("factory", factoryName).Get("appear_cmd", m_appearCmd).Get("pre_produce", preProduce, 0).Finish();
    SetUp(scope, cfg);
    m_factory = v3d_FrmFindActorReq(scope, GetName(), factoryName);
    for (int i = 0; i < preProduce; ++i) {
        const v3d_FrmActorPtr actor = Make();
        if (!actor) continue;
        actor->SetActorState(v3d_FrmActorState::Recycle);
        GetMgr()->InsertActor(GetName(), actor.Get());
    }
    Activate();
}

void v3d_CModCorePool::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack(v3d_CUtilStr("Factory='") + v3d_FrmGetActorName(m_factory.Get()) + "'.");
    v3d_CModCoreContainer::DumpInfo(lines);
}

void v3d_CModCorePool::Action(float frameTime) {
    if (const v3d_CUtilPtr<v3d_CModCorePoolMgr> mgr = GetMgr()) mgr->Action(frameTime);
}

v3d_FrmActorPtr v3d_CModCorePool::actorCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCorePool;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"produce", [](Self& self, v3d_FrmCaller) { return self.Produce(); }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModCorePool::call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCorePool;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"produce", [](Self& self, v3d_FrmCaller) { self.Produce(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModCoreContainer::call(info, sender, cmd);
}

v3d_FrmActorPtr v3d_CModCorePool::Make() {
    v3d_CFrmActor* factory = m_factory.Get();
    if (factory == nullptr) return nullptr;
    return v3d_FrmCallActorAdmin(GetMsgHandler(), GetName(), factory, this, "create", GetScope());
}

v3d_FrmActorPtr v3d_CModCorePool::Produce() {
    const v3d_CUtilPtr<v3d_CModCorePoolMgr> mgr = GetMgr();
    if (!mgr) return nullptr;
    v3d_CFrmActorMgr* members = mgr->GetActorMgr();
    v3d_FrmActorPtr result = members != nullptr ? members->GetFirstRecycled() : nullptr;
    if (result) {
        result->SetActorState(v3d_FrmActorState::Deactive);
    } else {
        result = Make();
        if (result) mgr->InsertActor(GetName(), result.Get());
    }
    if (result && !m_appearCmd.IsEmpty()) result->call(GetName(), this, m_appearCmd);
    return result;
}
