#include "util/os/thread.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "util/os/lock.h"

namespace {

using namespace std::chrono_literals;

/// A worker in the shape the engine's drivers use: a loop guarded by a lock, stopped by a flag.
class Worker final : public v3d_CUtilThread {
public:
    ~Worker() override {
        Stop();
        Wait();
    }

    void Stop() {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }

    std::atomic<int> rounds{0};

protected:
    int Run() override {
        for (;;) {
            {
                std::lock_guard guard(m_lock);
                if (m_stop) return 42;
            }
            ++rounds;
            std::this_thread::sleep_for(1ms);
        }
    }

private:
    v3d_CUtilCritSect m_lock;
    bool m_stop = false;
};

}  // namespace

TEST(UtilThreadTest, RunsOnlyAfterResumeAndKeepsItsHandle) {
    Worker worker;
    EXPECT_EQ(worker.GetHandle(), nullptr);
    const v3d_UtilThreadHandle handle = worker.Start(0);
    ASSERT_NE(handle, nullptr);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(worker.rounds, 0);
    v3d_UtilThreadResume(handle);
    v3d_UtilThreadResume(nullptr);
    while (worker.rounds < 3) std::this_thread::sleep_for(1ms);
    worker.Stop();
    worker.Wait();
    worker.Wait();
    EXPECT_EQ(worker.GetExitCode(), 42);
    EXPECT_EQ(worker.GetHandle(), handle);
}

TEST(UtilThreadTest, AnOwnerDestroyedWhileItsThreadRunsStopsItFirst) {
    std::atomic<int>* rounds = nullptr;
    {
        Worker worker;
        rounds = &worker.rounds;
        v3d_UtilThreadResume(worker.Start(256 * 1024));
        while (*rounds < 2) std::this_thread::sleep_for(1ms);
    }
    Worker neverResumed;
    ASSERT_NE(neverResumed.Start(0), nullptr);
}

TEST(UtilThreadTest, CritSectIsReentrantThroughTheLockInterface) {
    v3d_CUtilCritSect section;
    v3d_CUtilLock& lock = section;
    lock.Enter();
    lock.Enter();
    std::atomic<bool> otherGot{false};
    std::thread other([&] {
        std::lock_guard guard(lock);
        otherGot = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(otherGot);
    lock.Leave();
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(otherGot);
    lock.Leave();
    other.join();
    EXPECT_TRUE(otherGot);
}
