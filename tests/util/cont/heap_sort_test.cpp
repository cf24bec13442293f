/*
 * Checks heap sort against `std::sort`, and the exact order in which it leaves equal keys.
 */
#include "util/cont/heap_sort.h"

#include "util/cont/key_entry.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

TEST(HeapSortTest, SortsAscendingAndKeepsEveryElement) {
    std::mt19937 random(7);
    // For 0 and 1 elements n/2 - 1 is -1, so no heap is built. With 16 the last parent has one
    // child, with 17 two.
    for (int n : {0, 1, 2, 3, 4, 5, 16, 17, 100, 1001}) {
        std::vector<int> values(n);
        for (int& v : values) v = static_cast<int>(random() % 50);  // many duplicates
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        v3d_UtilHeapSort(values);
        EXPECT_EQ(values, expected) << n << " elements";
    }
}

TEST(HeapSortTest, PlacesEqualKeysInItsOwnFixedOrder) {
    // Worked through by hand: build the heap from n/2 - 1 down, then swap the top to the end and sift.
    using Entry = v3d_CUtilKeyEntry<int, char>;
    const struct {
        std::vector<Entry> input;
        std::string order;
    } cases[] = {
        {{{1, 'a'}, {1, 'b'}, {1, 'c'}}, "bca"},
        {{{2, 'a'}, {1, 'b'}, {2, 'c'}}, "bca"},
        {{{1, 'a'}, {1, 'b'}}, "ba"},
        {{{1, 'a'}, {1, 'b'}, {1, 'c'}, {1, 'd'}}, "bcda"},
        {{{3, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {3, 'e'}}, "bdcea"},
    };
    for (auto c : cases) {
        v3d_UtilHeapSort(c.input, v3d_CUtilKeyEntryLess{});
        std::string order;
        for (const Entry& e : c.input) order += e.value;
        EXPECT_EQ(order, c.order);
    }
}
