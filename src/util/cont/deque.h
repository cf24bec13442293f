/// First-in-first-out queues: `v3d_CUtilDeque<T>` of values and `v3d_CUtilPtrDeque<T>` of counted
/// pointers, both counted objects; `v3d_CUtilPtrDequeBase<T>` is the pointer queue for use as a member.
///
/// Elements are appended at the back, taken from the front and indexed from the front. Appending
/// moves no element, so references to elements stay valid until those elements leave. An element
/// leaves the queue before it is destroyed, so its destructor sees a consistent queue. Reading or
/// popping what is not there throws `v3d_CUtilDequeOutOfRange` (values) or
/// `v3d_CUtilPtrDequeOutOfRange` (pointers), naming the operation, and changes nothing. One thread.
#pragma once

#include <deque>
#include <typeinfo>
#include <utility>

#include "util/base/ptr.h"
#include "util/cont/range_error.h"
#include "util/mem/hooks.h"

template <class T>
class v3d_CUtilDeque : public v3d_CUtilPtrBase {
public:
    using value_type = T;

    int GetCount() const noexcept { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const noexcept { return m_items.empty(); }

    void PushBack(const T& value) { m_items.push_back(value); }
    void PushBack(T&& value) { m_items.push_back(std::move(value)); }

    /// Drops the front element; throws on an empty queue.
    void PopFront() { [[maybe_unused]] T first = TakeFront(); }
    /// Drops up to n elements from the front; answers how many went.
    int PopFront(int n) {
        int dropped = 0;
        for (; dropped < n && !m_items.empty(); ++dropped) PopFront();
        return dropped;
    }
    /// Takes the front element out; throws on an empty queue.
    T TakeFront() {
        if (m_items.empty()) Throw("PopFront", 0);
        T first(std::move(m_items.front()));
        m_items.pop_front();
        return first;
    }

    T& RefFront() {
        if (m_items.empty()) Throw("RefFront", 0);
        return m_items.front();
    }
    const T& RefFront() const {
        if (m_items.empty()) Throw("RefFront", 0);
        return m_items.front();
    }
    T& GetBack() {
        if (m_items.empty()) Throw("GetBack", -1);
        return m_items.back();
    }
    const T& GetBack() const {
        if (m_items.empty()) Throw("GetBack", -1);
        return m_items.back();
    }
    /// Element i counted from the front.
    T& operator[](int i) { return m_items[Checked(i)]; }
    const T& operator[](int i) const { return m_items[Checked(i)]; }

    /// Empties the queue, front first.
    void Clear() { PopFront(GetCount()); }

    auto begin() noexcept { return m_items.begin(); }
    auto end() noexcept { return m_items.end(); }
    auto begin() const noexcept { return m_items.begin(); }
    auto end() const noexcept { return m_items.end(); }

private:
    [[noreturn]] void Throw(const char* function, int index) const {
        v3d_UtilDequeThrowOutOfRange(typeid(T), function, GetCount(), index);
    }
    std::size_t Checked(int i) const {
        if (i < 0 || i >= GetCount()) Throw("operator[]", i);
        return static_cast<std::size_t>(i);
    }

    std::deque<T, v3d_CUtilMemAllocator<T>> m_items;
};

template <class T>
class v3d_CUtilPtrDequeBase {
public:
    using Ptr = v3d_CUtilPtr<T>;

    v3d_CUtilPtrDequeBase() = default;
    v3d_CUtilPtrDequeBase(const v3d_CUtilPtrDequeBase&) = default;
    v3d_CUtilPtrDequeBase& operator=(const v3d_CUtilPtrDequeBase& other) {
        if (this != &other) {
            v3d_CUtilPtrDequeBase copy(other);
            m_items.swap(copy.m_items);
        }
        return *this;
    }
    ~v3d_CUtilPtrDequeBase() { RemoveAll(); }

    int GetCount() const noexcept { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const noexcept { return m_items.empty(); }

    void PushBack(T* p) { m_items.emplace_back(p); }
    /// Releases up to n pointers from the front.
    void PopFront(int n = 1) {
        for (int i = 0; i < n && !m_items.empty(); ++i) {
            Ptr first(std::move(m_items.front()));
            m_items.pop_front();
        }
    }
    /// The front pointer (no reference is added); throws on an empty queue.
    T* GetFront() const {
        if (m_items.empty()) v3d_UtilPtrDequeThrowOutOfRange("GetFront", 0, 0);
        return m_items.front().Get();
    }
    /// Pointer i counted from the front.
    T* operator[](int i) const {
        if (i < 0 || i >= GetCount()) v3d_UtilPtrDequeThrowOutOfRange("operator[]", GetCount(), i);
        return m_items[static_cast<std::size_t>(i)].Get();
    }
    void RemoveAll() { PopFront(GetCount()); }

    auto begin() const noexcept { return m_items.begin(); }
    auto end() const noexcept { return m_items.end(); }

private:
    std::deque<Ptr, v3d_CUtilMemAllocator<Ptr>> m_items;
};

template <class T>
class v3d_CUtilPtrDeque : public v3d_CUtilPtrBase, public v3d_CUtilPtrDequeBase<T> {};
