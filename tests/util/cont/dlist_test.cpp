/*
 * Checks a linked list whose nodes belong to the caller and are only linked in by address. `Ids`
 * reads a list's order and verifies its links, last node and count on the way, so an order
 * comparison also tests the bookkeeping. The tests cover moving nodes within and between lists,
 * taking over a whole list, and either side dying first. A node is in one list at a time, and
 * adding it to another removes it from the first.
 */
#include "util/cont/dlist.h"

#include <memory>
#include <vector>

namespace {

// Owner ids of the list, front to back, after checking every link against a backward walk.
std::vector<std::intptr_t> Ids(const v3d_CUtilDList& list) {
    std::vector<std::intptr_t> forward;
    const v3d_CUtilDListNode* prev = nullptr;
    for (const v3d_CUtilDListNode& node : list) {
        EXPECT_EQ(node.GetList(), &list);
        EXPECT_EQ(node.GetPrev(), prev);
        forward.push_back(node.GetOwnerId());
        prev = &node;
    }
    EXPECT_EQ(list.GetLast(), prev);
    EXPECT_EQ(list.GetCount(), static_cast<int>(forward.size()));
    EXPECT_EQ(list.IsEmpty(), forward.empty());
    return forward;
}

// The vector gets its final size at once and must not grow afterwards, since lists keep pointers
// to its nodes.
struct Nodes {
    explicit Nodes(int n) : nodes(n) {
        for (int i = 0; i < n; ++i) nodes[i].SetOwnerId(i);
    }
    v3d_CUtilDListNode& operator[](int i) { return nodes[i]; }
    std::vector<v3d_CUtilDListNode> nodes;
};

using Order = std::vector<std::intptr_t>;

}  // namespace

TEST(DListTest, AppendAndPushFrontMoveNodesWithinAndBetweenLists) {
    Nodes n(5);
    v3d_CUtilDList a;
    v3d_CUtilDList b;
    for (int i = 0; i < 3; ++i) a.Append(&n[i]);
    EXPECT_EQ(Ids(a), (Order{0, 1, 2}));
    // Node 2 is already last and node 0 already first, so neither call changes the order, and null
    // is ignored. Moving a node must not link it to itself.
    a.Append(&n[2]);
    a.Append(nullptr);
    a.PushFront(&n[0]);
    a.PushFront(nullptr);
    EXPECT_EQ(Ids(a), (Order{0, 1, 2}));
    a.Append(&n[0]);
    EXPECT_EQ(Ids(a), (Order{1, 2, 0}));
    a.PushFront(&n[0]);
    EXPECT_EQ(Ids(a), (Order{0, 1, 2}));
    a.PushFront(&n[1]);
    EXPECT_EQ(Ids(a), (Order{1, 0, 2}));

    // Taking the first, the middle and the last node over into another list.
    b.Append(&n[3]);
    // `a` holds 1, 0, 2 here: node 1 leaves from the front, node 2 then from the back, and node 0
    // as the only one left.
    b.Append(&n[1]);
    EXPECT_EQ(Ids(a), (Order{0, 2}));
    b.PushFront(&n[2]);
    EXPECT_EQ(Ids(a), (Order{0}));
    b.Append(&n[0]);
    EXPECT_EQ(Ids(a), Order{});
    EXPECT_EQ(a.GetFirst(), nullptr);
    EXPECT_EQ(Ids(b), (Order{2, 3, 1, 0}));
    b.PushFront(&n[4]);
    EXPECT_EQ(Ids(b), (Order{4, 2, 3, 1, 0}));
}

TEST(DListTest, UnlinkLeavesTheRestConsistent) {
    const struct {
        int count;
        int removed;
        Order rest;
    } cases[] = {{1, 0, {}}, {3, 0, {1, 2}}, {3, 1, {0, 2}}, {3, 2, {0, 1}}};
    for (const auto& c : cases) {
        Nodes n(c.count);
        v3d_CUtilDList list;
        for (int i = 0; i < c.count; ++i) list.Append(&n[i]);
        n[c.removed].Unlink();
        EXPECT_FALSE(n[c.removed].IsLinked());
        EXPECT_EQ(n[c.removed].GetNext(), nullptr);
        // Unlinking a node that is in no list does nothing, so the count checked by `Ids` drops
        // once only.
        n[c.removed].Unlink();
        EXPECT_EQ(Ids(list), c.rest) << c.count << " nodes, removed " << c.removed;
    }
}

TEST(DListTest, TakeOverMovesEveryNodeAndItsAccounting) {
    Nodes n(5);
    v3d_CUtilDList from;
    v3d_CUtilDList to;
    to.Append(&n[4]);
    for (int i = 0; i < 3; ++i) from.Append(&n[i]);
    // The target's old nodes are released first, so node 4 ends up in no list instead of in front
    // of the new ones.
    to.TakeOver(from);
    EXPECT_FALSE(n[4].IsLinked());
    EXPECT_EQ(Ids(from), Order{});
    EXPECT_EQ(Ids(to), (Order{0, 1, 2}));
    // The node has to know its new list: the count must drop in `to`, from 3 to 2, and stay 0 in
    // `from`.
    n[1].Unlink();
    EXPECT_EQ(Ids(to), (Order{0, 2}));
    EXPECT_EQ(from.GetCount(), 0);

    // Taking over itself must not go through the release step, which would empty the list. Taking
    // over an empty list does empty the target.
    to.TakeOver(to);
    EXPECT_EQ(Ids(to), (Order{0, 2}));
    to.TakeOver(from);
    EXPECT_EQ(Ids(to), Order{});
    EXPECT_FALSE(n[0].IsLinked());
}

TEST(DListTest, ClearAndDestructionLeaveNoDanglingLinks) {
    Nodes n(3);
    {
        v3d_CUtilDList list;
        for (int i = 0; i < 3; ++i) list.Append(&n[i]);
        list.Clear();
        EXPECT_EQ(Ids(list), Order{});
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(n[i].IsLinked());
        // A node released by `Clear` no longer refers to the list, so unlinking it cannot push the
        // count below 0.
        n[1].Unlink();
        EXPECT_EQ(list.GetCount(), 0);
        // Linked again so that the list is destroyed while it still has nodes.
        for (int i = 0; i < 3; ++i) list.Append(&n[i]);
    }
    // The list died first; its former nodes must not reach back into it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(n[i].GetList(), nullptr);
    v3d_CUtilDList list;
    {
        // The opposite order: this node dies between two linked neighbours and must join them up
        // on its way out.
        auto transient = std::make_unique<v3d_CUtilDListNode>();
        list.Append(&n[0]);
        list.Append(transient.get());
        list.Append(&n[1]);
    }
    EXPECT_EQ(Ids(list), (Order{0, 1}));
}

TEST(DListTest, NodeCarriesItsOwner) {
    struct Listener {
        // The node stores the address of its `Listener`, so a listener must not be copied or moved
        // while its node is in use.
        v3d_CUtilDListNode node{this};
        int value = 0;
    };
    Listener first{.value = 1};
    Listener second{.value = 2};
    v3d_CUtilDList list;
    list.Append(&second.node);
    list.Append(&first.node);
    std::vector<int> values;
    for (const v3d_CUtilDListNode& node : list) values.push_back(node.GetOwner<Listener>()->value);
    EXPECT_EQ(values, (std::vector<int>{2, 1}));
}
