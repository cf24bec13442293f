/*
 * Checks how long a named watch stays in its table: as long as a counted pointer refers to it or a
 * watcher is attached, and no longer. The helper observer counts its notifications and can run a
 * callback, which lets a test attach it again in the middle of a delivery. The outcome is read
 * back through lookups, emptiness and watcher counts.
 */
#include "drv/resupdate/watch_table.h"

#include <functional>
#include <memory>

namespace {

class Told final : public v3d_CUtilNotify {
public:
    void OnNotify() override {
        ++count;
        // Runs after the count is raised, and may attach this same watcher again while the
        // notification is still being delivered.
        if (then) then();
    }

    int count = 0;
    std::function<void()> then;
};

}  // namespace

TEST(ResUpdateWatchTest, AWatchLivesWhileItIsReferencedOrWatched) {
    v3d_CDrvResUpdateWatchTable table;
    table.Get("unwatched");
    EXPECT_TRUE(table.IsEmpty()) << "neither referenced nor watched";

    auto watcher = std::make_unique<Told>();
    table.Get("a")->Attach(watcher.get());
    {
        const v3d_CUtilPtr<v3d_CDrvResUpdateWatch> held = table.Get("a");
        EXPECT_EQ(held.Get(), table.Find("a")) << "one watch per name";
        watcher->Detach();
        EXPECT_EQ(table.Find("a"), held.Get()) << "still referenced";
        held->Attach(watcher.get());
    }
    ASSERT_NE(table.Find("a"), nullptr) << "still watched";
    watcher.reset();
    EXPECT_TRUE(table.IsEmpty()) << "the last watcher's death ends it";
}

TEST(ResUpdateWatchTest, NotifyTellsOnceAndAWatcherThatReloadsKeepsTheSameWatch) {
    v3d_CDrvResUpdateWatchTable table;
    Told once, reloads;
    reloads.then = [&] { table.Get("a")->Attach(&reloads); };
    // Kept as a raw pointer so that the test holds no reference; after the inner block only the
    // two attached watchers keep the watch in the table.
    const v3d_CDrvResUpdateWatch* watch = nullptr;
    {
        const v3d_CUtilPtr<v3d_CDrvResUpdateWatch> made = table.Get("a");
        made->Attach(&once);
        made->Attach(&reloads);
        watch = made.Get();
    }
    table.Get("a")->GetObserver()->OnNotify();
    EXPECT_EQ(once.count, 1);
    EXPECT_EQ(reloads.count, 1);
    ASSERT_EQ(table.Find("a"), watch);
    EXPECT_EQ(watch->GetWatcherCount(), 1);
    // The second round reaches just the watcher that attached itself again, so once stays at 1
    // while reloads goes from 1 to 2.
    table.Get("a")->Notify();
    EXPECT_EQ(once.count, 1);
    EXPECT_EQ(reloads.count, 2);
}

TEST(ResUpdateWatchTest, WatchesOutliveTheirTableUntilTheLastWatcherLeaves) {
    Told watcher;
    {
        v3d_CDrvResUpdateWatchTable table;
        table.Get("a")->Attach(&watcher);
        // The taken watches are released at the end of this block, before the table, because they
        // were declared after it.
        const auto taken = table.TakeAll();
        EXPECT_TRUE(table.IsEmpty());
        ASSERT_EQ(taken.size(), 1u);
        table.Get("a")->Attach(&watcher);  // a new watch under the same name
        EXPECT_EQ(table.GetCount(), 1);
        EXPECT_FALSE(taken[0]->IsWatchedBy(&watcher));
    }
    EXPECT_TRUE(watcher.IsAttached()) << "the forgotten watch is still there";
    watcher.Detach();  // ends it; the sanitizer sees the rest
}
