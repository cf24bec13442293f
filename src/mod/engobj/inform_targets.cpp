/*
 * Receives an informed actor by "assign_inform" or "set_inform" and acts on it: some targets send
 * it a command with a value and take the value back when it leaves, one sends a bare command, and
 * one answers enumerations. The targets with a value share one hand-over that calls their Release
 * and Apply; the position target repeats it because its base class is the position one. The fetch
 * actor is the other side of the enumeration: it sends its command with itself as sender, collects
 * the replies and turns to a producer if none came.
 */
#include "mod/engobj/inform_targets.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engobj/send.h"
#include "util/base/number_text.h"

namespace {

// The texts are taken by value because callers pass members, which the target's handler may change
// through the sender while the call runs. The target is held for the call, and a null target is
// skipped.
void SendStr(v3d_CFrmActor* target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
             v3d_CUtilStr param) {
    const v3d_CFrmActorHold hold(target);
    if (hold) hold->callStr(info, sender, cmd, param);
}

void SendInt(v3d_CFrmActor* target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CUtilStr cmd, int param) {
    const v3d_CFrmActorHold hold(target);
    if (hold) hold->callInt(info, sender, cmd, param);
}

v3d_CUtilStr Quoted(const char* label, const v3d_CUtilStr& text) {
    return v3d_CUtilStr(label) + "=\"" + text + "\"";
}

}  // namespace

// The inform answer.

void v3d_CModEngObjInformAnswer::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr answer, answerInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Require("answer_cmd", m_answerCmd);
    cfg.ExtractStr(answer, answerInfo, "answer_actor", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    m_answerActor = v3d_FrmFindActorReq(scope, answerInfo, answer);
}

// Replies to one of the two enumerations, depending on whether an informed actor is present; the
// other is accepted without a reply. With answer_cmd "add_result" and a fetch actor sending
// "enum_noinform", the fetch actor thus collects the answer actors of free targets.
void v3d_CModEngObjInformAnswer::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjInformAnswer;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"enum_noinform",
         [](Self& self, v3d_FrmCaller caller) {
             if (!self.m_inform) self.Answer(caller.sender);
         }},
        {"enum_inform",
         [](Self& self, v3d_FrmCaller caller) {
             if (self.m_inform) self.Answer(caller.sender);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjInformAnswer::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjInformAnswer;
    // Both commands only record the actor here, as there is no value to send or take back.
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"assign_inform", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* inform) { self.m_inform = inform; }},
        {"set_inform", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* inform) { self.m_inform = inform; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModEngObjInformAnswer::Answer(v3d_CFrmActor* asking) {
    // An enumeration sent without a sender has nobody to answer.
    if (asking == nullptr) return;
    v3d_ModEngObjSendActor(asking, GetName(), this, m_answerCmd, m_answerActor.Get());
}

void v3d_CModEngObjInformAnswer::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_answerCmd, m_answerActor, m_inform);
}

// The command-only target.

void v3d_CModEngObjOnInform::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Require("cmd", m_cmd).Finish();
    cfg.Register(m_entry);
}

// The informed actor is not remembered, so a null one has no effect and the previous actor hears
// nothing.
void v3d_CModEngObjOnInform::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjOnInform;
    // "set_inform" has an empty row so that it counts as known here and does not go on to the base
    // class.
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"assign_inform",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* inform) {
             if (inform != nullptr) v3d_ModEngObjSendCall(inform, self.GetName(), &self, self.m_cmd);
         }},
        {"set_inform", [](Self&, v3d_FrmCaller, v3d_CFrmActor*) {}},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModEngObjOnInform::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_cmd);
}

// The protocol of the targets with a value.

void v3d_CModEngObjInformTarget::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjInformTarget;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"assign_inform",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* inform) {
             // Release and Apply run handlers of other actors, which could drop the last reference
             // to this target or to the next actor; both must live to the end of the row.
             const v3d_CFrmActorHold selfHold(&self);
             const v3d_CFrmActorHold next(inform);
             if (v3d_CFrmActor* old = self.m_inform.Get()) {
                 // Release may send more than one command, so the old actor is held over all of
                 // them.
                 const v3d_CFrmActorHold hold(old);
                 self.Release(old);
             }
             self.m_inform = inform;
             if (inform != nullptr) self.Apply(inform);
         }},
        {"set_inform", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* inform) { self.m_inform = inform; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

// Sends the changed value without a Release before it, since the same command carries the new
// value over the old one. Nothing is sent without an informed actor; the value then waits for the
// next assignment.
void v3d_CModEngObjInformTarget::ApplyCurrent() {
    const v3d_CFrmActorHold hold(m_inform.Get());
    if (hold) Apply(hold.Get());
}

void v3d_CModEngObjOnInformStr::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Require("cmd", m_cmd).Require("param", m_param).Finish();
    cfg.Register(m_entry);
}

v3d_CUtilStr v3d_CModEngObjOnInformStr::strCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjOnInformStr;
    static constexpr v3d_FrmValueRow<Self, v3d_CUtilStr> kRows[] = {
        {"get_param", [](Self& self, v3d_FrmCaller) { return self.m_param; }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngObjInformTarget::strCall(info, sender, cmd);
}

void v3d_CModEngObjOnInformStr::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEngObjOnInformStr;
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"set_param",
         [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& value) {
             // Stored first because Apply reads the member.
             self.m_param = value;
             self.ApplyCurrent();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngObjInformTarget::callStr(info, sender, cmd, param);
}

// Takes the value back by the same command with an empty text, so the informed actor cannot tell
// this from an empty param.
void v3d_CModEngObjOnInformStr::Release(v3d_CFrmActor* informed) {
    SendStr(informed, GetName(), this, m_cmd, {});
}

void v3d_CModEngObjOnInformStr::Apply(v3d_CFrmActor* informed) {
    SendStr(informed, GetName(), this, m_cmd, m_param);
}

void v3d_CModEngObjOnInformStr::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_inform, m_cmd, m_param);
}

void v3d_CModEngObjOnInformInt::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Require("cmd", m_cmd).Require("param", m_param, 0).Finish();
    cfg.Register(m_entry);
}

int v3d_CModEngObjOnInformInt::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjOnInformInt;
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"get_param", [](Self& self, v3d_FrmCaller) { return self.m_param; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngObjInformTarget::intCall(info, sender, cmd);
}

void v3d_CModEngObjOnInformInt::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = v3d_CModEngObjOnInformInt;
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"set_param",
         [](Self& self, v3d_FrmCaller, int value) {
             self.m_param = value;
             self.ApplyCurrent();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngObjInformTarget::callInt(info, sender, cmd, param);
}

// Zero stands for no value: with param 5 the old actor gets 0 and the new one 5, and with param 0
// both look alike.
void v3d_CModEngObjOnInformInt::Release(v3d_CFrmActor* informed) {
    SendInt(informed, GetName(), this, m_cmd, 0);
}

void v3d_CModEngObjOnInformInt::Apply(v3d_CFrmActor* informed) {
    SendInt(informed, GetName(), this, m_cmd, m_param);
}

void v3d_CModEngObjOnInformInt::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_inform, m_cmd, m_param);
}

void v3d_CModEngObjOnInformState::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr state, stateInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Require("select_cmd", m_selectCmd).Require("select_param", m_selectParam);
    cfg.Require("state_cmd", m_stateCmd);
    cfg.ExtractStr(state, stateInfo, "state", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    // The state object is asked for once, at set-up; a different one comes in later only through
    // "set_stateobj" or a stored state.
    m_state = FrmActorUtil_CallObj<v3d_CEngState>(cfg.GetMsgHandler(), stateInfo,
                                                  v3d_FrmFindActorReq(scope, stateInfo, state), this, "get_stateobj");
}

void v3d_CModEngObjOnInformState::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = v3d_CModEngObjOnInformState;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"set_stateobj",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* state) {
             // An object of another class turns into null here, and Apply then sends the same null
             // state as Release.
             self.m_state = dynamic_cast<v3d_CEngState*>(state);
             self.ApplyCurrent();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngObjInformTarget::callObj(info, sender, cmd, param);
}

void v3d_CModEngObjOnInformState::Release(v3d_CFrmActor* informed) {
    Send(informed, nullptr);
}

// Send issues two commands, and the first may bring a "set_stateobj" that replaces the member; the
// local counted pointer keeps the state alive for the second.
void v3d_CModEngObjOnInformState::Apply(v3d_CFrmActor* informed) {
    const v3d_CUtilPtr<v3d_CEngState> state = m_state;
    Send(informed, state.Get());
}

// The select command goes before the state command, also on release, so that the null state
// follows the same selection as the state before it. An empty command leaves its half out.
void v3d_CModEngObjOnInformState::Send(v3d_CFrmActor* informed, v3d_CEngState* state) {
    if (!m_selectCmd.IsEmpty()) SendStr(informed, GetName(), this, m_selectCmd, m_selectParam);
    if (!m_stateCmd.IsEmpty()) v3d_ModEngObjSendObj(informed, GetName(), this, m_stateCmd, state);
}

void v3d_CModEngObjOnInformState::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_inform, m_selectCmd, m_selectParam, m_stateCmd);
    EngSer_State(ctx, GetName(), m_state);
}

void v3d_CModEngObjOnInformModeId::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr state, mode, modeInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Require("cmd", m_cmd).Require("state", state);
    cfg.ExtractStr(mode, modeInfo, "mode", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    m_mode = v3d_ModEngUtilGetModeObj(modeInfo, this, v3d_FrmFindActorReq(scope, modeInfo, mode)).Get();
}

// Overrides the callActor of the shared base, so unknown commands must go on to that one and not
// straight to v3d_CFrmActor; otherwise "assign_inform" and "set_inform" would be lost.
void v3d_CModEngObjOnInformModeId::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjOnInformModeId;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_mode",
         [](Self& self, v3d_FrmCaller caller, v3d_CFrmActor* mode) {
             self.m_mode = v3d_ModEngUtilGetModeObj(caller.info, &self, mode).Get();
             self.ApplyCurrent();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngObjInformTarget::callActor(info, sender, cmd, param);
}

void v3d_CModEngObjOnInformModeId::Release(v3d_CFrmActor* informed) {
    SendInt(informed, GetName(), this, m_cmd, 0);
}

// The id is read at each send, and a missing mode gives 0, the same number that Release sends.
void v3d_CModEngObjOnInformModeId::Apply(v3d_CFrmActor* informed) {
    SendInt(informed, GetName(), this, m_cmd, m_mode ? m_mode->GetId() : 0);
}

void v3d_CModEngObjOnInformModeId::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_inform, m_cmd);
    EngSer_ModeEye(ctx, GetName(), m_mode);
}

// The position-id target.

void v3d_CModEngObjOnInformPosId::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr state, posActor, posActorInfo, posName;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Require("cmd", m_cmd).Require("state", state);
    cfg.ExtractStr(posActor, posActorInfo, "pos_actor", true, {});
    cfg.Require("pos_name", posName).Finish();
    cfg.Register(m_entry);
    m_pos = v3d_ModEngUtilSelectPosObj(posActorInfo, this, v3d_FrmFindActorReq(scope, posActorInfo, posActor), posName)
                .Get();
}

// The same hand-over as in v3d_CModEngObjInformTarget, with the position id as value: for id 7 the
// old actor gets 0 and the new one 7. The old actor needs no hold here, since its single send goes
// through SendInt, which holds it.
void v3d_CModEngObjOnInformPosId::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjOnInformPosId;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"assign_inform",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* inform) {
             const v3d_CFrmActorHold selfHold(&self);
             const v3d_CFrmActorHold next(inform);
             if (v3d_CFrmActor* old = self.m_inform.Get()) self.Send(old, 0);
             self.m_inform = inform;
             if (inform != nullptr) self.Send(inform, self.GetPosId());
         }},
        {"set_inform", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* inform) { self.m_inform = inform; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilPosBase::callActor(info, sender, cmd, param);
}

// A new position is sent at once to the informed actor, without a 0 in between. A null position
// sends 0, and without an informed actor SendInt skips the call.
void v3d_CModEngObjOnInformPosId::SetPos(v3d_CFrmActor*, v3d_CEngPos* pos) {
    m_pos = pos;
    Send(m_inform.Get(), GetPosId());
}

v3d_CUtilPtr<v3d_CEngPos> v3d_CModEngObjOnInformPosId::GetPos(v3d_CFrmActor*) {
    return m_pos.Get();
}

int v3d_CModEngObjOnInformPosId::GetPosId() const {
    return m_pos ? m_pos->GetId() : 0;
}

void v3d_CModEngObjOnInformPosId::Send(v3d_CFrmActor* informed, int id) {
    SendInt(informed, GetName(), this, m_cmd, id);
}

void v3d_CModEngObjOnInformPosId::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack(Quoted("Inform", v3d_FrmGetActorName(m_inform.Get())));
    lines.PushBack(Quoted("Cmd", m_cmd));
    lines.PushBack(v3d_CUtilStr("PosId=") + v3d_UtilIntToStr(GetPosId()));
    DumpPosInfo(lines);
}

void v3d_CModEngObjOnInformPosId::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializePosBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_inform, m_cmd);
    EngSer_PosEye(ctx, GetName(), m_pos);
}

// The fetch actor.

void v3d_CModEngObjFetch::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr enumTarget, enumInfo, produce;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(enumTarget, enumInfo, "enum_target", true, {});
    cfg.Require("enum_cmd", m_enumCmd);
    cfg.ExtractStr(produce, m_produceInfo, "produce_target", true, {});
    cfg.Require("produce_cmd", m_produceCmd).Get("take_last", m_takeLast, false).Finish();
    cfg.Register(m_entry);
    m_enumTarget = v3d_FrmFindActorReq(scope, enumInfo, enumTarget);
    m_produceTarget = v3d_FrmFindActorReq(scope, m_produceInfo, produce);
}

v3d_FrmActorPtr v3d_CModEngObjFetch::actorCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjFetch;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"fetch", [](Self& self, v3d_FrmCaller) { return self.Fetch(); }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

// Runs the same search but drops the answer, so a produced actor lives on only if something else
// holds it.
void v3d_CModEngObjFetch::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjFetch;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"fetch", [](Self& self, v3d_FrmCaller) { self.Fetch(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjFetch::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjFetch;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"add_result",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* result) {
             // Without take_last the first result stays: replies A, then B give A. With take_last
             // they give B, and a later null reply would empty the result again.
             if (!self.m_takeLast && self.m_result) return;
             self.m_result = result;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

// Relies on the replies coming in during the send: "add_result" fills the result before it is
// tested. The producer is asked only if nothing was added, so after one reply no actor is made.
// Answers null if both ways give nothing or are absent.
v3d_FrmActorPtr v3d_CModEngObjFetch::Fetch() {
    // The enumeration and the producer run code of other actors that could release this one before
    // its members are last used.
    const v3d_CFrmActorHold self(this);
    // Cleared first, since a result left from the last fetch would block new ones when take_last
    // is off and pass for an answer when nobody replies.
    m_result = nullptr;
    if (m_enumTarget) v3d_ModEngObjSendCall(m_enumTarget.Get(), GetName(), this, m_enumCmd);
    if (!m_result && m_produceTarget) {
        const v3d_FrmActorPtr made =
            v3d_FrmCallActor(GetMsgHandler(), m_produceInfo, m_produceTarget.Get(), this, m_produceCmd);
        // Answered counted: the stored result alone is weak and would not keep it.
        m_result = made.Get();
        return made;
    }
    return m_result.Get();
}

// The last result is stored too, as is the producer's info text, which a later fetch needs when it
// asks the producer.
void v3d_CModEngObjFetch::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_enumTarget, m_enumCmd, m_produceInfo, m_produceTarget, m_produceCmd,
                m_takeLast, m_result);
}
