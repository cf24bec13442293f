/*
 * Checks the life cycle of platform::Thread from Start through Resume to Wait and the exit code.
 * The variables that the bodies write to are declared before the Thread, so they still exist when
 * its destructor runs.
 */
#include "platform/thread.h"

#include <pthread.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

}  // namespace

TEST(ThreadTest, StartHoldsTheBodyUntilResume) {
    std::atomic<bool> ran{false};
    platform::Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        ran = true;
        return 7;
    }));
    EXPECT_TRUE(thread.IsRunning());
    // Gives a body that started too early time to show itself.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(ran);
    thread.Resume();
    // A second Resume, like the second Wait below, must change nothing.
    thread.Resume();
    thread.Wait();
    EXPECT_TRUE(ran);
    EXPECT_EQ(thread.GetExitCode(), 7);
    EXPECT_FALSE(thread.IsRunning());
    thread.Wait();
    EXPECT_EQ(thread.GetExitCode(), 7);
}

TEST(ThreadTest, WaitingForAThreadNeverResumedSkipsItsBody) {
    std::atomic<bool> ran{false};
    {
        platform::Thread thread;
        ASSERT_TRUE(thread.Start([&] {
            ran = true;
            return 1;
        }));
        thread.Wait();
        EXPECT_EQ(thread.GetExitCode(), 0);
        // Neither resumed nor waited for: its destructor has to end the held thread without
        // running the body, before ran is read after the block.
        platform::Thread dropped;
        ASSERT_TRUE(dropped.Start([&] {
            ran = true;
            return 1;
        }));
    }
    EXPECT_FALSE(ran);
}

TEST(ThreadTest, StartingAgainWaitsForTheEarlierThread) {
    std::atomic<int> finished{0};
    platform::Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        std::this_thread::sleep_for(50ms);
        finished = 1;
        return 1;
    }));
    thread.Resume();
    // The first body sleeps for 50 ms, so finished is 1 on return only if Start waited for it. The
    // new body is still held, hence the exit code of 0.
    ASSERT_TRUE(thread.Start([&] {
        finished = 2;
        return 2;
    }));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(thread.GetExitCode(), 0);
    thread.Resume();
    thread.Wait();
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(thread.GetExitCode(), 2);
}

TEST(ThreadTest, TheAskedStackSizeIsGiven) {
    // 24 MiB, well above the usual 8 MiB default on Linux, so a default stack would not pass.
    constexpr std::size_t kAsked = 24u << 20;
    std::size_t given = 0;
    platform::Thread thread;
    ASSERT_TRUE(thread.Start(
        [&] {
            pthread_attr_t attributes;
            // Has to run inside the body, as it reads the attributes of the calling thread.
            pthread_getattr_np(pthread_self(), &attributes);
            pthread_attr_getstacksize(&attributes, &given);
            pthread_attr_destroy(&attributes);
            return 0;
        },
        kAsked));
    thread.Resume();
    thread.Wait();
    EXPECT_GE(given, kAsked);
}
