/*
 * Checks a queue of values and a queue of counted pointers for order, indexing from the front,
 * bulk removal and the errors raised on bad access. `Thrown` runs an operation and hands back the
 * message it threw, so a test can compare its code, text and arguments. The pointer test keeps its
 * own reference to the items, which lets it read their counts after the queue has let go.
 */
#include "util/cont/deque.h"

#include <string>
#include <vector>

#include "util/base/str.h"

namespace {

struct Item : v3d_CUtilPtrBase {
    explicit Item(int id) : id(id) {}
    int id;
};

// `ADD_FAILURE` records the failure and goes on, because `FAIL` returns without a value and cannot
// be used in a function that returns one. The caller then compares an empty message.
template <class F>
v3d_CUtilMsg Thrown(F&& f) {
    try {
        f();
    } catch (const v3d_CUtilMsg& e) {
        return e;
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
}

}  // namespace

// 100 items go in and 50 come out, in the order 0, 0b, 1, 1b and so on. Item 49 is therefore
// "24b", the front is item 50, "25", and dropping ten more brings up "30".
TEST(DequeTest, IsFirstInFirstOutAndIndexedFromTheFront) {
    v3d_CUtilDeque<v3d_CUtilStr> q;
    std::vector<std::string> taken;
    for (int round = 0; round < 50; ++round) {
        q.PushBack(v3d_CUtilStr(std::to_string(round)));
        q.PushBack(v3d_CUtilStr(std::to_string(round) + "b"));
        taken.emplace_back(q.TakeFront().View());
    }
    EXPECT_EQ(q.GetCount(), 50);
    EXPECT_EQ(taken[0], "0");
    EXPECT_EQ(taken[1], "0b");
    EXPECT_EQ(taken[49], "24b");
    EXPECT_EQ(q.RefFront(), "25");
    EXPECT_EQ(q[1], "25b");
    EXPECT_EQ(q.GetBack(), "49b");
    EXPECT_EQ(q.PopFront(10), 10);
    EXPECT_EQ(q.RefFront(), "30");
    // Asking for more than there is removes the rest and returns how many that was.
    EXPECT_EQ(q.PopFront(1000), 40);
    EXPECT_TRUE(q.IsEmpty());
    q.PushBack(v3d_CUtilStr("again"));
    q.Clear();
    EXPECT_TRUE(q.IsEmpty());
}

// On an empty queue the reported index is 0 for the front operations and -1, count - 1, for
// `GetBack`. Plain `PopFront()` throws here, while an explicit count of 0 further down removes
// nothing and returns 0.
TEST(DequeTest, ReadingOrPoppingWhatIsNotThereThrowsNamingTheOperation) {
    v3d_CUtilDeque<int> q;
    const struct {
        const char* function;
        int index;
    } cases[] = {{"PopFront", 0}, {"RefFront", 0}, {"GetBack", -1}, {"operator[]", 0}};
    for (const auto& c : cases) {
        const std::string_view f = c.function;
        const v3d_CUtilMsg e = Thrown([&] {
            if (f == "PopFront") q.PopFront();
            if (f == "RefFront") q.RefFront();
            if (f == "GetBack") q.GetBack();
            if (f == "operator[]") q[0];
        });
        EXPECT_EQ(e.m_Code, "util/cont/util_deque.idx_out_of_range");
        EXPECT_EQ(e.m_Text,
                  "Deque of element type \"[0]\". Function \"[1]\". Containing [2] elements. Index [3] is out of "
                  "range.");
        EXPECT_EQ(e.GetArg(0), "int");
        EXPECT_EQ(e.GetArg(1), c.function);
        EXPECT_EQ(e.GetArg(2), "0");
        EXPECT_EQ(e.GetArg(3), std::to_string(c.index));
    }
    q.PushBack(5);
    EXPECT_EQ(Thrown([&] { q[1]; }).GetArg(3), "1");
    EXPECT_EQ(Thrown([&] { q[-1]; }).GetArg(2), "1");
    EXPECT_EQ(q.PopFront(0), 0);
    EXPECT_EQ(q[0], 5);
}

TEST(PtrDequeTest, KeepsOrderAndCountsAcrossManyPushesAndPops) {
    v3d_CUtilPtrDeque<Item> q;
    std::vector<v3d_CUtilPtr<Item>> items;
    for (int i = 0; i < 20; ++i) items.emplace_back(new Item(i));
    int front = 0;
    // Two items leave after every third push, at i = 2, 5, 8, 11, 14 and 17, so `front` ends at 12
    // and 8 items remain. Items 0 to 11 are then held by `items` alone, the others by the queue
    // too.
    for (int i = 0; i < 20; ++i) {
        q.PushBack(items[static_cast<std::size_t>(i)].Get());
        if (i % 3 == 2) {
            q.PopFront(2);
            front += 2;
        }
    }
    EXPECT_EQ(q.GetCount(), 20 - front);
    EXPECT_EQ(q.GetFront()->id, front);
    for (int i = 0; i < q.GetCount(); ++i) EXPECT_EQ(q[i]->id, front + i);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(items[static_cast<std::size_t>(i)]->GetRefCount(), i < front ? 1 : 2);
    q.RemoveAll();
    EXPECT_EQ(items[19]->GetRefCount(), 1);

    const v3d_CUtilMsg e = Thrown([&] { q.GetFront(); });
    EXPECT_EQ(e.m_Code, "util/cont/util_deque.idx_out_of_range");
    EXPECT_EQ(e.m_Text, "Deque of pointers. Function \"[1]\". Containing [2] elements. Index [3] is out of range.");
    EXPECT_EQ(e.GetArg(1), "GetFront");
    EXPECT_EQ(e.GetArg(2), "0");
    EXPECT_EQ(e.GetArg(3), "0");
}
