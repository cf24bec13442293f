/*
 * Checks that a RecursiveLock counts entries and is free to other threads only after as many
 * leaves.
 */
#include "platform/recursive_lock.h"

#include <thread>

TEST(RecursiveLockTest, TheHolderMayEnterAgainAndOthersWaitForTheLastLeave) {
    platform::RecursiveLock lock;
    lock.Enter();
    lock.Enter();
    // Tries from a second thread, since the holder itself could enter again. The join makes got
    // readable here.
    auto otherGets = [&] {
        bool got = false;
        std::thread other([&] {
            got = lock.TryEnter();
            if (got) lock.Leave();
        });
        other.join();
        return got;
    };
    EXPECT_FALSE(otherGets());
    lock.Leave();
    EXPECT_FALSE(otherGets());
    lock.Leave();
    EXPECT_TRUE(otherGets());
    {
        std::lock_guard guard(lock);
        EXPECT_FALSE(otherGets());
    }
    EXPECT_TRUE(otherGets());
}
