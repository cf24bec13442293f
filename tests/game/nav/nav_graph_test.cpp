/*
 * Checks graph loading, point lookup, obstacle cutting and path search on small graphs whose
 * results can be worked out by hand. Graph text becomes file bytes and then a NavGraph or
 * DynamicNavGraph, while a MsgRecorder collects the reader's reports. The tests with obstacles
 * share one cycle: Reset returns the graph to its loaded nodes, BlockObstacle replaces or blocks
 * polygons under a circle, and PathFinder searches what is left. Cut polygons and pieces are told
 * apart by index, since pieces are numbered above the highest loaded node. The last test feeds
 * damaged bytes through the same cycle.
 */
#include "game/nav/nav_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "game/nav/nav_graph_fixture.h"
#include "game/nav/path_finder.h"
#include "platform/asan.h"
#include "support/mutation.h"

using nav::DynamicNavGraph;
using nav::NavGraph;
using nav::NavGraphNode;
using nav::NavIndex;

namespace {

using V = nav::NavVec3f;

// Flattens a path to its node indices, so that a whole route can be compared with one list.
std::vector<NavIndex> Indices(const nav::Path& path) {
    std::vector<NavIndex> out;
    for (const auto& node : path.nodes) out.push_back(node->index);
    return out;
}

// A corridor of three cells along x: 1 (0..4), 2 (4..8), 3 (8..12), y from 0 to 4.
std::string Corridor(int first = 1) {
    // The links run both ways: with first = 1, cell 1 links to 2, cell 2 to 1 and 3, and cell 3 to
    // 2. Neighbours also share a full edge, at x = 4 and x = 8.
    return Cell(first, 0, 0, {first + 1}) + Cell(first + 1, 4, 0, {first, first + 2}) +
           Cell(first + 2, 8, 0, {first + 1});
}

TEST(NavGraphTest, AFileRoundTripsThroughTheWriterWithSharedEdgesFound) {
    MsgRecorder rec;
    NavGraph graph;
    // Node 2 is given twice: the second replaces the first. Its link to 1 is listed twice: once counts.
    const std::string text =
        Cell(1, 0, 0, {2}) + Cell(2, 40, 40, {}) + Cell(2, 4, 0, {1, 1}) + "link 9 12\nlink 3 77\n";
    // The two link lines at the end of the text follow the last record, so they belong to node 2.
    // With the doubled link to 1 counted once, it has links to 1, 9 and 3.
    ASSERT_TRUE(ReadGraph(GraphFile(text), graph, rec));
    EXPECT_TRUE(rec.errors.empty());
    // Links to 9 and 3 do not raise the highest index; only nodes do.
    EXPECT_EQ(graph.GetHighestIndex(), 2);
    const NavGraphNode* one = graph.GetNode(1);
    const NavGraphNode* two = graph.GetNode(2);
    ASSERT_TRUE(one && two);
    EXPECT_FLOAT_EQ(two->polygon[0].x, 4) << "the later record of node 2";
    EXPECT_EQ(two->links.Size(), 3u);
    // Cell 1's edge 1 runs (4,0) -> (4,4); cell 2's edge 3 runs (4,4) -> (4,0).
    EXPECT_EQ(one->links.Find(2)->sharedEdge, 1);
    EXPECT_EQ(two->links.Find(1)->sharedEdge, 3);
    // The centres are (2, 2) and (6, 2), so the distance is 4 and the cost 40.
    EXPECT_EQ(one->links.Find(2)->cost, 40) << "auto: ten times the centres' distance";
    EXPECT_EQ(two->links.Find(9)->sharedEdge, nav::kNavNoEdge) << "a link to a missing node is kept, unmatched";
    // A cost given as a number is kept as written, though node 3 does not exist either.
    EXPECT_EQ(two->links.Find(3)->cost, 77);
    EXPECT_EQ(graph.GetNode(9), nullptr);
}

TEST(NavGraphTest, PointsFindTheirPolygonsByPlaneAndStorey) {
    MsgRecorder rec;
    NavGraph graph;
    // Cell 5 lies 3 above cell 1: stairs over stairs.
    ASSERT_TRUE(ReadGraph(GraphFile(Cell(1, 0, 0, {}) + Cell(5, 0, 0, {}, 3) + Cell(7, 20, 0, {})), graph, rec));
    // Cells 1 and 5 cover the same square at z = 0 and z = 3, so only height can choose between
    // them. At z = 2.5 the point is 0.5 from the upper centre; at z = 1.5 it is 1.5 from both and
    // matches neither.
    const struct {
        V point;
        int node;  // -1: none
        const char* what;
    } cases[] = {
        {{2, 2, 0.5f}, 1, "inside, near the lower centre"},
        {{4, 2, 0}, 1, "on an edge counts as inside"},
        {{2, 2, 2.5f}, 5, "the upper storey"},
        {{2, 2, 1.5f}, -1, "between the storeys, more than 1.0 from both centres"},
        {{4.5f, 2, 0}, -1, "beside the cell"},
    };
    for (const auto& c : cases) {
        const NavGraphNode* node = graph.FindNodeAt(c.point);
        EXPECT_EQ(node ? node->index : -1, c.node) << c.what;
    }
    // The nearest edge of cell 1 is x = 4, so x = 6 is 2 away.
    EXPECT_EQ(nav::PolyPlaneDistance(graph.GetNode(1)->polygon, {6, 2, 0}), 2.0f);
    // The point is 0.25 outside cell 1, within the probe's reach. The one below is 0.5 outside,
    // beyond it.
    ASSERT_NE(graph.FindNodeNear({4.25f, 2, 0}), nullptr) << "found by the 0.3 probe";
    EXPECT_EQ(graph.FindNodeNear({4.5f, 2, 0}), nullptr);
    EXPECT_EQ(nav::PolyArea(graph.GetNode(7)->polygon), 16.0f);
    // Cell 7 starts at x = 20, so its corner 2 is (24, 4). The point is 0.005 off, which shows
    // that the match has a tolerance.
    EXPECT_EQ(nav::PolyVertexNear(graph.GetNode(7)->polygon, {24.005f, 4, 0}), 2);
}

TEST(NavGraphTest, AGraphFileYieldsAPathRoundAWall) {
    // Three columns of three cells; the middle column's upper two cells are a wall.
    //   7 . 9
    //   4 . 6
    //   1 2 3
    const std::string text = Cell(1, 0, 0, {2, 4}) + Cell(2, 4, 0, {1, 3}) + Cell(3, 8, 0, {2, 6}) +
                             Cell(4, 0, 4, {1, 7}) + Cell(6, 8, 4, {3, 9}) + Cell(7, 0, 8, {4}) + Cell(9, 8, 8, {6});
    MsgRecorder rec;
    DynamicNavGraph graph;
    ASSERT_TRUE(ReadGraph(GraphFile(text), graph, rec));
    nav::PathFinder finder;
    const v3d_CUtilPtr<nav::Path> path =
        finder.FindPath(graph, *graph.FindNodeAt({2, 10, 0}), *graph.FindNodeAt({10, 10, 0}), 10000);
    ASSERT_TRUE(path);
    // The links form a single chain, so no other route exists: the path must go down the left
    // column, along the bottom row and up the right column.
    EXPECT_EQ(Indices(*path), (std::vector<NavIndex>{7, 4, 1, 2, 3, 6, 9}));
}

TEST(NavGraphTest, AnObstacleCutsAPolygonAndThePathPassesBesideIt) {
    MsgRecorder rec;
    DynamicNavGraph graph;
    ASSERT_TRUE(ReadGraph(GraphFile(Corridor()), graph, rec));
    graph.Reset();
    // The circle covers x 5.5 to 6.5 and y 0.7 to 1.7, wholly inside cell 2, so cells 1 and 3 keep
    // their indices and can serve as the ends of the path.
    const V obstacle{6, 1.2f, 0};
    const float radius = 0.5f;
    graph.BlockObstacle(obstacle, radius);

    EXPECT_EQ(graph.GetNode(2), nullptr) << "the cut polygon counts as absent";
    EXPECT_TRUE(graph.IsBlocked(2));
    // One cut of a square gives four pieces. Here they have area 4, still above 4 r^2 = 1, so
    // cutting goes on and the count passes four.
    EXPECT_GT(graph.GetDynamicNodeCount(), 4u);
    EXPECT_EQ(graph.FindNodeAt(obstacle), nullptr) << "the pieces under the obstacle are blocked";
    const NavGraphNode* free = graph.FindNodeAt({6, 3.5f, 0});
    ASSERT_NE(free, nullptr) << "the far side of the cut polygon stays walkable";
    // The loaded nodes are 1 to 3, so a higher index can only be a piece.
    EXPECT_GT(free->index, 3) << "a piece";
    EXPECT_NE(graph.FindNodeNear({6, 3.5f, 0}), nullptr);

    nav::PathFinder finder;
    const v3d_CUtilPtr<nav::Path> path = finder.FindPath(graph, *graph.GetNode(1), *graph.GetNode(3), 10000);
    ASSERT_TRUE(path);
    ASSERT_GE(path->nodes.size(), 3u);
    EXPECT_EQ(path->nodes.front()->index, 1);
    EXPECT_EQ(path->nodes.back()->index, 3);
    for (std::size_t i = 1; i + 1 < path->nodes.size(); ++i) {
        const NavGraphNode& piece = *path->nodes[i];
        EXPECT_GT(piece.index, 3) << "only pieces between the ends";
        // The distance is taken from the obstacle's centre to the nearest part of the piece, so at
        // least one radius means that the circle does not reach into it.
        EXPECT_GE(nav::PolyPlaneDistance(piece.polygon, obstacle), radius)
            << "beside the obstacle, piece " << piece.index;
        EXPECT_FALSE(graph.IsBlocked(piece.index));
    }
    // Each step of the path crosses a link the graph offers.
    for (std::size_t i = 0; i + 1 < path->nodes.size(); ++i) {
        nav::NavLink link;
        EXPECT_TRUE(graph.GetLinkBetween(path->nodes[i]->index, path->nodes[i + 1]->index, link)) << i;
    }

    graph.Reset();
    EXPECT_EQ(graph.GetDynamicNodeCount(), 0u);
    // GetNode hides blocked nodes and GetNodeRaw does not. Equal answers mean that node 2 is no
    // longer blocked.
    EXPECT_EQ(graph.GetNode(2), graph.GetNodeRaw(2));
    const v3d_CUtilPtr<nav::Path> straight = finder.FindPath(graph, *graph.GetNode(1), *graph.GetNode(3), 10000);
    ASSERT_TRUE(straight);
    EXPECT_EQ(Indices(*straight), (std::vector<NavIndex>{1, 2, 3})) << "Reset restores the loaded graph";
}

TEST(NavGraphTest, AnObstacleAcrossTheCorridorCutsItOff) {
    MsgRecorder rec;
    DynamicNavGraph graph;
    ASSERT_TRUE(ReadGraph(GraphFile(Corridor()), graph, rec));
    graph.Reset();
    // The circle spans x 3.5 to 8.5 and y -0.5 to 4.5: the full width of the corridor, and 0.5
    // into both end cells.
    graph.BlockObstacle({6, 2, 0}, 2.5f);
    // The ends are looked up by point, not by index, because the end cells may themselves have
    // been cut into pieces.
    NavGraphNode* west = graph.FindNodeAt({0.5f, 2, 0});
    NavGraphNode* east = graph.FindNodeAt({11.5f, 2, 0});
    ASSERT_TRUE(west && east) << "the far ends of the corridor stay walkable";
    nav::PathFinder finder;
    EXPECT_FALSE(finder.FindPath(graph, *west, *east, 10000));
}

TEST(NavGraphTest, ASmallPolygonIsCutOnceAndItsPiecesBlockedWhole) {
    MsgRecorder rec;
    DynamicNavGraph graph;
    ASSERT_TRUE(ReadGraph(GraphFile("node 1\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"), graph, rec));
    graph.Reset();
    // Area 1 is below 4 r^2, yet a loaded polygon is always cut on the first level; its pieces (area
    // 0.25) are blocked whole on the second, not cut again.
    graph.BlockObstacle({0.5f, 0.5f, 0}, 1);
    // The counter holds the last index given out, not the next free one: it starts at the highest
    // loaded index, 1, and the four pieces take 2 to 5.
    EXPECT_EQ(graph.GetNextDynamicIndex(), 1 + 4);
    EXPECT_EQ(graph.GetDynamicNodeCount(), 4u);
    // A blocked piece stays in the graph: the raw lookup still gives it, the plain one does not.
    for (NavIndex piece = 2; piece <= 5; ++piece) {
        EXPECT_TRUE(graph.IsBlocked(piece)) << piece;
        EXPECT_NE(graph.GetNodeRaw(piece), nullptr);
        EXPECT_EQ(graph.GetNode(piece), nullptr);
    }
    EXPECT_EQ(graph.FindNodeAt({0.9f, 0.9f, 0}), nullptr) << "FindNodeAt skips blocked pieces";
}

TEST(NavGraphTest, IndicesThatWouldRunOutBlockThePolygonWholeAndNeverWrap) {
    MsgRecorder rec;
    DynamicNavGraph graph;
    ASSERT_TRUE(ReadGraph(GraphFile(Corridor(65530)), graph, rec));
    graph.Reset();
    // The highest loaded index is 65532. Four pieces would take 65533 to 65536, and the last of
    // these does not fit in 16 bits.
    EXPECT_EQ(graph.GetNextDynamicIndex(), 65532);
    graph.BlockObstacle({6, 1, 0}, 0.5f);
    EXPECT_TRUE(graph.IsBlocked(65531));
    EXPECT_EQ(graph.GetDynamicNodeCount(), 0u) << "four pieces would need indices past 65535";
    ASSERT_NE(graph.GetNode(65530), nullptr);
    EXPECT_EQ(graph.GetNode(65530)->polygon.size(), 4u) << "the loaded nodes are untouched";
    // An index that wrapped past 65535 would come out as 0, so 0 must not answer with a loaded
    // node.
    EXPECT_NE(graph.GetNode(0), graph.GetNode(65530));
}

/// Four rows of four cells, 1 to 16 from (0, 0), each linked to the cells beside it.
std::string Grid() {
    // Row r and column c give index 1 + 4r + c. Row 1, column 2 is cell 7 at (8, 4), linked to 6,
    // 8, 3 and 11. The four tests leave out neighbours beyond the rim.
    std::string text;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            std::vector<int> links;
            if (c > 0) links.push_back(1 + r * 4 + c - 1);
            if (c < 3) links.push_back(1 + r * 4 + c + 1);
            if (r > 0) links.push_back(1 + (r - 1) * 4 + c);
            if (r < 3) links.push_back(1 + (r + 1) * 4 + c);
            text += Cell(1 + r * 4 + c, 4.0f * c, 4.0f * r, links);
        }
    }
    return text;
}

TEST(NavGraphTest, CuttingAndSearchingAgainTakesNoHeapBlockOnceWarmAndAHeldPathKeepsItsPieces) {
    MsgRecorder rec;
    DynamicNavGraph graph;
    ASSERT_TRUE(ReadGraph(GraphFile(Grid()), graph, rec));
    nav::PathFinder finder;
    // Walkers seen at four moments: a re-plan resets the graph, cuts round each of them and searches.
    const auto plan = [&](int moment) {
        graph.Reset();
        for (int w = 0; w < 5; ++w) {
            // The angle depends only on moment and walker, so the same moment gives the same cuts
            // each time. Walkers stay within y 2 to 6, or 1.6 to 6.4 with their radius, clear of
            // the start at 0.5 and the goal at 15.5.
            const float t = 0.7f * float(moment) + 1.3f * float(w);
            graph.BlockObstacle({2 + 2.5f * float(w) + std::sin(t), 4 + 2 * std::cos(t), 0}, 0.4f);
        }
        NavGraphNode* start = graph.FindNodeNear({0.5f, 0.5f, 0});
        NavGraphNode* goal = graph.FindNodeNear({15.5f, 15.5f, 0});
        return start && goal ? finder.FindPath(graph, *start, *goal, 10000) : nullptr;
    };
    // The warm-up runs the same four moments that are counted below, so the counted rounds need no
    // more room than has already been used.
    for (int moment = 0; moment < 4; ++moment) ASSERT_TRUE(plan(moment)) << moment;
    if (platform::CanCountHeapAllocations()) {
        const long long before = platform::HeapAllocationCount();
        for (int round = 0; round < 3; ++round) {
            for (int moment = 0; moment < 4; ++moment) EXPECT_TRUE(plan(moment));
        }
        EXPECT_EQ(platform::HeapAllocationCount(), before);
    }

    // A path held past the reset keeps its pieces as they were, while the next cuts make others.
    const v3d_CUtilPtr<nav::Path> held = plan(0);
    ASSERT_TRUE(held);
    // The polygons are copied by value: comparing through the held nodes alone would not notice a
    // node being reused for a later cut.
    std::vector<nav::Poly> polygons;
    for (const auto& node : held->nodes) polygons.push_back(node->polygon);
    const std::vector<NavIndex> indices = Indices(*held);
    // The grid's own cells end at 16. Without a piece on the path, the checks below would say
    // nothing about pieces outliving a reset.
    EXPECT_GT(*std::max_element(indices.begin(), indices.end()), 16) << "the path crosses pieces";
    for (int moment = 1; moment < 4; ++moment) EXPECT_TRUE(plan(moment));
    EXPECT_EQ(Indices(*held), indices);
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        // Sizes are asserted first, because the loop below indexes both polygons by the same
        // count.
        ASSERT_EQ(held->nodes[i]->polygon.size(), polygons[i].size()) << i;
        for (std::size_t v = 0; v < polygons[i].size(); ++v)
            EXPECT_EQ(held->nodes[i]->polygon[v], polygons[i][v]) << i << " " << v;
    }
    graph.Reset();
    EXPECT_EQ(graph.GetDynamicNodeCount(), 0u);
    EXPECT_EQ(Indices(*plan(0)), indices) << "the same cuts give the same path";
}

TEST(NavGraphTest, BadFilesAreReportedAndLeaveTheGraphEmpty) {
    const std::vector<std::uint8_t> good = GraphFile(Corridor() + Cell(9, 30, 30, {1, 2}));
    {
        // A polygon of two vertices is skipped, the rest read.
        MsgRecorder rec;
        NavGraph graph;
        ASSERT_TRUE(ReadGraph(GraphFile(Corridor() + "node 8\nv 0 0 0\nv 1 0 0\nlink 1 5\n"), graph, rec));
        EXPECT_EQ(rec.LastCode(), "game/nav/nav_graph.few_vertices");
        EXPECT_EQ(graph.GetNode(8), nullptr);
        EXPECT_NE(graph.GetNode(3), nullptr);
    }
    for (const float x : {std::numeric_limits<float>::quiet_NaN(), -1.7e38f, 1.5e6f}) {
        // Node 1's first x (after the count, its index and its vertex count) made NaN or too far out.
        MsgRecorder rec;
        NavGraph graph;
        std::vector<std::uint8_t> far = good;
        // Offset 5 is not a multiple of four, so the bytes are copied in rather than written
        // through a float pointer.
        std::memcpy(far.data() + 5, &x, sizeof x);
        // Reading still succeeds: only the node with the bad coordinate is dropped. Finite values
        // that lie too far out give the same code as NaN.
        ASSERT_TRUE(ReadGraph(far, graph, rec)) << x;
        EXPECT_EQ(rec.LastCode(), "game/nav/nav_graph.not_finite") << x;
        EXPECT_EQ(graph.GetNode(1), nullptr) << x;
        EXPECT_NE(graph.GetNode(2), nullptr) << x;
    }
    {
        // What the fuzzing found (tests/fuzz/regressions/nav_graph_fuzz/): its third polygon reaches
        // 1.7e38 m, and an obstacle on the first cut it until the piece indices ran out.
        const std::string hex =
            "0300080004000000000000000000000000000080400000000000000000000080440000804000000000000000000000804000"
            "000000010100280001000400008040000000000000803e00000000002800020028fd0000003f00000080400000803e000080"
            "40000080400000803e02000028000200280002000400ff00ff004000ff0000003f00004041000000000000003f0000404100"
            "0080400000003f0000004100008040000000000000000000";
        std::vector<std::uint8_t> found;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            found.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        MsgRecorder rec;
        DynamicNavGraph graph;
        ASSERT_TRUE(ReadGraph(found, graph, rec));
        EXPECT_EQ(rec.LastCode(), "game/nav/nav_graph.not_finite");
        ASSERT_NE(graph.GetNode(1), nullptr);
        // The obstacle sits at the centre of a node that was kept. The bound below shows that
        // cutting stops early instead of using up the indices.
        graph.BlockObstacle(nav::PolyCentre(graph.GetNode(1)->polygon), 0.7f);
        EXPECT_LT(graph.GetNextDynamicIndex(), 1000);
    }
    {
        MsgRecorder rec;
        NavGraph graph;
        std::vector<std::uint8_t> cut(good.begin(), good.end() - 3);
        EXPECT_FALSE(ReadGraph(cut, graph, rec));
        EXPECT_EQ(rec.LastCode(), "game/nav/nav_graph.truncated");
        // Node 1 comes first in the file and lies whole before the cut, so its absence shows that
        // nodes already read are discarded too.
        EXPECT_EQ(graph.GetNode(1), nullptr) << "nothing of a truncated file is kept";
    }
    nav::PathFinder finder;
    const auto read = [&finder](std::span<const std::uint8_t> bytes) {
        MsgRecorder rec;
        DynamicNavGraph graph;
        nav::NavGraph_Read(bytes, graph, rec.Handler(), "m.nav");
        // Whatever was read must stand up to the queries and to blocking.
        graph.Reset();
        // The loop stops after its first node. It is a loop so that an empty graph, as a rejected
        // file leaves, simply skips the queries.
        for (const auto& [index, node] : graph.GetLoadedNodes()) {
            (void)graph.FindNodeNear(nav::PolyCentre(node->polygon));
            graph.BlockObstacle(nav::PolyCentre(node->polygon), 0.7f);
            // The obstacle was just placed on this node, so GetNode would probably hide it; the
            // raw lookup gives a start even when it is blocked.
            NavGraphNode* start = graph.GetNodeRaw(index);
            (void)finder.FindPath(graph, *start, *start, 100);
            break;
        }
    };
    // The lambda checks no results itself; the outcome is read from the failures in the report.
    const MutationReport truncations = RunTruncations(good, read);
    EXPECT_TRUE(truncations.failures.empty()) << truncations.Summary();
    const MutationReport mutations = RunMutations(good, 18, 1000, read);
    EXPECT_TRUE(mutations.failures.empty()) << mutations.Summary();
}

}  // namespace
