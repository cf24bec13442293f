/*
 * Checks the flat map in its two modes: a sorted map puts a new key in its place, an unsorted one
 * adds it at the end until Sort is called.
 */
#include "game/world/flat_map.h"

#include <string>

namespace {

// Lists the keys in iteration order, which is the stored order the tests compare.
template <class K, class V>
std::vector<K> Keys(const world::FlatMap<K, V>& map) {
    std::vector<K> keys;
    for (const auto& entry : map) keys.push_back(entry.key);
    return keys;
}

TEST(FlatMapTest, SortedMapsInsertInKeyOrderAndUnsortedOnesAppend) {
    world::IdFlatMap<int> sorted;
    // The key 5 comes twice: its value starts at 0 and ends at 2, in one entry.
    for (int id : {100030, 5, 100010, -1, 5}) sorted[id] += 1;
    EXPECT_EQ(Keys(sorted), (std::vector<world::Identity>{-1, 5, 100010, 100030}));
    EXPECT_EQ(*sorted.FindValue(5), 2);
    EXPECT_EQ(sorted.Find(7), sorted.end());

    world::IdFlatMap<int> loading;
    for (int id : {9, 3, 7}) loading.Append(id, id * 10);
    EXPECT_FALSE(loading.IsSorted());
    loading[1] = 10;  // unsorted: scanned, then appended
    EXPECT_EQ(*loading.FindValue(3), 30);
    EXPECT_EQ(Keys(loading), (std::vector<world::Identity>{9, 3, 7, 1}));
    loading.Erase(3);
    EXPECT_EQ(Keys(loading), (std::vector<world::Identity>{9, 7, 1}));
    loading.Sort();
    // After Sort the map inserts in place again, so 8 lands between 7 and 9.
    loading[8] = 80;
    EXPECT_EQ(Keys(loading), (std::vector<world::Identity>{1, 7, 8, 9}));
    loading.Clear();
    EXPECT_TRUE(loading.IsSorted()) << "clearing keeps the flag";
}

TEST(FlatMapTest, NamesOrderByUnsignedBytesAndDifferInLetterCase) {
    world::StrFlatMap<float> floats;
    // As a signed char \xE4 would be negative and sort before "B".
    for (const char* name : {"b", "", "B", "\xE4x", "ab", "a"}) floats[name] = 1.0f;
    std::vector<std::string> order;
    for (const auto& entry : floats) order.emplace_back(entry.key.View());
    EXPECT_EQ(order, (std::vector<std::string>{"", "B", "a", "ab", "b", "\xE4x"}));
    float out = -1.0f;
    EXPECT_FALSE(floats.Get("A", out));
    // A miss overwrites the -1 with 0.
    EXPECT_EQ(out, 0.0f);
    EXPECT_TRUE(floats.Get("B", out));
    EXPECT_EQ(out, 1.0f);
}

}  // namespace
