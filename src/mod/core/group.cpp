#include "mod/core/group.h"

#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"

void v3d_CModCoreGroup::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    bool activateNow = true;
    v3d_CUtilQlmChunkArray children;
    cfg.Get("activate_now", activateNow, true).Require("children", children).Finish();

    m_mgr = new v3d_CFrmActorMgr;
    m_mgr->SetEnv(scope != nullptr ? scope->GetEnv() : GetEnv());
    for (const v3d_CUtilQlmChunkPtr& childChunk : children) {
        v3d_CUtilQlmExtract child(cfg.GetMsgHandler(), childChunk);
        v3d_CUtilStr type, typeInfo;
        v3d_CUtilQlmChunkPtr childParam;
        child.ExtractStr(type, typeInfo, "type", true, {});
        child.Require("param", childParam).Finish();
        const v3d_FrmActorPtr made = v3d_FrmCreateActor(GetEnv(), typeInfo, type, scope, childParam.Get());
        if (!made) continue;
        // A child that asked to go during its set-up is released here, with the last reference.
        const v3d_FrmActorState state = made->GetActorState();
        if (state == v3d_FrmActorState::Deactive || state == v3d_FrmActorState::Active)
            m_mgr->Insert(GetName(), made.Get());
    }
    if (activateNow) SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModCoreGroup::DoneActor() {
    if (const v3d_CUtilPtr<v3d_CFrmActorMgr> mgr = m_mgr) mgr->Clear();
}

void v3d_CModCoreGroup::Action(float frameTime) {
    if (const v3d_CUtilPtr<v3d_CFrmActorMgr> mgr = m_mgr) mgr->Action(frameTime);
}

void v3d_CModCoreGroup::SetActive(bool active) {
    if (const v3d_CUtilPtr<v3d_CFrmActorMgr> mgr = m_mgr) mgr->SetActive(active);
}

void v3d_CModCoreGroup::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_scope, m_mgr);
}
