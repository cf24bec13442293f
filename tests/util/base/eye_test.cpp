/*
 * Checks eyes, weak references that their target clears and notifies when it dies. A target
 * notifies its eyes in the order they attached, and a log of names shared by the eyes makes that
 * order visible. The tests change the list by moving, copying, resetting and destroying eyes
 * before the target dies, and the later ones let the notification itself attach an eye elsewhere
 * or destroy its owner.
 */
#include "util/base/eye.h"

#include "util/base/ptr.h"

#include <memory>
#include <string>
#include <vector>

namespace {

struct Target : v3d_CUtilEyeBase {};

// An eye that writes its name into a shared log when its target dies.
class NamedEye : public v3d_CUtilEye<Target> {
public:
    // The log is borrowed and must outlive the eye, which writes to it when the target dies.
    NamedEye(std::vector<std::string>* log, std::string name, Target* target)
        : v3d_CUtilEye<Target>(target), m_log(log), m_name(std::move(name)) {}

protected:
    void OnTargetLost() override {
        EXPECT_EQ(Get(), nullptr) << m_name << " is told before it was cleared";
        m_log->push_back(m_name);
    }

    std::vector<std::string>* m_log;
    std::string m_name;
};

class SelfDeletingEye final : public NamedEye {
public:
    using NamedEye::NamedEye;

protected:
    void OnTargetLost() override {
        NamedEye::OnTargetLost();
        // Comes last because the members used by the base version are gone afterwards. Such an eye
        // must be created with new and have no other owner.
        delete this;
    }
};

}  // namespace

TEST(EyeTest, EyesInAGrowingVectorAllClearInOrderOneDeletingItself) {
    std::vector<std::string> log;
    auto target = std::make_unique<Target>();
    std::vector<NamedEye> eyes;
    for (int i = 0; i < 40; ++i) {
        // Attached just before eye 17, so "self" must appear between "16" and "17" in the log. No
        // pointer is kept, since the eye deletes itself when the target dies.
        if (i == 17) new SelfDeletingEye(&log, "self", target.get());
        eyes.emplace_back(&log, std::to_string(i), target.get());  // reallocates several times
    }
    // Element 5 takes over the name and list place of 6, and so on to the end, so the log lacks
    // just "5" and stays in order.
    eyes.erase(eyes.begin() + 5);  // shifts the later eyes down by move assignment
    eyes.insert(eyes.begin(), NamedEye(&log, "front", target.get()));

    target.reset();

    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        if (i == 17) expected.push_back("self");
        if (i != 5) expected.push_back(std::to_string(i));
    }
    // The vector's elements kept their list positions; the inserted copy attached last.
    expected.push_back("front");
    EXPECT_EQ(log, expected);
    for (const auto& eye : eyes) EXPECT_EQ(eye.Get(), nullptr);
}

TEST(EyeTest, RemovingAnyEyeKeepsTheRestOfTheListIntact) {
    // Remove the first, a middle one, the last, or the only eye, by Reset or by destruction.
    const struct {
        int count;
        int removed;
    } cases[] = {{3, 0}, {3, 1}, {3, 2}, {1, 0}};
    for (bool byDestruction : {false, true}) {
        for (const auto& c : cases) {
            std::vector<std::string> log;
            auto target = std::make_unique<Target>();
            std::vector<std::unique_ptr<NamedEye>> eyes;
            for (int i = 0; i < c.count; ++i)
                eyes.push_back(std::make_unique<NamedEye>(&log, std::to_string(i), target.get()));
            if (byDestruction) {
                // The dying eye must take itself off the list, or the target would later notify
                // freed memory. In the cases {3, 2} and {1, 0} it is the last in the list, so the
                // next attachment also depends on the list's end being put right.
                eyes[c.removed].reset();
            } else {
                eyes[c.removed]->Reset();
                EXPECT_EQ(eyes[c.removed]->Get(), nullptr);
            }
            // A later attachment must still land at the end.
            auto late = std::make_unique<NamedEye>(&log, "late", target.get());
            target.reset();
            std::vector<std::string> expected;
            for (int i = 0; i < c.count; ++i)
                if (i != c.removed) expected.push_back(std::to_string(i));
            expected.push_back("late");
            EXPECT_EQ(log, expected) << c.count << " eyes, removed " << c.removed << " by destruction "
                                     << byDestruction;
        }
    }
}

TEST(EyeTest, SettingMovesAndDetaches) {
    std::vector<std::string> log;
    auto target = std::make_unique<Target>();
    Target other;
    NamedEye a(&log, "a", target.get());
    NamedEye b(&log, "b", target.get());
    NamedEye c(&log, "c", target.get());
    // Setting the same target again still moves the eye to the end: a, b, c becomes b, c, a.
    // Detaching b leaves c, a, and the trip of c to the other target and back makes it a, c, the
    // order the log must show.
    a.Set(target.get());  // now last
    b.Set(nullptr);
    EXPECT_EQ(b.Get(), nullptr);
    c.Set(&other);
    c.Set(target.get());
    EXPECT_EQ(c.Get(), target.get());
    target.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(other.HasEyes());
}

TEST(EyeTest, CopiesAttachToTheSameTargetAndMovesTakeThePlace) {
    std::vector<std::string> log;
    auto target = std::make_unique<Target>();
    v3d_CUtilEye<Target> first(target.get());
    v3d_CUtilEye<Target> copy(first);
    v3d_CUtilEye<Target> assigned;
    assigned = first;
    v3d_CUtilEye<Target> moved(std::move(first));
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(moved.Get(), target.get());
    v3d_CUtilEye<Target> moveAssigned;
    moveAssigned = std::move(moved);
    v3d_CUtilEye<Target>& self = moveAssigned;
    // Moving an eye onto itself must keep it attached; emptying the source after taking its target
    // would lose it here.
    moveAssigned = std::move(self);
    EXPECT_EQ(moveAssigned.Get(), target.get());
    // An untyped eye made from a typed one is a further eye on the same target and must be cleared
    // like the others.
    v3d_CUtilEyeRef untyped(copy);
    EXPECT_EQ(untyped.GetTarget(), target.get());
    target.reset();
    for (const v3d_CUtilEyeRef* eye : {static_cast<v3d_CUtilEyeRef*>(&copy), static_cast<v3d_CUtilEyeRef*>(&assigned),
                                       static_cast<v3d_CUtilEyeRef*>(&moveAssigned), &untyped})
        EXPECT_EQ(eye->GetTarget(), nullptr);
}

TEST(EyeTest, CopyingAWatchedObjectCopiesNoEyes) {
    Target original;
    v3d_CUtilEye<Target> eye(&original);
    {
        // The list belongs to the object and not to its value: were it copied, the death of either
        // copy below would clear an eye that still watches the original.
        Target copy(original);
        Target assigned;
        assigned = original;
        EXPECT_FALSE(copy.HasEyes());
        EXPECT_FALSE(assigned.HasEyes());
    }
    EXPECT_EQ(eye.Get(), &original);
}

TEST(EyeTest, EyesStillReadTheObjectWhileDerivedDestructorsRun) {
    // The destructors of Leaf and then Actor each note whether the eye still reads the object.
    // Base classes are destroyed after both bodies have run, so two true entries mean the eye is
    // not cleared before then.
    struct Actor : v3d_CUtilPtrBase, v3d_CUtilEyeBase {
        v3d_CUtilEye<Actor>* watcher = nullptr;
        std::vector<bool>* seen = nullptr;
        ~Actor() override { seen->push_back(watcher->Get() == this); }
    };
    struct Leaf : Actor {
        ~Leaf() override { seen->push_back(watcher->Get() == this); }
    };
    std::vector<bool> seen;
    auto* leaf = new Leaf;
    v3d_CUtilEye<Actor> eye(leaf);
    // Both pointers must be set before the object is released, because its destructors follow them
    // without a check.
    leaf->watcher = &eye;
    leaf->seen = &seen;
    v3d_CUtilPtr<Actor> hold(leaf);
    hold.Reset();
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_EQ(eye.Get(), nullptr);
}

TEST(EyeTest, EyeReattachedDuringItsNotificationStaysWithTheNewTarget) {
    struct Follower : v3d_CUtilEye<Target> {
        Target* next = nullptr;
        // The eye has already left the dying target, so it can attach to the next one here, and
        // what the old target does afterwards must not clear it again.
        void OnTargetLost() override { Set(next); }
    };
    Target second;
    Follower follower;
    follower.next = &second;
    {
        Target first;
        follower.Set(&first);
    }
    EXPECT_EQ(follower.Get(), &second);
}

TEST(EyeTest, NotifyingEyeCallsItsOwnerWhichMayDestroyItselfAndTheEye) {
    // Lives as long as both of its targets, as a registry entry does.
    struct Entry : v3d_CUtilPtrBase {
        v3d_CUtilEyeNotify<Target, Entry> first{this, &Entry::Lost};
        v3d_CUtilEyeNotify<Target, Entry> second{this, &Entry::Lost};
        // A reference to itself keeps the entry alive with no other owner, until Lost gives it up.
        v3d_CUtilPtr<Entry> self;
        int* lost = nullptr;
        void Lost() {
            ++*lost;
            // Both eyes let go first, so the target that lives on keeps no link to the entry.
            // Dropping self can destroy the entry along with the eye whose call is still running,
            // so it must be the last statement.
            first.Reset();
            second.Reset();
            self.Reset();
        }
    };
    int lost = 0;
    auto a = std::make_unique<Target>();
    Target b;
    auto* entry = new Entry;
    entry->lost = &lost;
    entry->first = a.get();
    entry->second = &b;
    entry->self = entry;
    a.reset();
    // The counter lives outside the entry and can be read after the entry is gone. One call, not
    // two, shows that resetting an eye does not count as losing its target.
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(b.HasEyes());
}
