#include "util/cont/map.h"

#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/set.h"

#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

template <class Map>
std::string Dump(const Map& map) {
    std::string out;
    for (const auto& node : map) out += node.key + "=" + node.value + " ";
    return out;
}

struct Target : v3d_CUtilEyeBase {};

}  // namespace

TEST(MapTest, StringKeysFindOnlyEqualTextsAndBoundInByteOrder) {
    v3d_CUtilMap<std::string, std::string> map;
    map.Insert("abc", "1");
    map.Insert("b", "2");
    map.Insert("\xE4", "3");  // a high byte sorts after every ASCII letter
    map.Insert("", "4");
    EXPECT_EQ(Dump(map), "=4 abc=1 b=2 \xE4=3 ");
    EXPECT_NE(map.Find("abc"), nullptr);
    EXPECT_EQ(map.FindStrKey("abc")->value, "1");
    EXPECT_EQ(map.Find("ab"), nullptr);
    EXPECT_EQ(map.Find("abcd"), nullptr);
    EXPECT_EQ(map.LowerBound("abd")->key, "b");
    EXPECT_EQ(map.LowerBound("\xFF"), nullptr);
    EXPECT_EQ(map.Before("abd")->key, "abc");
    EXPECT_EQ(map.Before("\xFF")->key, "\xE4");
    EXPECT_EQ(map.Before(""), nullptr);
    EXPECT_EQ(map.GetLast()->key, "\xE4");
    EXPECT_EQ(map.GetOrDefault("b", "none"), "2");
    EXPECT_EQ(map.GetOrDefault("c", "none"), "none");
}

TEST(MapTest, SharedStringKeysFindOnlyTheSameBytes) {
    v3d_CUtilMap<v3d_CUtilStr, int> map;
    map.Insert("abc", 1);
    map.Insert("b", 2);
    EXPECT_EQ(map.FindStrKey(v3d_CUtilStr("abc"))->value, 1);
    EXPECT_EQ(map.Find(v3d_CUtilStr("ab")), nullptr);
    EXPECT_EQ(map.LowerBound(v3d_CUtilStr("abd"))->key, "b");

    // Texts that differ only behind a zero byte order as equal, yet each is its own key.
    const v3d_CUtilStr cut(std::string_view("ab\0c", 4));
    const v3d_CUtilStr other(std::string_view("ab\0d", 4));
    EXPECT_FALSE(map.Insert(cut, 3));
    EXPECT_FALSE(map.Insert(other, 4));
    EXPECT_FALSE(map.Insert(v3d_CUtilStr("ab"), 5));
    EXPECT_TRUE(map.Insert(cut, 6));
    EXPECT_EQ(map.GetCount(), 5);
    EXPECT_EQ(*map.FindValue(cut), 6);
    EXPECT_EQ(*map.FindValue(other), 4);
    EXPECT_EQ(*map.FindValue(v3d_CUtilStr("ab")), 5);
    EXPECT_TRUE(map.Erase(other));
    EXPECT_EQ(*map.FindValue(cut), 6);
}

TEST(MapTest, InsertionsAnswerWhetherTheKeyWasPresent) {
    v3d_CUtilMap<int, std::string> map;
    EXPECT_FALSE(map.Insert(1, "a"));
    EXPECT_TRUE(map.Insert(1, "b"));        // replaces
    EXPECT_TRUE(map.InsertUnique(1, "c"));  // keeps
    EXPECT_FALSE(map.InsertUnique(2, "d"));
    bool wasPresent = true;
    map.FindOrInsert(3, &wasPresent)->value = "e";
    EXPECT_FALSE(wasPresent);
    map[4] += "f";
    map[4] += "g";
    EXPECT_EQ(map.GetCount(), 4);
    EXPECT_EQ(*map.FindValue(1), "b");
    EXPECT_EQ(*map.FindValue(2), "d");
    EXPECT_EQ(*map.FindValue(3), "e");
    EXPECT_EQ(*map.FindValue(4), "fg");
    EXPECT_TRUE(map.Erase(2));
    EXPECT_FALSE(map.Erase(2));
    EXPECT_EQ(map.FindValue(2), nullptr);
    EXPECT_EQ(map.GetCount(), 3);
}

TEST(MapTest, EqualKeysStayInInsertionOrder) {
    v3d_CUtilMap<int, std::string> map;
    const std::pair<int, const char*> entries[] = {{2, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {2, "e"}, {1, "f"}};
    for (const auto& [key, value] : entries) map.InsertMulti(key, value);
    std::string all;
    for (const auto& node : map) all += std::to_string(node.key) + node.value;
    EXPECT_EQ(all, "1b1f2a2c2e3d");
    std::string twos;
    for (const auto& node : map.EqualRange(2)) twos += node.value;
    EXPECT_EQ(twos, "ace");
    EXPECT_TRUE(map.EqualRange(4).empty());
    EXPECT_EQ(map.Find(2)->value, "a");
    EXPECT_TRUE(map.Erase(2));
    EXPECT_EQ(map.Find(2)->value, "c");
}

TEST(MapTest, AgreesWithTheStandardMapUnderRandomUse) {
    std::mt19937 random(99);
    v3d_CUtilMap<int, int> map;
    std::map<int, int> reference;
    for (int step = 0; step < 5000; ++step) {
        const int key = static_cast<int>(random() % 300);
        switch (random() % 3) {
            case 0: EXPECT_EQ(map.Insert(key, step), !reference.insert_or_assign(key, step).second); break;
            case 1: EXPECT_EQ(map.Erase(key), reference.erase(key) == 1); break;
            default: {
                auto* bound = map.LowerBound(key);
                auto it = reference.lower_bound(key);
                ASSERT_EQ(bound == nullptr, it == reference.end());
                if (bound != nullptr) {
                    EXPECT_EQ(bound->key, it->first);
                }
            }
        }
    }
    ASSERT_EQ(map.GetCount(), static_cast<int>(reference.size()));
    int i = 0;
    for (const auto& [key, value] : reference) {
        const auto* node = map.GetAt(i);
        ASSERT_EQ(node->key, key);
        EXPECT_EQ(node->value, value);
        EXPECT_EQ(map.IndexOf(node), i);
        ++i;
    }
    // Walking backwards from the end reaches the same nodes.
    auto back = map.end();
    for (auto it = reference.rbegin(); it != reference.rend(); ++it) EXPECT_EQ((--back)->key, it->first);
    EXPECT_EQ(back, map.begin());
}

TEST(MapTest, NodesStayPutWhileOthersComeAndGo) {
    v3d_CUtilMap<int, int> map;
    map.Insert(501, 1);
    auto* node = map.Find(501);
    for (int i = 0; i < 1000; ++i) map.Insert(i, i);
    for (int i = 0; i < 1000; i += 2) map.Erase(i);
    EXPECT_EQ(map.Find(501), node);
    EXPECT_EQ(node->value, 501);
    EXPECT_EQ(map.IndexOf(node), 250);
}

TEST(MapTest, RemoveAllClearsEveryEyeValueAndFreesEveryNode) {
    Target a;
    Target b;
    v3d_CUtilMap<std::string, v3d_CUtilEye<Target>> map;
    map.Insert("x", &a);
    map.Insert("y", &b);
    map.Insert("z", &a);
    map.Insert("x", &b);  // re-targets the stored eye
    EXPECT_EQ(map.FindValue("x")->Get(), &b);
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_FALSE(a.HasEyes());
    EXPECT_FALSE(b.HasEyes());
}

TEST(MapTest, ValueDestructorsSeeAConsistentMap) {
    struct Value;
    using Map = v3d_CUtilMap<int, Value>;
    // When it dies, erases the next key and checks that the map no longer holds its own node.
    struct Value {
        Map* map = nullptr;
        int key = 0;
        std::vector<int>* log = nullptr;
        ~Value() {
            if (map == nullptr) return;
            log->push_back(key);
            EXPECT_EQ(map->Find(key), nullptr);
            EXPECT_EQ(map->GetTree().IndexOf(map->GetFirst()), map->IsEmpty() ? -1 : 0);
            map->Erase(key + 1);
        }
    };
    std::vector<int> log;
    {
        Map map;
        for (int key = 0; key < 6; ++key) {
            Value& v = map.FindOrInsert(key)->value;
            v.map = &map;
            v.key = key;
            v.log = &log;
        }
        map.Erase(3);  // cascades: 3 takes 4, which takes 5
        EXPECT_EQ(log, (std::vector<int>{3, 4, 5}));
        EXPECT_EQ(map.GetCount(), 3);
    }
    EXPECT_EQ(log, (std::vector<int>{3, 4, 5, 0, 1, 2}));
}

TEST(MapTest, CopiesAreDeepAndMovesKeepTheNodes) {
    auto* counted = new v3d_CUtilMap<int, std::string>;
    v3d_CUtilPtr<v3d_CUtilMap<int, std::string>> hold(counted);
    counted->Insert(1, "a");
    counted->Insert(2, "b");
    v3d_CUtilMap<int, std::string> copy(*counted);
    EXPECT_EQ(copy.GetRefCount(), 0);
    copy.Insert(1, "changed");
    EXPECT_EQ(*counted->FindValue(1), "a");
    auto* node = copy.Find(2);
    v3d_CUtilMap<int, std::string> moved(std::move(copy));
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(moved.Find(2), node);
    EXPECT_EQ(moved.IndexOf(node), 1);
    copy = moved;
    moved = std::move(copy);
    EXPECT_EQ(moved.Find(2), moved.GetLast());
    EXPECT_EQ(*moved.FindValue(1), "changed");
}

TEST(SetTest, InsertAndEraseAnswerWhetherTheKeyWasPresent) {
    v3d_CUtilSet<short> set;
    EXPECT_FALSE(set.InsertUnique(3));
    EXPECT_TRUE(set.InsertUnique(3));
    EXPECT_FALSE(set.InsertUnique(-2));
    EXPECT_FALSE(set.InsertUnique(7));
    std::vector<short> keys(set.begin(), set.end());
    EXPECT_EQ(keys, (std::vector<short>{-2, 3, 7}));
    EXPECT_TRUE(set.Erase(3));
    EXPECT_FALSE(set.Erase(3));
    EXPECT_FALSE(set.Contains(3));
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(*std::prev(set.end()), 7);
}

TEST(SetTest, GetSharedAnswersTheStoredCopy) {
    v3d_CUtilSet<std::string> pool;
    const std::string& first = pool.GetShared(std::string("name"));
    const std::string& again = pool.GetShared(std::string("na") + "me");
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(pool.GetCount(), 1);
    EXPECT_NE(&pool.GetShared("other"), &first);
    EXPECT_EQ(pool.GetCount(), 2);
}

TEST(SetTest, StringPoolSharesOneBlockPerText) {
    v3d_CUtilSet<v3d_CUtilStr> pool;
    const v3d_CUtilStr first = pool.GetShared(v3d_CUtilStr(std::string_view("actor")));
    const v3d_CUtilStr second = pool.GetShared(v3d_CUtilStr(std::string_view("actor")));
    EXPECT_TRUE(first.SharesBlockWith(second));
    EXPECT_TRUE(pool.InsertUnique("actor"));
    EXPECT_TRUE(pool.Erase("actor"));
    EXPECT_FALSE(pool.Erase("actor"));
    EXPECT_EQ(first, "actor");  // the copies outlive the pool's own
}

TEST(SetTest, PointerKeysOrderByAddress) {
    int values[3] = {};
    v3d_CUtilSet<int*> set;
    for (int* p : {&values[2], &values[0], &values[1]}) set.InsertUnique(p);
    std::vector<int*> keys(set.begin(), set.end());
    EXPECT_EQ(keys, (std::vector<int*>{&values[0], &values[1], &values[2]}));

    v3d_CUtilSet<v3d_CUtilPtr<v3d_CUtilPtrBase>> counted;
    auto* object = new v3d_CUtilPtrBase;
    counted.InsertUnique(object);
    EXPECT_TRUE(counted.InsertUnique(object));
    EXPECT_EQ(object->GetRefCount(), 1);
    counted.RemoveAll();  // releases the last reference
}
