/// A free list of small integer handles (ids of objects held in parallel arrays).
///
/// Handle 0 is reserved and never handed out, so 0 can mean "none". `Alloc` gives the most recently
/// freed handle when there is one, else the next number never handed out, so handles stay small and
/// dense. `Free` ignores 0, numbers never handed out and handles not in use. One thread.
#pragma once

#include "util/cont/array.h"

class v3d_CUtilHandlePool {
public:
    v3d_CUtilHandlePool() { Reset(); }

    /// Forgets every handle; 0 stays reserved.
    void Reset();
    int Alloc();
    void Free(int handle);

    bool IsInUse(int handle) const {
        return handle > 0 && handle < m_next.GetCount() && m_next.GetAt(handle) == kInUse;
    }
    /// One more than the largest handle ever handed out since the last reset.
    int GetCount() const { return m_next.GetCount(); }
    int GetInUseCount() const { return m_inUse; }

private:
    static constexpr int kInUse = -1;

    // Entry h is kInUse while handle h is handed out, else the next free handle (0 ends the list).
    v3d_CUtilArray<int> m_next;
    int m_freeHead = 0;
    int m_inUse = 0;
};
