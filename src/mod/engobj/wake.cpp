/*
 * Keeps controls active while a chosen actor is near their instances. In each step the waker
 * searches a cube for marked instances and, through a response registry, sends "wake" to the
 * controls registered for their positions; a control turns that into a countdown and tells its
 * target when it starts and ends. The two meet only if their "state" actors supply the same
 * registry. Wakes, commands and timeouts all go through Activate() and Deactivate(), which keep
 * the timer, the flag and the actor state in step.
 */
#include "mod/engobj/wake.h"

#include "comp/state/ser_helpers.h"
#include "eng/interf/bound_test_std.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/eng/render/enum_jobs.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engbase/pos_base.h"
#include "mod/engobj/send.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

namespace {

// The smallest activation: it still lasts one step.
constexpr float kMinTimer = 1.1920929e-07F;

}  // namespace

void v3d_CModEngObjActiveCtrl::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr state, stateInfo, instActor, instInfo, instName, target, targetInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.ExtractStr(state, stateInfo, "state", true, {});
    cfg.ExtractStr(instActor, instInfo, "inst_actor", true, {});
    cfg.Require("inst_name", instName).Require("wait", m_wait, 0.0F);
    cfg.ExtractStr(target, targetInfo, "target", true, {});
    cfg.Require("cmd_activate", m_cmdActivate).Require("cmd_deactivate", m_cmdDeactivate).Finish();

    const v3d_CUtilPtr<v3d_CEngInst> inst =
        v3d_ModEngUtilSelectInstObj(instInfo, this, v3d_FrmFindActorReq(scope, instInfo, instActor), instName);
    v3d_CUtilPtr<v3d_CEngPos> pos;
    if (inst) {
        // The waker enumerates with this same bit, so an instance without it would not be found.
        inst->AddKindBaseBits(kWakeKind);
        pos = inst->GetPos();
    }
    m_registry = FrmActorUtil_CallObj<v3d_CModEngUtilResp>(
        cfg.GetMsgHandler(), stateInfo, v3d_FrmFindActorReq(scope, stateInfo, state), this, "get_respobj");
    // The entry is keyed by the position, not the instance, which is why the waker turns the
    // instances it finds into positions first. The control itself keeps no reference to either.
    if (m_registry && pos) m_registry->AddEntry(cfg.GetMsgHandler(), instInfo, pos.Get(), this);
    m_target = v3d_FrmFindActorReq(scope, targetInfo, target);
    // The control starts inactive without sending cmd_deactivate, so the target hears nothing
    // until the first activation.
    m_timer = 0;
    m_active = false;
}

bool v3d_CModEngObjActiveCtrl::HasCmd(v3d_CFrmCmd cmd) {
    // This is the name the waker passes to Notify beside "wake"; call() has no row for it.
    static constexpr v3d_FrmNameRow kNames[] = {{"can_wake"}};
    return v3d_FrmFindCmd(kNames, cmd) != nullptr;
}

// Counts down and deactivates one step after the timer reaches 0. With 0.05 seconds and steps of
// 0.02 the timer goes 0.03, 0.01, 0, and the fourth step deactivates.
void v3d_CModEngObjActiveCtrl::Action(float frameTime) {
    // An exact comparison works here because kForEver is assigned as it is and never counted down.
    if (m_timer == kForEver) return;
    if (m_timer > 0) {
        m_timer -= frameTime;
        // Clamped, so GetTimer() does not show a negative rest. The negated test also turns a NaN
        // into 0.
        if (!(m_timer > 0)) m_timer = 0;
        return;
    }
    m_timer = 0;
    Deactivate();
}

int v3d_CModEngObjActiveCtrl::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjActiveCtrl;
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"is_active", [](Self& self, v3d_FrmCaller) { return self.m_active ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

void v3d_CModEngObjActiveCtrl::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjActiveCtrl;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"deactivate", [](Self& self, v3d_FrmCaller) { self.Deactivate(); }},
        {"activate_for_ever", [](Self& self, v3d_FrmCaller) { self.Activate(kForEver); }},
        {"activate_for_wait", [](Self& self, v3d_FrmCaller) { self.Activate(self.m_wait); }},
        {"wake",
         [](Self& self, v3d_FrmCaller) {
             // A positive wait extends an activation but does not shorten it: with a wait of 5, a
             // timer at 3 goes back to 5, while one at 8 or one for ever stays.
             // "activate_for_wait" has no such test and sets the timer to the wait outright.
             if (!(self.m_wait > 0) || self.m_wait > self.m_timer) self.Activate(self.m_wait);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjActiveCtrl::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = v3d_CModEngObjActiveCtrl;
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"activate_for", [](Self& self, v3d_FrmCaller, float seconds) { self.Activate(seconds); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void v3d_CModEngObjActiveCtrl::Activate(float seconds) {
    // Zero, negative and NaN durations all become kMinTimer: an ordinary next step uses it up and
    // the one after deactivates.
    m_timer = seconds > 0 ? seconds : kMinTimer;
    // While active, only the timer changes; the target is not told again.
    if (m_active) return;
    // The flag and the actor state change before the target is called, so a target that calls back
    // at once finds the control active and cannot set off a second cmd_activate.
    m_active = true;
    SetActorState(v3d_FrmActorState::Active);
    if (!m_cmdActivate.IsEmpty()) v3d_ModEngObjSendCall(m_target.Get(), GetName(), this, m_cmdActivate);
}

void v3d_CModEngObjActiveCtrl::Deactivate() {
    // Cleared before the test, which also ends an activation for ever.
    m_timer = 0;
    if (!m_active) return;
    m_active = false;
    SetActorState(v3d_FrmActorState::Deactive);
    if (!m_cmdDeactivate.IsEmpty()) v3d_ModEngObjSendCall(m_target.Get(), GetName(), this, m_cmdDeactivate);
}

void v3d_CModEngObjActiveCtrl::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSerRespObj(ctx, GetName(), m_registry);
    // With the timer and the flag saved, a restored control goes on with its countdown and does
    // not send cmd_activate again.
    v3d_CompSer(ctx, GetName(), m_target, m_cmdActivate, m_cmdDeactivate, m_wait, m_timer, m_active);
}

void v3d_CModEngObjWaker::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr state, stateInfo, transf;
    bool activateNow = true;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name(false);
    cfg.ExtractStr(state, stateInfo, "state", true, {});
    // The info goes into a member because Action passes it with each query of the transformation
    // actor, long after set-up.
    cfg.ExtractStr(transf, m_transfInfo, "transf_actor", true, {});
    cfg.Require("enum_range", m_enumRange, 0.0F).Require("enum_prec", m_enumPrec, 0.0F);
    cfg.Get("activate_now", activateNow, true).Finish();
    cfg.Register(m_entry);
    v3d_CFrmActor* stateActor = v3d_FrmFindActorReq(scope, stateInfo, state);
    m_state = FrmActorUtil_CallObj<v3d_CEngState>(cfg.GetMsgHandler(), stateInfo, stateActor, this, "get_stateobj");
    m_registry =
        FrmActorUtil_CallObj<v3d_CModEngUtilResp>(cfg.GetMsgHandler(), stateInfo, stateActor, this, "get_respobj");
    m_transfActor = v3d_FrmFindActorReq(scope, m_transfInfo, transf);
    if (activateNow) SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModEngObjWaker::Action(float) {
    // Both are held for the step: a woken control may drop the last other reference.
    const v3d_CUtilPtr<v3d_CEngState> state = m_state;
    const v3d_CUtilPtr<v3d_CModEngUtilResp> registry = m_registry;
    if (!state || !registry) return;
    v3d_CUtilMemStack* temporary = state->GetMemStack();
    if (temporary == nullptr) return;
    v3d_CUtilMemStack& stack = *temporary;
    // The test list and both id arrays take their memory from this stack. The frame is declared
    // before them so that it is destroyed after them.
    const v3d_CUtilMemStackFrame frame(stack);

    v3d_FrmTranslQuatf at{};
    if (const v3d_CFrmActorHold source(m_transfActor.Get()); source)
        at = source->translquatfCall(m_transfInfo, this, "get_totaltransf");
    // This also covers a transformation actor that is gone, since `at` then keeps its zeros. An
    // actor at the origin with an identity rotation has w = 1 and still searches.
    if (at.IsAllZero()) return;

    v3d_CEngUtilBoundTestBox box;
    box.centre = at.t;
    // The range is half an edge: 10 gives a cube with edges of 20, whose corners lie about 17.3
    // from the centre, so instances farther away than the range can be woken.
    box.halfExtents = {m_enumRange, m_enumRange, m_enumRange};
    box.minSize = m_enumPrec;
    box.sizeRatio = 0;
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStdVisib job(stack, *state, at.t, &ids);
    // The job gets a pointer to the box, which must therefore outlive the enumeration.
    job.GetTests().PushBack(stack, &box);
    state->EnumInsts(job, v3d_CModEngObjActiveCtrl::kWakeKind);

    v3d_CUtilMemStackArray<int> posIds;
    // All positions are collected before the first wake, because a woken target may change the
    // scene and make the remaining instance ids stale.
    for (const int id : ids) posIds.PushBack(stack, state->GetInstPos(id));
    // Each position is looked up again just before its turn and skipped if it has gone. One shared
    // by two instances comes up twice; with a wait of 5 the second "wake" finds the timer at 5
    // already and changes nothing.
    for (const int posId : posIds) {
        const v3d_CUtilPtr<v3d_CEngPos> pos = state->FindPos(posId);
        if (pos) registry->Notify(pos.Get(), "can_wake", GetName(), this, "wake");
    }
}

int v3d_CModEngObjWaker::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjWaker;
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"is_active", [](Self& self, v3d_FrmCaller) { return self.IsActive() ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

v3d_FrmActorPtr v3d_CModEngObjWaker::actorCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjWaker;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"get_totaltransf_actor",
         [](Self& self, v3d_FrmCaller) -> v3d_FrmActorPtr { return self.m_transfActor.Get(); }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModEngObjWaker::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjWaker;
    // Deactivating stops the search only; controls already woken run out their own timers.
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"activate", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Active); }},
        {"deactivate", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Deactive); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjWaker::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjWaker;
    // Null is accepted: the waker stays active, but its steps end at the all-zero test until
    // another actor is set.
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_transf_actor", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* actor) { self.m_transfActor = actor; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModEngObjWaker::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry);
    EngSer_State(ctx, GetName(), m_state);
    v3d_CompSerRespObj(ctx, GetName(), m_registry);
    v3d_CompSer(ctx, GetName(), m_transfInfo, m_transfActor, m_enumRange, m_enumPrec);
}
