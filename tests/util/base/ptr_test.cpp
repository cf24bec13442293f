/*
 * Checks that a counted object dies exactly when its last pointer lets go, through copies, moves,
 * self-assignment, an own Destroy and arrays of pointers. Tracked objects write their id into a
 * vector as they die, so the vector shows both the order and the number of deaths; it must outlive
 * them.
 */
#include "util/base/ptr.h"

#include <string>
#include <vector>

namespace {

// Records its destruction in a shared log, so tests can see when and how often it died.
class Tracked : public v3d_CUtilPtrBase {
public:
    Tracked(std::vector<int>* log, int id) : m_log(log), m_id(id) {}
    ~Tracked() override { m_log->push_back(m_id); }

private:
    std::vector<int>* m_log;
    int m_id;
};

Tracked* MakeTracked(std::vector<int>* log, int id) {
    return new Tracked(log, id);
}

}  // namespace

TEST(PtrTest, ObjectStartsUncountedAndDiesWithItsLastPointer) {
    std::vector<int> died;
    Tracked* raw = MakeTracked(&died, 1);
    EXPECT_EQ(raw->GetRefCount(), 0);
    {
        v3d_CUtilPtr<Tracked> a(raw);
        EXPECT_EQ(raw->GetRefCount(), 1);
        {
            v3d_CUtilPtr<Tracked> b = a;
            v3d_CUtilPtr<v3d_CUtilPtrBase> base = b;
            v3d_CUtilPtr<Tracked> again(raw);  // a raw pointer may be counted again anywhere
            // Held by a, b, base and again; the move below hands b's count over and leaves the
            // total at 4.
            EXPECT_EQ(raw->GetRefCount(), 4);
            v3d_CUtilPtr<Tracked> moved = std::move(b);
            EXPECT_EQ(b.Get(), nullptr);
            EXPECT_EQ(raw->GetRefCount(), 4);
        }
        EXPECT_EQ(raw->GetRefCount(), 1);
        EXPECT_TRUE(died.empty());
    }
    EXPECT_EQ(died, std::vector<int>{1});
}

TEST(PtrTest, AssigningTheHeldObjectKeepsItAlive) {
    std::vector<int> died;
    v3d_CUtilPtr<Tracked> p(MakeTracked(&died, 1));
    // Letting go of the old object before counting the new one would destroy it here, as both are
    // the same.
    p.Assign(p.Get());
    p.AssignFrom(p);
    v3d_CUtilPtr<Tracked>& alias = p;
    p = alias;
    p = std::move(alias);
    ASSERT_TRUE(died.empty());
    EXPECT_EQ(p->GetRefCount(), 1);

    p = MakeTracked(&died, 2);
    EXPECT_EQ(died, std::vector<int>{1});
    p.Reset();
    EXPECT_EQ(died, (std::vector<int>{1, 2}));
}

TEST(PtrTest, OverriddenDestroyDecidesTheObjectsFate) {
    struct Recycled : v3d_CUtilPtrBase {
        int destroyed = 0;
        void Destroy() override { ++destroyed; }
    } pooled;  // lives on the stack: deleting it would be fatal
    // The second round shows that an object whose Destroy does not delete can be counted again
    // from 0.
    for (int round = 1; round <= 2; ++round) {
        v3d_CUtilPtr<Recycled> p(&pooled);
        p.Reset();
        EXPECT_EQ(pooled.destroyed, round);
        EXPECT_EQ(pooled.GetRefCount(), 0);
    }
}

TEST(PtrTest, CopyingACountedObjectCopiesNoCount) {
    std::vector<int> died;
    v3d_CUtilPtr<Tracked> p(MakeTracked(&died, 1));
    Tracked copy(*p);
    EXPECT_EQ(copy.GetRefCount(), 0);
    // Had assignment copied the count, the line after this would set the object in p to 0 while p
    // still holds it.
    copy = *p;
    *p = copy;
    EXPECT_EQ(copy.GetRefCount(), 0);
    EXPECT_EQ(p->GetRefCount(), 1);
}

TEST(PtrTest, CountingAnObjectDuringItsOwnDestructionDoesNotDestroyItTwice) {
    // A watcher that takes a counted pointer whenever it is told, as code reached through an eye does.
    struct Watched : v3d_CUtilPtrBase {
        std::vector<int>* log = nullptr;
        ~Watched() override {
            // Raises the count from 0 again; when hold goes, it drops back to 0 and must not start
            // a second destruction.
            v3d_CUtilPtr<Watched> hold(this);  // the object is still readable here
            log->push_back(1);
        }
    };
    std::vector<int> log;
    auto* w = new Watched;
    w->log = &log;
    v3d_CUtilPtr<Watched> p(w);
    p.Reset();
    EXPECT_EQ(log, std::vector<int>{1});
}

TEST(PtrTest, DeletingAPointerBlockReleasesEachElementOnceLastFirst) {
    std::vector<int> died;
    // Elements start out null, and block[2] stays so; the release skips it.
    v3d_CUtilPtr<Tracked>* block = new v3d_CUtilPtr<Tracked>[4];
    v3d_CUtilPtr<Tracked> shared(MakeTracked(&died, 9));
    block[0] = MakeTracked(&died, 0);
    block[1] = shared;
    block[3] = MakeTracked(&died, 3);
    shared.Reset();
    // Released from the end: 3, then 9, whose only other holder was reset above, then 0.
    v3d_UtilDeletePtrArray(block);
    EXPECT_EQ(died, (std::vector<int>{3, 9, 0}));
    v3d_UtilDeletePtrArray<Tracked>(nullptr);
}
