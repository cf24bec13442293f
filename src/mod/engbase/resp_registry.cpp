#include "mod/engbase/resp_registry.h"

#include <algorithm>

#include "comp/state/ser_helpers.h"
#include "eng/interf/access_int.h"
#include "frm/actor/actor_ser.h"
#include "frm/eng/ser/eng_ser.h"
#include "util/cont/key_tree.h"

namespace {

constexpr v3d_UtilMsgDef kStateMismatch{"frm/eng/frm_resp.state_mismatch", "[0:]3D state mismatch."};

using EntryPtr = v3d_CUtilPtr<v3d_CModEngUtilRespEntry>;

int KeyOf(const v3d_CModEngUtilRespEntry& entry) {
    return entry.GetPosId();
}

v3d_CModEngUtilRespEntry* AsEntry(v3d_CUtilTreeNode* node) {
    return static_cast<v3d_CModEngUtilRespEntry*>(node);
}

/// Every entry under the id, each held counted so that entries released meanwhile stay valid.
v3d_CUtilArray<EntryPtr> Collect(const v3d_CUtilTree& tree, int posId) {
    v3d_CUtilArray<EntryPtr> found;
    for (v3d_CUtilTreeNode* n = v3d_UtilTreeLowerBound<v3d_CModEngUtilRespEntry>(tree, posId, KeyOf);
         n != nullptr && AsEntry(n)->GetPosId() == posId; n = n->GetNext())
        found.PushBack(AsEntry(n));
    return found;
}

}  // namespace

v3d_CModEngUtilRespEntry::v3d_CModEngUtilRespEntry(v3d_CModEngUtilResp* registry, int posId, v3d_CEngPos* pos,
                                                   v3d_CFrmActor* actor)
    : m_registry(registry),
      m_posId(posId),
      m_pos(this, &v3d_CModEngUtilRespEntry::Detach),
      m_actor(this, &v3d_CModEngUtilRespEntry::Detach) {
    m_pos = pos;
    m_actor = actor;
}

void v3d_CModEngUtilRespEntry::Detach() {
    m_pos.Reset();
    m_actor.Reset();
    v3d_CModEngUtilResp* registry = m_registry;
    m_registry = nullptr;
    if (registry != nullptr) registry->Remove(this);
}

v3d_CModEngUtilResp::~v3d_CModEngUtilResp() {
    while (v3d_CUtilTreeNode* first = m_entries.GetFirst()) AsEntry(first)->Detach();
}

void v3d_CModEngUtilResp::SetState(v3d_CEngState* state) {
    m_state = state;
}

void v3d_CModEngUtilResp::AddEntry(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CEngPos* pos,
                                   v3d_CFrmActor* actor) {
    if (pos == nullptr || actor == nullptr) return;
    if (pos->GetState() != m_state.Get()) {
        const v3d_CUtilMsg msg(kStateMismatch, info);
        if (handler == nullptr) v3d_UtilMsgThrow(msg);
        handler->Error(msg);
        return;
    }
    const int id = pos->GetId();
    auto* entry = new v3d_CModEngUtilRespEntry(this, id, pos, actor);
    entry->AddRef();
    // After the entries already registered under the id.
    m_entries.InsertBefore(v3d_UtilTreeUpperBound<v3d_CModEngUtilRespEntry>(m_entries, id, KeyOf), entry);
}

void v3d_CModEngUtilResp::Notify(v3d_CEngPos* pos, const v3d_CUtilStr& kind, const v3d_CUtilStr& info,
                                 v3d_CFrmActor* sender, const v3d_CUtilStr& cmd) {
    if (pos == nullptr || kind.IsEmpty() || cmd.IsEmpty()) return;
    const v3d_CUtilArray<EntryPtr> entries = Collect(m_entries, pos->GetId());
    for (const EntryPtr& entry : entries) {
        const v3d_CFrmActorHold actor(entry->GetActor());
        if (actor && actor->HasCmd(kind)) actor->call(info, sender, cmd);
    }
}

v3d_CUtilArray<v3d_CUtilPtr<v3d_CModEngUtilRespEntry>> v3d_CModEngUtilResp::GetEntries(int posId) const {
    return Collect(m_entries, posId);
}

v3d_CUtilArray<v3d_FrmActorPtr> v3d_CModEngUtilResp::GetActors(int posId) const {
    v3d_CUtilArray<v3d_FrmActorPtr> actors;
    for (const EntryPtr& entry : Collect(m_entries, posId))
        if (v3d_CFrmActor* actor = entry->GetActor()) actors.PushBack(actor);
    return actors;
}

void v3d_CModEngUtilResp::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    EngSer_State(ctx, info, m_state);
    if (ctx.IsWriting()) {
        v3d_CUtilArray<EntryPtr> entries;
        for (v3d_CUtilTreeNode* n = m_entries.GetFirst(); n != nullptr; n = n->GetNext()) entries.PushBack(AsEntry(n));
        v3d_CompSerWriteInt(ctx, info, entries.GetCount());
        for (const EntryPtr& entry : entries) {
            EngSer_WritePos(ctx, info, entry->GetPos(), true);
            v3d_FrmSerWriteActor(ctx, info, entry->GetActor(), false);
        }
        return;
    }
    int count = 0;
    v3d_CompSerCount(ctx, info, count, 2);
    for (int i = 0; i < count; ++i) {
        const v3d_CUtilPtr<v3d_CEngPos> pos = EngSer_ReadPos(ctx, info);
        const v3d_FrmActorPtr actor = v3d_FrmSerReadActor(ctx, info);
        AddEntry(ctx.GetMsgHandler(), info, pos.Get(), actor.Get());
    }
}

void v3d_CModEngUtilResp::Remove(v3d_CModEngUtilRespEntry* entry) {
    m_entries.Remove(entry);
    entry->Release();
}

void v3d_CompSerRespObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CModEngUtilResp>& held) {
    v3d_CompSerSubObj(ctx, info, held, true);
}

void v3d_CModEngUtilPosWatch::Init(v3d_CModEngUtilResp* registry, v3d_CFrmActor* sender, const v3d_CUtilStr& enterCmd,
                                   const v3d_CUtilStr& leaveCmd, const v3d_CUtilStr& info, v3d_CFrmActor* target,
                                   const v3d_CUtilStr& kind) {
    m_registry = registry;
    m_sender = sender;
    m_enterCmd = enterCmd;
    m_leaveCmd = leaveCmd;
    m_info = info;
    m_target = target;
    m_kind = kind;
}

void v3d_CModEngUtilPosWatch::Enter(v3d_CEngPos* pos) {
    Send(pos, m_enterCmd);
}

void v3d_CModEngUtilPosWatch::Leave(v3d_CEngPos* pos) {
    Send(pos, m_leaveCmd);
}

void v3d_CModEngUtilPosWatch::Send(v3d_CEngPos* pos, const v3d_CUtilStr& cmd) {
    if (pos == nullptr) return;
    const v3d_CUtilPtr<v3d_CEngPos> held(pos);
    // Copies: a receiver may re-initialise the watch while it is called.
    const v3d_CUtilStr info = m_info;
    const v3d_CUtilStr kind = m_kind;
    const v3d_CUtilStr command = cmd;
    const v3d_CFrmActorHold sender(m_sender.Get());
    const v3d_CUtilPtr<v3d_CModEngUtilResp> registry = m_registry;
    if (!command.IsEmpty()) {
        const v3d_CFrmActorHold target(m_target.Get());
        if (target) target->callObj(info, sender.Get(), command, pos);
    }
    if (registry) registry->Notify(pos, kind, info, sender.Get(), command);
}

void v3d_CModEngUtilPosWatch::SetCurrent(v3d_CEngPos* pos) {
    if (pos == m_current.Get()) return;
    const v3d_CUtilPtr<v3d_CEngPos> old = m_current.Get();
    const v3d_CUtilPtr<v3d_CEngPos> now = pos;
    Leave(old.Get());
    m_current = pos;
    Enter(now.Get());
}

void v3d_CModEngUtilPosWatch::ClearCurrent() {
    const v3d_CUtilPtr<v3d_CEngPos> old = m_current.Get();
    if (!old) return;
    Leave(old.Get());
    m_current = nullptr;
}

void v3d_CModEngUtilPosWatch::Update(std::span<const int> ids) {
    for (int i = m_list.GetCount() - 1; i >= 0; --i) {
        if (i >= m_list.GetCount()) continue;
        const v3d_CUtilPtr<v3d_CEngPos> pos = m_list[i].Get();
        if (!pos) continue;
        if (std::find(ids.begin(), ids.end(), pos->GetId()) != ids.end()) continue;
        m_list.RemoveAt(i);
        Leave(pos.Get());
    }
    v3d_CEngState* state = m_registry ? m_registry->GetState() : nullptr;
    for (const int id : ids) {
        if (id == 0) continue;
        const v3d_CUtilPtr<v3d_CEngPos> pos = state != nullptr ? state->FindPos(id) : nullptr;
        const bool watched = std::any_of(m_list.begin(), m_list.end(),
                                         [&](const v3d_CUtilEye<v3d_CEngPos>& eye) { return eye.Get() == pos.Get(); });
        if (watched) continue;
        m_list.PushBack(v3d_CUtilEye<v3d_CEngPos>(pos.Get()));
        Enter(pos.Get());
    }
}

void v3d_CModEngUtilPosWatch::Clear() {
    v3d_CUtilArray<v3d_CUtilPtr<v3d_CEngPos>> left;
    for (const v3d_CUtilEye<v3d_CEngPos>& eye : m_list) left.PushBack(eye.Get());
    m_list.Clear();
    for (const v3d_CUtilPtr<v3d_CEngPos>& pos : left) Leave(pos.Get());
}

void v3d_CModEngUtilPosWatch::SerializeFixed(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CompSerRespObj(ctx, info, m_registry);
    v3d_FrmSerActorEye(ctx, info, m_sender);
    v3d_CompSer(ctx, info, m_enterCmd, m_leaveCmd, m_info);
    v3d_FrmSerActorEye(ctx, info, m_target);
    v3d_CompSer(ctx, info, m_kind);
}

void v3d_CModEngUtilPosWatch::SerializeCurrent(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeFixed(ctx, info);
    EngSer_PosEye(ctx, info, m_current);
}

void v3d_CModEngUtilPosWatch::SerializeList(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeFixed(ctx, info);
    int count = m_list.GetCount();
    v3d_CompSerCount(ctx, info, count, 2);
    if (!ctx.IsWriting()) {
        m_list.Clear();
        m_list.SetCount(count);
    }
    for (v3d_CUtilEye<v3d_CEngPos>& eye : m_list) EngSer_PosEye(ctx, info, eye);
}

void v3d_ModEngUtilInstPosIds(v3d_CUtilArray<int>& posIds, v3d_CEngAccessInt& query, std::span<const int> instIds) {
    for (const int id : instIds) posIds.PushBack(query.GetInstPos(id));
}
