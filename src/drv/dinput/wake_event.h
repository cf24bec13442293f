/// A signal that wakes one waiting thread: set it any number of times and the next wait returns at
/// once, and only once, as after a single set (it resets itself). A wait without a signal returns
/// after its time-out. Any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class v3d_CDrvDinputWakeEvent {
public:
    void Set() {
        {
            std::lock_guard guard(m_lock);
            m_set = true;
        }
        m_changed.notify_one();
    }

    /// True when woken by `Set`, false after the time-out.
    bool Wait(std::chrono::milliseconds timeout) {
        std::unique_lock guard(m_lock);
        const bool woken = m_changed.wait_for(guard, timeout, [this] { return m_set; });
        m_set = false;
        return woken;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_set = false;
};
