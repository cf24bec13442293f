/// The engine's one in-place sort: a heap sort whose treatment of equal elements is fixed.
///
/// It is not stable, and which of several equal elements ends where follows from exactly this order of
/// comparisons and swaps; stored data and lookups (which duplicate a lower-bound search finds, which
/// duplicate field survives) depend on it, so the standard library's sorts and heap functions, whose
/// order of equal elements differs, must not replace it. `less(a, b)` is a strict "a before b" test.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <ranges>
#include <utility>

namespace v3d_UtilHeapSortDetail {

// Sinks the element at p within the first n: on equal children the left one is taken, and an element
// that is not less than its larger child stays.
template <class It, class Less>
void SiftDown(It first, std::size_t p, std::size_t n, Less& less) {
    for (std::size_t c = 2 * p + 1; c < n; c = 2 * p + 1) {
        if (c + 1 < n && less(first[c], first[c + 1])) ++c;
        if (!less(first[p], first[c])) return;
        std::ranges::iter_swap(first + p, first + c);
        p = c;
    }
}

}  // namespace v3d_UtilHeapSortDetail

/// Sorts ascending by `less`.
template <std::ranges::random_access_range R, class Less = std::less<>>
void v3d_UtilHeapSort(R&& range, Less less = {}) {
    const auto first = std::ranges::begin(range);
    const auto n = static_cast<std::size_t>(std::ranges::distance(range));
    if (n < 2) return;
    for (std::size_t p = n / 2; p-- > 0;) v3d_UtilHeapSortDetail::SiftDown(first, p, n, less);
    for (std::size_t e = n - 1; e >= 1; --e) {
        std::ranges::iter_swap(first, first + e);
        v3d_UtilHeapSortDetail::SiftDown(first, 0, e, less);
    }
}
