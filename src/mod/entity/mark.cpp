/*
 * Answers transformation queries either by asking a remembered actor or from a fixed value.
 * SetActor and UpdateTransf switch between the two sources and each clears the other, so GetTransf
 * can decide by the actor reference alone. The command slots try their own rows first and pass
 * what is not found to the transformation base.
 */
#include "mod/entity/mark.h"
#include "frm/actor/cmd_table.h"

void v3d_CModEntityMark::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    Register(cfg);
    cfg.Finish();
}

v3d_FrmActorPtr v3d_CModEntityMark::actorCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityMark;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"get_actor", [](Self& self, v3d_FrmCaller) -> v3d_FrmActorPtr { return self.m_actor.Get(); }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilTransfBase::actorCall(info, sender, cmd);
}

void v3d_CModEntityMark::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEntityMark;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_actor", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* actor) { self.SetActor(actor); }},
        {"set_actor_by_actor",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* other) {
             // Held because the other actor runs its own code while it answers. The answered
             // pointer lasts through SetActor, since the temporary it comes from lives to the end
             // of the statement. A null other actor clears the mark.
             const v3d_CFrmActorHold held(other);
             self.SetActor(held ? held->actorCall(self.GetName(), &self, "get_actor").Get() : nullptr);
         }},
        {"send_actor_to",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* other) { self.Send(other, "set_actor", self.m_actor.Get()); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callActor(info, sender, cmd, param);
}

void v3d_CModEntityMark::SetActor(v3d_CFrmActor* actor) {
    m_actor = actor;
    // Zeroed so that a remembered actor that later vanishes does not bring back an older fixed
    // value.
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
    // Must be cleared, or GetTransf would go on reporting the actor instead of the new value.
    m_actor = nullptr;
    m_transf = transf;
}

void v3d_CModEntityMark::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeShape(ctx, info);
    // m_asking is left out, being true only inside a running GetTransf.
    v3d_CompSer(ctx, GetName(), m_actor, m_transf);
}
