#include "util/cont/notify.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/asan.h"

namespace {

// Writes every call into a shared journal and runs an optional action inside OnNotify.
class Observer final : public v3d_CUtilNotify {
public:
    Observer(std::string name, std::vector<std::string>& journal) : m_name(std::move(name)), m_journal(journal) {}
    void OnNotify() override {
        m_journal.push_back(m_name);
        if (action) action();
    }
    std::function<void()> action;

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

class Mgr final : public v3d_CUtilNotifyMgr {
public:
    explicit Mgr(std::vector<std::string>& journal) : m_journal(journal) {}
    std::function<void()> onRemoved;

protected:
    void OnRemoved() override {
        m_journal.push_back("removed");
        if (onRemoved) onRemoved();
    }

private:
    std::vector<std::string>& m_journal;
};

using Journal = std::vector<std::string>;

}  // namespace

TEST(NotifyTest, EachObserverIsToldOnceInAttachmentOrder) {
    Journal journal;
    Mgr mgr(journal);
    Observer a("a", journal), b("b", journal), c("c", journal);
    mgr.Attach(&b);
    mgr.Attach(&a);
    mgr.Attach(&c);
    mgr.Attach(&b);  // attaching again moves it to the end
    mgr.Attach(nullptr);
    EXPECT_EQ(mgr.GetCount(), 3);
    mgr.NotifyAll();
    EXPECT_EQ(journal, (Journal{"removed", "a", "c", "b"}));
    EXPECT_TRUE(mgr.IsEmpty());
    EXPECT_FALSE(a.IsAttached());
    journal.clear();
    mgr.NotifyAll();
    EXPECT_EQ(journal, (Journal{"removed"}));
}

TEST(NotifyTest, ReattachingInsideOnNotifyWaitsForTheNextPass) {
    Journal journal;
    Mgr mgr(journal);
    Observer a("a", journal), b("b", journal);
    a.action = [&] { mgr.Attach(&a); };
    mgr.Attach(&a);
    mgr.Attach(&b);
    mgr.NotifyAll();
    EXPECT_EQ(journal, (Journal{"removed", "a", "b"}));
    EXPECT_TRUE(mgr.IsAttached(&a));
    EXPECT_FALSE(mgr.IsAttached(&b));
    journal.clear();
    mgr.NotifyAll();
    EXPECT_EQ(journal, (Journal{"removed", "a"}));
}

TEST(NotifyTest, ObserversThatDieOrDetachDuringAPassAreNotTold) {
    Journal journal;
    Mgr mgr(journal);
    Mgr other(journal);
    auto a = std::make_unique<Observer>("a", journal);
    auto b = std::make_unique<Observer>("b", journal);
    auto c = std::make_unique<Observer>("c", journal);
    auto d = std::make_unique<Observer>("d", journal);
    a->action = [&] {
        b.reset();
        c->Detach();
    };
    d->action = [&] { other.Attach(d.get()); };
    for (Observer* o : {a.get(), b.get(), c.get(), d.get()}) mgr.Attach(o);
    mgr.NotifyAll();
    EXPECT_EQ(journal, (Journal{"removed", "a", "d"}));
    EXPECT_TRUE(other.IsAttached(d.get()));
}

TEST(NotifyTest, TheManagerMayDieDuringItsOwnPass) {
    Journal journal;
    auto mgr = std::make_unique<Mgr>(journal);
    Observer a("a", journal), b("b", journal);
    b.action = [&] { EXPECT_FALSE(b.IsAttached()); };
    mgr->Attach(&a);
    mgr->Attach(&b);
    mgr->onRemoved = [&] { mgr.reset(); };
    mgr->NotifyAll();
    EXPECT_EQ(journal, (Journal{"removed", "a", "b"}));
    EXPECT_EQ(mgr, nullptr);

    // The same when an observer destroys it, and a waiting observer then dies too.
    mgr = std::make_unique<Mgr>(journal);
    auto c = std::make_unique<Observer>("c", journal);
    a.action = [&] {
        mgr.reset();
        c.reset();
    };
    mgr->Attach(&a);
    mgr->Attach(c.get());
    mgr->Attach(&b);
    journal.clear();
    mgr->NotifyAll();
    EXPECT_EQ(journal, (Journal{"removed", "a", "b"}));
}

TEST(NotifyTest, ADyingManagerLeavesItsObserversDetachedWithoutCalls) {
    Journal journal;
    Observer a("a", journal);
    {
        Mgr mgr(journal);
        mgr.Attach(&a);
    }
    EXPECT_FALSE(a.IsAttached());
    EXPECT_TRUE(journal.empty());
}

TEST(NotifyTest, MovingToAnotherManagerOrDetachingTellsTheOldOne) {
    Journal journal;
    Journal otherJournal;
    Mgr mgrA(journal);
    Mgr mgrB(otherJournal);
    Observer a("a", journal);
    mgrA.Attach(&a);
    mgrB.Attach(&a);
    EXPECT_EQ(journal, (Journal{"removed"}));
    EXPECT_TRUE(mgrA.IsEmpty());
    EXPECT_TRUE(mgrB.IsAttached(&a));
    a.Detach();
    EXPECT_EQ(otherJournal, (Journal{"removed"}));
    a.Detach();
    EXPECT_EQ(otherJournal, (Journal{"removed"}));
    {
        Observer b("b", journal);
        mgrB.Attach(&b);
    }
    EXPECT_EQ(otherJournal, (Journal{"removed", "removed"}));
}

TEST(NotifyTest, BoundObserversCallTheirOwner) {
    struct Owner {
        int calls = 0;
        void Changed() { ++calls; }
    } owner;
    v3d_CUtilNotifyMgr mgr;
    v3d_CUtilNotifyObj<Owner> unbound;
    v3d_CUtilNotifyObj<Owner> bound(&owner, &Owner::Changed);
    mgr.Attach(&unbound);
    mgr.Attach(&bound);
    mgr.NotifyAll();
    EXPECT_EQ(owner.calls, 1);
}

TEST(NotifyTest, AttachingAndNotifyingAllocateNothing) {
    if (!platform::CanCountHeapAllocations()) GTEST_SKIP() << "heap counting needs the address sanitizer";
    v3d_CUtilNotifyMgr mgr;
    std::vector<v3d_CUtilNotifyObj<v3d_CUtilNotifyMgr>> observers(100);
    const long long before = platform::HeapAllocationCount();
    for (int round = 0; round < 10; ++round) {
        for (auto& o : observers) mgr.Attach(&o);
        mgr.NotifyAll();
    }
    EXPECT_EQ(platform::HeapAllocationCount() - before, 0);
}

namespace {

class Watcher {
public:
    int signals = 0;
    void Changed() { ++signals; }
};

}  // namespace

TEST(NotifyStoreTest, StoredEntriesSignalTheOwnerOfTheStore) {
    Watcher watcher;
    v3d_CUtilNotifyStoreObj<Watcher> store(&watcher, &Watcher::Changed);
    v3d_CUtilNotifyMgr resource;

    const v3d_CUtilPtr<v3d_CUtilNotifyEntry> loose(new v3d_CUtilNotifyEntry);
    store.Store(loose.Get());
    store.Store(nullptr);
    EXPECT_TRUE(store.IsEmpty()) << "an entry attached to nothing is not kept";

    auto* entry = new v3d_CUtilNotifyEntry;
    resource.Attach(entry);
    store.Store(entry);
    store.Store(entry);
    EXPECT_EQ(store.GetCount(), 1);
    EXPECT_EQ(entry->GetRefCount(), 1);
    EXPECT_EQ(entry->GetTarget(), &store);
    resource.NotifyAll();
    EXPECT_EQ(watcher.signals, 1);
    resource.NotifyAll();
    EXPECT_EQ(watcher.signals, 1) << "the entry was told once and is detached now";
}

TEST(NotifyStoreTest, ClearingDetachesAndReleasesAndADeadStoreIsNotSignalled) {
    Watcher watcher;
    v3d_CUtilNotifyMgr resource;
    const v3d_CUtilPtr<v3d_CUtilNotifyEntry> kept(new v3d_CUtilNotifyEntry);
    {
        v3d_CUtilNotifyStoreObj<Watcher> store(&watcher, &Watcher::Changed);
        resource.Attach(kept.Get());
        store.Store(kept.Get());
        EXPECT_EQ(kept->GetRefCount(), 2);
    }
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(kept->GetTarget(), nullptr);
    resource.NotifyAll();
    EXPECT_EQ(watcher.signals, 0);

    v3d_CUtilNotifyStoreObj<Watcher> store(&watcher, &Watcher::Changed);
    resource.Attach(kept.Get());
    store.Store(kept.Get());
    store.Clear();
    EXPECT_TRUE(store.IsEmpty());
    EXPECT_FALSE(kept->IsAttached());
    EXPECT_EQ(kept->GetRefCount(), 1);

    // A store whose owner empties it while being signalled.
    struct Owner {
        v3d_CUtilNotifyStoreObj<Owner> store{this, &Owner::Changed};
        int signals = 0;
        void Changed() {
            ++signals;
            store.Clear();
        }
    } owner;
    auto* second = new v3d_CUtilNotifyEntry;
    resource.Attach(second);
    owner.store.Store(second);
    resource.NotifyAll();
    EXPECT_EQ(owner.signals, 1);
    EXPECT_TRUE(owner.store.IsEmpty());
}
