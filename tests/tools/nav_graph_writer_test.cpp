// The graph writer's text form: what it refuses, with the line, and the bytes of a small graph as the
// file format lays them out.
#include "nav_graph_writer.h"

#include <gtest/gtest.h>

#include "game/nav/nav_graph.h"
#include "game/nav/path_finder.h"
#include "model_source.h"
#include "util/stream/msg_recorder.h"

#include <string>
#include <vector>

using nav::NavGraphNode;

namespace {

TEST(NavGraphWriterTest, RefusesBadTextWithItsLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"v 0 0 0\n", "line 1: \"v\" before the first node"},
        {"node 70000\n", "line 1: node needs an index 0 to 65535"},
        {"node 1\nv 0 0\n", "line 2: v needs three finite numbers"},
        {"node 1\nv 0 nan 0\n", "line 2: v needs three finite numbers"},
        {"node 1\nv 0 0x1 0\n", "line 2: v needs three finite numbers"},
        {"node 1\n# a comment\nlink 2 -3\n", "line 3: a link's cost is 0 to 65535 or auto"},
        {"node 1\nwall 3\n", "line 2: unknown statement \"wall\""},
    };
    for (const auto& c : cases) EXPECT_EQ(NavGraphSource_Parse(c.text).error, c.error) << c.text;

    std::vector<std::uint8_t> bytes;
    // This parses without complaint, as a link may name a node that comes later in the text. The
    // writer sees the whole graph and needs the other node's centre for an auto cost, so it
    // refuses, naming the node and not a line.
    const NavGraphSource dangling = NavGraphSource_Parse("node 1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nlink 2 auto\n");
    EXPECT_EQ(NavGraphWriter_Write(dangling, bytes), "node 1: an auto link to the missing node 2");
    std::string many = "node 1\n";
    // A node's vertex count is stored in one byte, so 256 is the first number that doesn't fit.
    for (int i = 0; i < 256; ++i) many += "v 0 0 0\n";
    EXPECT_EQ(NavGraphWriter_Write(NavGraphSource_Parse(many), bytes), "node 1: more than 255 vertices");
}

TEST(NavGraphWriterTest, WritesLittleEndianRecordsWithoutHeader) {
    const NavGraphSource source = NavGraphSource_Parse(
        "node 258 # 0x0102\nv 1 0 -2\nv 0 0 0\nv 0 1 0\nlink 3 513\n"
        "node 3\nv 0 0 0\nv 1 0 0\nv 0 3 0\nlink 258 auto\n");
    ASSERT_EQ(source.error, "");
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(NavGraphWriter_Write(source, bytes), "");
    // Two bytes of node count, then for each of the two nodes 2 for its index, 1 for the vertex
    // count, three vertices of 12, 1 for the link count and 4 for its link: 2 + 2 * 44 = 90.
    ASSERT_EQ(bytes.size(), 2u + 2 * (2 + 1 + 3 * 12 + 1 + 4));
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0x02);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(bytes[4], 3) << "vertex count";
    const std::vector<std::uint8_t> one{0x00, 0x00, 0x80, 0x3F};  // 1.0f
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 5, bytes.begin() + 9), one);
    const std::vector<std::uint8_t> minusTwo{0x00, 0x00, 0x00, 0xC0};
    // The first vertex starts at byte 5, and its z lies two floats further on, at 5 + 8.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 13, bytes.begin() + 17), minusTwo);
    EXPECT_EQ(bytes[41], 1) << "link count";
    // The link starts at byte 42 with the neighbour's two bytes, then the cost: 513 is 0x0201, low
    // byte first.
    EXPECT_EQ(bytes[44], 0x01);
    EXPECT_EQ(bytes[45], 0x02) << "cost 513";
    // Centres (1/3, 1/3, -2/3) and (1/3, 1, 0): ten times their distance, truncated.
    const std::size_t second = 46;
    // The centres differ by 2/3 in y and in z, a distance of about 0.943; ten times that is 9.43,
    // stored as 9.
    EXPECT_EQ(bytes[second + 2 + 1 + 36 + 1 + 2], 9);
    EXPECT_EQ(bytes[second + 2 + 1 + 36 + 1 + 3], 0);
}

TEST(NavGraphWriterTest, AModelsWalkableFloorBecomesAGraphTheGameReads) {
    // A floor square of two triangles, a ramp of 26.6 degrees beyond it and a wall above the ramp's end.
    const ModelSourceParse parse = ModelSource_Parse(
        "model yard\n"
        "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 8 0 2\nv 8 4 2\nv 8 0 5\nv 8 4 5\n"
        "f 0 1 2\nf 0 2 3\nf 1 4 5\nf 1 5 2\nf 4 7 6\nf 4 5 7\n");
    ASSERT_EQ(parse.error, "");
    // The ramp rises 2 over a length of 4, so a limit of 20 degrees leaves the two floor triangles
    // and one of 30 lets in the two of the ramp.
    EXPECT_EQ(NavGraphSource_FromFloor(parse.models, 20).nodes.size(), 2u) << "the ramp is too steep";
    const NavGraphSource source = NavGraphSource_FromFloor(parse.models, 30);
    ASSERT_EQ(source.error, "");
    ASSERT_EQ(source.nodes.size(), 4u) << "the wall is no floor";
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(NavGraphWriter_Write(source, bytes), "");

    MsgRecorder rec;
    nav::DynamicNavGraph graph;
    ASSERT_TRUE(nav::NavGraph_Read(bytes, graph, rec.Handler(), "yard.nav"));
    EXPECT_TRUE(rec.errors.empty());
    // Nodes are numbered in the order of the faces. At (0.5, 3) y exceeds x, which is the second
    // floor triangle, node 1; the goal is 1 along the ramp and so 0.5 high, on node 3.
    NavGraphNode* start = graph.FindNodeAt({0.5f, 3, 0});
    NavGraphNode* goal = graph.FindNodeAt({5, 3.5f, 0.5f});
    ASSERT_TRUE(start && goal);
    EXPECT_EQ(start->index, 1);
    EXPECT_EQ(goal->index, 3);
    nav::PathFinder finder;
    const v3d_CUtilPtr<nav::Path> path = finder.FindPath(graph, *start, *goal, 10000);
    ASSERT_TRUE(path);
    std::vector<nav::NavIndex> indices;
    for (const auto& node : path->nodes) indices.push_back(node->index);
    // Node 1 touches node 0 along the floor's diagonal, and node 0 touches node 3 along the edge
    // at x = 4, so node 2 isn't needed.
    EXPECT_EQ(indices, (std::vector<nav::NavIndex>{1, 0, 3}));
    for (const auto& node : path->nodes) {
        // A link in the file is just a neighbour and a cost, so the shared edge is found on the
        // reading side, from the vertices of both nodes.
        for (const nav::NavLink& link : node->links)
            EXPECT_NE(link.sharedEdge, nav::kNavNoEdge) << "linked over a shared edge";
    }
}

TEST(NavGraphWriterTest, AStepOfBoxesIsLinkedToTheFloorItStandsOnAndALedgeIsNot) {
    // The floor z = 0 over [0, 4]; a step box 0.2 high over x in [2, 4] on it, its top overlapping the
    // floor's; a terrace 1 m high beside the floor over x in [4, 6], whose edge meets the step's.
    const ModelSourceParse parse = ModelSource_Parse(
        "model floor\n"
        "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\n"
        "f 0 1 2\nf 0 2 3\n"
        "model step\n"
        "v 2 0 0.2\nv 4 0 0.2\nv 4 4 0.2\nv 2 4 0.2\n"
        "f 0 1 2\nf 0 2 3\n"
        "model terrace\n"
        "v 4 0 1\nv 6 0 1\nv 6 4 1\nv 4 4 1\n"
        "f 0 1 2\nf 0 2 3\n");
    ASSERT_EQ(parse.error, "");
    const NavGraphSource source = NavGraphSource_FromFloor(parse.models, 30);
    ASSERT_EQ(source.error, "");
    // Two triangles from each model, numbered in text order: 0 and 1 are the floor, 2 and 3 the
    // step, 4 and 5 the terrace.
    ASSERT_EQ(source.nodes.size(), 6u);
    // Looks in one direction only, since each node keeps its own links; the checks below ask both
    // ways.
    const auto linked = [&](int a, int b) {
        for (const NavGraphSourceLink& link : source.nodes[std::size_t(a)].links)
            if (link.neighbour == b) return true;
        return false;
    };
    for (int step : {2, 3}) {
        bool toFloor = false;
        // One floor triangle is enough for each step triangle, but it must be linked there and
        // back.
        for (int floor : {0, 1}) toFloor = toFloor || (linked(step, floor) && linked(floor, step));
        EXPECT_TRUE(toFloor) << "step triangle " << step;
        // The step's top and the terrace meet in plan along x = 4, so only the difference in
        // height, 1 - 0.2, can keep them apart.
        for (int terrace : {4, 5}) EXPECT_FALSE(linked(step, terrace) || linked(terrace, step)) << "0.8 m is a ledge";
    }
    for (int floor : {0, 1})
        for (int terrace : {4, 5}) EXPECT_FALSE(linked(floor, terrace) || linked(terrace, floor)) << "1 m is a ledge";
    // The game finds the way from the floor onto the step.
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(NavGraphWriter_Write(source, bytes), "");
    MsgRecorder rec;
    nav::DynamicNavGraph graph;
    ASSERT_TRUE(nav::NavGraph_Read(bytes, graph, rec.Handler(), "steps.nav"));
    NavGraphNode* start = graph.FindNodeAt({0.5f, 3.5f, 0});
    // Taken by its index, because the step's top lies over the floor and a point there has both
    // beneath it in plan.
    NavGraphNode* goal = graph.GetNode(2);
    ASSERT_TRUE(start && goal);
    nav::PathFinder finder;
    EXPECT_TRUE(finder.FindPath(graph, *start, *goal, 10000));
    // The node must be found first, so that the missing path below means an unreachable terrace
    // and not a missing one.
    NavGraphNode* high = graph.FindNodeAt({5, 2, 1});
    ASSERT_TRUE(high);
    EXPECT_FALSE(finder.FindPath(graph, *start, *high, 10000)) << "no way up the ledge";
}

}  // namespace
