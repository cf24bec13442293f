/// A thread whose body is a virtual `Run` of the object that owns it.
///
/// `Start` creates the thread held; `v3d_UtilThreadResume` lets it call `Run`. `Wait` blocks until `Run`
/// has returned and may be repeated; the handle stays until the next `Start`. A thread that is never
/// resumed does not call `Run` at all. The owner must make `Run` return and call `Wait` in its own
/// destructor: by the time this base's destructor waits, the derived members that `Run` uses are gone.
#pragma once

#include "platform/thread.h"

using v3d_UtilThreadHandle = platform::Thread*;

class v3d_CUtilThread {
public:
    v3d_CUtilThread() = default;
    virtual ~v3d_CUtilThread();
    v3d_CUtilThread(const v3d_CUtilThread&) = delete;
    v3d_CUtilThread& operator=(const v3d_CUtilThread&) = delete;

    /// Waits for an earlier thread, then creates a held one; a stack size of 0 or less takes the
    /// default. Null when the system refuses a thread.
    v3d_UtilThreadHandle Start(int stackSize);
    void Wait();
    /// Null before the first successful `Start` and after a failed one.
    v3d_UtilThreadHandle GetHandle() { return m_started ? &m_thread : nullptr; }
    /// `Run`'s result once waited for.
    int GetExitCode() const { return m_thread.GetExitCode(); }

protected:
    /// The thread's body; its result is the thread's exit code.
    virtual int Run() = 0;

private:
    platform::Thread m_thread;
    bool m_started = false;
};

/// Lets a started thread run; nothing for null.
void v3d_UtilThreadResume(v3d_UtilThreadHandle handle);
