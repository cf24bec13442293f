/// Locks for the few threads of the engine: the interface, and the recursive lock that implements it.
#pragma once

#include "platform/recursive_lock.h"

class v3d_CUtilLock {
public:
    virtual ~v3d_CUtilLock() = default;
    virtual void Enter() = 0;
    virtual void Leave() = 0;

    /// For `std::lock_guard` and `std::unique_lock`.
    void lock() { Enter(); }
    void unlock() { Leave(); }
};

/// A lock that the thread holding it may enter again; free after as many `Leave`s as `Enter`s. Each
/// owner states what it guards.
class v3d_CUtilCritSect final : public v3d_CUtilLock {
public:
    void Enter() override { m_lock.Enter(); }
    void Leave() override { m_lock.Leave(); }

private:
    platform::RecursiveLock m_lock;
};
