/*
 * Checks a pool of integer handles that start at 1, with freed ones reused in last-in, first-out
 * order. A long run compares it with a simple stack model.
 */
#include "util/cont/handle_pool.h"

#include <vector>

TEST(HandlePoolTest, HandsOutFromOneAndReusesTheLastFreedFirst) {
    v3d_CUtilHandlePool pool;
    EXPECT_EQ(pool.Alloc(), 1);
    EXPECT_EQ(pool.Alloc(), 2);
    EXPECT_EQ(pool.Alloc(), 3);
    pool.Free(2);
    pool.Free(1);
    EXPECT_EQ(pool.GetInUseCount(), 1);
    EXPECT_EQ(pool.Alloc(), 1);
    EXPECT_EQ(pool.Alloc(), 2);
    EXPECT_EQ(pool.Alloc(), 4);
    EXPECT_EQ(pool.GetInUseCount(), 4);
}

TEST(HandlePoolTest, FreeIgnoresZeroUnknownAndUnusedHandles) {
    v3d_CUtilHandlePool pool;
    pool.Alloc();
    pool.Alloc();
    pool.Free(2);
    // 2 is already free and 3 was never handed out; accepting either would upset the count or the
    // handles that follow.
    for (int h : {0, -1, 2, 3, 1000}) pool.Free(h);
    EXPECT_EQ(pool.GetInUseCount(), 1);
    EXPECT_TRUE(pool.IsInUse(1));
    EXPECT_FALSE(pool.IsInUse(0));
    // A handle freed twice would otherwise come out twice.
    EXPECT_EQ(pool.Alloc(), 2);
    EXPECT_EQ(pool.Alloc(), 3);
}

TEST(HandlePoolTest, ManyHandlesStayDistinctAgainstABruteForceModel) {
    v3d_CUtilHandlePool pool;
    std::vector<int> freed;  // the model: a stack of freed handles
    // Slot 0 stands for the invalid handle 0, so that a handle is its own index and the size
    // always equals `next`.
    std::vector<bool> used(1, true);
    int next = 1;
    for (int step = 0; step < 2000; ++step) {
        if (step % 3 == 2) {
            // The result lies in 0 to `next` - 1, so some frees hit 0 or an already free handle,
            // which pool and model must both ignore. Step 2 gives 15838 % 3 = 1.
            const int h = (step * 7919) % next;
            pool.Free(h);
            if (h > 0 && used[static_cast<std::size_t>(h)]) {
                used[static_cast<std::size_t>(h)] = false;
                freed.push_back(h);
            }
            continue;
        }
        int expected;
        if (freed.empty()) {
            expected = next++;
            used.push_back(true);
        } else {
            expected = freed.back();
            freed.pop_back();
            used[static_cast<std::size_t>(expected)] = true;
        }
        ASSERT_EQ(pool.Alloc(), expected) << step;
    }
    pool.Reset();
    EXPECT_EQ(pool.Alloc(), 1);
}
