#include "mod/entity/mark.h"

void v3d_CModEntityMark::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    Register(cfg);
    cfg.Finish();
}

v3d_FrmActorPtr v3d_CModEntityMark::actorCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "get_actor") return m_actor.Get();
    return v3d_CModEngUtilTransfBase::actorCall(info, sender, cmd);
}

void v3d_CModEntityMark::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    if (cmd == "set_actor") return SetActor(param);
    if (cmd == "set_actor_by_actor") {
        const v3d_CFrmActorHold held(param);
        return SetActor(held ? held->actorCall(GetName(), this, "get_actor").Get() : nullptr);
    }
    if (cmd == "send_actor_to") return Send(param, "set_actor", m_actor.Get());
    v3d_CModEngUtilTransfBase::callActor(info, sender, cmd, param);
}

void v3d_CModEntityMark::SetActor(v3d_CFrmActor* actor) {
    m_actor = actor;
    m_transf = {};
}

v3d_FrmTranslQuatf v3d_CModEntityMark::GetTransf(v3d_CFrmActor*) {
    v3d_CFrmActor* actor = m_actor.Get();
    if (actor == nullptr) return m_transf;
    if (m_asking) return {};
    m_asking = true;
    const v3d_FrmTranslQuatf transf = v3d_ModEntityGetTotalTransf(actor, GetName(), this);
    m_asking = false;
    return transf;
}

void v3d_CModEntityMark::UpdateTransf(v3d_CFrmActor*, const v3d_FrmTranslQuatf& transf) {
    m_actor = nullptr;
    m_transf = transf;
}

void v3d_CModEntityMark::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeShape(ctx, info);
    v3d_CompSer(ctx, GetName(), m_actor, m_transf);
}
