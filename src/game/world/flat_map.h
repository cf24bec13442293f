/// `IdFlatMap` and `StrFlatMap`: flat maps, a growable array of (key, value) entries that is searched by
/// bisection while it is sorted and scanned in insertion order while it is not.
///
/// The game's variable tables, script programs, conversations and text look-ups use them: data is
/// appended unsorted while it loads and sorted once (`Sort`), after which look-ups bisect and `operator[]`
/// inserts in key order. `IdFlatMap` orders ids as ints; `StrFlatMap` orders names by their bytes as
/// unsigned characters up to the first zero (the empty name first), and two names are equal only with
/// the same length and bytes. Equal keys can only arise from `Append`; which of them a look-up finds is
/// not defined. Entry pointers and iterators are invalidated by any insertion or erasure. Main thread only.
#pragma once

#include <algorithm>
#include <vector>

#include "game/world/identity.h"
#include "util/base/str.h"

template <class K, class V>
struct FlatMapEntry {
    K key;
    V value;
};

template <class K, class V>
class FlatMap {
public:
    using Entry = FlatMapEntry<K, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    /// The key's entry, or end().
    iterator Find(const K& key) { return m_entries.begin() + FindIndex(key); }
    const_iterator Find(const K& key) const { return m_entries.begin() + FindIndex(key); }
    bool Contains(const K& key) const { return Find(key) != end(); }
    /// The key's value, or null.
    V* FindValue(const K& key) {
        const iterator at = Find(key);
        return at != end() ? &at->value : nullptr;
    }
    const V* FindValue(const K& key) const {
        const const_iterator at = Find(key);
        return at != end() ? &at->value : nullptr;
    }
    /// True, and out set to the value, when present; false and out set to the zero value otherwise.
    bool Get(const K& key, V& out) const {
        const V* found = FindValue(key);
        out = found != nullptr ? *found : V{};
        return found != nullptr;
    }

    /// The key's value slot, inserting (key, zero value) when absent: at its place in key order while
    /// sorted, at the end otherwise.
    V& operator[](const K& key) {
        if (!m_sorted) {
            const std::size_t i = FindIndex(key);
            if (i != m_entries.size()) return m_entries[i].value;
            return m_entries.emplace_back(Entry{key, V{}}).value;
        }
        const iterator bound = LowerBound(key);
        for (iterator it = bound; it != m_entries.end() && !Less(key, it->key); ++it)
            if (Equal(it->key, key)) return it->value;
        return m_entries.insert(bound, Entry{key, V{}})->value;
    }
    /// Appends without looking for the key and marks the map unsorted; for loading before one `Sort`.
    void Append(const K& key, const V& value) {
        m_entries.push_back(Entry{key, value});
        m_sorted = false;
    }
    /// Removes the key's entry; the order of the rest and the sorted flag stay.
    void Erase(const K& key) {
        const std::size_t i = FindIndex(key);
        if (i != m_entries.size()) m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
    void Sort() {
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry& a, const Entry& b) { return Less(a.key, b.key); });
        m_sorted = true;
    }
    /// Empties the map; the sorted flag keeps its value.
    void Clear() noexcept { m_entries.clear(); }
    void Reserve(std::size_t n) { m_entries.reserve(n); }

    bool IsSorted() const noexcept { return m_sorted; }
    int GetCount() const noexcept { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const noexcept { return m_entries.empty(); }
    iterator begin() noexcept { return m_entries.begin(); }
    iterator end() noexcept { return m_entries.end(); }
    const_iterator begin() const noexcept { return m_entries.begin(); }
    const_iterator end() const noexcept { return m_entries.end(); }

private:
    static bool Less(const K& a, const K& b) noexcept {
        if constexpr (std::is_same_v<K, v3d_CUtilStr>) {
            return a.Compare(b) < 0;
        } else {
            return a < b;
        }
    }
    static bool Equal(const K& a, const K& b) noexcept { return a == b; }

    iterator LowerBound(const K& key) {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                [](const Entry& e, const K& k) { return Less(e.key, k); });
    }

    std::size_t FindIndex(const K& key) const {
        if (m_sorted) {
            auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                       [](const Entry& e, const K& k) { return Less(e.key, k); });
            // Names that order as equal up to a zero byte need not be equal: search their run.
            for (; it != m_entries.end() && !Less(key, it->key); ++it)
                if (Equal(it->key, key)) return static_cast<std::size_t>(it - m_entries.begin());
            return m_entries.size();
        }
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (Equal(m_entries[i].key, key)) return i;
        return m_entries.size();
    }

    std::vector<Entry> m_entries;
    bool m_sorted = true;
};

template <class V>
using IdFlatMap = FlatMap<Identity, V>;
template <class V>
using StrFlatMap = FlatMap<v3d_CUtilStr, V>;
