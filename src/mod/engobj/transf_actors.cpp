/*
 * Implements a stored transformation and two actors that get new actors from a producer and ready
 * them. Each command entry point tries a small static table first and hands whatever it does not
 * match to the parent class. Both forms of "produce" run through Produce(), which asks the
 * producer and then calls the subclass's Prepare() with the source held. InitActor and callActor
 * fill the same two watched references, so a later command replaces what the configuration chose.
 */
#include "mod/engobj/transf_actors.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/engobj/send.h"

void v3d_CModEngObjTransf::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    // Until the first UpdateTransf the rotation is all zero too, not the identity. The waker takes
    // such a transformation as no place and searches nothing.
    m_transf = {};
}

void v3d_CModEngObjTransf::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjTransf;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"destroy", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Destroy); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}

v3d_FrmTranslQuatf v3d_CModEngObjTransf::GetTransf(v3d_CFrmActor*) {
    return m_transf;
}

void v3d_CModEngObjTransf::UpdateTransf(v3d_CFrmActor*, const v3d_FrmTranslQuatf& transf) {
    m_transf = transf;
}

void v3d_CModEngObjTransf::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_transf);
}

v3d_FrmActorPtr v3d_CModEngObjProducerBase::actorCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjProducerBase;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"produce", [](Self& self, v3d_FrmCaller) -> v3d_FrmActorPtr { return self.Produce(); }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModEngObjProducerBase::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjProducerBase;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"produce", [](Self& self, v3d_FrmCaller) { self.Produce(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjProducerBase::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjProducerBase;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_producer", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* producer) { self.m_producer = producer; }},
    };
    if (v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) return;
    // The command that sets the source is configured, so it is looked at after the fixed ones.
    if (cmd == m_setSourceCmd) {
        // Null is accepted and clears the source. The reference is only watched, so setting it
        // does not keep the actor alive.
        m_source = param;
        return;
    }
    v3d_CFrmActor::callActor(info, sender, cmd, param);
}

v3d_FrmActorPtr v3d_CModEngObjProducerBase::Produce() {
    const v3d_FrmActorPtr made = v3d_FrmCallActor(GetMsgHandler(), GetName(), m_producer.Get(), this, "produce");
    // Prepare takes a reference, so a production that gave nothing must end here.
    if (!made) return nullptr;
    // The source is fetched after the producer has answered, so one that died or was replaced
    // during that call is seen as it is now. The hold keeps it alive while Prepare calls out to
    // other actors.
    const v3d_CFrmActorHold source(m_source.Get());
    Prepare(*made, source.Get());
    return made;
}

void v3d_CModEngObjProduceTransf::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CUtilStr producer, producerInfo, transfActor, transfInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(producer, producerInfo, "producer", true, {});
    // Read as not required, unlike "param_actor" below: without a source the new actors are simply
    // not placed.
    cfg.ExtractStr(transfActor, transfInfo, "transf_actor", false, {});
    cfg.Finish();
    cfg.Register(m_entry);
    m_producer = v3d_FrmFindActorReq(scope, producerInfo, producer);
    m_source = v3d_FrmFindActorReq(scope, transfInfo, transfActor);
}

void v3d_CModEngObjProduceTransf::Prepare(v3d_CFrmActor& made, v3d_CFrmActor* source) {
    if (source == nullptr) return;
    // The place is read once per production. A source at (3, 0, 0) puts the new actor there, and
    // the new actor does not follow when the source moves later.
    const v3d_FrmTranslQuatf at = source->translquatfCall(GetName(), this, "get_totaltransf");
    made.callTranslquatf(GetName(), this, "set_transf", at);
}

void v3d_CModEngObjProduceTransf::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    // m_setSourceCmd is left out because the constructor sets it from a literal.
    v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_producer, m_source);
}

void v3d_CModEngObjProduceActor::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CUtilStr producer, producerInfo, paramActor, paramInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(producer, producerInfo, "producer", true, {});
    cfg.Require("cmd", m_cmd);
    cfg.ExtractStr(paramActor, paramInfo, "param_actor", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    m_producer = v3d_FrmFindActorReq(scope, producerInfo, producer);
    m_source = v3d_FrmFindActorReq(scope, paramInfo, paramActor);
}

void v3d_CModEngObjProduceActor::Prepare(v3d_CFrmActor& made, v3d_CFrmActor* source) {
    // An empty command leaves the new actor as it was produced. Otherwise the command is sent even
    // when the source is null.
    if (!m_cmd.IsEmpty()) v3d_ModEngObjSendActor(&made, GetName(), this, m_cmd, source);
}

void v3d_CModEngObjProduceActor::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_producer, m_cmd, m_source);
}
