/// The steps that every array of the engine takes on its block, a `std::vector` underneath, in the
/// order they all promise: the vector is consistent again before an element that leaves is destroyed,
/// and several go last first, so that a destructor that reaches back into the array sees a valid one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

/// Shortens the block to n elements (n at most its count).
template <class Block>
void v3d_UtilBlockDropBack(Block& items, int n) {
    using T = typename Block::value_type;
    if constexpr (std::is_trivially_destructible_v<T>) {
        items.resize(static_cast<std::size_t>(n));
    } else {
        while (static_cast<int>(items.size()) > n) {
            [[maybe_unused]] T last(std::move(items.back()));
            items.pop_back();
        }
    }
}

/// Removes n elements from start on (clamped to the block), keeping the order of the rest.
template <class Block>
void v3d_UtilBlockRemoveRange(Block& items, int start, int n) {
    const int count = static_cast<int>(items.size());
    start = std::clamp(start, 0, count);
    n = std::min(n, count - start);
    if (n <= 0) return;
    std::rotate(items.begin() + start, items.begin() + start + n, items.end());
    v3d_UtilBlockDropBack(items, count - n);
}

/// Count and capacity 0.
template <class Block>
void v3d_UtilBlockReset(Block& items) {
    v3d_UtilBlockDropBack(items, 0);
    Block().swap(items);
}

/// The capacity becomes max(n, count); a smaller one moves the elements to a new block.
template <class Block>
void v3d_UtilBlockSetCapacity(Block& items, int n) {
    n = std::max(n, static_cast<int>(items.size()));
    if (n == static_cast<int>(items.capacity())) return;
    if (n > static_cast<int>(items.capacity())) {
        items.reserve(static_cast<std::size_t>(n));
        return;
    }
    Block smaller;
    smaller.reserve(static_cast<std::size_t>(n));
    for (auto& item : items) smaller.push_back(std::move(item));
    items.swap(smaller);
    // The moved-from elements are released here, after the array holds the new block.
}
