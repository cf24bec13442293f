#include "util/cont/tree.h"

#include <memory>
#include <random>
#include <vector>

namespace {

struct IdNode : v3d_CUtilTreeNode {
    explicit IdNode(int i = 0) : id(i) {}
    int id;
};

int Id(const v3d_CUtilTreeNode* node) {
    return static_cast<const IdNode*>(node)->id;
}

// Checks links, owner, balance and size of a subtree against a recount; answers its height and
// appends its ids in order.
int CheckSubtree(const v3d_CUtilTree& tree, const v3d_CUtilTreeNode* node, const v3d_CUtilTreeNode* parent,
                 std::vector<int>& inOrder) {
    if (node == nullptr) return 0;
    EXPECT_EQ(node->GetParent(), parent) << Id(node);
    EXPECT_EQ(node->GetTree(), &tree) << Id(node);
    const int before = static_cast<int>(inOrder.size());
    const int left = CheckSubtree(tree, node->GetLeft(), node, inOrder);
    inOrder.push_back(Id(node));
    const int right = CheckSubtree(tree, node->GetRight(), node, inOrder);
    EXPECT_EQ(node->GetBalance(), right - left) << Id(node);
    EXPECT_LE(std::abs(right - left), 1) << Id(node);
    EXPECT_EQ(node->GetSize(), static_cast<int>(inOrder.size()) - before) << Id(node);
    return 1 + std::max(left, right);
}

// The ids along the list, after checking that the tree agrees with it in every respect.
std::vector<int> CheckedIds(const v3d_CUtilTree& tree) {
    std::vector<int> inOrder;
    CheckSubtree(tree, tree.GetRoot(), nullptr, inOrder);
    std::vector<int> listed;
    const v3d_CUtilTreeNode* prev = nullptr;
    for (const v3d_CUtilTreeNode* n = tree.GetFirst(); n != nullptr; prev = n, n = n->GetNext()) {
        EXPECT_EQ(n->GetPrev(), prev);
        listed.push_back(Id(n));
    }
    EXPECT_EQ(tree.GetLast(), prev);
    EXPECT_EQ(listed, inOrder);
    EXPECT_EQ(tree.GetCount(), static_cast<int>(listed.size()));
    return listed;
}

void ExpectDetached(const v3d_CUtilTreeNode& node) {
    EXPECT_FALSE(node.IsLinked());
    EXPECT_EQ(node.GetPrev(), nullptr);
    EXPECT_EQ(node.GetNext(), nullptr);
    EXPECT_EQ(node.GetParent(), nullptr);
    EXPECT_EQ(node.GetLeft(), nullptr);
    EXPECT_EQ(node.GetRight(), nullptr);
    EXPECT_EQ(node.GetBalance(), 0);
    EXPECT_EQ(node.GetSize(), 0);
}

}  // namespace

TEST(TreeTest, AscendingAppendsStayBalancedAndIndexable) {
    std::vector<IdNode> nodes(1000);
    v3d_CUtilTree tree;
    for (int i = 0; i < 1000; ++i) {
        nodes[i].id = i + 1;
        tree.InsertBefore(nullptr, &nodes[i]);
    }
    std::vector<int> expected(1000);
    for (int i = 0; i < 1000; ++i) expected[i] = i + 1;
    EXPECT_EQ(CheckedIds(tree), expected);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(Id(tree.GetAt(i)), i + 1);
        ASSERT_EQ(tree.IndexOf(&nodes[i]), i);
    }
    EXPECT_EQ(tree.GetAt(-1), nullptr);
    EXPECT_EQ(tree.GetAt(1000), nullptr);
    EXPECT_EQ(tree.IndexOf(nullptr), -1);
    IdNode stranger;
    EXPECT_EQ(tree.IndexOf(&stranger), -1);
}

TEST(TreeTest, RemovingAnyPositionLeavesAValidTree) {
    // Every position of every tree up to 40 nodes: leaves, roots, nodes with one child and with two.
    for (int n = 1; n <= 40; ++n) {
        for (int removed = 0; removed < n; ++removed) {
            std::vector<IdNode> nodes(n);
            v3d_CUtilTree tree;
            for (int i = 0; i < n; ++i) {
                nodes[i].id = i;
                tree.InsertBefore(nullptr, &nodes[i]);
            }
            tree.Remove(&nodes[removed]);
            ExpectDetached(nodes[removed]);
            std::vector<int> expected;
            for (int i = 0; i < n; ++i)
                if (i != removed) expected.push_back(i);
            ASSERT_EQ(CheckedIds(tree), expected) << n << " nodes, removed " << removed;
        }
    }
}

TEST(TreeTest, RandomInsertsAndRemovesMatchAPlainSequence) {
    std::mt19937 random(1234);
    std::vector<std::unique_ptr<IdNode>> pool;
    v3d_CUtilTree tree;
    std::vector<int> model;
    for (int step = 0; step < 3000; ++step) {
        const bool insert = model.empty() || random() % 3 != 0;
        if (insert) {
            const int at = static_cast<int>(random() % (model.size() + 1));
            pool.push_back(std::make_unique<IdNode>(step));
            if (random() % 2 == 0) {
                tree.InsertBefore(tree.GetAt(at), pool.back().get());
            } else {
                tree.Insert(tree.GetAt(at - 1), tree.GetAt(at), pool.back().get());
            }
            model.insert(model.begin() + at, step);
        } else {
            const int at = static_cast<int>(random() % model.size());
            tree.Remove(tree.GetAt(at));
            model.erase(model.begin() + at);
        }
        if (step % 50 == 0) {
            ASSERT_EQ(CheckedIds(tree), model) << "step " << step;
        }
    }
    EXPECT_EQ(CheckedIds(tree), model);
}

TEST(TreeTest, NodesMoveBetweenTreesAndForeignPositionsAppend) {
    IdNode a(1), b(2), c(3), x(9);
    v3d_CUtilTree mine;
    v3d_CUtilTree other;
    mine.InsertBefore(nullptr, &a);
    mine.InsertBefore(nullptr, &b);
    other.InsertBefore(nullptr, &x);
    mine.InsertBefore(&x, &c);  // x is not in this tree
    EXPECT_EQ(CheckedIds(mine), (std::vector<int>{1, 2, 3}));

    other.InsertBefore(nullptr, &a);  // moves
    EXPECT_EQ(CheckedIds(mine), (std::vector<int>{2, 3}));
    EXPECT_EQ(CheckedIds(other), (std::vector<int>{9, 1}));

    mine.Insert(&b, &c, &b);  // equal to a neighbour
    mine.Insert(nullptr, nullptr, nullptr);
    mine.Remove(&x);  // another tree's node
    EXPECT_EQ(CheckedIds(mine), (std::vector<int>{2, 3}));
    EXPECT_EQ(CheckedIds(other), (std::vector<int>{9, 1}));

    // Neighbours that are not adjacent: the next one decides, the order survives.
    IdNode d(4);
    mine.InsertBefore(nullptr, &d);
    IdNode e(5);
    mine.Insert(&b, &d, &e);
    EXPECT_EQ(CheckedIds(mine), (std::vector<int>{2, 3, 5, 4}));
}

TEST(TreeTest, ResetTakeOverAndDestructionLeaveNoDanglingLinks) {
    std::vector<IdNode> nodes(5);
    for (int i = 0; i < 5; ++i) nodes[i].id = i;
    v3d_CUtilTree target;
    {
        v3d_CUtilTree source;
        for (int i = 0; i < 4; ++i) source.InsertBefore(nullptr, &nodes[i]);
        target.InsertBefore(nullptr, &nodes[4]);
        target.TakeOver(source);
        ExpectDetached(nodes[4]);
        EXPECT_EQ(CheckedIds(source), std::vector<int>{});
        nodes[1].Unlink();
        ExpectDetached(nodes[1]);
    }
    EXPECT_EQ(CheckedIds(target), (std::vector<int>{0, 2, 3}));
    {
        IdNode transient(7);
        target.InsertBefore(&nodes[2], &transient);
        EXPECT_EQ(CheckedIds(target), (std::vector<int>{0, 7, 2, 3}));
    }
    EXPECT_EQ(CheckedIds(target), (std::vector<int>{0, 2, 3}));
    target.Reset();
    for (const IdNode& n : nodes) ExpectDetached(n);
    {
        v3d_CUtilTree dying;
        dying.InsertBefore(nullptr, &nodes[0]);
    }
    ExpectDetached(nodes[0]);
    nodes[0].Unlink();
}
