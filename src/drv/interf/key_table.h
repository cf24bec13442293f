/// What the keyboard drivers share about their key tables: a table lists the keys as rows, its index
/// the button index, each row with the device's code of the key; the map from a code back to its
/// button is built from the table when the driver is compiled.
#pragma once

#include <array>
#include <cstddef>

/// The button index of every code below Count, -1 for a code without a key; the last row of a code
/// wins. A row whose code lies beyond the map stops the build.
template <int Count, class Key, std::size_t N>
constexpr std::array<int, Count> v3d_DrvKeyCodeMap(const Key (&keys)[N], int Key::*code) {
    std::array<int, Count> map{};
    map.fill(-1);
    for (std::size_t i = 0; i < N; ++i) map.at(static_cast<std::size_t>(keys[i].*code)) = static_cast<int>(i);
    return map;
}

/// The button index of the code in the map; -1 also for a code outside it.
template <std::size_t Count>
constexpr int v3d_DrvKeyOfCode(const std::array<int, Count>& map, int code) {
    if (code < 0 || static_cast<std::size_t>(code) >= Count) return -1;
    return map[static_cast<std::size_t>(code)];
}
