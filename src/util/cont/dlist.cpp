#include "util/cont/dlist.h"

void v3d_CUtilDListNode::Unlink() noexcept {
    if (m_list == nullptr) return;
    if (m_prev != nullptr) {
        m_prev->m_next = m_next;
    } else {
        m_list->m_first = m_next;
    }
    if (m_next != nullptr) {
        m_next->m_prev = m_prev;
    } else {
        m_list->m_last = m_prev;
    }
    --m_list->m_count;
    m_list = nullptr;
    m_prev = nullptr;
    m_next = nullptr;
}

void v3d_CUtilDList::PushFront(v3d_CUtilDListNode* node) noexcept {
    if (node == nullptr || node == m_first) return;
    node->Unlink();
    node->m_list = this;
    node->m_next = m_first;
    if (m_first != nullptr) {
        m_first->m_prev = node;
    } else {
        m_last = node;
    }
    m_first = node;
    ++m_count;
}

void v3d_CUtilDList::Append(v3d_CUtilDListNode* node) noexcept {
    if (node == nullptr || node == m_last) return;
    node->Unlink();
    node->m_list = this;
    node->m_prev = m_last;
    if (m_last != nullptr) {
        m_last->m_next = node;
    } else {
        m_first = node;
    }
    m_last = node;
    ++m_count;
}

void v3d_CUtilDList::Clear() noexcept {
    for (v3d_CUtilDListNode* node = m_first; node != nullptr;) {
        v3d_CUtilDListNode* next = node->m_next;
        node->m_list = nullptr;
        node->m_prev = nullptr;
        node->m_next = nullptr;
        node = next;
    }
    m_first = nullptr;
    m_last = nullptr;
    m_count = 0;
}

void v3d_CUtilDList::TakeOver(v3d_CUtilDList& other) noexcept {
    // Taking over from itself would clear the list and lose every node.
    if (&other == this) return;
    Clear();
    m_first = other.m_first;
    m_last = other.m_last;
    m_count = other.m_count;
    other.m_first = nullptr;
    other.m_last = nullptr;
    other.m_count = 0;
    for (v3d_CUtilDListNode* node = m_first; node != nullptr; node = node->m_next) node->m_list = this;
}
