#include "util/cont/key_array.h"

#include <string>
#include <utility>
#include <vector>

namespace {

template <class V>
std::string Values(const v3d_CUtilKeyArray<int, V>& array) {
    std::string out;
    for (const auto& e : array) out += std::to_string(e.key) + e.value;
    return out;
}

}  // namespace

TEST(KeyArrayTest, InsertKeepsKeyOrderAndPutsEqualKeysInInsertionOrder) {
    v3d_CUtilKeyArray<int, char> array;
    const std::pair<int, char> inserts[] = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {3, 'e'}, {2, 'f'}};
    const int expectedIndex[] = {0, 0, 2, 1, 4, 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(array.Insert(inserts[i].first, inserts[i].second), expectedIndex[i]);
    EXPECT_EQ(Values(array), "1b1d2a2c2f3e");
    std::string twos;
    for (const auto& e : array.EqualRange(2)) twos += e.value;
    EXPECT_EQ(twos, "acf");
    EXPECT_TRUE(array.EqualRange(0).empty());
    EXPECT_EQ(*array.FindKey(2), 'a');
}

TEST(KeyArrayTest, BoundsAndLookupsFollowTheFirstKeyNotLess) {
    v3d_CUtilKeyArray<int, char> array;
    for (int key : {6, 2, 4, 4}) array.Append(key, static_cast<char>('0' + key));
    array.Sort();
    const struct {
        int key;
        int lower;
        int upper;
        char found;  // 0 when absent
    } cases[] = {{1, 0, 0, 0}, {2, 0, 1, '2'}, {3, 1, 1, 0}, {4, 1, 3, '4'},
                 {5, 3, 3, 0}, {6, 3, 4, '6'}, {7, 4, 4, 0}};
    char fallback = '?';
    for (const auto& c : cases) {
        EXPECT_EQ(array.LowerBound(c.key), c.lower) << c.key;
        EXPECT_EQ(array.UpperBound(c.key), c.upper) << c.key;
        EXPECT_EQ(*array.FindKey(c.key, &fallback), c.found != 0 ? c.found : '?') << c.key;
        EXPECT_EQ(array.GetOrDefault(c.key, '-'), c.found != 0 ? c.found : '-') << c.key;
        EXPECT_EQ(array.IndexOf(c.key), c.found != 0 ? c.lower : -1) << c.key;
    }
    array.Clear();
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.FindKey(4), nullptr);
}

TEST(KeyArrayTest, SortDecidesWhichOfAppendedDuplicatesIsFound) {
    // Three equal keys end as b, c, a under the heap sort (worked by hand), so a lookup finds b.
    v3d_CUtilKeyArray<int, char> array;
    for (char v : {'a', 'b', 'c'}) array.Append(5, v);
    array.Sort();
    EXPECT_EQ(Values(array), "5b5c5a");
    EXPECT_EQ(*array.FindKey(5), 'b');
}

TEST(KeyArrayTest, ValuesDieOnlyAfterTheArrayIsConsistent) {
    struct Probe;
    using Array = v3d_CUtilKeyArray<int, Probe>;
    // On destruction, records the count it sees and checks that every entry left is a live one.
    struct Probe {
        Array* owner = nullptr;
        std::vector<int>* seen = nullptr;
        Probe() = default;
        Probe(Array* o, std::vector<int>* s) : owner(o), seen(s) {}
        Probe(Probe&& other) noexcept : owner(std::exchange(other.owner, nullptr)), seen(other.seen) {}
        Probe& operator=(Probe&& other) noexcept {
            std::swap(owner, other.owner);
            seen = other.seen;
            return *this;
        }
        ~Probe() {
            if (owner == nullptr) return;
            seen->push_back(owner->GetCount());
            for (const auto& e : *owner) EXPECT_NE(e.value.owner, nullptr);
        }
    };
    std::vector<int> seen;
    Array array;
    for (int key = 0; key < 4; ++key) array.Insert(key, Probe(&array, &seen));
    array.RemoveAt(1);
    EXPECT_EQ(seen, std::vector<int>{3});
    array.Clear();
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0}));
}
