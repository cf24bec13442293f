/// `IdFlatMap` and `StrFlatMap`: flat maps, a growable array of (key, value) entries that is searched by
/// bisection while it is sorted and scanned in insertion order while it is not.
///
/// The game's variable tables, script programs, conversations and text look-ups use them: data is
/// appended unsorted while it loads and sorted once (`Sort`), after which look-ups bisect and `operator[]`
/// inserts in key order. `IdFlatMap` orders ids as ints; `StrFlatMap` orders names by their bytes as
/// unsigned characters up to the first zero (the empty name first), and two names are equal only with
/// the same length and bytes. Equal keys can only arise from `Append`; which of them a look-up finds is
/// not defined. Entry pointers and iterators are invalidated by any insertion or erasure. Main thread only.
///
/// The entries are a `v3d_CUtilKeyArray` (util/cont/key_array.h), with its order and sort; the map adds the
/// unsorted state and the exact equality of names.
#pragma once

#include "game/world/identity.h"
#include "util/base/str.h"
#include "util/cont/key_array.h"

namespace world {

template <class K, class V>
class FlatMap {
public:
    using Entry = v3d_CUtilKeyEntry<K, V>;
    using iterator = Entry*;
    using const_iterator = const Entry*;

    /// The key's entry, or end().
    iterator Find(const K& key) { return begin() + FindIndex(key); }
    const_iterator Find(const K& key) const { return begin() + FindIndex(key); }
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
        const int i = FindIndex(key);
        if (i != GetCount()) return m_entries[i].value;
        if (!m_sorted) {
            m_entries.Append(key, V{});
            return m_entries[GetCount() - 1].value;
        }
        return m_entries[m_entries.Insert(key, V{})].value;
    }
    /// Appends without looking for the key and marks the map unsorted; for loading before one `Sort`.
    void Append(const K& key, const V& value) {
        m_entries.Append(key, value);
        m_sorted = false;
    }
    /// Removes the key's entry; the order of the rest and the sorted flag stay.
    void Erase(const K& key) {
        const int i = FindIndex(key);
        if (i != GetCount()) m_entries.RemoveAt(i);
    }
    void Sort() {
        m_entries.Sort();
        m_sorted = true;
    }
    /// Empties the map; the sorted flag keeps its value.
    void Clear() { m_entries.Clear(); }
    void Reserve(std::size_t n) { m_entries.Reserve(static_cast<int>(n)); }

    bool IsSorted() const noexcept { return m_sorted; }
    int GetCount() const noexcept { return m_entries.GetCount(); }
    bool IsEmpty() const noexcept { return m_entries.IsEmpty(); }
    iterator begin() noexcept { return m_entries.begin(); }
    iterator end() noexcept { return m_entries.end(); }
    const_iterator begin() const noexcept { return m_entries.begin(); }
    const_iterator end() const noexcept { return m_entries.end(); }

private:
    /// The index of the entry whose key equals key, else the count. Sorted, the run of keys that order
    /// as equal is searched: names equal up to a zero byte need not be equal.
    int FindIndex(const K& key) const {
        if (m_sorted) {
            const int last = m_entries.UpperBound(key);
            for (int i = m_entries.LowerBound(key); i < last; ++i)
                if (m_entries[i].key == key) return i;
            return GetCount();
        }
        for (int i = 0; i < GetCount(); ++i)
            if (m_entries[i].key == key) return i;
        return GetCount();
    }

    v3d_CUtilKeyArray<K, V> m_entries;
    bool m_sorted = true;
};

template <class V>
using IdFlatMap = FlatMap<Identity, V>;
template <class V>
using StrFlatMap = FlatMap<v3d_CUtilStr, V>;

}  // namespace world
