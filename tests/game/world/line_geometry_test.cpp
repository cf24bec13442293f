// Line and box geometry: how points fill batches, the boxes kept over them, and where segments meet
// closed and open shapes.

#include "game/world/line_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using V = world::LineVec3;

// x equals the index, so a point can be recognised after batching.
std::vector<V> Ramp(int count) {
    std::vector<V> points;
    for (int i = 0; i < count; ++i) points.push_back({float(i), float(i % 7), -float(i % 3)});
    return points;
}

std::vector<int> BatchSizes(const world::LinePaintData& shape) {
    std::vector<int> sizes;
    for (const auto& batch : shape.GetBatches()) sizes.push_back(batch->GetVertexCount());
    return sizes;
}

void ExpectNear(const V& got, const V& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST(LineGeometryTest, StartsAsAnOpenLineListAndBoxesHaveTheirPointCounts) {
    world::LinePaintData shape;
    EXPECT_EQ(shape.GetPrimitiveType(), world::LinePrimitive::Lines);
    EXPECT_EQ(shape.GetVerticesPerPrimitive(), 2);
    EXPECT_FALSE(shape.IsClosed());

    shape.SetBox(true, {2, 4, 6});
    // Twelve edges of two points give 24; the solid box has six faces of two triangles, which
    // gives 36. The size is a full extent about the origin, so {2, 4, 6} reaches from {-1, -2, -3}
    // to {1, 2, 3}.
    EXPECT_EQ(BatchSizes(shape), std::vector<int>{24});
    EXPECT_EQ(shape.GetPrimitiveType(), world::LinePrimitive::Lines);
    EXPECT_TRUE(shape.IsClosed());
    ExpectNear(shape.GetLocalBox().min, {-1, -2, -3}, "outline minimum");
    ExpectNear(shape.GetLocalBox().max, {1, 2, 3}, "outline maximum");

    shape.SetBox(false, {2, 4, 6});
    ASSERT_EQ(BatchSizes(shape), std::vector<int>{36});
    const world::LinePaintDataBatch& solid = *shape.GetBatches()[0];
    EXPECT_EQ(solid.GetPrimitiveType(), world::LinePrimitive::Triangles);
    EXPECT_TRUE(solid.IsClosed());
    ASSERT_EQ(solid.GetIndexCount(), 36);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(solid.GetIndices()[i], i);
}

TEST(LineGeometryTest, ListsFillBatchesOfWholePrimitivesAndStripsCarryTheirLastPointOn) {
    world::LinePaintData list;
    list.AddPoints(Ramp(1200));
    // A batch holds at most 512 points, a whole number of pairs: 1200 - 2 * 512 = 176.
    EXPECT_EQ(BatchSizes(list), (std::vector<int>{512, 512, 176}));

    world::LinePaintData strip;
    // 0 vertices per primitive makes a strip. A later batch repeats the last point of the one
    // before, or the segment between them would be lost, so the batches start at points 0, 511 and
    // 1022 and the last holds 1200 - 1022 = 178.
    strip.SetPrimitive(world::LinePrimitive::Lines, 0);
    const std::vector<V> points = Ramp(1200);
    strip.AddPoints(points);
    ASSERT_EQ(BatchSizes(strip), (std::vector<int>{512, 512, 178}));
    EXPECT_EQ(strip.GetBatches()[1]->GetPoints()[0], points[511]) << "the strip goes on from the 512th point";
    EXPECT_EQ(strip.GetBatches()[2]->GetPoints()[0], points[1022]);
    const world::LinePaintDataBatch& last = *strip.GetBatches()[2];
    ASSERT_EQ(last.GetIndexCount(), 2 * 178 - 2);
    // 178 points make 177 segments, hence 354 indices. (j + 1) / 2 gives 0, 1, 1, 2, 2, 3: an
    // inner point ends one segment and starts the next.
    for (int j = 0; j < last.GetIndexCount(); ++j) EXPECT_EQ(last.GetIndices()[j], (j + 1) / 2) << j;

    world::LinePaintData triangles;
    triangles.SetPrimitive(world::LinePrimitive::Triangles, 3);
    triangles.AddPoints(Ramp(1200));
    // 510 is the largest multiple of 3 within 512, so no triangle is split between batches; 1200 -
    // 1020 leaves 180.
    EXPECT_EQ(BatchSizes(triangles), (std::vector<int>{510, 510, 180}));
}

TEST(LineGeometryTest, PointsThatCannotCompleteAPrimitiveAreDropped) {
    const struct {
        int perPrimitive;
        int count;
        std::vector<int> sizes;
    } cases[] = {
        {3, 7, {6}},
        {3, 2, {}},
        {2, 1025, {512, 512}},
        {600, 700, {}},
    };
    // 600 points per primitive can never fit a batch of 512, so nothing is kept. A loop that kept
    // opening batches for them would not end, hence the bound on the batch count.
    for (const auto& c : cases) {
        world::LinePaintData shape;
        shape.SetPrimitive(world::LinePrimitive::Triangles, c.perPrimitive);
        shape.AddPoints(Ramp(c.count));
        std::vector<int> sizes = BatchSizes(shape);
        // An empty batch may be left over and is no error, so it is taken out before the
        // comparison; the count below allows for one.
        std::erase(sizes, 0);
        EXPECT_EQ(sizes, c.sizes) << c.perPrimitive << " per primitive, " << c.count << " points";
        EXPECT_LE(shape.GetBatches().GetCount(), int(c.sizes.size()) + 1) << "no batches without end";
    }
}

TEST(LineGeometryTest, BoxesFollowTheTransformAndANegativeBoxKeepsItsTrueMaximum) {
    world::LinePaintData shape;
    shape.SetScale({2, 1, 1});
    shape.SetBox(false, {1, 1, 1});
    // A quarter turn about z, then far into negative space.
    const float s = std::sqrt(0.5f);
    // Scaling gives half extents 1, 0.5, 0.5 and the quarter turn lays the long side along y, so
    // the world box spans -51 to -49 there. All coordinates are negative, so a maximum that
    // started from 0 would come out wrong.
    shape.SetTransf({{-100, -50, -20}, {0, 0, s, s}});
    ExpectNear(shape.GetLocalBox().min, {-1, -0.5f, -0.5f}, "scaled local minimum");
    ExpectNear(shape.GetWorldBox().min, {-100.5f, -51, -20.5f}, "world minimum");
    ExpectNear(shape.GetWorldBox().max, {-99.5f, -49, -19.5f}, "world maximum");
    ExpectNear(shape.GetOrientedBox().centre, {-100, -50, -20}, "oriented centre");
    ExpectNear(shape.GetOrientedBox().halfExtent, {1, 0.5f, 0.5f}, "oriented half extent");
    ExpectNear(shape.GetBatches()[0]->GetVertices()[0], shape.GetTransf().TransformPoint({-1, -0.5f, -0.5f}),
               "vertices are scaled, turned and moved");
}

TEST(LineGeometryTest, ASegmentMeetsASolidBoxWhereItEntersAndLeaves) {
    world::LinePaintData box;
    box.SetBox(false, {2, 2, 2});
    // The box now spans 9 to 11 in x. In the crossing cases y = 0.3 and z = 0.2 keep the segment
    // off the face diagonals.
    box.SetTransf({{10, 0, 0}, {0, 0, 0, 1}});
    const struct {
        V p0, p1;
        bool hit;
        V nearest, second;
        int nearestPrimitive, secondPrimitive;
    } cases[] = {
        // Through: entry and exit faces.
        {{5, 0.3f, 0.2f}, {15, 0.3f, 0.2f}, true, {9, 0.3f, 0.2f}, {11, 0.3f, 0.2f}, 0, 1},
        // From inside to outside: the start, then the exit.
        {{10, 0.3f, 0.2f}, {15, 0.3f, 0.2f}, true, {10, 0.3f, 0.2f}, {11, 0.3f, 0.2f}, -1, 1},
        // From outside to inside: the entry, then the end.
        {{5, 0.3f, 0.2f}, {10, 0.3f, 0.2f}, true, {9, 0.3f, 0.2f}, {10, 0.3f, 0.2f}, 0, -1},
        // Wholly inside: both ends.
        {{9.5f, 0, 0}, {10.5f, 0.5f, 0}, true, {9.5f, 0, 0}, {10.5f, 0.5f, 0}, -1, -1},
        // Past it.
        {{5, 3, 0}, {15, 3, 0}, false, {}, {}, 0, 0},
    };
    for (const auto& c : cases) {
        world::LineSegmentHits hits;
        ASSERT_EQ(box.IntersectSegment(c.p0, c.p1, true, hits), c.hit) << c.p0.x << " " << c.p1.x;
        if (!c.hit) continue;
        ExpectNear(hits.nearest.point, c.nearest, "nearest");
        ExpectNear(hits.second.point, c.second, "second");
        // Only the -1 is compared: it marks an end of the segment inside the box, not a crossing.
        // The other primitive numbers in the table are not checked.
        EXPECT_EQ(hits.nearest.primitive == -1, c.nearestPrimitive == -1);
        EXPECT_EQ(hits.second.primitive == -1, c.secondPrimitive == -1);
    }

    // The face diagonals are edges shared by two triangles: crossing there is one crossing.
    world::LineSegmentHits hits;
    // At the face y = -1 the segment is 0.5 below the box centre in x and 0.5 above it in z, right
    // on a diagonal. The entry lies 4/5 of the way along.
    ASSERT_TRUE(box.IntersectSegment({9.5f, -5, 0.5f}, {9.5f, 0, 0.5f}, false, hits));
    ExpectNear(hits.nearest.point, {9.5f, -1, 0.5f}, "diagonal entry");
    EXPECT_EQ(hits.second.ratio, 1.0f) << "no second hit from the neighbouring triangle";
}

TEST(LineGeometryTest, ASegmentMeetsLinesAtItsPointNearestToThem) {
    world::LinePaintData lines;
    // The lines pass 0.01 above and below the segment, so a hit needs a tolerance, and the point
    // reported lies on the segment, at z = 0, not on the line. The pair at x = 9 is too far off in
    // y.
    lines.AddPoints(
        std::vector<V>{{4, -1, -0.01f}, {4, 1, -0.01f}, {2, -1, 0.01f}, {2, 1, 0.01f}, {9, 5, 0}, {9, 6, 0}});
    world::LineSegmentHits hits;
    ASSERT_TRUE(lines.IntersectSegment({0, 0, 0}, {10, 0, 0}, false, hits));
    // The farther line comes first; the nearer one then moves it to second place.
    ExpectNear(hits.nearest.point, {2, 0, 0}, "nearest line");
    EXPECT_EQ(hits.nearest.primitive, 1);
    EXPECT_NEAR(hits.nearest.ratio, 0.2f, 1e-5f);
    ExpectNear(hits.second.point, {4, 0, 0}, "second line");
    EXPECT_EQ(hits.second.primitive, 0);
    EXPECT_NEAR(hits.second.ratio, 0.4f, 1e-5f) << "a line hit keeps its own ratio";

    EXPECT_FALSE(lines.IntersectSegment({0, 0, 0}, {1, 0, 0}, false, hits)) << "both lines lie beyond its end";
    EXPECT_FALSE(lines.IntersectSegment({3, 0, 0}, {3, 0, 0}, false, hits)) << "a segment of no length meets nothing";
}

}  // namespace
