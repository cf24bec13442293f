/// The value array of the engine: numbers, records, strings, counted pointers and eyes in one
/// contiguous block, itself a counted object so that it can be shared.
///
/// The array owns its elements. Growing value-initialises the new elements (zero for numbers,
/// pointers and plain records, empty for strings and references); appends at least double the
/// capacity. When elements leave, the array is made consistent first and the elements are destroyed
/// afterwards, last first, so a destructor that reaches back into the array sees a valid one.
/// `operator[]` and `SetAt` throw `v3d_CUtilArrayOutOfRange` for an index outside 0..count-1 and
/// change nothing; `GetAt` does not check. Belongs to one thread.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "util/base/ptr.h"
#include "util/cont/array_block.h"
#include "util/cont/heap_sort.h"
#include "util/cont/key_entry.h"
#include "util/cont/range_error.h"
#include "util/mem/hooks.h"

namespace v3d_UtilArrayDetail {

template <class T>
struct IsKeyEntry : std::false_type {};
template <class K, class V>
struct IsKeyEntry<v3d_CUtilKeyEntry<K, V>> : std::true_type {};

// Key entries are ordered by their key alone; everything else by its own `<`.
template <class T>
using DefaultLess = std::conditional_t<IsKeyEntry<T>::value, v3d_CUtilKeyEntryLess, std::less<>>;

}  // namespace v3d_UtilArrayDetail

template <class T>
class v3d_CUtilArray : public v3d_CUtilPtrBase {
    static_assert(!std::is_same_v<T, bool>, "a bool array would be a vector<bool>: hold char or int");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    v3d_CUtilArray() = default;
    v3d_CUtilArray(const v3d_CUtilArray& other) : v3d_CUtilPtrBase(other) {
        m_items.reserve(other.m_items.size());
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    }
    v3d_CUtilArray(std::initializer_list<T> values) : m_items(values) {}
    v3d_CUtilArray& operator=(const v3d_CUtilArray& other) {
        if (this != &other) {
            v3d_CUtilArray copy(other);
            Swap(copy);
        }
        return *this;
    }
    v3d_CUtilArray(v3d_CUtilArray&& other) noexcept : m_items(std::move(other.m_items)) {}
    v3d_CUtilArray& operator=(v3d_CUtilArray&& other) noexcept {
        if (this != &other) {
            v3d_CUtilArray taken(std::move(other));
            Swap(taken);
        }
        return *this;
    }
    ~v3d_CUtilArray() override { DropBack(0); }

    int GetCount() const noexcept { return static_cast<int>(m_items.size()); }
    int GetCapacity() const noexcept { return static_cast<int>(m_items.capacity()); }
    bool IsEmpty() const noexcept { return m_items.empty(); }
    bool IsValidIdx(int i) const noexcept { return i >= 0 && i < GetCount(); }

    /// The capacity becomes max(n, count); it can shrink down to the count.
    void SetCapacity(int n) { v3d_UtilBlockSetCapacity(m_items, n); }

    /// Grows with value-initialised elements or drops elements from the end; n below 0 counts as 0.
    void SetCount(int n) {
        n = std::max(n, 0);
        if (GetCapacity() < n) SetCapacity(std::max(2 * GetCapacity(), n));
        if (n > GetCount()) {
            m_items.resize(static_cast<std::size_t>(n));
        } else {
            DropBack(n);
        }
    }

    void PushBack(const T& value) {
        if (GetCapacity() < GetCount() + 1) {
            T copy(value);  // the value may lie in the block that growing frees
            Grow(GetCount() + 1);
            m_items.push_back(std::move(copy));
        } else {
            m_items.push_back(value);
        }
    }
    void PushBack(T&& value) {
        if (GetCapacity() < GetCount() + 1) {
            T moved(std::move(value));
            Grow(GetCount() + 1);
            m_items.push_back(std::move(moved));
        } else {
            m_items.push_back(std::move(value));
        }
    }

    /// Appends the other array's elements; the other array may be this one.
    void AppendArray(const v3d_CUtilArray& other) { AppendRange(std::span<const T>(other.m_items)); }
    void AppendRange(std::span<const T> values) {
        const int n = static_cast<int>(values.size());
        if (n == 0) return;
        const bool overlaps = Overlaps(values);
        if (GetCapacity() < GetCount() + n) {
            if (overlaps) {
                // Growing frees the block that the values lie in.
                const Items copy(values.begin(), values.end());
                AppendRange(std::span<const T>(copy));
                return;
            }
            Grow(GetCount() + n);
        }
        if (overlaps) {
            // Without a new block, values inside this array stay where they are while the end grows.
            for (int i = 0; i < n; ++i) m_items.push_back(values[static_cast<std::size_t>(i)]);
        } else {
            // One copy of the whole range: a block move for numbers.
            m_items.insert(m_items.end(), values.begin(), values.end());
        }
    }

    /// A copy of element i; i is not checked.
    T GetAt(int i) const { return m_items[static_cast<std::size_t>(i)]; }
    T& operator[](int i) { return m_items[Checked(i, "operator[]")]; }
    const T& operator[](int i) const { return m_items[Checked(i, "operator[]")]; }
    void SetAt(int i, const T& value) {
        T& slot = m_items[Checked(i, "SetAt")];
        if (&slot == &value) return;
        [[maybe_unused]] T old = std::exchange(slot, value);  // released after the slot holds the new value
    }
    /// Grows to i + 1 elements when needed, then sets element i.
    void SetAtGrow(int i, const T& value) {
        if (i >= 0 && GetCount() <= i) {
            // The largest int index needs a count that no int holds.
            if (i == std::numeric_limits<int>::max()) v3d_UtilMemHookTable.OutOfMem();
            T copy(value);
            SetCount(i + 1);
            SetAt(i, copy);
            return;
        }
        SetAt(i, value);
    }
    T& GetLast() { return m_items[Checked(GetCount() - 1, "GetLast")]; }
    const T& GetLast() const { return m_items[Checked(GetCount() - 1, "GetLast")]; }

    /// Removes n elements from start on (clamped to the array), keeping the order of the rest.
    void RemoveRange(int start, int n) { v3d_UtilBlockRemoveRange(m_items, start, n); }
    void RemoveAt(int i) {
        Checked(i, "RemoveAt");
        RemoveRange(i, 1);
    }

    /// Count 0; the block is kept.
    void Clear() { DropBack(0); }
    /// Count and capacity 0.
    void Reset() { v3d_UtilBlockReset(m_items); }

    /// Sorts ascending with the engine's heap sort (not stable); key entries by key.
    template <class Less = v3d_UtilArrayDetail::DefaultLess<T>>
    void Sort(Less less = {}) {
        v3d_UtilHeapSort(m_items, less);
    }

    /// In an array of key entries sorted by key: the value of the first entry whose key is not less
    /// than key, when its key equals key; else fallback.
    template <class K, class E = T>
    requires v3d_UtilArrayDetail::IsKeyEntry<E>::value decltype(E::value)* FindKey(
        const K& key, decltype(E::value)* fallback = nullptr) {
        const auto it = std::lower_bound(m_items.begin(), m_items.end(), key,
                                         [](const T& entry, const K& k) { return std::less<>{}(entry.key, k); });
        const bool found = it != m_items.end() && !std::less<>{}(key, it->key);
        return found ? &it->value : fallback;
    }

    /// Removes every element equal to its predecessor, keeping the first of each run.
    void Unique() {
        if (GetCount() < 2) return;
        const auto kept = std::unique(m_items.begin(), m_items.end());
        DropBack(static_cast<int>(kept - m_items.begin()));
    }

    /// The index of the first element equal to value, -1 when there is none.
    int Find(const T& value) const {
        const auto it = std::find(m_items.begin(), m_items.end(), value);
        return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
    }

    friend bool operator==(const v3d_CUtilArray& a, const v3d_CUtilArray& b) {
        return &a == &b || a.m_items == b.m_items;
    }

    T* GetData() noexcept { return m_items.data(); }
    const T* GetData() const noexcept { return m_items.data(); }
    T* begin() noexcept { return m_items.data(); }
    T* end() noexcept { return m_items.data() + m_items.size(); }
    const T* begin() const noexcept { return m_items.data(); }
    const T* end() const noexcept { return m_items.data() + m_items.size(); }
    operator std::span<T>() noexcept { return m_items; }
    operator std::span<const T>() const noexcept { return m_items; }

    void Swap(v3d_CUtilArray& other) noexcept { m_items.swap(other.m_items); }

private:
    using Items = std::vector<T, v3d_CUtilMemAllocator<T>>;

    std::size_t Checked(int i, const char* function) const {
        if (!IsValidIdx(i)) v3d_UtilArrayThrowOutOfRange(typeid(T), function, GetCount(), i);
        return static_cast<std::size_t>(i);
    }

    void Grow(int needed) { SetCapacity(std::max(2 * GetCapacity(), needed)); }

    bool Overlaps(std::span<const T> values) const {
        const std::less<const T*> less;
        const T* first = m_items.data();
        const T* last = first + m_items.size();
        return !values.empty() && !less(values.data(), first) && less(values.data(), last);
    }

    void DropBack(int n) { v3d_UtilBlockDropBack(m_items, n); }

    Items m_items;
};
