/*
 * Builds small navigation graphs in code, searches them and checks the node order, the number of
 * expansions, the 16-bit cost arithmetic and the reuse of paths and search nodes. SearchGraph
 * keeps one finder for all its searches, so what an earlier search leaves behind can show in the
 * next. Nodes must be added before the links that leave them, because Link fetches its source node
 * from the graph. The last test reads a grid from text instead.
 */
#include "game/nav/path_finder.h"

#include <gtest/gtest.h>

#include "game/nav/nav_graph_fixture.h"

using nav::NavIndex;
using nav::PathFinder;

namespace {

using V = nav::NavVec3f;

/// A graph made in code: every node a unit square centred at its given point, links with given costs.
class SearchGraph {
public:
    void Node(NavIndex index, V centre = {0, 0, 0}) {
        // The graph's reference is the only one left when this function returns, which the
        // reference counts checked below rely on.
        v3d_CUtilPtr<nav::NavGraphNode> node = new nav::NavGraphNode;
        node->index = index;
        node->polygon = {centre + V{-0.5f, -0.5f, 0}, centre + V{0.5f, -0.5f, 0}, centre + V{0.5f, 0.5f, 0},
                         centre + V{-0.5f, 0.5f, 0}};
        graph.AddNode(node);
    }
    // The link runs one way, and its target need not exist, though its source must.
    void Link(NavIndex from, NavIndex to, std::uint16_t cost) { graph.GetNode(from)->links.Add({to, cost}); }
    v3d_CUtilPtr<nav::Path> Find(NavIndex from, NavIndex to, int limit = 10000) {
        return finder.FindPath(graph, *graph.GetNode(from), *graph.GetNode(to), limit);
    }
    // Lists the path from start to goal, both included; an empty list means no path was found.
    std::vector<NavIndex> FindIndices(NavIndex from, NavIndex to) {
        std::vector<NavIndex> out;
        if (const v3d_CUtilPtr<nav::Path> path = Find(from, to)) {
            for (const auto& node : path->nodes) out.push_back(node->index);
        }
        return out;
    }

    nav::NavGraph graph;
    PathFinder finder;
};

TEST(PathFinderTest, StartAtTheGoalAndUnreachableGoals) {
    SearchGraph g;
    g.Node(1);
    g.Node(2, {5, 0, 0});
    g.Node(3, {9, 0, 0});
    g.Node(4, {20, 0, 0});
    g.Link(1, 2, 50);
    g.Link(2, 3, 40);
    g.Link(2, 77, 1);  // a missing neighbour is skipped
    EXPECT_EQ(g.FindIndices(1, 1), (std::vector<NavIndex>{1}));
    EXPECT_EQ(g.FindIndices(1, 3), (std::vector<NavIndex>{1, 2, 3}));
    EXPECT_FALSE(g.Find(1, 4));
    EXPECT_EQ(g.finder.GetLastExpansions(), 3) << "every reachable node, then nothing";
}

TEST(PathFinderTest, APathGivenBackServesTheNextSearchAndOneOutlivingItsFinderIsDeleted) {
    SearchGraph g;
    for (int i = 0; i < 5; ++i) g.Node(static_cast<NavIndex>(i), {float(i), 0, 0});
    for (int i = 0; i + 1 < 5; ++i) g.Link(static_cast<NavIndex>(i), static_cast<NavIndex>(i + 1), 10);
    // The temporary result is released at the end of this statement, so its path goes back to the
    // finder; the pointer is kept for its address only and not followed.
    const nav::Path* first = g.Find(0, 4).Get();
    v3d_CUtilPtr<nav::Path> again = g.Find(0, 3);
    EXPECT_EQ(again.Get(), first) << "the path given back is the next one";
    const v3d_CUtilPtr<nav::Path> other = g.Find(1, 4);
    EXPECT_NE(other.Get(), again.Get()) << "a held path is never handed out again";
    std::vector<NavIndex> held;
    for (const auto& node : again->nodes) held.push_back(node->index);
    EXPECT_EQ(held, (std::vector<NavIndex>{0, 1, 2, 3}));
    EXPECT_EQ(g.graph.GetNode(0)->GetRefCount(), 2) << "the graph's and the held path's";
    again = nullptr;
    EXPECT_EQ(g.graph.GetNode(0)->GetRefCount(), 1) << "a path given back holds no nodes";

    v3d_CUtilPtr<nav::Path> kept;
    {
        // One path is still held and another has been given back when this finder is destroyed, so
        // both ways a path can end are covered.
        PathFinder finder;
        kept = finder.FindPath(g.graph, *g.graph.GetNode(0), *g.graph.GetNode(2), 100);
        (void)finder.FindPath(g.graph, *g.graph.GetNode(0), *g.graph.GetNode(1), 100);
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->nodes.size(), 3u);
    kept = nullptr;  // the finder is gone: deleted, as the address sanitizer would see otherwise
}

TEST(PathFinderTest, ASearchStopsAfterOneExpansionMoreThanItsLimit) {
    SearchGraph g;
    for (int i = 0; i < 10100; ++i) g.Node(static_cast<NavIndex>(i), {float(i), 0, 0});
    for (int i = 0; i + 1 < 10100; ++i) g.Link(static_cast<NavIndex>(i), static_cast<NavIndex>(i + 1), 10);
    EXPECT_FALSE(g.Find(0, 10099));
    EXPECT_EQ(g.finder.GetLastExpansions(), 10001);
    // This needs 9001 expansions, under the limit, and runs on the finder that has just given up
    // midway.
    const v3d_CUtilPtr<nav::Path> near = g.Find(0, 9000);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->nodes.size(), 9001u);
}

TEST(PathFinderTest, ACheaperWayChangesParentAndCostButNotTheQueueOrder) {
    // All centres coincide: h = 0 and the order is g alone.
    SearchGraph g;
    for (const NavIndex i : {1, 2, 3, 4, 9}) g.Node(i);
    g.Link(1, 2, 10);  // 2 opens at 10 ...
    g.Link(1, 3, 1);
    g.Link(3, 2, 1);  // ... and becomes g = 2 through 3, keeping its key 10
    g.Link(1, 4, 5);
    g.Link(4, 9, 100);
    // Node 9 opens through 4 at 105, then expanding 2 at g = 2 lowers it to 3 and makes 2 its
    // parent.
    g.Link(2, 9, 1);
    EXPECT_EQ(g.FindIndices(1, 9), (std::vector<NavIndex>{1, 3, 2, 9}));
    EXPECT_EQ(g.finder.GetLastExpansions(), 5) << "1, 3, 4 (key 5) before 2 (key 10), then 9";
}

TEST(PathFinderTest, EqualKeysLeaveInTheOrderTheyCameAndLinksGoBySignedIndex) {
    SearchGraph g;
    const NavIndex negative = 0x8001;  // -32767 as a signed 16-bit index: linked first
    for (const NavIndex i : {NavIndex(1), NavIndex(5), negative, NavIndex(9)}) g.Node(i);
    // Both neighbours open with key 5 and both reach 9 at cost 6, so the one expanded first stays
    // the parent. Node 5 is linked first, yet the negative index wins.
    g.Link(1, 5, 5);
    g.Link(1, negative, 5);
    g.Link(5, 9, 1);
    g.Link(negative, 9, 1);
    EXPECT_EQ(g.FindIndices(1, 9), (std::vector<NavIndex>{1, negative, 9}));
}

TEST(PathFinderTest, CostsWrapAtSixteenBits) {
    // The goal sits at the origin; node 2 a unit away (h = 10). Through 2 the cost wraps to a key of 4,
    // so that way is taken before the cheap one through 3.
    SearchGraph g;
    g.Node(1);
    g.Node(2, {1, 0, 0});
    g.Node(3);
    g.Node(9);
    g.Link(1, 2, 65530);
    g.Link(1, 3, 100);
    g.Link(3, 9, 100);
    // The cost wraps again here: 65530 + 10 = 65540, less 65536 is 4, so 9 leaves before 3 with
    // its key of 100.
    g.Link(2, 9, 10);
    EXPECT_EQ(g.FindIndices(1, 9), (std::vector<NavIndex>{1, 2, 9}));
    EXPECT_EQ(PathFinder::Heuristic(*g.graph.GetNode(2), {0, 0, 0}), 10);
    // The distance 6999 times 10 is 69990, which leaves 4454 in sixteen bits.
    EXPECT_EQ(PathFinder::Heuristic(*g.graph.GetNode(2), {7000, 0, 0}), std::uint16_t(69990));
    EXPECT_EQ(PathFinder::Heuristic(*g.graph.GetNode(2), {3e30f, 0, 0}), std::uint16_t(0x7FFFFFFF));
}

TEST(PathFinderTest, WarmSearchesMakeNoNodes) {
    MsgRecorder rec;
    nav::DynamicNavGraph graph;
    std::string text;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            std::vector<int> links;
            if (x > 0) links.push_back(y * 10 + x - 1);
            if (x < 9) links.push_back(y * 10 + x + 1);
            if (y > 0) links.push_back((y - 1) * 10 + x);
            if (y < 9) links.push_back((y + 1) * 10 + x);
            text += Cell(y * 10 + x, 4.0f * x, 4.0f * y, links);
        }
    }
    ASSERT_TRUE(ReadGraph(GraphFile(text), graph, rec));
    PathFinder finder;
    ASSERT_TRUE(finder.FindPath(graph, *graph.GetNode(0), *graph.GetNode(99), 10000));
    // The corner-to-corner search has made its nodes by now; the twenty later ones, such as 19 to
    // 80, must manage with them.
    const int made = finder.GetNodesMade();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(finder.FindPath(graph, *graph.GetNode(NavIndex(i)), *graph.GetNode(NavIndex(99 - i)), 10000));
    }
    EXPECT_EQ(finder.GetNodesMade(), made);
}

}  // namespace
