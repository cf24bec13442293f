/// An array of counted pointers to objects, each slot null or holding one reference.
///
/// `v3d_CUtilPtrArrayBase<T>` is the array itself, for use as a member; `v3d_CUtilPtrArray<T>` is
/// the same array as a counted object that can be shared. Every change keeps the counts right: the
/// new pointer gains its reference before the old one loses its own, and a released object is let go
/// only after the array is consistent again (last first when several go), because its destructor may
/// reach back into the array. Appends at least double the capacity, to 4 at least. A bad index and
/// popping an empty array throw `v3d_CUtilPtrArrayOutOfRange` and change nothing. One thread.
#pragma once

#include <algorithm>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "util/base/ptr.h"
#include "util/cont/array_block.h"
#include "util/cont/range_error.h"
#include "util/mem/hooks.h"

template <class T>
class v3d_CUtilPtrArrayBase {
public:
    using Ptr = v3d_CUtilPtr<T>;

    v3d_CUtilPtrArrayBase() = default;
    v3d_CUtilPtrArrayBase(const v3d_CUtilPtrArrayBase& other) {
        if (other.IsEmpty()) return;
        m_items.reserve(std::max<std::size_t>(4, other.m_items.size()));
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    }
    v3d_CUtilPtrArrayBase& operator=(const v3d_CUtilPtrArrayBase& other) {
        if (this == &other) return *this;
        const int n = other.GetCount();
        if (GetCapacity() < n) Grow(n);
        DropBack(std::min(n, GetCount()));
        for (int i = 0; i < GetCount(); ++i) m_items[Index(i)] = other.m_items[Index(i)];
        for (int i = GetCount(); i < n; ++i) m_items.push_back(other.m_items[Index(i)]);
        return *this;
    }
    v3d_CUtilPtrArrayBase(v3d_CUtilPtrArrayBase&& other) noexcept : m_items(std::move(other.m_items)) {}
    v3d_CUtilPtrArrayBase& operator=(v3d_CUtilPtrArrayBase&& other) noexcept {
        if (this != &other) {
            v3d_CUtilPtrArrayBase taken(std::move(other));
            Swap(taken);
        }
        return *this;
    }
    ~v3d_CUtilPtrArrayBase() { DropBack(0); }

    void Swap(v3d_CUtilPtrArrayBase& other) noexcept { m_items.swap(other.m_items); }

    int GetCount() const noexcept { return static_cast<int>(m_items.size()); }
    int GetCapacity() const noexcept { return static_cast<int>(m_items.capacity()); }
    bool IsEmpty() const noexcept { return m_items.empty(); }
    bool IsValidIdx(int i) const noexcept { return i >= 0 && i < GetCount(); }

    /// The pointer at i (no reference is added).
    T* operator[](int i) const { return m_items[Checked(i, "operator[]")].Get(); }
    /// The same without the check.
    T* GetAt(int i) const { return m_items[Index(i)].Get(); }

    void SetAt(int i, T* p) { Replace(m_items[Checked(i, "SetAt")], p); }
    /// Grows to i + 1 slots (the new ones null) when needed, then as `SetAt`.
    void SetAtGrow(int i, T* p) {
        const Ptr keep(p);  // growing may release the last other reference to p
        if (i >= 0 && GetCount() <= i) {
            // The largest int index needs a count that no int holds.
            if (i == std::numeric_limits<int>::max()) v3d_UtilMemHookTable.OutOfMem();
            SetCount(i + 1);
        }
        SetAt(i, p);
    }

    void PushBack(T* p) {
        if (GetCapacity() < GetCount() + 1) Grow(GetCount() + 1);
        m_items.emplace_back(p);
    }
    /// Takes the last pointer out; its reference passes to the result.
    Ptr PopBack() {
        if (IsEmpty()) v3d_UtilPtrArrayThrowOutOfRange("PopBack", 0, -1);
        Ptr last(std::move(m_items.back()));
        m_items.pop_back();
        return last;
    }

    /// The capacity becomes max(n, count).
    void SetCapacity(int n) { v3d_UtilBlockSetCapacity(m_items, n); }
    /// Grows with null slots or releases the pointers from n on; n below 0 counts as 0.
    void SetCount(int n) {
        n = std::max(n, 0);
        if (GetCapacity() < n) Grow(n);
        if (n > GetCount()) {
            m_items.resize(static_cast<std::size_t>(n));
        } else {
            DropBack(n);
        }
    }
    /// As `SetCount`, with the capacity exactly n afterwards.
    void SetCountTight(int n) {
        n = std::max(n, 0);
        if (n < GetCount()) DropBack(n);
        SetCapacity(n);
        if (n > GetCount()) m_items.resize(static_cast<std::size_t>(n));
    }

    /// Removes n pointers from start on (clamped to the array); the later ones move down.
    void RemoveRange(int start, int n) { v3d_UtilBlockRemoveRange(m_items, start, n); }
    void RemoveAt(int i) {
        Checked(i, "RemoveAt");
        RemoveRange(i, 1);
    }
    /// Releases every pointer; the block is kept.
    void RemoveAll() { DropBack(0); }
    /// Releases every pointer and the block.
    void Reset() { v3d_UtilBlockReset(m_items); }

    /// The index of the first slot holding p, -1 when there is none.
    int Find(const T* p) const {
        for (int i = 0; i < GetCount(); ++i)
            if (m_items[Index(i)].Get() == p) return i;
        return -1;
    }

    const Ptr* begin() const noexcept { return m_items.data(); }
    const Ptr* end() const noexcept { return m_items.data() + m_items.size(); }
    operator std::span<const Ptr>() const noexcept { return m_items; }

private:
    using Items = std::vector<Ptr, v3d_CUtilMemAllocator<Ptr>>;

    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
    std::size_t Checked(int i, const char* function) const {
        if (!IsValidIdx(i)) v3d_UtilPtrArrayThrowOutOfRange(function, GetCount(), i);
        return Index(i);
    }
    void Grow(int needed) { SetCapacity(std::max({2 * GetCapacity(), needed, 4})); }

    static void Replace(Ptr& slot, T* p) {
        Ptr old(std::move(slot));
        slot = p;
    }

    void DropBack(int n) { v3d_UtilBlockDropBack(m_items, n); }

    Items m_items;
};

/// A pointer array that is itself counted.
template <class T>
class v3d_CUtilPtrArray : public v3d_CUtilPtrBase, public v3d_CUtilPtrArrayBase<T> {
public:
    v3d_CUtilPtrArray() = default;
    v3d_CUtilPtrArray(const v3d_CUtilPtrArray& other) : v3d_CUtilPtrBase(other), v3d_CUtilPtrArrayBase<T>(other) {}
    v3d_CUtilPtrArray& operator=(const v3d_CUtilPtrArray& other) {
        v3d_CUtilPtrArrayBase<T>::operator=(other);
        return *this;
    }
};
