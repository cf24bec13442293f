// The courtyard's navigation graph as the game reads it: the paving, the step tops, the terrace and the
// side room are nodes at their heights, the walls and columns are none, and a walk along the colonnade
// finds its way over the paving.
#include <gtest/gtest.h>

#include <cmath>

#include "game/nav/nav_graph.h"
#include "game/nav/path_finder.h"
#include "sample_world.h"
#include "util/stream/msg_recorder.h"

using nav::NavVec3f;

namespace {

/// Whether the polygon, counter-clockwise seen from above, holds the point in (x, y).
bool Holds(const nav::Poly& poly, const NavVec3f& p) {
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const NavVec3f& a = poly[i];
        const NavVec3f& b = poly[(i + 1) % poly.size()];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) return false;
    }
    return true;
}

/// Whether a node of the graph lies at the point's height and holds it.
bool FloorAt(const nav::NavGraph& graph, const NavVec3f& p) {
    for (const auto& [index, node] : graph.GetLoadedNodes()) {
        if (std::fabs(nav::PolyCentre(node->polygon).z - p.z) < 1e-4f && Holds(node->polygon, p)) return true;
    }
    return false;
}

TEST(CourtyardNavGraphTest, TheWalkableFloorIsTheGraphAndTheColonnadeIsWalkedAcross) {
    const SampleFiles files = SampleWorld_NavGraph();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].pack, "init");
    EXPECT_EQ(files[0].path, "art/locations/pathfinder/courtyard.nav");
    EXPECT_EQ(SampleWorld_NavGraph()[0].bytes, files[0].bytes) << "the same bytes on every run";
    MsgRecorder rec;
    nav::DynamicNavGraph graph;
    ASSERT_TRUE(nav::NavGraph_Read(files[0].bytes, graph, rec.Handler(), "courtyard.nav"));
    EXPECT_TRUE(rec.errors.empty());

    const struct {
        const char* where;
        NavVec3f at;
    } floors[] = {
        {"the paving's middle", {0, 0, 0}},    {"the colonnade", {-6, 8, 0}}, {"the lowest step", {5.2f, 0, 0.2f}},
        {"the highest step", {6.8f, 0, 1.0f}}, {"the terrace", {8.5f, 3, 1}}, {"the side room", {-13, 0, 0}},
    };
    for (const auto& f : floors) EXPECT_TRUE(FloorAt(graph, f.at)) << f.where;
    EXPECT_FALSE(FloorAt(graph, {-10.2f, 5, 0})) << "no floor under the west wall beside the doorway";
    // Every node is a floor: nothing stands higher than the terrace, nothing on a wall's top or a
    // column's capital.
    for (const auto& [index, node] : graph.GetLoadedNodes()) {
        for (const NavVec3f& v : node->polygon) EXPECT_LE(v.z, 1.0f + 1e-4f) << "node " << index;
    }

    nav::NavGraphNode* from = graph.FindNodeAt({-8, 5.5f, 0});
    nav::NavGraphNode* to = graph.FindNodeAt({8, 5.5f, 0});
    ASSERT_TRUE(from != nullptr && to != nullptr);
    nav::PathFinder finder;
    const v3d_CUtilPtr<nav::Path> path = finder.FindPath(graph, *from, *to, 10000);
    ASSERT_TRUE(path);
    EXPECT_GE(path->nodes.size(), 8u);
    for (const auto& node : path->nodes) EXPECT_NEAR(nav::PolyCentre(node->polygon).z, 0.0f, 1e-4f);
}

}  // namespace
