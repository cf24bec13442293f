/*
 * Two actors that follow the place of a transformation actor and report which positions have
 * instances there. In each Action they ask the state for instance ids, turn them into position ids
 * and pass the list to a watch, which holds the begin and end commands and the target. One
 * enumerates a box around the place; the other queries the point itself and, with a step width
 * set, points along the way from the last place. Set-up is shared and has a fixed order:
 * ReadSourceKeys, the actor's own keys, then FinishSetUp, which closes the configuration.
 */
#include "mod/engobj/notifiers.h"

#include <cmath>

#include "comp/state/ser_helpers.h"
#include "eng/interf/bound_test_std.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/eng/render/enum_jobs.h"
#include "frm/eng/ser/eng_ser.h"
#include "util/base/msg.h"
#include "util/base/number_text.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

namespace {

const v3d_UtilMsgDef kHugeDelta = {"mod/engobj/notifyvol.huge_delta", "Massive sensorvolume delta \"[0]\"."};

// Without an actor the answer is a value-initialised transformation. Both Action methods test the
// result for zero before they use it as a place.
v3d_FrmTranslQuatf TotalTransf(v3d_CFrmActor* actor, const v3d_CUtilStr& info, v3d_CFrmActor* sender) {
    const v3d_CFrmActorHold source(actor);
    return source ? source->translquatfCall(info, sender, "get_totaltransf") : v3d_FrmTranslQuatf{};
}

/// The position ids of the instance ids, in the same frame of the temporary allocator.
void PosIds(v3d_CUtilMemStack& stack, v3d_CEngState& state, const v3d_CUtilMemStackArray<int>& ids,
            v3d_CUtilMemStackArray<int>& posIds) {
    // One position id per instance id, in the same order and without removing duplicates: two
    // instances on one position put its id in twice.
    for (const int id : ids) posIds.PushBack(stack, state.GetInstPos(id));
}

/// What both notifiers read besides their own keys: the registry, the state, the transformation
/// actor, the sender and the target for the watch.
struct WatchKeys {
    // Needed only during set-up. "begin" and "end" take "cmd_begin" and "cmd_end" in one notifier,
    // "cmd_enter" and "cmd_leave" in the other.
    v3d_CUtilStr state, stateInfo, transf, sender, senderInfo, begin, end, kind, target, targetInfo;
};

/// The keys both notifiers read first: the name, "state", "transf_actor" and "sender".
void ReadSourceKeys(v3d_CFrmConfig& cfg, WatchKeys& keys, v3d_CUtilStr& transfInfo) {
    cfg.Name(false);
    cfg.ExtractStr(keys.state, keys.stateInfo, "state", true, {});
    cfg.ExtractStr(keys.transf, transfInfo, "transf_actor", true, {});
    cfg.ExtractStr(keys.sender, keys.senderInfo, "sender", true, {});
}

// The registry and the state are asked of the same actor by two separate calls, so one may be
// there without the other. Nothing stops here when one is null; the Action methods test for both.
void InitWatch(v3d_CFrmActor& self, v3d_CFrmAdmin* scope, v3d_CUtilMsgHandler* handler, const WatchKeys& keys,
               v3d_CUtilPtr<v3d_CEngState>& state, v3d_CModEngUtilPosWatch& watch) {
    v3d_CFrmActor* stateActor = v3d_FrmFindActorReq(scope, keys.stateInfo, keys.state);
    const v3d_CUtilPtr<v3d_CModEngUtilResp> registry =
        FrmActorUtil_CallObj<v3d_CModEngUtilResp>(handler, keys.stateInfo, stateActor, &self, "get_respobj");
    state = FrmActorUtil_CallObj<v3d_CEngState>(handler, keys.stateInfo, stateActor, &self, "get_stateobj");
    v3d_CFrmActor* sender = v3d_FrmFindActorReq(scope, keys.senderInfo, keys.sender);
    v3d_CFrmActor* target = v3d_FrmFindActorReq(scope, keys.targetInfo, keys.target);
    watch.Init(registry.Get(), sender, keys.begin, keys.end, keys.targetInfo, target, keys.kind);
}

/// The keys both notifiers read last ("target"), the end of the configuration, the registration and
/// the watch; answers the transformation actor, found last.
v3d_CFrmActor* FinishSetUp(v3d_CFrmActor& self, v3d_CFrmAdmin* scope, v3d_CFrmConfig& cfg, WatchKeys& keys,
                           const v3d_CUtilStr& transfInfo, v3d_CFrmAdminEntry& entry,
                           v3d_CUtilPtr<v3d_CEngState>& state, v3d_CModEngUtilPosWatch& watch) {
    // Must come before InitWatch, which looks the target up by the name read here.
    cfg.ExtractStr(keys.target, keys.targetInfo, "target", false, {});
    cfg.Finish();
    cfg.Register(entry);
    InitWatch(self, scope, cfg.GetMsgHandler(), keys, state, watch);
    return v3d_FrmFindActorReq(scope, transfInfo, keys.transf);
}

}  // namespace

void v3d_CModEngObjNotifyInst::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    WatchKeys keys;
    v3d_CFrmConfig cfg(*this, scope, param);
    ReadSourceKeys(cfg, keys, m_transfInfo);
    // The actor's own keys have to be read here, since FinishSetUp ends the configuration.
    cfg.Require("enum_range", m_enumRange, 0.0F).Require("enum_prec", m_enumPrec, 0.0F);
    cfg.Require("cmd_begin", keys.begin).Require("cmd_end", keys.end).Require("kind", keys.kind);
    m_transfActor = FinishSetUp(*this, scope, cfg, keys, m_transfInfo, m_entry, m_state, m_watch);
    SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModEngObjNotifyInst::Action(float) {
    // A pointer of its own keeps the state alive until the method ends, since the frame and both
    // arrays below live in that state's allocator.
    const v3d_CUtilPtr<v3d_CEngState> state = m_state;
    if (!state || m_watch.GetRegistry() == nullptr) return;
    v3d_CUtilMemStack* temporary = state->GetMemStack();
    // The early returns leave the watch with the list it had; no empty list is sent.
    if (temporary == nullptr) return;
    v3d_CUtilMemStack& stack = *temporary;
    // Frees all temporary memory taken below when the method ends, so neither array nor a span
    // over them may be kept longer.
    const v3d_CUtilMemStackFrame frame(stack);

    const v3d_FrmTranslQuatf at = TotalTransf(m_transfActor.Get(), m_transfInfo, this);
    v3d_CUtilMemStackArray<int> ids;
    // Without a place the ids stay empty and the watch is still updated, with an empty list.
    if (!at.IsAllZero()) {
        v3d_CEngUtilBoundTestBox box;
        box.centre = at.t;
        // The range is half the cube's edge: 5 reaches from centre.x - 5 to centre.x + 5, and the
        // corners lie about 8.66 from the centre.
        box.halfExtents = {m_enumRange, m_enumRange, m_enumRange};
        box.minSize = m_enumPrec;
        box.sizeRatio = 0;
        v3d_CEngUtilEnumJobStdVisib job(stack, *state, at.t, &ids);
        // The job gets the address of the box, so the box must live until EnumInsts returns.
        job.GetTests().PushBack(stack, &box);
        state->EnumInsts(job, kKind);
    }
    v3d_CUtilMemStackArray<int> posIds;
    PosIds(stack, *state, ids, posIds);
    m_watch.Update(std::span<const int>(posIds.begin(), posIds.end()));
}

v3d_FrmActorPtr v3d_CModEngObjNotifyInst::actorCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjNotifyInst;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"get_transf_actor", [](Self& self, v3d_FrmCaller) -> v3d_FrmActorPtr { return self.m_transfActor.Get(); }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModEngObjNotifyInst::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjNotifyInst;
    // The new actor is first asked for its place in the next Action; no earlier place is kept here
    // that would need resetting.
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_transf_actor", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* actor) { self.m_transfActor = actor; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModEngObjNotifyInst::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry);
    EngSer_State(ctx, GetName(), m_state);
    v3d_CompSer(ctx, GetName(), m_transfInfo, m_transfActor);
    m_watch.SerializeList(ctx, GetName());
    v3d_CompSer(ctx, GetName(), m_enumRange, m_enumPrec);
}

void v3d_CModEngObjNotifyVol::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    // Kept because Action reports huge moves long after the configuration object is gone.
    m_handler = GetMsgHandler();
    WatchKeys keys;
    v3d_CFrmConfig cfg(*this, scope, param);
    ReadSourceKeys(cfg, keys, m_transfInfo);
    cfg.Require("enum_prec", m_enumPrec, 0.0F).Get("max_step", m_maxStep, 0.0F);
    cfg.Require("kind", keys.kind).Require("cmd_enter", keys.begin).Require("cmd_leave", keys.end);
    m_transfActor = FinishSetUp(*this, scope, cfg, keys, m_transfInfo, m_entry, m_state, m_watch);
    // Needs m_transfActor, so it follows FinishSetUp. The first sweep then starts at the actor's
    // present place.
    Jump();
    SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModEngObjNotifyVol::DoneActor() {
    m_watch.Clear();
    v3d_CFrmActor::DoneActor();
}

v3d_FrmTranslQuatf v3d_CModEngObjNotifyVol::TakeTransf() {
    return TotalTransf(m_transfActor.Get(), m_transfInfo, this);
}

// Forgets the way travelled: the next sweep starts here, so a deliberate change of place does not
// touch what lies between.
void v3d_CModEngObjNotifyVol::Jump() {
    m_last = TakeTransf();
}

// With a step width, a fast move is cut into queries so that volumes between two frames are not
// missed. For max_step 2 and a move from x = 0 to x = 5 the loop queries 2 and 4, and the query
// after it takes 5. Without a step width only the present place is queried.
void v3d_CModEngObjNotifyVol::Action(float) {
    const v3d_CUtilPtr<v3d_CEngState> state = m_state;
    if (!state || m_watch.GetRegistry() == nullptr) return;
    v3d_CUtilMemStack* temporary = state->GetMemStack();
    if (temporary == nullptr) return;
    const v3d_CUtilMemStackFrame frame(*temporary);

    const v3d_FrmTranslQuatf at = TakeTransf();
    // A zero quaternion stands for no last place. Starting from the present one makes the distance
    // 0, so nothing is swept.
    if (m_last.q.IsZero()) m_last = at;
    // Without a place no query runs and the watch keeps its list. The zero is still stored at the
    // end, so the next real place starts afresh.
    if (!at.q.IsZero()) {
        if (m_maxStep > 0) {
            const v3d_FrmVec3f d = at.t - m_last.t;
            float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
            constexpr float kMaxSweep2 = kMaxSweep * kMaxSweep;
            if (d2 > kMaxSweep2) {
                const v3d_CUtilMsg msg(kHugeDelta, v3d_UtilFloatToStr(std::sqrt(d2), 0, 0, -1));
                v3d_UtilMsgError(m_handler.Get(), msg);
                // Bounds the number of queries. The direction stays that of the real move, so the
                // sweep covers the first kMaxSweep units from the last place and then goes
                // straight to the present one.
                d2 = kMaxSweep2;
            }
            if (d2 > m_maxStep * m_maxStep) {
                float dist = std::sqrt(d2);
                // Measured again from d, because d2 may have been capped; dividing by the capped
                // distance would make each step longer than max_step.
                const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                const v3d_FrmVec3f step = d * (m_maxStep / len);
                v3d_FrmVec3f p = m_last.t;
                // Strictly greater, so the end point is not queried twice: a distance of 4 with
                // steps of 2 queries 2 here and leaves 4 to the query below.
                while (dist > m_maxStep) {
                    const float left = dist - m_maxStep;
                    // A step too small for the distance's precision would never end the sweep.
                    if (!(left < dist)) break;
                    p = p + step;
                    dist = left;
                    QueryPoint(*state, p);
                }
            }
        }
        // Uses the exact place and not the summed steps, so the watch ends the frame with the list
        // for where the actor really is.
        QueryPoint(*state, at.t);
    }
    m_last = at;
}

// Each point updates the watch by itself, so a volume crossed in mid-sweep is in one list and gone
// from a later one. The allocator is used without a test because Action has already found it
// present. The inner frame gives back each point's memory at once, so a long sweep does not pile
// it up.
void v3d_CModEngObjNotifyVol::QueryPoint(v3d_CEngState& state, const v3d_FrmVec3f& point) {
    ++m_queryCount;
    v3d_CUtilMemStack& stack = *state.GetMemStack();
    const v3d_CUtilMemStackFrame frame(stack);
    v3d_CUtilMemStackArray<int> ids;
    state.FindInstsAtPoint(ids, point, m_enumPrec, kKind);
    v3d_CUtilMemStackArray<int> posIds;
    PosIds(stack, state, ids, posIds);
    m_watch.Update(std::span<const int>(posIds.begin(), posIds.end()));
}

v3d_FrmActorPtr v3d_CModEngObjNotifyVol::actorCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjNotifyVol;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"get_transf_actor", [](Self& self, v3d_FrmCaller) -> v3d_FrmActorPtr { return self.m_transfActor.Get(); }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModEngObjNotifyVol::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjNotifyVol;
    // The two are independent: "reset" empties the watch and keeps the last place, "jump" renews
    // the last place and keeps the watch's list.
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"reset", [](Self& self, v3d_FrmCaller) { self.m_watch.Clear(); }},
        {"jump", [](Self& self, v3d_FrmCaller) { self.Jump(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjNotifyVol::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjNotifyVol;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_transf_actor",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* actor) {
             // Stored first, because Jump reads the place from m_transfActor. Without the jump the
             // next Action would sweep from the old actor's place to the new one's.
             self.m_transfActor = actor;
             self.Jump();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModEngObjNotifyVol::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry);
    EngSer_State(ctx, GetName(), m_state);
    // The last place is part of the state, so after reading the next sweep goes on from where the
    // stored actor stood.
    v3d_CompSer(ctx, GetName(), m_transfInfo, m_transfActor, m_last);
    m_watch.SerializeList(ctx, GetName());
    v3d_CompSer(ctx, GetName(), m_enumPrec, m_maxStep);
}
