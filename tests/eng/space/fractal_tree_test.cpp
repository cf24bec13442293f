// The spatial tree under random insertion, moves and removal, against brute force, and its structure
// in the cases that shape it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "eng/space/fractal_tree.h"
#include "eng/space/tree_checks.h"

namespace {

using Entry = v3d_CEngEmpFractalEntry;

// What brute force remembers of one entry. It has to change together with each Insert and Remove,
// or the comparisons lose their meaning.
struct Box {
    v3d_EngVec3f center;
    v3d_EngQuatf rotation;
    v3d_EngVec3f halfExtents;
    std::uint32_t kind = 0;
    bool inTree = false;
};

// The axis-aligned world box of an oriented box, worked out from the rotation's matrix by hand.
v3d_CEngFractalBounds WorldBox(const Box& b) {
    // The quaternion need not have length 1. RandomBox multiplies it by the square root of a
    // scale, and as the matrix is quadratic in the quaternion's components, a length of sqrt(2)
    // doubles the axes.
    const v3d_CUtilMat3x3<float> r = b.rotation.ToMatrix3();
    v3d_EngVec3f reach;
    for (int i = 0; i < 3; ++i) {
        float sum = 0;
        // The corner farthest along world axis i takes each local axis with the sign that adds to
        // it, hence the absolute values. Half extents (1, 1, 0) turned by 45 degrees about z reach
        // 0.707 + 0.707 = 1.414 on x.
        for (int j = 0; j < 3; ++j) sum += std::fabs(r.At(i, j) * b.halfExtents[j]);
        v3d_EngVecAt(reach, i) = sum;
    }
    return {b.center - reach, b.center + reach};
}

bool Overlaps(const v3d_CEngFractalBounds& w, const v3d_CEngUtilBoundTestBox& q) {
    for (int a = 0; a < 3; ++a) {
        const float c = (w.min[a] + w.max[a]) * 0.5f;
        const float h = (w.max[a] - w.min[a]) * 0.5f;
        // One separating axis is enough to keep two boxes apart. The comparison is strict, so
        // boxes that merely touch do not overlap: centres 3 apart with half sizes 1 and 2 give 3 <
        // 3, which fails.
        if (!(std::fabs(c - q.centre[a]) < q.halfExtents[a] + h)) return false;
    }
    return true;
}

class RandomScene {
public:
    // The tests pass constant seeds, so a failing step comes up again on the next run.
    explicit RandomScene(unsigned seed) : m_rng(seed) {}

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_rng); }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    // Positions on both sides of 0 and at three scales.
    float Coordinate() {
        switch (Pick(3)) {
            case 0: return Uniform(-0.01f, 0.01f);
            case 1: return Uniform(-50, 50);
            default: return Uniform(-1e4f, 1e4f);
        }
    }
    // One extent in ten is 0, which gives flat boxes. The others are 1 to 2 times a power of two
    // from 2^-10 to 2^7, so they run from about 0.001 to 256.
    float Extent() { return Pick(10) == 0 ? 0.0f : std::ldexp(Uniform(1, 2), Pick(18) - 10); }

    Box RandomBox() {
        Box b;
        b.center = {Coordinate(), Coordinate(), Coordinate()};
        b.halfExtents = {Extent(), Extent(), Extent()};
        // A box without any extent is left to the test for point boxes; here it becomes a line
        // along x.
        if (b.halfExtents.IsZero()) b.halfExtents.x = 1;
        const v3d_EngQuatf unit = v3d_EngQuatf::FromAxisAngle({Uniform(-1, 1), Uniform(-1, 1), 0.3f}, Uniform(0, 6));
        const float scales[] = {1, 0.5f, 2, Uniform(0.1f, 3)};
        b.rotation = unit * std::sqrt(scales[Pick(4)]);
        b.kind = 1u << Pick(6);
        if (Pick(4) == 0) b.kind |= 1u << Pick(6);
        return b;
    }

private:
    std::mt19937 m_rng;
};

TEST(FractalTreeTest, RandomInsertMoveAndRemoveMatchBruteForceAndKeepTheInvariants) {
    constexpr int kCount = 300;
    RandomScene scene(17);
    v3d_CEngEmpFractalMgr tree;
    // The tree links the entries themselves, so they live on the heap, where growing the vector
    // does not move them. Declared after the tree, they are destroyed before it.
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<Box> boxes(kCount);
    for (int i = 0; i < kCount; ++i) entries.push_back(std::make_unique<Entry>());
    std::size_t hits = 0;

    // A step takes out or places one random entry, and placing one that is still in the tree moves
    // it. Every 200th step compares the whole state, which makes 20 checks of six queries.
    for (int step = 1; step <= 4000; ++step) {
        const int i = scene.Pick(kCount);
        if (scene.Pick(4) == 0) {
            // The entry may be out of the tree already, as all of them are at first; Remove must
            // then do nothing.
            entries[i]->Remove();
            boxes[i].inTree = false;
        } else {
            boxes[i] = scene.RandomBox();
            boxes[i].inTree = true;
            ASSERT_TRUE(
                tree.Insert(*entries[i], i, boxes[i].center, boxes[i].rotation, boxes[i].halfExtents, boxes[i].kind));
        }
        if (step % 200 != 0) continue;

        SCOPED_TRACE(step);
        const std::vector<const Entry*> found = CheckTree(tree);
        int expectedCount = 0;
        for (const Box& b : boxes) expectedCount += b.inTree ? 1 : 0;
        EXPECT_EQ(static_cast<int>(found.size()), expectedCount);

        for (int q = 0; q < 6; ++q) {
            v3d_CEngUtilBoundTestBox query;
            query.centre = {scene.Coordinate(), scene.Coordinate(), scene.Coordinate()};
            // Reaches run from 2^-4 = 0.0625 to 2^11 = 2048, against positions of up to 10000, so
            // small and large queries both occur.
            const float reach = std::ldexp(1.0f, scene.Pick(16) - 4);
            query.halfExtents = {reach, reach * scene.Uniform(0.5f, 2), reach};
            const std::uint32_t mask = q == 0 ? 0xFFFFFFFFu : (1u << scene.Pick(6)) | (1u << scene.Pick(6));
            v3d_CEngBoundTest* tests[] = {&query};
            const std::vector<int> walked = Walk(tree, tests, mask);

            // A multiset keeps duplicates, so an entry that the walk reports twice makes the
            // comparison fail.
            std::multiset<int> expected;
            for (int k = 0; k < kCount; ++k) {
                if (boxes[k].inTree && (boxes[k].kind & mask) != 0 && Overlaps(WorldBox(boxes[k]), query))
                    expected.insert(k);
            }
            EXPECT_EQ(std::multiset<int>(walked.begin(), walked.end()), expected) << "query " << q;
            if (q == 0) {
                // Laying the nodes out anew changes no walk, not even its order.
                tree.Relayout();
                CheckTree(tree);
                EXPECT_EQ(Walk(tree, tests, mask), walked);
            }
            hits += expected.size();
        }
    }
    EXPECT_GT(hits, 300u) << "the queries met enough of the scene to mean something";
}

// Node for node, what two trees hold: cells, handles, summaries, items and the shape of each heap.
void ExpectSameHeap(const Entry* a, const Entry* b) {
    // A failed ASSERT leaves just this call. That stops the recursion before the null side is
    // read, while the caller goes on with the rest.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (a == nullptr) return;
    EXPECT_EQ(a->GetHandle(), b->GetHandle());
    EXPECT_EQ(a->GetUserId(), b->GetUserId());
    EXPECT_TRUE(a->GetHeapBounds() == b->GetHeapBounds());
    ExpectSameHeap(a->GetHeapLeft(), b->GetHeapLeft());
    ExpectSameHeap(a->GetHeapRight(), b->GetHeapRight());
}

void ExpectSameNodes(const v3d_CEngEmpFractalNode* a, const v3d_CEngEmpFractalNode* b) {
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (a == nullptr) return;
    EXPECT_EQ(a->GetHandle(), b->GetHandle());
    EXPECT_TRUE(a->GetCell() == b->GetCell());
    EXPECT_TRUE(a->GetContent() == b->GetContent() && a->GetKinds() == b->GetKinds()) << "node " << a->GetHandle();
    ASSERT_EQ(a->GetItems().size(), b->GetItems().size());
    for (std::size_t i = 0; i < a->GetItems().size(); ++i) {
        EXPECT_EQ(a->GetItems()[i].handle, b->GetItems()[i].handle);
        EXPECT_TRUE(a->GetItems()[i].center == b->GetItems()[i].center);
    }
    ExpectSameHeap(a->GetEntries(), b->GetEntries());
    ExpectSameNodes(a->GetLow(), b->GetLow());
    ExpectSameNodes(a->GetHigh(), b->GetHigh());
}

// Re-inserting an entry that stays in its node's cell skips the walk from the root, but must leave the
// tree, handles included, as taking it out and inserting it anew does.
TEST(FractalTreeTest, AMoveWithinItsNodeLeavesTheTreeAsRemovalAndInsertionDo) {
    constexpr int kCount = 200;
    RandomScene scene(5);
    v3d_CEngEmpFractalMgr moved;
    v3d_CEngEmpFractalMgr reinserted;
    std::vector<std::unique_ptr<Entry>> a;
    std::vector<std::unique_ptr<Entry>> b;
    std::vector<Box> boxes(kCount);
    // Places entry i in both trees from the same box. Insert on an entry that is in the tree may
    // take the short way, while taking b[i] out first forces the full one.
    auto insert = [&](int i) {
        const Box& box = boxes[static_cast<std::size_t>(i)];
        ASSERT_TRUE(moved.Insert(*a[i], i, box.center, box.rotation, box.halfExtents, box.kind));
        b[i]->Remove();
        ASSERT_TRUE(reinserted.Insert(*b[i], i, box.center, box.rotation, box.halfExtents, box.kind));
    };
    for (int i = 0; i < kCount; ++i) {
        a.push_back(std::make_unique<Entry>());
        b.push_back(std::make_unique<Entry>());
        // Clustered boxes of a few sizes, so that nodes hold several entries.
        boxes[i].center = {scene.Uniform(0, 12), scene.Uniform(0, 12), scene.Uniform(0, 12)};
        boxes[i].rotation = v3d_EngQuatf::FromAxisAngle({scene.Uniform(-1, 1), 1, 0.5f}, scene.Uniform(0, 6));
        boxes[i].halfExtents = v3d_EngVec3f{1, 0.5f, 0.7f} * static_cast<float>(1 + scene.Pick(3));
        boxes[i].kind = 1u << scene.Pick(4);
        insert(i);
    }
    int inPlace = 0;
    for (int step = 1; step <= 3000; ++step) {
        const int i = scene.Pick(kCount);
        Box& box = boxes[static_cast<std::size_t>(i)];
        // Kept to compare addresses after the move. It must not be read then, since the move may
        // have given the node back.
        const v3d_CEngEmpFractalNode* before = a[i]->GetNode();
        // Whether the node outlives the entry's removal: it holds other entries, or it has two
        // children that it still has to join. Without this an equal address would prove little, as
        // a freed node may be taken from the pool again for the new place.
        const bool kept =
            before->GetEntries()->GetHeapCount() > 1 || (before->GetLow() != nullptr && before->GetHigh() != nullptr);
        if (scene.Pick(8) == 0) {
            box.center = {scene.Uniform(0, 12), scene.Uniform(0, 12), scene.Uniform(0, 12)};
        } else {
            box.center += v3d_EngVec3f{scene.Uniform(-0.05f, 0.05f), scene.Uniform(-0.05f, 0.05f), 0};
        }
        // A changed kind has to reach the summaries of the nodes above even when the entry stays
        // in its node.
        if (scene.Pick(4) == 0) box.kind = 1u << scene.Pick(4);
        insert(i);
        inPlace += kept && a[i]->GetNode() == before ? 1 : 0;
        if (step % 100 != 0) continue;
        SCOPED_TRACE(step);
        CheckTree(moved);
        ExpectSameNodes(moved.GetRoot(), reinserted.GetRoot());
    }
    EXPECT_GT(inPlace, 1000) << "most moves stayed in their node";
}

// A tree asks to be laid out anew only after it has doubled, not while entries come and go.
TEST(FractalTreeTest, RelayoutIsWantedAfterGrowthAndNotUnderSteadyChange) {
    RandomScene scene(5);
    v3d_CEngEmpFractalMgr tree;
    std::vector<std::unique_ptr<Entry>> entries;
    auto insert = [&](Entry& e, int id) {
        const Box b = scene.RandomBox();
        tree.Insert(e, id, b.center, b.rotation, b.halfExtents, b.kind);
    };
    for (int i = 0; i < 2000 && !tree.WantsRelayout(); ++i) {
        entries.push_back(std::make_unique<Entry>());
        insert(*entries.back(), i);
    }
    ASSERT_TRUE(tree.WantsRelayout());
    EXPECT_GT(tree.GetLiveNodeCount(), v3d_CEngEmpFractalMgr::kNodeBlockSize);
    const int live = tree.GetLiveNodeCount();
    tree.Relayout();
    EXPECT_FALSE(tree.WantsRelayout());
    EXPECT_EQ(tree.GetLiveNodeCount(), live);
    // The pool grows by whole blocks, so after a relayout at most the last one is partly unused.
    // With 10 live nodes and blocks of 4, 12 nodes are pooled, which is below 10 + 4.
    EXPECT_LT(tree.GetPooledNodeCount(), live + v3d_CEngEmpFractalMgr::kNodeBlockSize) << "the old blocks are gone";
    for (int step = 0; step < 3000; ++step)
        insert(*entries[static_cast<std::size_t>(scene.Pick(static_cast<int>(entries.size())))], step);
    EXPECT_FALSE(tree.WantsRelayout()) << "moving entries about does not double the tree";
    CheckTree(tree);
}

TEST(FractalTreeTest, DisjointCellsMeetInACommonAncestorThatGoesWithThem) {
    v3d_CEngEmpFractalMgr tree;
    Entry a;
    Entry b;
    const v3d_EngQuatf id = v3d_EngQuatf::Identity();
    tree.Insert(a, 1, {1, 1, 1}, id, {0.1f, 0.1f, 0.1f}, 1);
    // The boxes differ on x alone, 0.9 to 1.1 against 9.9 to 10.1, so a becomes the low child and
    // b the high one, under a node that holds no entry: three live nodes.
    tree.Insert(b, 2, {10, 1, 1}, id, {0.1f, 0.1f, 0.1f}, 1);
    CheckTree(tree);
    const v3d_CEngEmpFractalNode* root = tree.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetEntries(), nullptr);
    EXPECT_EQ(root->GetLow(), a.GetNode());
    EXPECT_EQ(root->GetHigh(), b.GetNode());
    EXPECT_EQ(tree.GetLiveNodeCount(), 3);

    // Two nodes go with one entry: a's own, now empty, and the root, which has a single child left
    // and no entry to hold. The node of b takes its place.
    a.Remove();
    CheckTree(tree);
    EXPECT_EQ(tree.GetRoot(), b.GetNode());
    EXPECT_EQ(tree.GetLiveNodeCount(), 1);
    b.Remove();
    EXPECT_EQ(tree.GetRoot(), nullptr);
    EXPECT_EQ(tree.GetLiveNodeCount(), 0);
}

TEST(FractalTreeTest, ABoxAroundAnExistingCellBecomesItsParentAndInheritsItsSummary) {
    v3d_CEngEmpFractalMgr tree;
    Entry small;
    Entry large;
    const v3d_EngQuatf id = v3d_EngQuatf::Identity();
    tree.Insert(small, 1, {3, 3, 3}, id, {0.2f, 0.2f, 0.2f}, 0x1);
    const v3d_CEngEmpFractalNode* smallNode = small.GetNode();
    // The large box spans -0.9 to 7.1 on each axis and encloses the small one, 2.8 to 3.2. The
    // small node must stay the same object below its new parent.
    tree.Insert(large, 2, {3.1f, 3.1f, 3.1f}, id, {4, 4, 4}, 0x2);
    CheckTree(tree);
    EXPECT_EQ(tree.GetRoot(), large.GetNode());
    EXPECT_TRUE(smallNode == large.GetNode()->GetLow() || smallNode == large.GetNode()->GetHigh());
    // The mask any unites the kinds below, 0x1 | 0x2. The mask single has those that occur exactly
    // once, and here both do.
    EXPECT_EQ(tree.GetRoot()->GetKinds().any, 0x3u);
    EXPECT_EQ(tree.GetRoot()->GetKinds().single, 0x3u);
}

TEST(FractalTreeTest, EntriesOfOneCellShareItsNodeAndTheirKindsCount) {
    v3d_CEngEmpFractalMgr tree;
    Entry entries[5];
    const v3d_EngQuatf id = v3d_EngQuatf::Identity();
    for (int i = 0; i < 5; ++i)
        tree.Insert(entries[i], i, {0.5f, 0.5f, 0.5f}, id, {0.3f, 0.3f, 0.3f}, 0x1 | (i == 2 ? 0x4 : 0));
    CheckTree(tree);
    EXPECT_EQ(tree.GetLiveNodeCount(), 1);
    for (const Entry& e : entries) EXPECT_EQ(e.GetNode(), tree.GetRoot());
    EXPECT_EQ(tree.GetRoot()->GetKinds().single, 0x4u) << "0x1 occurs five times, 0x4 once";
    // Four entries of kind 0x1 are left, so no kind occurs once. After three more removals entry 3
    // is alone and 0x1 is single again. The two masks cannot tell that by themselves: the count
    // has to come from the entries left.
    entries[2].Remove();
    EXPECT_EQ(tree.GetRoot()->GetKinds().single, 0u);
    entries[0].Remove();
    entries[4].Remove();
    entries[1].Remove();
    CheckTree(tree);
    EXPECT_EQ(tree.GetRoot()->GetKinds().single, 0x1u);
}

TEST(FractalTreeTest, BoxesOnBothSidesOfZeroMeetInACellCentredOnZero) {
    v3d_CEngEmpFractalMgr tree;
    Entry a;
    Entry b;
    const v3d_EngQuatf id = v3d_EngQuatf::Identity();
    tree.Insert(a, 1, {-1, 1, 1}, id, {0.1f, 0.1f, 0.1f}, 1);
    tree.Insert(b, 2, {1, 1, 1}, id, {0.1f, 0.1f, 0.1f}, 1);
    CheckTree(tree);
    EXPECT_EQ(tree.GetRoot()->GetCell().GetCentre(), (v3d_EngVec3f{0, 0, 0}));
    EXPECT_EQ(tree.GetRoot()->GetCell().max.x, v3d_EngFractalSignSplit);
}

TEST(FractalTreeTest, BoxesThatAreNotFiniteStayOutOfTheTree) {
    v3d_CEngEmpFractalMgr tree;
    Entry e;
    const v3d_EngQuatf id = v3d_EngQuatf::Identity();
    // Puts e in the tree, so that the first bad box shows a refused Insert also taking the entry
    // out.
    ASSERT_TRUE(tree.Insert(e, 1, {1, 1, 1}, id, {1, 1, 1}, 1));
    // The first three rows carry a NaN or an infinity. The last two are finite but overflow on the
    // way: 1e20 squared is 1e40, above the largest float of about 3.4e38, and FLT_MAX + FLT_MAX
    // exceeds it too. Checking the arguments alone would let these pass.
    const struct {
        v3d_EngVec3f center;
        v3d_EngQuatf rotation;
        v3d_EngVec3f halfExtents;
    } bad[] = {
        {{NAN, 0, 0}, id, {1, 1, 1}},
        {{0, 0, 0}, {0, 0, INFINITY, 1}, {1, 1, 1}},
        {{0, 0, 0}, id, {1, INFINITY, 1}},
        {{0, 0, 0}, {1e20f, 0, 0, 1}, {1e10f, 1, 1}},  // the scaled axes overflow
        {{FLT_MAX, 0, 0}, id, {FLT_MAX, 1, 1}},        // the world box overflows
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(tree.Insert(e, 1, b.center, b.rotation, b.halfExtents, 1));
        EXPECT_FALSE(e.IsInTree());
        EXPECT_EQ(tree.GetRoot(), nullptr) << "inserting moved it out first";
    }
}

TEST(FractalTreeTest, APointBoxIsPlacedAndFoundByAPointTest) {
    v3d_CEngEmpFractalMgr tree;
    Entry point;
    Entry other;
    const v3d_EngQuatf id = v3d_EngQuatf::Identity();
    // Two boxes without extent share one point. They offer no size to choose a cell by, and both
    // must still be placed and found.
    ASSERT_TRUE(tree.Insert(point, 7, {2.5f, -1, 3}, id, {0, 0, 0}, 1));
    ASSERT_TRUE(tree.Insert(other, 8, {2.5f, -1, 3}, id, {0, 0, 0}, 1));
    CheckTree(tree);
    v3d_CEngUtilBoundTestBox around;
    around.centre = {2.5f, -1, 3};
    // The query needs some extent of its own: by the strict rule in Overlaps, 0 < 0.01 + 0 holds,
    // while a query of zero size would give 0 < 0.
    around.halfExtents = {0.01f, 0.01f, 0.01f};
    v3d_CEngBoundTest* tests[] = {&around};
    const std::vector<int> walked = Walk(tree, tests, 1);
    EXPECT_EQ(std::multiset<int>(walked.begin(), walked.end()), std::multiset<int>({7, 8}));
}

TEST(FractalTreeTest, EntriesLeaveTheTreeWhenEitherSideGoes) {
    auto tree = std::make_unique<v3d_CEngEmpFractalMgr>();
    Entry kept;
    {
        Entry gone;
        tree->Insert(gone, 1, {5, 5, 5}, v3d_EngQuatf::Identity(), {1, 1, 1}, 1);
        tree->Insert(kept, 2, {-5, 5, 5}, v3d_EngQuatf::Identity(), {1, 1, 1}, 1);
    }
    CheckTree(*tree);
    EXPECT_EQ(tree->GetEntryCount(), 1);
    // Destroying the tree must detach the entries still in it, or kept would point at freed nodes.
    // The Remove at the end then has no tree to touch and must do nothing.
    tree.reset();
    EXPECT_FALSE(kept.IsInTree());
    EXPECT_EQ(kept.GetHandle(), 0u);
    kept.Remove();
}

// A tree too large for the translation cache is laid out in pages of its own: the walks stay the same,
// empty blocks in those pages stay until the next relayout, and the pages go with the tree.
TEST(FractalTreeTest, ALargeTreeLaidOutInItsOwnPagesWalksAsBefore) {
    constexpr int kCount = 12000;
    RandomScene scene(3);
    auto tree = std::make_unique<v3d_CEngEmpFractalMgr>();
    std::vector<std::unique_ptr<Entry>> entries;
    for (int i = 0; i < kCount; ++i) {
        entries.push_back(std::make_unique<Entry>());
        const v3d_EngVec3f at{scene.Uniform(0, 90), scene.Uniform(0, 90), scene.Uniform(0, 90)};
        ASSERT_TRUE(tree->Insert(*entries.back(), i, at, v3d_EngQuatf::Identity(), {1, 0.5f, 0.7f}, 1u << (i % 3)));
    }
    v3d_CEngUtilBoundTestBox query;
    query.centre = {45, 45, 45};
    query.halfExtents = {6, 6, 6};
    v3d_CEngBoundTest* tests[] = {&query};
    const std::vector<int> before = Walk(*tree, tests, 0x3);
    ASSERT_GT(before.size(), 10u);

    tree->Relayout();
    ASSERT_TRUE(tree->IsOnMappedPages());
    CheckTree(*tree);
    EXPECT_EQ(Walk(*tree, tests, 0x3), before);

    const int pooled = tree->GetPooledNodeCount();
    // Leaves every tenth entry, 1200 of 12000, so that many nodes fall free before FreeSpareNodes
    // is called.
    for (int i = 0; i < kCount; ++i) {
        if (i % 10 != 0) entries[static_cast<std::size_t>(i)]->Remove();
    }
    tree->FreeSpareNodes();
    EXPECT_EQ(tree->GetPooledNodeCount(), pooled) << "blocks in the pages stay";
    CheckTree(*tree);
    // Places every second entry. Those whose index is a multiple of ten are still in the tree and
    // move; the rest come back into it. The tree then holds 6000 entries.
    for (int i = 0; i < kCount; i += 2) {
        const v3d_EngVec3f at{scene.Uniform(0, 90), scene.Uniform(0, 90), scene.Uniform(0, 90)};
        ASSERT_TRUE(tree->Insert(*entries[static_cast<std::size_t>(i)], i, at, v3d_EngQuatf::Identity(), {1, 1, 1}, 1));
    }
    CheckTree(*tree);
    tree->Relayout();
    CheckTree(*tree);
    const std::vector<int> after = Walk(*tree, tests, 0x3);
    tree.reset();
    for (const auto& e : entries) EXPECT_FALSE(e->IsInTree());
    EXPECT_FALSE(after.empty());
}

TEST(FractalTreeTest, SpareNodesAreFreedWithoutChangingTheTree) {
    v3d_CEngEmpFractalMgr tree;
    std::vector<std::unique_ptr<Entry>> entries;
    for (int i = 0; i < 600; ++i) {
        entries.push_back(std::make_unique<Entry>());
        tree.Insert(*entries.back(), i, {i * 3.0f, 0, 0}, v3d_EngQuatf::Identity(), {1, 1, 1}, 1);
    }
    const int pooled = tree.GetPooledNodeCount();
    EXPECT_GE(pooled, tree.GetLiveNodeCount());
    EXPECT_EQ(pooled % v3d_CEngEmpFractalMgr::kNodeBlockSize, 0);
    for (int i = 1; i < 600; ++i) entries[i]->Remove();
    tree.FreeSpareNodes();
    EXPECT_LT(tree.GetPooledNodeCount(), pooled);
    CheckTree(tree);
    for (int i = 1; i < 600; i += 2)
        tree.Insert(*entries[i], i, {i * 3.0f, 0, 0}, v3d_EngQuatf::Identity(), {1, 1, 1}, 1);
    // Entry 0 and the 300 odd-numbered ones.
    EXPECT_EQ(CheckTree(tree).size(), 301u);
}

}  // namespace
