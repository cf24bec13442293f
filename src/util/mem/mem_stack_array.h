/// A growable array of plain values (ids, pointers, matrices, small records) whose storage lives in a
/// frame of a `v3d_CUtilMemStack`.
///
/// The array does not own its storage: the frame that was open when it last grew does, and the array
/// must not be used once that frame has closed. No constructor or destructor of an element ever runs,
/// so only trivially copyable types may be held; growing zero-fills. Every operation that may grow
/// takes the stack to allocate from. A bad index throws `v3d_CUtilMemStackArrayOutOfRange`; appending
/// the array to itself throws `v3d_CUtilMemStackArrayParamIsSelf`.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <type_traits>
#include <typeinfo>

#include "util/base/msg.h"
#include "util/mem/mem_stack.h"

class v3d_CUtilMemStackArrayOutOfRange : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};

class v3d_CUtilMemStackArrayParamIsSelf : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};

/// Throws the out-of-range message naming the element type, the operation, the count and the index.
[[noreturn]] void v3d_CUtilMemStackArray_ReportOutOfRange(const std::type_info& type, const char* function, int count,
                                                          int index);
/// Throws the message for an array passed to one of its own operations.
[[noreturn]] void v3d_CUtilMemStackArray_ReportParamIsSelf(const std::type_info& type, const char* function, int count);

template <class T>
class v3d_CUtilMemStackArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "the stack runs no destructors");

public:
    v3d_CUtilMemStackArray() = default;

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }
    T* GetData() { return m_items; }
    const T* GetData() const { return m_items; }

    void Reserve(v3d_CUtilMemStack& stack, int n) {
        if (m_capacity >= n) return;
        const int capacity = std::max(2 * m_capacity, n);
        T* items = stack.AllocItems<T>(capacity);
        if (m_count > 0) std::memcpy(items, m_items, sizeof(T) * static_cast<std::size_t>(m_count));
        // Stale pointers into the old entries then read zeros instead of values that look alive.
        if (m_capacity > 0)
            std::memset(static_cast<void*>(m_items), 0, sizeof(T) * static_cast<std::size_t>(m_capacity));
        m_items = items;
        m_capacity = capacity;
    }

    void Resize(v3d_CUtilMemStack& stack, int n) {
        n = std::max(n, 0);
        Reserve(stack, n);
        const int from = std::min(n, m_count);
        const int to = std::max(n, m_count);
        if (to > from)
            std::memset(static_cast<void*>(m_items + from), 0, sizeof(T) * static_cast<std::size_t>(to - from));
        m_count = n;
    }

    void PushBack(v3d_CUtilMemStack& stack, const T& value) {
        const T copy = value;  // the value may lie in the entries that growing clears
        Reserve(stack, m_count + 1);
        m_items[m_count++] = copy;
    }

    void AppendArray(v3d_CUtilMemStack& stack, const v3d_CUtilMemStackArray& other) {
        if (&other == this) v3d_CUtilMemStackArray_ReportParamIsSelf(typeid(T), "AppendArray", m_count);
        if (other.m_count == 0) return;
        Reserve(stack, m_count + other.m_count);
        std::memcpy(m_items + m_count, other.m_items, sizeof(T) * static_cast<std::size_t>(other.m_count));
        m_count += other.m_count;
    }

    T& operator[](int i) { return m_items[Checked(i, "operator[]")]; }
    const T& operator[](int i) const { return m_items[Checked(i, "operator[]")]; }
    T GetAt(int i) const { return m_items[Checked(i, "GetAt")]; }

    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }
    operator std::span<T>() { return {m_items, static_cast<std::size_t>(m_count)}; }
    operator std::span<const T>() const { return {m_items, static_cast<std::size_t>(m_count)}; }

private:
    int Checked(int i, const char* function) const {
        if (i < 0 || i >= m_count) v3d_CUtilMemStackArray_ReportOutOfRange(typeid(T), function, m_count, i);
        return i;
    }

    T* m_items = nullptr;
    int m_capacity = 0;
    int m_count = 0;
};
