/// The element of key-sorted arrays: a key and its value, ordered by the key alone.
#pragma once

#include <functional>

template <class K, class V>
struct v3d_CUtilKeyEntry {
    K key{};
    V value{};
};

/// "a before b" for key entries: compares keys with `<` (pointers by address).
struct v3d_CUtilKeyEntryLess {
    template <class K, class V>
    bool operator()(const v3d_CUtilKeyEntry<K, V>& a, const v3d_CUtilKeyEntry<K, V>& b) const {
        return std::less<>{}(a.key, b.key);
    }
};
