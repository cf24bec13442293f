/// A thread of the operating system that is created held and runs its body once released.
///
/// `Start` creates the thread (with the asked stack size) but keeps it waiting; `Resume` lets it run the
/// body; `Wait` blocks until it has ended and may be called again. A thread that is waited for without
/// having been resumed ends without running its body, so nobody blocks on a thread that never started.
/// The destructor waits too, so an owner whose body uses its own members must call `Wait` in its own
/// destructor, before those members die, and make the body return first. One owning thread calls these
/// operations; the body runs on the new thread. An exception escaping the body ends the process.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

class Thread {
public:
    using Body = std::function<int()>;

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Waits for an earlier thread first. A stack size of 0 takes the system's default; smaller sizes
    /// than the system allows are raised to its minimum. False, and no thread, when the system refuses.
    bool Start(Body body, std::size_t stackSize = 0);
    /// Lets a held thread run its body; nothing without one or when it already runs.
    void Resume();
    /// Blocks until the thread has ended; nothing without one or when it was already waited for.
    void Wait();
    /// Started and not yet waited for.
    bool IsRunning() const;
    /// The body's result after `Wait`; 0 when the body did not run.
    int GetExitCode() const;

private:
    struct Shared;
    static void* Run(void* handOver);

    std::shared_ptr<Shared> m_shared;
    unsigned long m_handle = 0;
    bool m_joinable = false;
    int m_exitCode = 0;
};

}  // namespace platform
