/// The actor manager: the container that owns a set of actors, steps the active ones every frame and
/// removes those that ask to be destroyed.
///
/// The manager holds each member counted, gives it a small id (1, 2, 3 ..., the most recently freed
/// one first; 0 means none) and becomes its owner, so that every state change of a member moves it to
/// the set of its new state. `Action` steps the active members in insertion order and then removes the
/// members in the destroy state: each gets `DoneActor`, loses its owner and is released; it keeps its
/// id. `Clear` and the destructor release all members the same way (the destructor without
/// `DoneActor`), so no member is ever left pointing at a dead owner.
///
/// Members may do anything during a walk over the manager: change their own or other members' state,
/// insert actors, or start another walk (a broadcast through a bag). Each walk keeps its own position
/// in the set it walks, so a nested walk or a state change never makes it skip or repeat a member;
/// members that enter the walked set ahead of its position are visited. While any walk runs, `Action`
/// does nothing and `SetActive` only stores the flag. Every walk holds the member it visits counted.
///
/// An actor that already has an id is reported ("id_twice", as an error to the handler of the
/// manager's environment, thrown without one) and not inserted. Main thread only.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "comp/core/comp_obj.h"
#include "frm/actor/actor.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/handle_pool.h"
#include "util/cont/ptr_array.h"
#include "util/cont/tree.h"

class v3d_CCompSerCtx;
class v3d_CFrmActorMgr;
class v3d_CFrmEnv;

/// One member of a manager: the actor, held counted, and its places in the manager's sets, both
/// ordered by insertion. Only the manager makes and changes entries.
class v3d_CFrmActorMgrEntry : public v3d_CUtilPtrBase {
public:
    v3d_CFrmActorMgrEntry(const v3d_CFrmActorMgrEntry&) = delete;
    v3d_CFrmActorMgrEntry& operator=(const v3d_CFrmActorMgrEntry&) = delete;
    ~v3d_CFrmActorMgrEntry() override;

    /// The member, or null once it has left the manager.
    v3d_CFrmActor* GetActor() const noexcept { return m_actor.Get(); }
    int GetId() const noexcept { return m_id; }
    std::uint64_t GetSerial() const noexcept { return m_serial; }

private:
    friend class v3d_CFrmActorMgr;

    // A place in one of the manager's ordered sets.
    struct Node : v3d_CUtilTreeNode {
        explicit Node(v3d_CFrmActorMgrEntry& e) noexcept : entry(&e) {}
        v3d_CFrmActorMgrEntry* entry;
    };

    v3d_CFrmActorMgrEntry(v3d_CFrmActor* actor, int id, std::uint64_t serial);

    v3d_FrmActorPtr m_actor;
    int m_id;
    std::uint64_t m_serial;
    Node m_member{*this};
    Node m_state{*this};
};

/// Borrowed for the length of one call: something to do with each member in turn.
class v3d_CFrmActorVisit {
public:
    template <class F>
    requires(std::is_invocable_v<F&, v3d_CFrmActor&> && !std::is_same_v<std::remove_cv_t<F>, v3d_CFrmActorVisit>)
        v3d_CFrmActorVisit(F& f)
    noexcept                                                          // a visit is made from a lambda in place
        : m_target(const_cast<void*>(static_cast<const void*>(&f))),  // F keeps its constness below
          m_call([](void* target, v3d_CFrmActor& actor) { (*static_cast<F*>(target))(actor); }) {}

    void operator()(v3d_CFrmActor& actor) const { m_call(m_target, actor); }

private:
    void* m_target;
    void (*m_call)(void*, v3d_CFrmActor&);
};

class v3d_CFrmActorMgr : public v3d_CCompSerObj, public v3d_CFrmActorOwner {
public:
    v3d_CFrmActorMgr();
    v3d_CFrmActorMgr(const v3d_CFrmActorMgr&) = delete;
    v3d_CFrmActorMgr& operator=(const v3d_CFrmActorMgr&) = delete;
    /// Releases every member, detaching it first, without `DoneActor`.
    ~v3d_CFrmActorMgr() override;

    v3d_CFrmEnv* GetEnv() const noexcept { return m_env.Get(); }
    /// The environment whose handler receives the manager's reports.
    void SetEnv(v3d_CFrmEnv* env);

    /// Takes the actor in: a new id, the manager as owner, and at once the set of its state (with its
    /// `SetActive`). Null is ignored; an actor with an id is reported and left alone.
    void Insert(const v3d_CUtilStr& info, v3d_CFrmActor* actor);
    /// The owner's notice: moves the member to the set of its state, then tells it whether it is active
    /// (manager active and member in state 1), also when nothing moved. Actors that are not members
    /// are ignored.
    void ActorStateChanged(v3d_CFrmActor* actor) override;

    /// Stores the flag and, unless a walk runs, passes it to the active members.
    void SetActive(bool active);
    bool IsActive() const noexcept { return m_active; }
    /// Steps the active members, then removes the members in the destroy state. Nothing while a walk
    /// runs, so a member cannot make its manager step again.
    void Action(float frameTime);

    /// `DoneActor` to every member, in insertion order.
    void DoneAll();
    /// `DoneAll`, then every member is released and the ids start again at 1.
    void Clear();
    /// The command to every member, in insertion order.
    void CallAll(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd);
    /// Performs the job on every member, in insertion order: `job.Perform(actor)` for an actor job
    /// (job.h), the job called with the member for anything else callable.
    template <class Job>
    void ForEach(Job&& job) {
        if constexpr (std::is_invocable_v<Job&, v3d_CFrmActor&>) {
            VisitMembers(v3d_CFrmActorVisit(job));
        } else {
            auto perform = [&job](v3d_CFrmActor& actor) { job.Perform(&actor); };
            VisitMembers(v3d_CFrmActorVisit(perform));
        }
    }
    /// The walk beneath `CallAll` and `ForEach`.
    void VisitMembers(v3d_CFrmActorVisit visit);

    /// The member whose id the text gives in decimal; null for any other text or a removed member.
    v3d_CFrmActor* FindById(const v3d_CUtilStr& text) const;
    /// The member of that id, or null.
    v3d_CFrmActor* GetById(int id) const;
    /// The earliest inserted member in the recycle state, or null.
    v3d_CFrmActor* GetFirstRecycled() const;
    /// Sets every member in the recycle state to the destroy state.
    void DestroyRecycled();
    /// Puts the deactive and active members among those that the next `Action` removes, leaving their
    /// state fields as they are.
    void DestroyAll();

    int GetCount() const noexcept { return m_members.GetCount(); }
    bool IsEmpty() const noexcept { return m_members.IsEmpty(); }

    /// One line per member in insertion order: "- ", the id, a blank and the text of its set,
    /// "[destroy] ", "[active] ", "[deactive] " or (the recycle set) "[unknown state] ".
    void DumpInfo(v3d_FrmLines& lines) const;
    /// The members' ids in insertion order, as the decimal texts that `FindById` takes.
    void GetChildNames(v3d_FrmLines& lines) const;

    /// The environment (a known object), the active flag and the members as strong actor references;
    /// reading inserts the members read, with ids given anew.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

private:
    enum class Set { Deactive, Active, Recycle, Destroy };
    static constexpr int kSetCount = 4;
    class Walk;
    using EntryPtr = v3d_CUtilPtr<v3d_CFrmActorMgrEntry>;
    using Node = v3d_CFrmActorMgrEntry::Node;

    static Set SetOf(v3d_FrmActorState state) noexcept;
    v3d_CUtilTree& Tree(Set set) noexcept { return m_sets[static_cast<int>(set)]; }
    const v3d_CUtilTree& Tree(Set set) const noexcept { return m_sets[static_cast<int>(set)]; }
    /// The entry that holds this very actor as a member, or null.
    v3d_CFrmActorMgrEntry* EntryOf(const v3d_CFrmActor* actor) const noexcept;
    /// Puts the entry's state place into the set, in insertion order; nothing when it is there already.
    void MoveTo(v3d_CFrmActorMgrEntry& entry, Set set);
    /// The destroy pass for one member.
    void Remove(v3d_CFrmActorMgrEntry& entry);
    /// Empties the manager first, then detaches and releases the former members.
    void ReleaseAll();

    v3d_CUtilPtr<v3d_CFrmEnv> m_env;
    v3d_CUtilHandlePool m_ids;
    std::uint64_t m_serial = 0;
    v3d_CUtilPtrArrayBase<v3d_CFrmActorMgrEntry> m_entries;
    v3d_CUtilTree m_members;
    v3d_CUtilTree m_sets[kSetCount];
    int m_walks = 0;
    bool m_active = false;
};

// Storing a manager inside component state, as a sub-object of its holder (no type strings: the reader
// constructs a manager where it stands). A known id of another class throws the wrong-type message.

void v3d_CompSerWriteSubActorMgr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CFrmActorMgr* mgr, bool strong);
v3d_CUtilPtr<v3d_CFrmActorMgr> v3d_CompSerReadSubActorMgr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
/// Both ways; reading replaces the reference.
void v3d_CompSerSubActorMgr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CFrmActorMgr>& mgr,
                            bool strong);

/// The same for `v3d_CompSer`: a manager held counted is owned and written strong.
inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CFrmActorMgr>& mgr) {
    v3d_CompSerSubActorMgr(ctx, info, mgr, true);
}
