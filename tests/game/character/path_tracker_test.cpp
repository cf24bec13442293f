/*
 * Checks how a path of polygons becomes a list of points to walk through and how the position in
 * that list moves on. The tracker is built from a start, an end and the path's nodes; Advance and
 * Skip then move its index, which Current and Ahead read. The tests lay unit squares side by side,
 * so the expected points can be worked out by hand.
 */
#include "game/character/path_tracker.h"

#include <gtest/gtest.h>

namespace {

v3d_CUtilPtr<nav::NavGraphNode> Square(float x0, float y0, float x1, float y1) {
    v3d_CUtilPtr<nav::NavGraphNode> node(new nav::NavGraphNode);
    node->polygon = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    return node;
}

}  // namespace

// Three unit squares in a row share the edges x = 1 and x = 2: the portal midpoints lie on those
// edges, and the middle square adds its centre before its exit portal.
TEST(PathTrackerTest, PortalPointsOfAPathOfThreePolygons) {
    nav::Path path;
    path.nodes = {Square(0, 0, 1, 1), Square(1, 0, 2, 1), Square(2, 0, 3, 1)};
    const character::PathTracker tracker({0.2f, 0.5f, 0}, {2.8f, 0.5f, 0}, path);
    const nav::NavVec3f expected[] = {{0.2f, 0.5f, 0}, {1, 0.5f, 0}, {1.5f, 0.5f, 0}, {2, 0.5f, 0}, {2.8f, 0.5f, 0}};
    ASSERT_EQ(tracker.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tracker.GetPoints()[std::size_t(i)], expected[i]) << i;
    // Point 0 is the start, where the walker already stands, so the first point to walk to is 1.
    EXPECT_EQ(tracker.GetIndex(), 1);
    EXPECT_EQ(tracker.Current(), expected[1]);
}

TEST(PathTrackerTest, OnePolygonAddsNoPointAndTheIndexStopsAtTheLast) {
    nav::Path path;
    path.nodes = {Square(0, 0, 1, 1)};
    character::PathTracker tracker({0.1f, 0.1f, 0}, {0.9f, 0.9f, 0}, path);
    ASSERT_EQ(tracker.Count(), 2);
    EXPECT_TRUE(tracker.IsAtLast());
    // With two points the index 1 is already the last, and neither call may move it past the end
    // of the list.
    tracker.Advance();
    tracker.Skip(3);
    EXPECT_EQ(tracker.GetIndex(), 1);
    EXPECT_EQ(tracker.Current(), (nav::NavVec3f{0.9f, 0.9f, 0}));
}

TEST(PathTrackerTest, SkipIsLimitedToTheLastPointAndAheadPastItIsTheEnd) {
    nav::Path path;
    path.nodes = {Square(0, 0, 1, 1), Square(1, 0, 2, 1), Square(2, 0, 3, 1)};
    character::PathTracker tracker({0.2f, 0.5f, 0}, {2.8f, 0.5f, 0}, path);
    EXPECT_EQ(tracker.Ahead(10), tracker.GetEnd());
    tracker.Skip(2);
    EXPECT_EQ(tracker.GetIndex(), 3);
    // 3 + 5 would be 8; the index stops at 4, the last of the five points.
    tracker.Skip(5);
    EXPECT_EQ(tracker.GetIndex(), 4);
    EXPECT_TRUE(tracker.IsAtLast());
}
