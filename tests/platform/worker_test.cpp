/*
 * Checks that a Worker runs posted jobs one after another on its own thread, and that both Drain
 * and the destructor wait for those still queued.
 */
#include "platform/worker.h"

#include <atomic>
#include <chrono>
#include <thread>

TEST(WorkerTest, RunsJobsInOrderOnItsOwnThreadAndDrainWaitsForThem) {
    std::vector<int> order;
    std::thread::id ranOn;
    platform::Worker worker;
    for (int i = 0; i < 20; ++i) {
        // i is copied because the loop has moved on by the time the job runs. The other captures
        // need no lock: the test thread reads them only after Drain.
        ASSERT_TRUE(worker.Post([&, i] {
            if (i == 0) {
                ranOn = std::this_thread::get_id();
                // Holds up the first job so that the others queue behind it.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            order.push_back(i);
        }));
    }
    worker.Drain();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    worker.Drain();
}

TEST(WorkerTest, DestructionFinishesQueuedJobs) {
    std::atomic<int> done{0};
    {
        platform::Worker worker;
        for (int i = 0; i < 5; ++i) {
            worker.Post([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++done;
            });
        }
    }
    EXPECT_EQ(done.load(), 5);
    // Drain has to return even if no job was ever posted.
    platform::Worker unused;
    unused.Drain();
}
