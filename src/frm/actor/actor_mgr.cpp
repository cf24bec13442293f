#include "frm/actor/actor_mgr.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/env.h"
#include "util/base/number_text.h"
#include "util/base/str_buf.h"
#include "util/cont/key_tree.h"

namespace {

constexpr v3d_UtilMsgDef kIdTwice{"frm/actor/frm_actor_mgr.id_twice",
                                  "[0:]Actor \"[1]\" already has an ID and so can't be inserted."};

// The smallest actor reference in a state stream: marker, id, tag and end marker.
constexpr int kMinActorRefBytes = 7;

}  // namespace

v3d_CFrmActorMgrEntry::v3d_CFrmActorMgrEntry(v3d_CFrmActor* actor, int id, std::uint64_t serial)
    : m_actor(actor), m_id(id), m_serial(serial) {}

v3d_CFrmActorMgrEntry::~v3d_CFrmActorMgrEntry() = default;

/// One pass over one of the manager's sets. It remembers the entry it visited last (held, so that it
/// survives leaving the manager) and takes the next from there: the entry's neighbour while it is
/// still in the set, else the first entry of the set inserted after it. Nested walks and moves
/// between sets therefore never disturb it. The manager is held as well, when it is counted.
class v3d_CFrmActorMgr::Walk {
public:
    Walk(v3d_CFrmActorMgr& mgr, const v3d_CUtilTree& set, bool memberPlaces) noexcept
        : m_mgr(mgr), m_set(set), m_memberPlaces(memberPlaces), m_holdsMgr(mgr.GetRefCount() > 0) {
        ++m_mgr.m_walks;
        if (m_holdsMgr) m_mgr.AddRef();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        m_last.Reset();
        --m_mgr.m_walks;
        if (m_holdsMgr) m_mgr.Release();
    }

    /// The next entry, or null at the end.
    v3d_CFrmActorMgrEntry* Next() {
        const v3d_CUtilTreeNode* next = nullptr;
        if (!m_last) {
            next = m_set.GetFirst();
        } else {
            const Node& place = m_memberPlaces ? m_last->m_member : m_last->m_state;
            next = place.GetTree() == &m_set ? place.GetNext() : After(m_set, m_last->m_serial);
        }
        if (next == nullptr) return nullptr;
        m_last = static_cast<const Node*>(next)->entry;
        return m_last.Get();
    }

    /// Calls f with each member, held during the call.
    template <class F>
    void Each(F f) {
        while (v3d_CFrmActorMgrEntry* entry = Next()) {
            const v3d_FrmActorPtr actor = entry->m_actor;
            if (actor) f(*actor);
        }
    }

    /// The first node of the set whose entry was inserted after the serial number, or null.
    static Node* After(const v3d_CUtilTree& set, std::uint64_t serial) {
        const auto* last = static_cast<const Node*>(set.GetLast());
        if (last == nullptr || last->entry->m_serial <= serial) return nullptr;
        return v3d_UtilTreeUpperBound<Node>(set, serial, [](const Node& n) { return n.entry->m_serial; });
    }

private:
    v3d_CFrmActorMgr& m_mgr;
    const v3d_CUtilTree& m_set;
    bool m_memberPlaces;
    bool m_holdsMgr;
    EntryPtr m_last;
};

v3d_CFrmActorMgr::v3d_CFrmActorMgr() = default;

v3d_CFrmActorMgr::~v3d_CFrmActorMgr() {
    ReleaseAll();
}

void v3d_CFrmActorMgr::SetEnv(v3d_CFrmEnv* env) {
    m_env = env;
}

v3d_CFrmActorMgr::Set v3d_CFrmActorMgr::SetOf(v3d_FrmActorState state) noexcept {
    switch (state) {
        case v3d_FrmActorState::Active: return Set::Active;
        case v3d_FrmActorState::Recycle: return Set::Recycle;
        case v3d_FrmActorState::Destroy: return Set::Destroy;
        default: return Set::Deactive;
    }
}

v3d_CFrmActorMgrEntry* v3d_CFrmActorMgr::EntryOf(const v3d_CFrmActor* actor) const noexcept {
    if (actor == nullptr) return nullptr;
    const int id = actor->GetId();
    if (id <= 0 || !m_entries.IsValidIdx(id)) return nullptr;
    v3d_CFrmActorMgrEntry* entry = m_entries.GetAt(id);
    return entry != nullptr && entry->m_actor.Get() == actor ? entry : nullptr;
}

void v3d_CFrmActorMgr::MoveTo(v3d_CFrmActorMgrEntry& entry, Set set) {
    v3d_CUtilTree& tree = Tree(set);
    if (entry.m_state.GetTree() == &tree) return;
    entry.m_state.Unlink();
    tree.InsertBefore(Walk::After(tree, entry.m_serial), &entry.m_state);
}

void v3d_CFrmActorMgr::Insert(const v3d_CUtilStr& info, v3d_CFrmActor* actor) {
    if (actor == nullptr) return;
    if (actor->GetId() != 0) {
        v3d_UtilMsgError(m_env ? m_env->GetMsgHandler() : nullptr, kIdTwice, info, actor->GetName());
        return;
    }
    const int id = m_ids.Alloc();
    const EntryPtr entry = new v3d_CFrmActorMgrEntry(actor, id, m_serial++);
    m_entries.SetAtGrow(id, entry.Get());
    m_members.InsertBefore(nullptr, &entry->m_member);
    MoveTo(*entry, Set::Deactive);
    actor->SetId(id);
    actor->SetOwner(this);
}

void v3d_CFrmActorMgr::ActorStateChanged(v3d_CFrmActor* actor) {
    v3d_CFrmActorMgrEntry* entry = EntryOf(actor);
    if (entry == nullptr) return;
    MoveTo(*entry, SetOf(actor->GetActorState()));
    actor->SetActive(m_active && actor->IsActive());
}

void v3d_CFrmActorMgr::SetActive(bool active) {
    m_active = active;
    if (m_walks > 0) return;
    Walk(*this, Tree(Set::Active), false).Each([active](v3d_CFrmActor& actor) { actor.SetActive(active); });
}

void v3d_CFrmActorMgr::Action(float frameTime) {
    if (m_walks > 0) return;
    // The step walk lasts until the destroy pass is over: it holds the manager for both, should a
    // member let go of it while it steps.
    Walk steps(*this, Tree(Set::Active), false);
    steps.Each([frameTime](v3d_CFrmActor& actor) { actor.Action(frameTime); });
    Walk destroyPass(*this, Tree(Set::Destroy), false);
    while (v3d_CFrmActorMgrEntry* entry = destroyPass.Next()) Remove(*entry);
}

void v3d_CFrmActorMgr::Remove(v3d_CFrmActorMgrEntry& entry) {
    const v3d_FrmActorPtr actor = entry.m_actor;
    if (!actor) return;
    actor->DoneActor();
    // A `Clear` during the tear-down has released the member already.
    if (entry.m_actor != actor) return;
    if (actor->GetOwner() == this) actor->SetOwner(nullptr);
    entry.m_member.Unlink();
    entry.m_state.Unlink();
    entry.m_actor.Reset();
    // Only now may an insertion take the id, and with it the slot of this entry.
    if (m_entries.IsValidIdx(entry.m_id) && m_entries.GetAt(entry.m_id) == &entry) m_ids.Free(entry.m_id);
}

void v3d_CFrmActorMgr::DoneAll() {
    Walk(*this, m_members, true).Each([](v3d_CFrmActor& actor) { actor.DoneActor(); });
}

void v3d_CFrmActorMgr::Clear() {
    DoneAll();
    ReleaseAll();
}

void v3d_CFrmActorMgr::ReleaseAll() {
    // The manager is empty before any member hears of it, so that whatever a member does while it is
    // detached or destroyed meets a consistent manager.
    while (!m_members.IsEmpty()) {
        v3d_CUtilPtrArrayBase<v3d_CFrmActorMgrEntry> leaving;
        for (const v3d_CUtilTreeNode* n = m_members.GetFirst(); n != nullptr; n = n->GetNext())
            leaving.PushBack(static_cast<const Node*>(n)->entry);
        for (const EntryPtr& entry : leaving) {
            entry->m_member.Unlink();
            entry->m_state.Unlink();
        }
        v3d_CUtilPtrArrayBase<v3d_CFrmActorMgrEntry> slots;
        slots.Swap(m_entries);
        m_ids.Reset();
        for (const EntryPtr& entry : leaving) {
            const v3d_FrmActorPtr actor = std::move(entry->m_actor);
            if (actor->GetOwner() == this) actor->SetOwner(nullptr);
        }
    }
    m_ids.Reset();
}

void v3d_CFrmActorMgr::VisitMembers(v3d_CFrmActorVisit visit) {
    Walk(*this, m_members, true).Each([&visit](v3d_CFrmActor& actor) { visit(actor); });
}

void v3d_CFrmActorMgr::CallAll(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    // The caller's text and sender may belong to a member that dies on the way.
    const v3d_CUtilStr infoHeld = info;
    const v3d_CFrmActorHold senderHeld(sender);
    Walk(*this, m_members, true).Each([&](v3d_CFrmActor& actor) { actor.call(infoHeld, sender, cmd); });
}

v3d_CFrmActor* v3d_CFrmActorMgr::GetById(int id) const {
    if (id <= 0 || !m_entries.IsValidIdx(id)) return nullptr;
    const v3d_CFrmActorMgrEntry* entry = m_entries.GetAt(id);
    return entry != nullptr ? entry->m_actor.Get() : nullptr;
}

v3d_CFrmActor* v3d_CFrmActorMgr::FindById(const v3d_CUtilStr& text) const {
    int id = 0;
    if (!v3d_UtilStrToInt(id, text)) id = 0;
    return GetById(id);
}

v3d_CFrmActor* v3d_CFrmActorMgr::GetFirstRecycled() const {
    const auto* first = static_cast<const Node*>(Tree(Set::Recycle).GetFirst());
    return first != nullptr ? first->entry->m_actor.Get() : nullptr;
}

void v3d_CFrmActorMgr::DestroyRecycled() {
    // A walk rather than "while there is a first": a member that returns to the recycle set while it
    // is told cannot keep the loop going for ever.
    Walk(*this, Tree(Set::Recycle), false).Each([](v3d_CFrmActor& actor) {
        actor.SetActorState(v3d_FrmActorState::Destroy);
    });
}

void v3d_CFrmActorMgr::DestroyAll() {
    for (const Set from : {Set::Deactive, Set::Active}) {
        while (const auto* first = static_cast<const Node*>(Tree(from).GetFirst())) MoveTo(*first->entry, Set::Destroy);
    }
}

void v3d_CFrmActorMgr::DumpInfo(v3d_FrmLines& lines) const {
    for (const v3d_CUtilTreeNode* n = m_members.GetFirst(); n != nullptr; n = n->GetNext()) {
        const v3d_CFrmActorMgrEntry& entry = *static_cast<const Node*>(n)->entry;
        const v3d_CUtilTree* set = entry.m_state.GetTree();
        const char* text = "[unknown state] ";
        if (set == &Tree(Set::Destroy)) text = "[destroy] ";
        if (set == &Tree(Set::Active)) text = "[active] ";
        if (set == &Tree(Set::Deactive)) text = "[deactive] ";
        v3d_CUtilStrBuf line("- ");
        line.AppendInt(entry.m_id);
        line.AppendChar(' ');
        line.Append(text);
        lines.PushBack(line);
    }
}

void v3d_CFrmActorMgr::GetChildNames(v3d_FrmLines& lines) const {
    for (const v3d_CUtilTreeNode* n = m_members.GetFirst(); n != nullptr; n = n->GetNext())
        lines.PushBack(v3d_UtilIntToStr(static_cast<const Node*>(n)->entry->m_id));
}

void v3d_CFrmActorMgr::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CompSerObjRef(ctx, info, m_env);
    v3d_CompSer(ctx, info, m_active);
    int count = GetCount();
    v3d_CompSerCount(ctx, info, count, kMinActorRefBytes);
    if (ctx.IsWriting()) {
        for (const v3d_CUtilTreeNode* n = m_members.GetFirst(); n != nullptr; n = n->GetNext())
            v3d_FrmSerWriteActor(ctx, info, static_cast<const Node*>(n)->entry->m_actor.Get(), true);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const v3d_FrmActorPtr actor = v3d_FrmSerReadActor(ctx, info);
        Insert(info, actor.Get());
        ActorStateChanged(actor.Get());
    }
}

void v3d_CompSerWriteSubActorMgr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CFrmActorMgr* mgr, bool strong) {
    v3d_CompSerWriteSubObj(ctx, info, mgr, strong);
}

v3d_CUtilPtr<v3d_CFrmActorMgr> v3d_CompSerReadSubActorMgr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    return v3d_CompSerReadSubObj<v3d_CFrmActorMgr>(ctx, info);
}

void v3d_CompSerSubActorMgr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CFrmActorMgr>& mgr,
                            bool strong) {
    v3d_CompSerSubObj(ctx, info, mgr, strong);
}
