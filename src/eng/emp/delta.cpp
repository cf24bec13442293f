/*
 * Brings a client from the state in the sent store to the state in the current store by sending
 * just the commands for what differs. Change notices mark records as dirty and spread a pending
 * mark to whatever depends on them; Flush then sends the clocks, works through the dirty lists and
 * finally drops or hides what the client should no longer see. Sending an object first sends what
 * it refers to, so that an id exists on the client before it is named. The code reads the sent
 * store again right after a command, so the output must have updated that store by the time the
 * command returns. SetOutput has to come before Connect or Flush.
 */
#include "eng/emp/delta.h"

#include <cfloat>
#include <span>

namespace {

using K = v3d_EngEmpKind;
using Tell = void (v3d_CEngEmpUpdate::*)(int);

// Indexed by the numeric value of the kind, so the order here must match the enumerators. A
// swapped entry would still compile, but would report a change of one kind under the id of
// another.
constexpr std::array<Tell, v3d_EngEmpKindCount> kTell = {
    &v3d_CEngEmpUpdate::OnShader, &v3d_CEngEmpUpdate::OnModel, &v3d_CEngEmpUpdate::OnWave, &v3d_CEngEmpUpdate::OnPosGen,
    &v3d_CEngEmpUpdate::OnTex,    &v3d_CEngEmpUpdate::OnMode,  &v3d_CEngEmpUpdate::OnPos,  &v3d_CEngEmpUpdate::OnInst,
    &v3d_CEngEmpUpdate::OnBox,    &v3d_CEngEmpUpdate::OnSound};

constexpr std::size_t Index(K kind) {
    return static_cast<std::size_t>(kind);
}

// The kinds whose changes a selective client does not see until asked, and which are hidden meanwhile.
constexpr bool HasStale(K kind) {
    return kind == K::Mode || kind == K::Pos || kind == K::Inst || kind == K::Box || kind == K::Sound;
}

// The branches are chosen at compile time because each one returns a different pointer type; with
// plain ifs the deduced return type would conflict. A null result means there is no such object.
template <K Kind>
const auto* StoreGet(const v3d_CEngEmpStore& store, int id) {
    if constexpr (Kind == K::Shader) return store.GetShader(id);
    if constexpr (Kind == K::Model) return store.GetModel(id);
    if constexpr (Kind == K::Wave) return store.GetWave(id);
    if constexpr (Kind == K::PosGen) return store.GetPosGen(id);
    if constexpr (Kind == K::Tex) return store.GetTex(id);
    if constexpr (Kind == K::Mode) return store.GetMode(id);
    if constexpr (Kind == K::Pos) return store.GetPos(id);
    if constexpr (Kind == K::Inst) return store.GetInst(id);
    if constexpr (Kind == K::Box) return store.GetBox(id);
    if constexpr (Kind == K::Sound) return store.GetSound(id);
}

// This is the size of the table, not the number of live objects: ids run from 0 to the count minus
// one, and callers must expect null for unused ones.
template <K Kind>
int StoreCount(const v3d_CEngEmpStore& store) {
    if constexpr (Kind == K::Shader) return static_cast<int>(store.GetShaders().size());
    if constexpr (Kind == K::Model) return static_cast<int>(store.GetModels().size());
    if constexpr (Kind == K::Wave) return static_cast<int>(store.GetWaves().size());
    if constexpr (Kind == K::PosGen) return static_cast<int>(store.GetPosGens().size());
    if constexpr (Kind == K::Tex) return static_cast<int>(store.GetTexs().size());
    if constexpr (Kind == K::Mode) return static_cast<int>(store.GetModes().size());
    if constexpr (Kind == K::Pos) return static_cast<int>(store.GetPositions().size());
    if constexpr (Kind == K::Inst) return static_cast<int>(store.GetInsts().size());
    if constexpr (Kind == K::Box) return static_cast<int>(store.GetBoxes().size());
    if constexpr (Kind == K::Sound) return static_cast<int>(store.GetSounds().size());
}

// Runs F<Kind>() for every kind in the given order.
template <K... Kinds, class F>
void ForKinds(F&& f) {
    (f.template operator()<Kinds>(), ...);
}
template <class F>
void ForAllKinds(F&& f) {
    // Resources come first, then modes, positions and instances, then boxes and sounds, so that
    // what is referred to mostly precedes what refers to it. The send functions still pull in
    // references themselves, since a parent may come later within its own kind.
    ForKinds<K::Shader, K::Model, K::Wave, K::PosGen, K::Tex, K::Mode, K::Pos, K::Inst, K::Box, K::Sound>(f);
}

// Floats compare equal only when ordered and equal.
bool Same(float a, float b) {
    // A NaN therefore differs even from itself, and a field holding one is sent again whenever its
    // object is.
    return a == b;
}
bool Same(const v3d_EngVec3f& a, const v3d_EngVec3f& b) {
    return a == b;
}
bool Same(const v3d_EngTranslQuatf& a, const v3d_EngTranslQuatf& b) {
    return a == b;
}

// Sends the entries that differ (an entry beyond the sent list counts as 0), then the count when it
// differs, so that an entry beyond the receiver's count comes before the count that covers it.
template <class Map, class At, class Count>
void SendList(const v3d_CUtilArray<int>& current, const v3d_CUtilArray<int>& sent, Map map, At at, Count count) {
    // Taken before the loop, because the at calls may change the sent list while it runs. Example:
    // sent {5} and current {5, 0, 7} give at(2, 7) and then count(3); the 0 at index 1 needs no
    // command, since it equals the value assumed beyond the old count. Sent {5, 6} and current {5}
    // give just count(1).
    const int sentCount = sent.GetCount();
    for (int i = 0; i < current.GetCount(); ++i) {
        const int value = map(current.GetAt(i));
        if (value != (i < sentCount ? sent.GetAt(i) : 0)) at(i, value);
    }
    if (current.GetCount() != sentCount) count(current.GetCount());
}

// Clears, one by one, every reference that a dependent list holds: each command makes the tracker
// drop the link it clears. A tracker that keeps the link ends the loop instead of spinning.
template <class List, class Clear>
void ClearAll(List list, Clear clear) {
    for (;;) {
        // Looked up again on each pass, because the clear command may change the list or remove
        // the entry that holds it.
        const v3d_CEngEmpDepList* links = list();
        const v3d_CEngEmpDepEntry* first = links != nullptr ? links->GetFirst() : nullptr;
        if (first == nullptr) return;
        clear(first->GetDependentId(), first->GetIndex());
        // The old list pointer is followed only after list() has returned the same one, so a list
        // that vanished during the clear is not touched.
        if (list() == links && links->GetFirst() == first) return;
    }
}

}  // namespace

v3d_CEngEmpUpdate::v3d_CEngEmpUpdate(const v3d_CEngEmpStore* current, const v3d_CEngEmpDep* stateTracker,
                                     v3d_CEngEmpWatch* watch)
    : m_current(current),
      m_stateTracker(stateTracker),
      m_watch(watch),
      m_resetObserver(this, &v3d_CEngEmpUpdate::OnReset) {
    // The watch is used at once and must not be null. The output and the sent store are supplied
    // later through SetOutput.
    m_watch->AttachResetNotify(m_resetObserver);
}

v3d_CEngEmpUpdate::~v3d_CEngEmpUpdate() {
    // The records go first, while the lists that their nodes are linked into still exist.
    ClearRecords();
}

void v3d_CEngEmpUpdate::SetOutput(v3d_CEngEmpBase* output, const v3d_CEngEmpStore* sent,
                                  const v3d_CEngEmpDep* imageTracker) {
    // Stores the pointers and sends nothing. With a null image tracker, Remove still drops the
    // record but sends no clear or destroy commands.
    m_output = output;
    m_sent = sent;
    m_imageTracker = imageTracker;
}

// In selective mode the client gets what is asked for through the Queue functions, together with
// what that refers to; otherwise every change is queued as its notice arrives.
void v3d_CEngEmpUpdate::SetSelective(bool on) {
    if (on) {
        LeaveWatch();
        return;
    }
    m_watch->AddTarget(*this);
    // Changes noticed outside watching mark their records but do not enter the dirty lists, so all
    // current objects are queued once to catch up. Objects without anything pending or dirty cost
    // no command.
    QueueAll();
}

// --- records --------------------------------------------------------------------------------------

template <K Kind>
auto v3d_CEngEmpUpdate::Find(int id) noexcept -> Rec<Kind>* {
    // An id outside the table and an empty slot both give null, so callers can pass any id.
    const Table<Kind>& table = TableOf<Kind>();
    return table.IsValidIdx(id) ? table.GetAt(id) : nullptr;
}

template <K Kind>
auto v3d_CEngEmpUpdate::GetOrCreate(int id) -> Rec<Kind>& {
    if (Rec<Kind>* rec = Find<Kind>(id)) return *rec;
    // The record gets the handler for its own kind, through which the watch reports later changes
    // of this id.
    const v3d_CUtilPtr<Rec<Kind>> rec(new Rec<Kind>(this, kTell[Index(Kind)], id));
    // Textures and sounds compare their start with the record rather than with the sent store. A
    // record made for something the client already has must therefore take over the times from
    // there, or playback would be restarted for no reason.
    if constexpr (Kind == K::Tex) {
        if (const auto* sent = StoreGet<Kind>(*m_sent, id)) rec->sentStart = sent->start;
    }
    if constexpr (Kind == K::Sound) {
        if (const auto* sent = StoreGet<Kind>(*m_sent, id)) {
            rec->sentStart = sent->start;
            rec->sentEnd = sent->end;
        }
    }
    // The table keeps the record alive once the local pointer goes; the returned reference is good
    // until Remove or ClearRecords empties the slot.
    TableOf<Kind>().SetAtGrow(id, rec.Get());
    // The known list is what DropIdle walks, so a record missing from it would not age.
    m_known[Index(Kind)].Append(&rec->knownNode);
    if (HasStale(Kind)) m_stale[Index(Kind)].Append(&rec->staleNode);
    return *rec;
}

void v3d_CEngEmpUpdate::ClearRecords() {
    // Forgets all bookkeeping without telling the client anything; what the client holds is still
    // described by the sent store.
    std::apply([](auto&... tables) { (tables.Reset(), ...); }, m_tables);
}

void v3d_CEngEmpUpdate::EmitReset() {
    m_output->Reset();
    // The client's clocks start again from zero, so the next SendClocks sends the whole time: at a
    // simulation time of 12.5 it advances by 12.5.
    m_sentSimTime = m_sentLocalTime = 0;
}

template <K Kind>
void v3d_CEngEmpUpdate::Queue(int id) {
    // Ids without a current object are ignored. Queueing puts the record in line but does not mark
    // it as changed, so an unchanged object merely has its age reset, along with the ages of what
    // it refers to.
    if (StoreGet<Kind>(*m_current, id) == nullptr) return;
    m_dirty[Index(Kind)].Append(&GetOrCreate<Kind>(id).dirtyNode);
}

void v3d_CEngEmpUpdate::QueueAll() {
    ForAllKinds([&]<K Kind>() {
        for (int id = 0; id < StoreCount<Kind>(*m_current); ++id) Queue<Kind>(id);
    });
}

// Positions, instances, boxes and sounds can be asked for by id; the modes and resources they use
// come along when their references are sent.
void v3d_CEngEmpUpdate::QueuePos(int id) {
    Queue<K::Pos>(id);
}
void v3d_CEngEmpUpdate::QueueInst(int id) {
    Queue<K::Inst>(id);
}
void v3d_CEngEmpUpdate::QueueBox(int id) {
    Queue<K::Box>(id);
}
void v3d_CEngEmpUpdate::QueueSound(int id) {
    Queue<K::Sound>(id);
}

// --- change notices -------------------------------------------------------------------------------

template <K Kind>
void v3d_CEngEmpUpdate::Changed(int id) {
    const auto* current = StoreGet<Kind>(*m_current, id);
    // A destroyed object is removed from the client right away, not at the next flush.
    if (current == nullptr) return Remove<Kind>(id);
    Rec<Kind>& rec = GetOrCreate<Kind>(id);
    // Dirty means that the object's own fields may differ from what was sent. Pending means that
    // this object or something it refers to has changed, so a walk from here is worthwhile. A
    // pending object that is not dirty sends its references but no command of its own.
    rec.dirty = true;
    if constexpr (Kind == K::Mode) {
        // The counters are compared with those last sent, so several changes between two sends
        // lead to one phase jump or one jump mark.
        if (rec.lastChangeCount != current->mode.changeCount) rec.changePending = true;
        if (rec.lastJumpCount != current->mode.jumpCount) rec.jumpPending = true;
        MarkMode(id);
    } else if constexpr (Kind == K::Pos) {
        if (rec.lastJumpCount != current->jumpCount) rec.jumpPending = true;
        MarkPos(id);
    } else if constexpr (Kind == K::Inst) {
        MarkInst(id);
    } else if constexpr (Kind == K::Box || Kind == K::Sound) {
        // Nothing refers to a box or a sound, so there is nobody to pass the mark on to.
        rec.pending = true;
    }
    // Outside watching the record stays out of the dirty list and waits to be queued, or to be
    // reached as a reference of something queued.
    if (IsWatching()) {
        m_dirty[Index(Kind)].Append(&rec.dirtyNode);
    } else if (StoreGet<Kind>(*m_sent, id) != nullptr) {
        // Only watchers report a destroy here: one that waited for the next send would miss it, and
        // the client would keep the object.
        m_watch->Watch(Kind, id, rec.watcher);
    }
    // HideStale looks at it at the end of the next flush and acts if it is still dirty by then.
    if (HasStale(Kind)) m_stale[Index(Kind)].Append(&rec.staleNode);
}

void v3d_CEngEmpUpdate::OnReset() {
    ClearRecords();
    // Before SetOutput there is no sent store, and a client that holds nothing needs no reset.
    if (m_sent != nullptr && !m_sent->IsEmpty()) EmitReset();
    // Attached again so that the next reset is reported too.
    m_watch->AttachResetNotify(m_resetObserver);
}

// The handlers listed in kTell merely turn the notice into the right kind; the work is done in
// Changed.
void v3d_CEngEmpUpdate::OnShader(int id) {
    Changed<K::Shader>(id);
}
void v3d_CEngEmpUpdate::OnModel(int id) {
    Changed<K::Model>(id);
}
void v3d_CEngEmpUpdate::OnWave(int id) {
    Changed<K::Wave>(id);
}
void v3d_CEngEmpUpdate::OnPosGen(int id) {
    Changed<K::PosGen>(id);
}
void v3d_CEngEmpUpdate::OnTex(int id) {
    Changed<K::Tex>(id);
}
void v3d_CEngEmpUpdate::OnMode(int id) {
    Changed<K::Mode>(id);
}
void v3d_CEngEmpUpdate::OnPos(int id) {
    Changed<K::Pos>(id);
}
void v3d_CEngEmpUpdate::OnInst(int id) {
    Changed<K::Inst>(id);
}
void v3d_CEngEmpUpdate::OnBox(int id) {
    Changed<K::Box>(id);
}
void v3d_CEngEmpUpdate::OnSound(int id) {
    Changed<K::Sound>(id);
}

// Marking spreads a change to what depends on it, through the state's tracker, and stops at records
// that are missing or pending already; it creates no record.
template <K Kind>
void v3d_CEngEmpUpdate::SetPending(int id) {
    if (Rec<Kind>* rec = Find<Kind>(id)) rec->pending = true;
}

void v3d_CEngEmpUpdate::MarkInst(int id) {
    Rec<K::Inst>* rec = Find<K::Inst>(id);
    // Stopping at a pending record loses nothing, because its dependents were marked when it
    // became pending.
    if (rec == nullptr || rec->pending) return;
    // Set before the recursion, so that a cycle of parents ends here.
    rec->pending = true;
    if (const v3d_CEngEmpDepInst* dep = m_stateTracker->GetInst(id))
        for (const v3d_CEngEmpDepEntry& link : dep->children) MarkInst(link.GetDependentId());
}

// Example: position 4 has parent 3 and carries instance 7, all three with clean records. A change
// to 3 makes 3 dirty and all three pending. Queueing 7 then walks from 7 to 4 to 3 and sends
// commands for 3 alone. Without the pending marks the walk would stop at 7 and the client would
// keep the old parent.
void v3d_CEngEmpUpdate::MarkPos(int id) {
    Rec<K::Pos>* rec = Find<K::Pos>(id);
    if (rec == nullptr || rec->pending) return;
    rec->pending = true;
    const v3d_CEngEmpDepPos* dep = m_stateTracker->GetPos(id);
    if (dep == nullptr) return;
    for (const v3d_CEngEmpDepEntry& link : dep->childPoss) MarkPos(link.GetDependentId());
    for (const v3d_CEngEmpDepEntry& link : dep->insts) MarkInst(link.GetDependentId());
    for (const v3d_CEngEmpDepEntry& link : dep->animInsts) MarkInst(link.GetDependentId());
    for (const v3d_CEngEmpDepEntry& link : dep->boxes) SetPending<K::Box>(link.GetDependentId());
    for (const v3d_CEngEmpDepEntry& link : dep->sounds) SetPending<K::Sound>(link.GetDependentId());
}

// A mode can drive positions, texture and animation slots of instances, and sounds. Positions pass
// the mark on to all that hangs on them, while sounds are the end of the chain.
void v3d_CEngEmpUpdate::MarkMode(int id) {
    Rec<K::Mode>* rec = Find<K::Mode>(id);
    if (rec == nullptr || rec->pending) return;
    rec->pending = true;
    const v3d_CEngEmpDepMode* dep = m_stateTracker->GetMode(id);
    if (dep == nullptr) return;
    for (const v3d_CEngEmpDepEntry& link : dep->poss) MarkPos(link.GetDependentId());
    for (const v3d_CEngEmpDepEntry& link : dep->texModeInsts) MarkInst(link.GetDependentId());
    for (const v3d_CEngEmpDepEntry& link : dep->animModeInsts) MarkInst(link.GetDependentId());
    for (const v3d_CEngEmpDepEntry& link : dep->sounds) SetPending<K::Sound>(link.GetDependentId());
}

// --- removal --------------------------------------------------------------------------------------

template <K Kind>
void v3d_CEngEmpUpdate::Remove(int id) {
    // Dropped even when the client does not have the object. This ends the record's use, so
    // callers must not touch a record reference for this id afterwards.
    if (Table<Kind>& table = TableOf<Kind>(); table.IsValidIdx(id)) table.SetAt(id, nullptr);
    const v3d_CEngEmpDep* dep = m_imageTracker;
    // The image tracker describes what the client holds; if the object is not there, there is
    // nothing to clear or destroy.
    if (dep == nullptr || !dep->Has(Kind, id)) return;
    v3d_CEngEmpBase& out = *m_output;
    // Builds a function that finds the tracker entry anew at each call, because the clear commands
    // sent in between can change or remove it.
    auto list = [dep, id](auto member) {
        return [dep, id, member]() -> const v3d_CEngEmpDepList* {
            const auto* entry = dep->template Find<Kind>(id);
            return entry != nullptr ? &(entry->*member) : nullptr;
        };
    };
    using Dep = v3d_CEngEmpDepOf<Kind>;
    // References to the object are set to 0 before it is destroyed, so the client at no point
    // holds an id that no longer exists. Where the referring side has a list, the index in the
    // link tells which slot to clear.
    if constexpr (Kind == K::Shader) {
        ClearAll(list(&Dep::insts), [&](int inst, int) { out.SetInstShader(inst, 0); });
        out.DestroyShader(id);
    } else if constexpr (Kind == K::Model) {
        ClearAll(list(&Dep::insts), [&](int inst, int) { out.SetInstModel(inst, 0); });
        ClearAll(list(&Dep::poss), [&](int pos, int) { out.SetPosModel(pos, 0); });
        out.DestroyModel(id);
    } else if constexpr (Kind == K::Wave) {
        ClearAll(list(&Dep::sounds), [&](int sound, int) { out.SetSoundWave(sound, 0); });
        out.DestroyWave(id);
    } else if constexpr (Kind == K::PosGen) {
        ClearAll(list(&Dep::poss), [&](int pos, int) { out.SetPosPosGen(pos, 0); });
        out.DestroyPosGen(id);
    } else if constexpr (Kind == K::Tex) {
        ClearAll(list(&Dep::insts), [&](int inst, int i) { out.SetInstTexAt(inst, i, 0); });
        out.DestroyTex(id);
    } else if constexpr (Kind == K::Mode) {
        ClearAll(list(&Dep::poss), [&](int pos, int i) { out.SetPosModeAt(pos, i, 0); });
        ClearAll(list(&Dep::texModeInsts), [&](int inst, int i) { out.SetInstTexModeAt(inst, i, 0); });
        ClearAll(list(&Dep::animModeInsts), [&](int inst, int i) { out.SetInstAnimModeAt(inst, i, 0); });
        ClearAll(list(&Dep::sounds), [&](int sound, int i) { out.SetSoundModeAt(sound, i, 0); });
        out.DestroyMode(id);
    } else if constexpr (Kind == K::Pos) {
        ClearAll(list(&Dep::childPoss), [&](int pos, int i) { out.SetPosParentAt(pos, i, 0); });
        ClearAll(list(&Dep::insts), [&](int inst, int) { out.SetInstPos(inst, 0); });
        ClearAll(list(&Dep::animInsts), [&](int inst, int i) { out.SetInstAnimPosAt(inst, i, 0); });
        ClearAll(list(&Dep::boxes), [&](int box, int) { out.SetBoxPos(box, 0); });
        ClearAll(list(&Dep::sounds), [&](int sound, int) { out.SetSoundPos(sound, 0); });
        out.DestroyPos(id);
    } else if constexpr (Kind == K::Inst) {
        ClearAll(list(&Dep::children), [&](int inst, int) { out.SetInstParent(inst, 0); });
        out.DestroyInst(id);
    } else if constexpr (Kind == K::Box) {
        // Nothing refers to boxes and sounds, so they can be destroyed directly.
        out.DestroyBox(id);
    } else {
        out.DestroySound(id);
    }
}

// --- connecting -----------------------------------------------------------------------------------

void v3d_CEngEmpUpdate::Connect(const v3d_CUtilStr& context, const v3d_CUtilStr& resource, int checksum) {
    // A client that already holds something starts from nothing again, so that the block runs on
    // an empty state.
    if (!m_sent->IsEmpty()) EmitReset();
    m_output->ExecBlock(context, resource, checksum);
    // Done after the block and before the comparison, so that new records are built from the state
    // that the block left behind.
    ClearRecords();
    ForAllKinds([&]<K Kind>() {
        for (int id = 0; id < StoreCount<Kind>(*m_sent); ++id) {
            const auto* sent = StoreGet<Kind>(*m_sent, id);
            if (sent == nullptr) continue;
            const auto* current = StoreGet<Kind>(*m_current, id);
            // What the block created is kept if the current store has an object with the same id
            // and name. If id 5 is called differently on the two sides it counts as another
            // object: it is destroyed here and created again when it is sent.
            if (current == nullptr || !(current->name == sent->name)) Remove<Kind>(id);
        }
    });
    ForAllKinds([&]<K Kind>() {
        // Marks everything as changed, but sends just the differences later, since the send
        // functions compare field by field with what the block produced.
        for (int id = 0; id < StoreCount<Kind>(*m_current); ++id) Changed<Kind>(id);
    });
}

// --- flushing -------------------------------------------------------------------------------------

void v3d_CEngEmpUpdate::Flush() {
    // The clocks go first, because phases and playing offsets sent afterwards are worked out for
    // the current time and must meet a client that has reached it.
    SendClocks();
    SendDirty();
    const double now = m_current->GetSimTime();
    float dt = static_cast<float>(now - m_lastFlushTime);
    // The test also catches a clock that went back and a NaN. What matters is that an age leaves
    // 0: the Refresh functions take 0 to mean already visited in this flush, and would otherwise
    // skip the object's references next time.
    if (!(dt > 0)) dt = FLT_MIN;  // an age that was not reset always grows
    m_lastFlushTime = now;
    // While watching, unchanged objects are not refreshed, so their ages would say nothing about
    // whether they are still wanted.
    if (m_dropIdle && !IsWatching()) DropIdle(dt);
    // Runs last, since an object that is still dirty after sending and dropping is one the client
    // will go on seeing in an old state.
    HideStale();
}

void v3d_CEngEmpUpdate::SendClocks() {
    // The client is sent steps, not absolute times: with 2.0 sent and 2.25 now, it gets 0.25. The
    // new time itself is stored, not the sum of the rounded float steps.
    if (const double now = m_current->GetSimTime(); !(m_sentSimTime == now)) {
        m_output->AdvanceSimTime(static_cast<float>(now - m_sentSimTime));
        m_sentSimTime = now;
    }
    if (const double now = m_current->GetLocalTime(); !(m_sentLocalTime == now)) {
        m_output->AdvanceLocalTime(static_cast<float>(now - m_sentLocalTime));
        m_sentLocalTime = now;
    }
}

void v3d_CEngEmpUpdate::SendDirty() {
    ForAllKinds([&]<K Kind>() {
        v3d_CUtilDList& dirty = m_dirty[Index(Kind)];
        // Takes the first node until the list is empty instead of iterating, because sending one
        // object can remove the records of others, and with them the nodes an iterator would rely
        // on.
        while (!dirty.IsEmpty()) {
            v3d_CUtilDListNode* node = dirty.GetFirst();
            // Unlinked before any sending, and the id is copied out, because the refresh below may
            // delete this very record when its object is gone.
            node->Unlink();
            const int id = node->GetOwner<Rec<Kind>>()->id;
            if constexpr (Kind == K::Pos) {
                // Ages are reset separately from sending: an object that is queued but unchanged
                // sends nothing, yet must not be dropped as idle.
                RefreshPos(id);
                SendPos(id);
            } else if constexpr (Kind == K::Inst) {
                RefreshInst(id);
                SendInst(id);
            } else if constexpr (Kind == K::Sound) {
                RefreshSound(id);
                SendSound(id);
            } else if constexpr (Kind == K::Box) {
                // A box refers to nothing but its position, so its refresh is done in place. An
                // age of 0 means that this flush has dealt with it already.
                if (Rec<K::Box>* rec = Find<K::Box>(id); id != 0 && rec != nullptr && rec->age != 0) {
                    rec->age = 0;
                    if (const v3d_CEngEmpStoreBox* box = m_current->GetBox(id)) RefreshPos(box->posId);
                }
                SendBox(id);
            } else {
                // These kinds refer to nothing further, so there is no more than their own age to
                // reset.
                if (Rec<Kind>* rec = Find<Kind>(id); id != 0 && rec != nullptr) rec->age = 0;
                if constexpr (Kind == K::Tex) {
                    SendTex(id);
                } else if constexpr (Kind == K::Mode) {
                    SendMode(id);
                } else {
                    SendRes<Kind>(id);
                }
            }
        }
    });
}

void v3d_CEngEmpUpdate::DropIdle(float dt) {
    // The reverse of the sending order: users go before what they use. When an instance and its
    // position expire together, the instance is destroyed first and needs no command to clear its
    // position.
    ForKinds<K::Sound, K::Box, K::Inst, K::Pos, K::Mode, K::Tex, K::PosGen, K::Wave, K::Model, K::Shader>(
        [&]<K Kind>() {
            v3d_CUtilDListNode* node = m_known[Index(Kind)].GetFirst();
            while (node != nullptr) {
                // Read in advance, because Remove deletes the record that holds this node.
                v3d_CUtilDListNode* next = node->GetNext();
                Rec<Kind>& rec = *node->GetOwner<Rec<Kind>>();
                // The age is tested before it grows. With a timeout of 2 and flushes 1 apart, an
                // object last refreshed in flush 1 has age 1 after it, 2 after flush 2 and 3 after
                // flush 3, and is removed in flush 4.
                if (rec.age > m_dropTimeout) {
                    Remove<Kind>(rec.id);
                } else {
                    rec.age += dt;
                }
                node = next;
            }
        });
}

void v3d_CEngEmpUpdate::HideStale() {
    ForKinds<K::Mode, K::Pos, K::Inst, K::Box, K::Sound>([&]<K Kind>() {
        v3d_CUtilDList& stale = m_stale[Index(Kind)];
        while (!stale.IsEmpty()) {
            v3d_CUtilDListNode* node = stale.GetFirst();
            node->Unlink();
            Rec<Kind>& rec = *node->GetOwner<Rec<Kind>>();
            // The object's own fields were sent or had not changed, so it can stay visible.
            if (!rec.dirty) continue;
            const int id = rec.id;
            const auto* sent = StoreGet<Kind>(*m_sent, id);
            const auto* current = StoreGet<Kind>(*m_current, id);
            if constexpr (Kind == K::Mode) {
                // When the mode is sent again it will also mark a jump. The disable below needs no
                // note in the record: it shows in the sent store, and SendMode turns the mode back
                // on from the difference.
                rec.jumpPending = true;
                if (sent != nullptr && sent->mode.enable) m_output->SetModeEnable(id, false);
            } else if constexpr (Kind == K::Pos) {
                rec.jumpPending = true;
                if (sent != nullptr && sent->enable) m_output->SetPosEnable(id, false);
            } else if constexpr (Kind == K::Inst) {
                // An instance is hidden by taking away its position, and just when its position or
                // model is out of date; other stale fields are tolerated. SendInst sees the 0 in
                // the sent store and restores the position.
                if (sent != nullptr && sent->posId != 0 &&
                    (current == nullptr || Ref<K::Pos>(current->posId) != sent->posId ||
                     Ref<K::Model>(current->modelId) != sent->modelId)) {
                    m_output->SetInstPos(id, 0);
                }
            } else if constexpr (Kind == K::Box) {
                // The same method for a box, with the bounds deciding in place of the model.
                if (sent != nullptr && sent->posId != 0 &&
                    (current == nullptr || Ref<K::Pos>(current->posId) != sent->posId ||
                     !Same(current->center, sent->center) || !Same(current->halfExtents, sent->halfExtents))) {
                    m_output->SetBoxPos(id, 0);
                }
            } else {
                // Concerns sounds that the client has a start time for. They are stopped if they
                // should no longer play, or if their position or range is out of date.
                if (sent != nullptr && sent->start != v3d_EngEmpNoTime &&
                    (current == nullptr || current->start == v3d_EngEmpNoTime ||
                     Ref<K::Pos>(current->posId) != sent->posId || !Same(current->range, sent->range))) {
                    m_output->StopSound(id);
                    // Cleared so that SendSound finds a difference and starts the sound again if
                    // it is still meant to play.
                    rec.sentStart = rec.sentEnd = v3d_EngEmpNoTime;
                }
            }
        }
    });
}

// --- sending one object ---------------------------------------------------------------------------

template <K Kind>
int v3d_CEngEmpUpdate::Ref(int id) const {
    // Gives the id as the client can use it: 0 if the client does not have the object. Comparisons
    // use this value as well, so a missing target and a cleared reference count as equal.
    return id > 0 && StoreGet<Kind>(*m_sent, id) != nullptr ? id : 0;
}

template <K Kind>
bool v3d_CEngEmpUpdate::TakePending(int id, Rec<Kind>*& rec) {
    // Id 0 stands for no reference, which lets callers pass reference fields without testing them.
    if (id == 0) return false;
    if (StoreGet<Kind>(*m_current, id) == nullptr) {
        Remove<Kind>(id);
        return false;
    }
    rec = &GetOrCreate<Kind>(id);
    if (!rec->pending) return false;
    // Cleared before the caller follows the references, so that a cycle comes back to a record
    // that is no longer pending and stops. The record remains valid meanwhile, since sending
    // removes just objects that are gone from the current store.
    rec->pending = false;
    return true;
}

template <K Kind>
bool v3d_CEngEmpUpdate::TakeDirty(Rec<Kind>& rec) {
    if (!rec.dirty) return false;
    rec.dirty = false;
    // The watcher is set again as soon as the change is taken, so that a later change marks the
    // record once more.
    m_watch->Watch(Kind, rec.id, rec.watcher);
    return true;
}

template <K Kind>
void v3d_CEngEmpUpdate::SendRes(int id) {
    if (id == 0) return;
    const auto* current = StoreGet<Kind>(*m_current, id);
    if (current == nullptr) return Remove<Kind>(id);
    // The dirty mark is taken first, so that it is cleared and the watch renewed even if the
    // client already has the resource. Such a resource is not sent again.
    if (!TakeDirty<Kind>(GetOrCreate<Kind>(id)) || StoreGet<Kind>(*m_sent, id) != nullptr) return;
    if constexpr (Kind == K::Shader) m_output->CreateShader(id, current->context, current->name, current->object.Get());
    if constexpr (Kind == K::Model) m_output->CreateModel(id, current->context, current->name, current->object.Get());
    if constexpr (Kind == K::Wave) m_output->CreateWave(id, current->context, current->name, current->object.Get());
    if constexpr (Kind == K::PosGen) m_output->CreatePosGen(id, current->context, current->name);
}

void v3d_CEngEmpUpdate::SendTex(int id) {
    if (id == 0) return;
    const v3d_CEngEmpStoreTex* current = m_current->GetTex(id);
    if (current == nullptr) return Remove<K::Tex>(id);
    Rec<K::Tex>& rec = GetOrCreate<K::Tex>(id);
    if (!TakeDirty<K::Tex>(rec)) return;
    if (m_sent->GetTex(id) == nullptr) {
        m_output->CreateTex(id, current->context, current->name, current->object.Get());
        // A texture that was just created is not playing yet, whatever the record said before.
        rec.sentStart = v3d_EngEmpNoTime;
    }
    // Fetched after the create command, which must have put the texture into the sent store.
    const v3d_CEngEmpStoreTex& sent = *m_sent->GetTex(id);
    if (Same(sent.stopPos, current->stopPos) && rec.sentStart == current->start) return;
    if (current->start == v3d_EngEmpNoTime) {
        m_output->TexGoto(id, current->stopPos);
    } else {
        // Sends how long it has been playing, not when it began: a start of 10 at time 12.5 gives
        // 2.5.
        m_output->TexPlayFrom(id, static_cast<float>(m_current->GetSimTime() - current->start));
    }
    // Keeps the exact start. One worked back from the float offset need not equal it, and would
    // look like a change at the next send.
    rec.sentStart = current->start;
}

void v3d_CEngEmpUpdate::SendMode(int id) {
    Rec<K::Mode>* rec = nullptr;
    // TakePending must run first, as it sets the record. A mode refers to nothing, so there are no
    // references to send in between.
    if (!TakePending<K::Mode>(id, rec) || !TakeDirty<K::Mode>(*rec)) return;
    const v3d_CEngEmpStoreMode& current = *m_current->GetMode(id);
    if (m_sent->GetMode(id) == nullptr) m_output->CreateMode(id, current.context, current.name);
    // The sent copy as the client has it now, brought to the sent store's clocks.
    auto sentMode = [&] {
        EngEmp_ModeState mode = m_sent->GetMode(id)->mode;
        EngEmp_ModeState_Update(mode, m_sent->GetSimTime(), m_sent->GetLocalTime());
        return mode;
    };
    if (sentMode().enable != current.mode.enable) m_output->SetModeEnable(id, current.mode.enable);
    if (sentMode().bits != current.mode.bits) m_output->SetModeProperty(id, current.mode.bits);
    // Both sides are brought to their clocks before they are compared; otherwise the mere passing
    // of time could look like a change.
    EngEmp_ModeState now = current.mode;
    EngEmp_ModeState_Update(now, m_current->GetSimTime(), m_current->GetLocalTime());
    bool jumped = false;
    if (rec->changePending) {
        m_output->JumpModePhase(id, now.phase);
        rec->lastChangeCount = now.changeCount;
        rec->changePending = false;
        jumped = true;
    }
    if (rec->jumpPending) {
        m_output->MarkModeJump(id);
        rec->lastJumpCount = now.jumpCount;
        rec->jumpPending = false;
    }
    // The sent copy is computed afresh here, because the phase jump above may have altered it.
    if (!Same(sentMode().velocity, now.velocity)) m_output->SetModeVel(id, now.velocity);
    // After a phase jump the target is sent even if it compares equal.
    if (jumped || !Same(sentMode().target, now.target)) m_output->SetModeTarget(id, now.target, now.phase);
}

void v3d_CEngEmpUpdate::SendPos(int id) {
    Rec<K::Pos>* rec = nullptr;
    if (!TakePending<K::Pos>(id, rec)) return;
    const v3d_CEngEmpStorePos& c = *m_current->GetPos(id);
    // References are followed even if the position itself is not dirty: it may be pending just
    // because a parent or a mode changed. They must also go before the comparisons below, as Ref
    // turns what the client lacks into 0.
    SendRes<K::PosGen>(c.posGenId);
    for (int i = 0; i < c.parentIds.GetCount(); ++i) SendPos(c.parentIds.GetAt(i));
    for (int i = 0; i < c.modeIds.GetCount(); ++i) SendMode(c.modeIds.GetAt(i));
    SendRes<K::Model>(c.modelId);
    if (!TakeDirty<K::Pos>(*rec)) return;

    v3d_CEngEmpBase& out = *m_output;
    if (m_sent->GetPos(id) == nullptr) out.CreatePos(id, c.incarn, c.context, c.name);
    // This refers to the live sent store, so it reflects each command as soon as that has been
    // sent.
    const v3d_CEngEmpStorePos& s = *m_sent->GetPos(id);
    if (s.enable != c.enable) out.SetPosEnable(id, c.enable);
    if (const int v = Ref<K::PosGen>(c.posGenId); v != s.posGenId) out.SetPosPosGen(id, v);
    if (!Same(s.transf, c.transf)) out.SetPosTransf(id, c.transf);
    SendList(
        c.parentIds, s.parentIds, [&](int v) { return Ref<K::Pos>(v); },
        [&](int i, int v) { out.SetPosParentAt(id, i, v); }, [&](int n) { out.SetPosParentCount(id, n); });
    SendList(
        c.modeIds, s.modeIds, [&](int v) { return Ref<K::Mode>(v); }, [&](int i, int v) { out.SetPosModeAt(id, i, v); },
        [&](int n) { out.SetPosModeCount(id, n); });
    SendList(
        c.switches, s.switches, [](int v) { return v; }, [&](int i, int v) { out.SetPosSwitchAt(id, i, v); },
        [&](int n) { out.SetPosSwitchCount(id, n); });
    if (const int v = Ref<K::Model>(c.modelId); v != s.modelId) out.SetPosModel(id, v);
    if (!(s.phys == c.phys)) out.SetPosPhys(id, c.phys);
    if (!Same(s.physA, c.physA) || !Same(s.physB, c.physB)) out.SetPosPhysState(id, c.physA, c.physB);
    // Comes after the new transform, links and physics state. The mark is set by a changed jump
    // count or by HideStale.
    if (rec->jumpPending) {
        out.IncPosJumpCount(id);
        rec->lastJumpCount = c.jumpCount;
        rec->jumpPending = false;
    }
}

void v3d_CEngEmpUpdate::SendInst(int id) {
    Rec<K::Inst>* rec = nullptr;
    if (!TakePending<K::Inst>(id, rec)) return;
    const v3d_CEngEmpStoreInst& c = *m_current->GetInst(id);
    // The same rule as for positions: first everything the instance refers to, dirty or not, then
    // its own differences.
    SendPos(c.posId);
    SendRes<K::Model>(c.modelId);
    SendRes<K::Shader>(c.shaderId);
    for (int i = 0; i < c.texIds.GetCount(); ++i) SendTex(c.texIds.GetAt(i));
    for (int i = 0; i < c.texModeIds.GetCount(); ++i) SendMode(c.texModeIds.GetAt(i));
    for (int i = 0; i < c.animModeIds.GetCount(); ++i) SendMode(c.animModeIds.GetAt(i));
    for (int i = 0; i < c.animPosIds.GetCount(); ++i) SendPos(c.animPosIds.GetAt(i));
    SendInst(c.parentId);  // a parent later in the dirty list would otherwise be named before it exists
    if (!TakeDirty<K::Inst>(*rec)) return;

    v3d_CEngEmpBase& out = *m_output;
    if (m_sent->GetInst(id) == nullptr) out.CreateInst(id, c.context, c.name);
    const v3d_CEngEmpStoreInst& s = *m_sent->GetInst(id);
    if (s.kindBits != c.kindBits) out.SetInstKindBase(id, c.kindBits);
    if (s.ilkInt != c.ilkInt) out.SetInstIlkInt(id, c.ilkInt);
    if (!(s.ilkStr == c.ilkStr)) out.SetInstIlkStr(id, c.ilkStr);
    if (s.group != c.group) out.SetInstGroup(id, c.group);
    SendParams(id, c.params);
    if (s.propBits != c.propBits) out.SetInstProperty(id, c.propBits);
    if (const int v = Ref<K::Model>(c.modelId); v != s.modelId) out.SetInstModel(id, v);
    if (const int v = Ref<K::Shader>(c.shaderId); v != s.shaderId) out.SetInstShader(id, v);
    if (const int v = Ref<K::Pos>(c.posId); v != s.posId) out.SetInstPos(id, v);
    if (const int v = Ref<K::Inst>(c.parentId); v != s.parentId) out.SetInstParent(id, v);
    SendList(
        c.texIds, s.texIds, [&](int v) { return Ref<K::Tex>(v); }, [&](int i, int v) { out.SetInstTexAt(id, i, v); },
        [&](int n) { out.SetInstTexCount(id, n); });
    SendList(
        c.texModeIds, s.texModeIds, [&](int v) { return Ref<K::Mode>(v); },
        [&](int i, int v) { out.SetInstTexModeAt(id, i, v); }, [&](int n) { out.SetInstTexModeCount(id, n); });
    SendList(
        c.animModeIds, s.animModeIds, [&](int v) { return Ref<K::Mode>(v); },
        [&](int i, int v) { out.SetInstAnimModeAt(id, i, v); }, [&](int n) { out.SetInstAnimModeCount(id, n); });
    SendList(
        c.animPosIds, s.animPosIds, [&](int v) { return Ref<K::Pos>(v); },
        [&](int i, int v) { out.SetInstAnimPosAt(id, i, v); }, [&](int n) { out.SetInstAnimPosCount(id, n); });
    // Notices are counted, not queued: if the count went from 3 to 5 since the last send, the
    // client gets one notice. It follows the parameters, so the shader is notified with the new
    // values in place.
    if (c.shaderNotices != rec->lastNoticeCount) {
        out.NotifyInstShader(id);
        rec->lastNoticeCount = c.shaderNotices;
    }
}

void v3d_CEngEmpUpdate::SendParams(int id, const EngEmp_ParamBlock& current) {
    const EngEmp_ParamBlock* sent = &m_sent->GetInst(id)->params;
    if (EngEmp_ParamBlock_Equals(current, *sent)) return;
    // Data only ever grows a block: a shorter one must be cut to size, or the client keeps the tail.
    if (current.GetSize() < sent->GetSize()) {
        m_output->SetInstParamSize(id, current.GetSize());
        // Fetched again, because the resize has just changed the block on the sent side.
        sent = &m_sent->GetInst(id)->params;
    }
    const std::span<const std::uint8_t> bytes = current.View();
    int start = 0;
    int length = 0;
    // Each pass yields one differing range of the current block, named by start and length, and
    // sends those bytes alone.
    while (EngEmp_ParamBlock_NextDiff(current, start, length, *sent, 8)) {
        m_output->SetInstParamData(
            id, start, std::as_bytes(bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length))));
    }
}

void v3d_CEngEmpUpdate::SendBox(int id) {
    Rec<K::Box>* rec = nullptr;
    if (!TakePending<K::Box>(id, rec)) return;
    const v3d_CEngEmpStoreBox& c = *m_current->GetBox(id);
    SendPos(c.posId);
    if (!TakeDirty<K::Box>(*rec)) return;

    v3d_CEngEmpBase& out = *m_output;
    if (m_sent->GetBox(id) == nullptr) out.CreateBox(id, c.context, c.name);
    const v3d_CEngEmpStoreBox& s = *m_sent->GetBox(id);
    if (s.ilkInt != c.ilkInt) out.SetBoxIlkInt(id, c.ilkInt);
    if (!(s.ilkStr == c.ilkStr)) out.SetBoxIlkStr(id, c.ilkStr);
    if (!Same(s.center, c.center) || !Same(s.halfExtents, c.halfExtents)) out.SetBoxBounds(id, c.center, c.halfExtents);
    // Also brings back a box that HideStale had taken off its position.
    if (const int v = Ref<K::Pos>(c.posId); v != s.posId) out.SetBoxPos(id, v);
}

void v3d_CEngEmpUpdate::SendSound(int id) {
    Rec<K::Sound>* rec = nullptr;
    if (!TakePending<K::Sound>(id, rec)) return;
    const v3d_CEngEmpStoreSound& c = *m_current->GetSound(id);
    SendPos(c.posId);
    SendRes<K::Wave>(c.waveId);
    for (int i = 0; i < c.modeIds.GetCount(); ++i) SendMode(c.modeIds.GetAt(i));
    if (!TakeDirty<K::Sound>(*rec)) return;

    v3d_CEngEmpBase& out = *m_output;
    // Each of these stops the sound on the client.
    auto stopped = [&] { rec->sentStart = rec->sentEnd = v3d_EngEmpNoTime; };
    if (m_sent->GetSound(id) == nullptr) {
        out.CreateSound(id, c.context, c.name);
        stopped();
    }
    const v3d_CEngEmpStoreSound& s = *m_sent->GetSound(id);
    if (const int v = Ref<K::Pos>(c.posId); v != s.posId) out.SetSoundPos(id, v);
    if (const int v = Ref<K::Wave>(c.waveId); v != s.waveId) {
        out.SetSoundWave(id, v);
        stopped();
    }
    if (s.propBits != c.propBits) {
        out.SetSoundProperty(id, c.propBits);
        stopped();
    }
    if (s.group != c.group) out.SetSoundGroup(id, c.group);
    if (!(s.effect == c.effect)) out.SetSoundEffect(id, c.effect);
    SendList(
        c.modeIds, s.modeIds, [&](int v) { return Ref<K::Mode>(v); },
        [&](int i, int v) { out.SetSoundModeAt(id, i, v); }, [&](int n) { out.SetSoundModeCount(id, n); });
    if (!Same(s.range, c.range) || !Same(s.size, c.size) || !Same(s.volume, c.volume))
        out.SetSoundRangeSizeVolume(id, c.range, c.size, c.volume);

    // Equal times mean that the client already plays the sound, or leaves it silent, as it should.
    if (rec->sentStart == c.start && rec->sentEnd == c.end) return;
    const double now = m_current->GetSimTime();
    // The time left from now: an end of 23 at time 20 gives 3, and no end time means endless. An
    // end of 19 gives -1, which the next test treats as over, so the sound is stopped instead of
    // played.
    const float duration = c.end == v3d_EngEmpNoTime ? v3d_EngEmpEndless : static_cast<float>(c.end - now);
    if (c.start == v3d_EngEmpNoTime || !(duration > 0)) {
        out.StopSound(id);
    } else {
        out.PlaySound(id, static_cast<float>(now - c.start), duration);
    }
    // Stored even if the sound was stopped for being over, so that the stop is not repeated at
    // every later send.
    rec->sentStart = c.start;
    rec->sentEnd = c.end;
}

// --- ages -----------------------------------------------------------------------------------------

template <K Kind>
void v3d_CEngEmpUpdate::Touch(int id) {
    // For kinds that refer to nothing, so there is no recursion. Unlike the Refresh functions it
    // skips a missing object and does not remove it.
    if (id != 0 && StoreGet<Kind>(*m_current, id) != nullptr) GetOrCreate<Kind>(id).age = 0;
}

void v3d_CEngEmpUpdate::RefreshPos(int id) {
    if (id == 0) return;
    const v3d_CEngEmpStorePos* c = m_current->GetPos(id);
    if (c == nullptr) return Remove<K::Pos>(id);
    Rec<K::Pos>& rec = GetOrCreate<K::Pos>(id);
    // Already visited in this flush. This keeps shared parents from being walked repeatedly and
    // ends a cycle, since the age is set to 0 before the parents are followed.
    if (rec.age == 0) return;
    rec.age = 0;
    Touch<K::PosGen>(c->posGenId);
    for (int i = 0; i < c->modeIds.GetCount(); ++i) Touch<K::Mode>(c->modeIds.GetAt(i));
    Touch<K::Model>(c->modelId);
    for (int i = 0; i < c->parentIds.GetCount(); ++i) RefreshPos(c->parentIds.GetAt(i));
}

void v3d_CEngEmpUpdate::RefreshInst(int id) {
    if (id == 0) return;
    const v3d_CEngEmpStoreInst* c = m_current->GetInst(id);
    if (c == nullptr) return Remove<K::Inst>(id);
    Rec<K::Inst>& rec = GetOrCreate<K::Inst>(id);
    if (rec.age == 0) return;
    rec.age = 0;
    // Everything the instance uses is kept alive with it, or DropIdle would destroy a position or
    // texture that is still in use.
    RefreshPos(c->posId);
    Touch<K::Model>(c->modelId);
    Touch<K::Shader>(c->shaderId);
    for (int i = 0; i < c->texIds.GetCount(); ++i) Touch<K::Tex>(c->texIds.GetAt(i));
    for (int i = 0; i < c->texModeIds.GetCount(); ++i) Touch<K::Mode>(c->texModeIds.GetAt(i));
    for (int i = 0; i < c->animModeIds.GetCount(); ++i) Touch<K::Mode>(c->animModeIds.GetAt(i));
    for (int i = 0; i < c->animPosIds.GetCount(); ++i) RefreshPos(c->animPosIds.GetAt(i));
    RefreshInst(c->parentId);
}

void v3d_CEngEmpUpdate::RefreshSound(int id) {
    if (id == 0) return;
    const v3d_CEngEmpStoreSound* c = m_current->GetSound(id);
    if (c == nullptr) return Remove<K::Sound>(id);
    Rec<K::Sound>& rec = GetOrCreate<K::Sound>(id);
    if (rec.age == 0) return;
    rec.age = 0;
    // A sound likewise keeps its position, wave and modes from expiring, even while none of them
    // changes.
    RefreshPos(c->posId);
    Touch<K::Wave>(c->waveId);
    for (int i = 0; i < c->modeIds.GetCount(); ++i) Touch<K::Mode>(c->modeIds.GetAt(i));
}
