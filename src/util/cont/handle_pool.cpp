/*
 * Links free handles through the m_next array itself, used as a stack.
 */
#include "util/cont/handle_pool.h"

void v3d_CUtilHandlePool::Reset() {
    m_next.Clear();
    // Occupies index 0, so the first Alloc returns 1.
    m_next.PushBack(0);
    m_freeHead = 0;
    m_inUse = 0;
}

int v3d_CUtilHandlePool::Alloc() {
    int handle;
    if (m_freeHead < 1) {
        handle = m_next.GetCount();
        m_next.PushBack(kInUse);
    } else {
        handle = m_freeHead;
        m_freeHead = m_next[handle];
        m_next[handle] = kInUse;
    }
    ++m_inUse;
    return handle;
}

void v3d_CUtilHandlePool::Free(int handle) {
    if (!IsInUse(handle)) return;
    // Freeing 2 then 5 makes m_next[5] 2; Alloc then returns 5, then 2.
    m_next[handle] = m_freeHead;
    m_freeHead = handle;
    --m_inUse;
}
