/// An array of (key, value) entries kept in key order, for small lookup tables that are searched by
/// bisection.
///
/// Either insert entries one by one (`Insert` keeps the order and puts a new entry after those with an
/// equal key, so equal keys keep their insertion order), or `Append` them unsorted and `Sort` once; the
/// sort is the engine's heap sort, so with duplicates appended, which one a lookup finds is that sort's
/// choice. Lookups answer the first entry whose key is not less than the key asked for. Keys compare
/// with `<` (pointers by address). Entries come from the array group of the memory hooks. An entry is
/// destroyed only after the array is consistent again, so a value's destructor may use the array.
/// Indexes are not checked: a bad one is a caller's error.
#pragma once

#include "util/cont/heap_sort.h"
#include "util/cont/key_entry.h"
#include "util/mem/hooks.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <span>
#include <utility>
#include <vector>

template <class K, class V>
class v3d_CUtilKeyArray {
public:
    using Entry = v3d_CUtilKeyEntry<K, V>;

    int GetCount() const noexcept { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const noexcept { return m_entries.empty(); }
    void Reserve(int n) { m_entries.reserve(n > 0 ? static_cast<std::size_t>(n) : 0); }

    Entry& operator[](int i) noexcept {
        assert(i >= 0 && i < GetCount());
        return m_entries[static_cast<std::size_t>(i)];
    }
    const Entry& operator[](int i) const noexcept {
        assert(i >= 0 && i < GetCount());
        return m_entries[static_cast<std::size_t>(i)];
    }

    /// Inserts after every entry whose key is not greater; answers the new entry's index.
    int Insert(const K& key, V value) {
        const int at = UpperBound(key);
        m_entries.insert(m_entries.begin() + at, Entry{key, std::move(value)});
        return at;
    }
    /// Adds at the end without keeping the order; call `Sort` before the next lookup.
    void Append(const K& key, V value) { m_entries.push_back(Entry{key, std::move(value)}); }
    void Sort() { v3d_UtilHeapSort(m_entries, v3d_CUtilKeyEntryLess{}); }

    /// The index of the first entry whose key is not less than key (the count when there is none).
    int LowerBound(const K& key) const {
        const auto it = std::partition_point(m_entries.begin(), m_entries.end(),
                                             [&](const Entry& e) { return std::less<>{}(e.key, key); });
        return static_cast<int>(it - m_entries.begin());
    }
    /// The index of the first entry whose key is greater than key (the count when there is none).
    int UpperBound(const K& key) const {
        const auto it = std::partition_point(m_entries.begin(), m_entries.end(),
                                             [&](const Entry& e) { return !std::less<>{}(key, e.key); });
        return static_cast<int>(it - m_entries.begin());
    }
    /// The entries with this key, in their order.
    std::span<Entry> EqualRange(const K& key) {
        const int first = LowerBound(key);
        return std::span<Entry>(m_entries).subspan(first, UpperBound(key) - first);
    }
    std::span<const Entry> EqualRange(const K& key) const {
        const int first = LowerBound(key);
        return std::span<const Entry>(m_entries).subspan(first, UpperBound(key) - first);
    }

    /// The value of the lower-bound entry when its key equals key, else fallback.
    V* FindKey(const K& key, V* fallback = nullptr) {
        const int at = IndexOf(key);
        return at >= 0 ? &m_entries[at].value : fallback;
    }
    const V* FindKey(const K& key, const V* fallback = nullptr) const {
        const int at = IndexOf(key);
        return at >= 0 ? &m_entries[at].value : fallback;
    }
    /// The index of the lower-bound entry when its key equals key, else -1.
    int IndexOf(const K& key) const {
        const int at = LowerBound(key);
        return at < GetCount() && !std::less<>{}(key, m_entries[at].key) ? at : -1;
    }
    /// A copy of the found value, or of fallback.
    V GetOrDefault(const K& key, const V& fallback) const {
        const V* found = FindKey(key);
        return found != nullptr ? *found : fallback;
    }

    void RemoveAt(int i) {
        assert(i >= 0 && i < GetCount());
        [[maybe_unused]] Entry removed = std::move(m_entries[static_cast<std::size_t>(i)]);
        m_entries.erase(m_entries.begin() + i);
    }
    /// Destroys last first and keeps the capacity.
    void Clear() {
        while (!m_entries.empty()) m_entries.pop_back();
    }

    Entry* begin() noexcept { return m_entries.data(); }
    Entry* end() noexcept { return m_entries.data() + m_entries.size(); }
    const Entry* begin() const noexcept { return m_entries.data(); }
    const Entry* end() const noexcept { return m_entries.data() + m_entries.size(); }
    operator std::span<Entry>() noexcept { return m_entries; }
    operator std::span<const Entry>() const noexcept { return m_entries; }

private:
    using Storage = std::vector<Entry, v3d_CUtilMemAllocator<Entry>>;

    Storage m_entries;
};
