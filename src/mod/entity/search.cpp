/*
 * A search turns a box in the scene into a list of actors in three stages: the engine state
 * enumerates instance ids in the box, IlkPasses filters the instances, and the response registry
 * maps each remaining instance's position to its responders. The parameters come from the
 * configuration or from the set commands and are read only when "search" runs. Results stay in
 * m_results until they are extracted, the next search starts or the parameters are reset. They are
 * held as v3d_CUtilEye references, so an entry may have lost its actor by the time it is taken
 * out.
 */
#include "mod/entity/search.h"

#include "comp/state/ser_ctx.h"
#include "eng/interf/bound_test_std.h"
#include "frm/actor/cmd_table.h"
#include "frm/eng/render/enum_jobs.h"
#include "frm/eng/ser/eng_ser.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"
#include "util/pattern/wildcard.h"

namespace {

/// The instance kind that searches look among.
constexpr int kSearchedKind = 0x10;

}  // namespace

void v3d_CModEntitySearch::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    Register(cfg);
    const v3d_CModEntityActorName state = v3d_ModEntityReadActorName(cfg, "state", true);
    v3d_CFrmActor* stateActor = state.Find(scope);
    // State and registry are fetched from the same actor, because position ids found in the one
    // are looked up in the other.
    m_state = FetchObj<v3d_CEngState>(state.info, stateActor, "get_stateobj");
    m_resp = FetchObj<v3d_CModEngUtilResp>(state.info, stateActor, "get_respobj");
    const v3d_CModEntityActorName transfActor = v3d_ModEntityReadActorName(cfg, "transf_actor", false);
    cfg.Get("range_min", m_rangeMin, {0, 0, 0})
        .Get("range_max", m_rangeMax, {0, 0, 0})
        .Get("enum_prec", m_enumPrec, 0.0f)
        .Get("kind_mask", m_kindMask, 0)
        .Get("kind_pattern", m_kindPattern, v3d_CUtilStr())
        .Get("actor_kind", m_actorKind, v3d_CUtilStr())
        .Finish();
    m_transfActor = transfActor.Find(scope);
}

// Also run by the constructor, so it sets every parameter. State and registry are kept, but a
// search after a reset finds nothing until a reference actor is set again. The results go too,
// unlike with the set commands, which leave an earlier search's results in place.
void v3d_CModEntitySearch::ResetParams() {
    m_transfActor = nullptr;
    m_rangeMin = m_rangeMax = {0, 0, 0};
    m_enumPrec = 0;
    m_actorKind = v3d_CUtilStr();
    m_kindMask = 0;
    m_kindPattern = v3d_CUtilStr();
    m_results.Clear();
}

int v3d_CModEntitySearch::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntitySearch;
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"get_actor_count", [](Self& self, v3d_FrmCaller) { return self.m_results.GetCount(); }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

v3d_FrmActorPtr v3d_CModEntitySearch::actorCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntitySearch;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"extract_actor",
         [](Self& self, v3d_FrmCaller) -> v3d_FrmActorPtr {
             // Entries leave from the end, so results A, B, C come out as C, B, A. An entry whose
             // actor is gone is still counted and answers null when its turn comes, so a caller
             // should loop on "get_actor_count" rather than stop at the first null.
             if (self.m_results.GetCount() == 0) return nullptr;
             // Taken before the entry is removed, since the removal destroys the reference it is
             // read from.
             const v3d_FrmActorPtr last = self.m_results[self.m_results.GetCount() - 1].Get();
             self.m_results.RemoveAt(self.m_results.GetCount() - 1);
             return last;
         }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModEntitySearch::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntitySearch;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"reset_params", [](Self& self, v3d_FrmCaller) { self.ResetParams(); }},
        {"search", [](Self& self, v3d_FrmCaller) { self.Search(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEntitySearch::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = v3d_CModEntitySearch;
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"set_kind_mask", [](Self& self, v3d_FrmCaller, int mask) { self.m_kindMask = mask; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void v3d_CModEntitySearch::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = v3d_CModEntitySearch;
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"set_range",
         [](Self& self, v3d_FrmCaller, float range) {
             // Replaces both corners by a cube around the reference actor: a range of 2 gives -2
             // to 2 on each axis, an edge length of 4. Unequal corners can only come from the
             // configuration.
             self.m_rangeMin = {-range, -range, -range};
             self.m_rangeMax = {range, range, range};
         }},
        {"set_enum_prec", [](Self& self, v3d_FrmCaller, float prec) { self.m_enumPrec = prec; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void v3d_CModEntitySearch::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEntitySearch;
    using Text = const v3d_CUtilStr&;
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"set_actor_kind", [](Self& self, v3d_FrmCaller, Text kind) { self.m_actorKind = kind; }},
        {"set_kind_pattern", [](Self& self, v3d_FrmCaller, Text pattern) { self.m_kindPattern = pattern; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModEntitySearch::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEntitySearch;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_transf_actor", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* actor) { self.m_transfActor = actor; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModEntitySearch::Search() {
    // Cleared before the checks, so a search that cannot run leaves an empty list and not the
    // results of the previous one.
    m_results.Clear();
    if (!m_state || !m_resp) return;
    const v3d_FrmTranslQuatf centre = v3d_ModEntityGetTotalTransf(m_transfActor.Get(), GetName(), this);
    // All zeros stands for "no transformation", which is different from standing at the origin:
    // there the translation is zero but a valid rotation is not, as the identity quaternion is
    // (0,0,0,1).
    if (centre.IsAllZero()) return;
    Enumerate(centre.t);
}

// Collects the ids first and filters afterwards, so the responders are questioned only when the
// engine's enumeration is over.
void v3d_CModEntitySearch::Enumerate(const v3d_FrmVec3f& centre) {
    // The state and its registry are held for the walk: a responder may drop the last other reference.
    const v3d_CUtilPtr<v3d_CEngState> state = m_state;
    const v3d_CUtilPtr<v3d_CModEngUtilResp> resp = m_resp;
    v3d_CUtilMemStack* temporary = state->GetMemStack();
    if (temporary == nullptr) return;
    v3d_CUtilMemStack& stack = *temporary;
    // The frame gives back the temporary memory on return. It is declared before the id array and
    // the job, which draw on the stack, and so outlives them.
    const v3d_CUtilMemStackFrame frame(stack);

    const v3d_FrmVec3f low = m_rangeMin + centre;
    const v3d_FrmVec3f high = m_rangeMax + centre;
    v3d_CEngUtilBoundTestBox box;
    // The test wants a centre and half extents instead of corners. With the reference at (10,0,0)
    // and a range from (0,0,0) to (4,2,2), the corners are (10,0,0) and (14,2,2), which gives
    // centre (12,1,1) and half extents (2,1,1). The box centre thus differs from the reference
    // point when the range is lopsided.
    box.centre = (low + high) * 0.5f;
    box.halfExtents = (high - low) * 0.5f;
    box.minSize = m_enumPrec;
    box.sizeRatio = 0;

    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStdVisib job(stack, *state, centre, &ids);
    // The job gets the address of the local box, which therefore has to live until EnumInsts
    // returns.
    job.GetTests().PushBack(stack, &box);
    state->EnumInsts(job, kSearchedKind);

    for (const int id : ids) {
        const v3d_CEngInst* inst = state->FindInst(id);
        // An id that no longer leads to an instance is skipped, as is an instance without a
        // position further down.
        if (inst == nullptr || !IlkPasses(*inst)) continue;
        const v3d_CEngPos* pos = inst->GetPos();
        if (pos != nullptr) AppendResponders(pos->GetId());
    }
}

bool v3d_CModEntitySearch::IlkPasses(const v3d_CEngInst& inst) {
    // One common bit is enough: mask 4 accepts an ilk of 6 (6 & 4 = 4) and rejects 3 (3 & 4 = 0).
    // An ilk of 0 fails every mask but 0. The mask is tested first, so the pattern is matched only
    // for instances that get past it.
    if (m_kindMask != 0 && (inst.GetIlkInt() & m_kindMask) == 0) return false;
    if (m_kindPattern.IsEmpty()) return true;
    return v3d_UtilWildcardMatch(GetMsgHandler(), GetName(), m_kindPattern.View(), inst.GetIlkStr().View());
}

// Nothing filters duplicates: if two passing instances share a position, its responders are
// appended for each of them.
void v3d_CModEntitySearch::AppendResponders(int posId) {
    for (const v3d_FrmActorPtr& actor : m_resp->GetActors(posId)) {
        if (!actor) continue;
        // The "kind" of an actor is a command name here: the actor qualifies by understanding that
        // command, whatever its type.
        if (!m_actorKind.IsEmpty() && !actor->HasCmd(m_actorKind)) continue;
        m_results.PushBack(v3d_CUtilEye<v3d_CFrmActor>(actor.Get()));
    }
}

void v3d_CModEntitySearch::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeShape(ctx, info);
    EngSer_State(ctx, GetName(), m_state);
    v3d_CompSerRespObj(ctx, GetName(), m_resp);
    // On writing this is the number of entries to follow, gone actors included; on reading it is
    // replaced by the stored number, which drives the loop below. The two branches must handle one
    // actor per entry in the same order.
    int count = m_results.GetCount();
    v3d_CompSerCount(ctx, GetName(), count);
    if (ctx.IsWriting()) {
        for (const v3d_CUtilEye<v3d_CFrmActor>& actor : m_results)
            v3d_FrmSerWriteActor(ctx, GetName(), actor.Get(), true);
    } else {
        for (int i = 0; i < count; ++i)
            m_results.PushBack(v3d_CUtilEye<v3d_CFrmActor>(v3d_FrmSerReadActor(ctx, GetName()).Get()));
    }
    v3d_CompSer(ctx, GetName(), m_transfActor, m_rangeMin, m_rangeMax, m_enumPrec, m_actorKind, m_kindMask,
                m_kindPattern);
}
