// What the tests of the spatial tree check about a whole tree: its invariants, recomputed from scratch,
// and the entries a walk must find, by brute force over the entries themselves.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <set>
#include <vector>

#include "eng/interf/bound_test_std.h"
#include "eng/interf/enum_job_std.h"
#include "eng/space/fractal_tree.h"
#include "eng/space/tree_enum.h"
#include "util/mem/mem_stack.h"

namespace {

// Walks a whole tree from its root and recomputes bottom-up what the tree stores about itself.
// CheckTree starts CheckNode at the root; CheckNode recurses through the child nodes and hands
// each node's entry heap to CheckHeap. Both return the totals of their subtree, which the caller
// merges into its own before comparing them with the stored summaries. One handle set and one
// entry list are passed through the whole recursion, so a handle shared by a node and an entry
// also fails. Mismatches are mostly recorded with EXPECT, so one run can report several. Walk is
// separate: it runs the real enumeration and returns the ids it collected.
struct TreeTotals {
    v3d_CEngFractalBounds bounds = v3d_CEngFractalBounds::Empty();
    v3d_CEngFractalKinds kinds;
    int count = 0;
};

// The entries of a heap subtree, checking links and summaries on the way.
inline TreeTotals CheckHeap(const v3d_CEngEmpFractalEntry& e, const v3d_CEngEmpFractalNode& node,
                            std::set<v3d_EngTreeHandle>& handles, std::vector<const v3d_CEngEmpFractalEntry*>& out) {
    TreeTotals totals;
    totals.bounds = e.GetWorldBox();
    totals.kinds = v3d_CEngFractalKinds::Of(e.GetKindMask());
    totals.count = 1;
    EXPECT_EQ(e.GetNode(), &node);
    EXPECT_TRUE(handles.insert(e.GetHandle()).second) << "entry handle " << e.GetHandle() << " is unique";
    EXPECT_NE(e.GetHandle(), 0u);
    // Appended before the children, so the list is in pre-order, unlike the list from PostOrder.
    out.push_back(&e);
    for (const v3d_CEngEmpFractalEntry* child : {e.GetHeapLeft(), e.GetHeapRight()}) {
        if (child == nullptr) continue;
        EXPECT_EQ(child->GetHeapParent(), &e);
        const TreeTotals sub = CheckHeap(*child, node, handles, out);
        totals.bounds.Widen(sub.bounds);
        totals.kinds.Add(sub.kinds);
        totals.count += sub.count;
    }
    // Compared after both children are merged, so the stored count includes the entry itself: an
    // entry with two leaf children must say 1 + 1 + 1 = 3.
    EXPECT_EQ(e.GetHeapCount(), totals.count);
    EXPECT_TRUE(e.GetHeapBounds() == totals.bounds);
    EXPECT_TRUE(e.GetHeapKinds() == totals.kinds);
    return totals;
}

// The entries of a heap subtree in post-order, the order of a node's packed items.
inline void PostOrder(const v3d_CEngEmpFractalEntry* e, std::vector<const v3d_CEngEmpFractalEntry*>& out) {
    // Null stands for a missing child as well as for a node without entries. An entry A with left
    // B and right C gives B, C, A.
    if (e == nullptr) return;
    PostOrder(e->GetHeapLeft(), out);
    PostOrder(e->GetHeapRight(), out);
    out.push_back(e);
}

// A packed node's items copy its entries in heap post-order; only a node of many entries goes without.
inline void CheckItems(const v3d_CEngEmpFractalNode& node) {
    std::vector<const v3d_CEngEmpFractalEntry*> entries;
    // A node without entries yields an empty list here, so it passes only as a packed node with
    // zero items.
    PostOrder(node.GetEntries(), entries);
    if (!node.IsPacked()) {
        EXPECT_GT(static_cast<int>(entries.size()), v3d_CEngEmpFractalMgr::kPackedEntries)
            << "an unpacked node is large";
        return;
    }
    const std::span<const v3d_CEngFractalItem> items = node.GetItems();
    // ASSERT leaves this function on a size mismatch, which keeps the loop below from indexing
    // past the shorter list; the caller carries on.
    ASSERT_EQ(items.size(), entries.size()) << "a packed node holds an item per entry";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const v3d_CEngEmpFractalEntry& e = *entries[i];
        EXPECT_TRUE(items[i].handle == e.GetHandle() && items[i].userId == e.GetUserId() &&
                    items[i].kindMask == e.GetKindMask() && items[i].center == e.GetCenter() &&
                    items[i].halfExtents == e.GetHalfExtents() && items[i].rotation == e.GetRotation())
            << "item " << i << " copies entry " << e.GetHandle();
    }
}

// The placement cell an entry must live in.
inline v3d_CEngFractalCell PlacementOf(const v3d_CEngEmpFractalEntry& e) {
    // The box corners are scaled per axis before the cell is computed, so node cells are compared
    // in scaled coordinates, not world ones.
    const float* s = v3d_CEngEmpFractalMgr::kPlacementScale;
    const v3d_EngVec3f lo{e.GetWorldBox().min.x * s[0], e.GetWorldBox().min.y * s[1], e.GetWorldBox().min.z * s[2]};
    const v3d_EngVec3f hi{e.GetWorldBox().max.x * s[0], e.GetWorldBox().max.y * s[1], e.GetWorldBox().max.z * s[2]};
    v3d_CEngFractalCell cell;
    EXPECT_TRUE(v3d_EngFractalPlacementCell(lo, hi, cell));
    return cell;
}

inline TreeTotals CheckNode(const v3d_CEngEmpFractalNode& node, std::set<v3d_EngTreeHandle>& handles, int& nodes,
                            std::vector<const v3d_CEngEmpFractalEntry*>& out) {
    ++nodes;
    EXPECT_TRUE(handles.insert(node.GetHandle()).second) << "node handle " << node.GetHandle() << " is unique";
    CheckItems(node);
    TreeTotals totals;
    if (node.GetEntries() != nullptr) {
        EXPECT_EQ(node.GetEntries()->GetHeapParent(), nullptr);
        // The list already holds entries of nodes visited earlier. With 4 in it and a heap of 3,
        // the loop checks indices 4 to 6 against this node's cell.
        const std::size_t first = out.size();
        totals = CheckHeap(*node.GetEntries(), node, handles, out);
        for (std::size_t i = first; i < out.size(); ++i) {
            EXPECT_TRUE(PlacementOf(*out[i]) == node.GetCell()) << "entry lies in its placement cell";
        }
    } else {
        EXPECT_TRUE(node.GetLow() != nullptr && node.GetHigh() != nullptr) << "an empty node joins two";
    }
    const v3d_CEngFractalCell& cell = node.GetCell();
    const int a = v3d_EngFractalAxisIndex(cell.splitAxis);
    // Halves may touch the middle: in a cell from 0 to 8 along the split axis, a low child may end
    // at 4 and a high child may start at 4.
    const float mid = cell.GetCentre()[a];
    for (const v3d_CEngEmpFractalNode* child : {node.GetLow(), node.GetHigh()}) {
        if (child == nullptr) continue;
        EXPECT_EQ(child->GetParent(), &node);
        EXPECT_TRUE(cell.Contains(child->GetCell())) << "a child's cell lies in its parent's";
        if (child == node.GetLow()) {
            EXPECT_LE(child->GetCell().max[a], mid) << "the low child lies in the low half";
        } else {
            EXPECT_GE(child->GetCell().min[a], mid) << "the high child lies in the high half";
        }
        const TreeTotals sub = CheckNode(*child, handles, nodes, out);
        totals.bounds.Widen(sub.bounds);
        totals.kinds.Add(sub.kinds);
        totals.count += sub.count;
    }
    // By now the totals cover the node's own entries and both child subtrees; a node without
    // entries started from empty bounds.
    EXPECT_TRUE(node.GetContent() == totals.bounds) << "content summary";
    EXPECT_TRUE(node.GetKinds() == totals.kinds) << "kind summary";
    return totals;
}

// Checks every invariant and answers the entries in the tree.
inline std::vector<const v3d_CEngEmpFractalEntry*> CheckTree(const v3d_CEngEmpFractalMgr& tree) {
    std::vector<const v3d_CEngEmpFractalEntry*> entries;
    std::set<v3d_EngTreeHandle> handles;
    int nodes = 0;
    if (tree.GetRoot() != nullptr) {
        EXPECT_EQ(tree.GetRoot()->GetParent(), nullptr);
        CheckNode(*tree.GetRoot(), handles, nodes, entries);
    }
    // Nodes are counted as they are reached from the root, so a live node that is no longer linked
    // shows up as a difference. Without a root both counts must be 0.
    EXPECT_EQ(nodes, tree.GetLiveNodeCount());
    EXPECT_EQ(static_cast<int>(entries.size()), tree.GetEntryCount());
    return entries;
}

// The ids a standard job with these tests collects under the kind mask, in walk order.
inline std::vector<int> Walk(const v3d_CEngEmpFractalMgr& tree, std::span<v3d_CEngBoundTest* const> tests,
                             std::uint32_t mask) {
    v3d_CUtilMemStackStd stack;
    v3d_CUtilMemStackFrame frame(stack);
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStd job(stack, tests, &ids);
    v3d_CEngEmpEnum walk;
    walk.Run(&tree, job, mask);
    // The ids are copied into the returned vector before the job, the array, the frame and the
    // stack are destroyed.
    return {ids.begin(), ids.end()};
}

}  // namespace
