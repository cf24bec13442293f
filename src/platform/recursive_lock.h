/// A lock that the thread holding it may take again; it is free once every `Enter` has had its `Leave`.
/// `Leave` without a matching `Enter` on the same thread is a broken contract. It also has the standard
/// `lock`/`unlock` pair, for `std::lock_guard`.
#pragma once

#include <mutex>

namespace platform {

class RecursiveLock {
public:
    void Enter() { m_mutex.lock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_mutex;
};

}  // namespace platform
