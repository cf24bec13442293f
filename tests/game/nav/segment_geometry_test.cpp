/*
 * Checks the segment and triangle helpers on cases small enough to work out by hand, and the
 * closest vector between two segments against dense sampling. The sampling uses
 * ClosestPointOnSegment for one of its two segments, so an error there would also upset the
 * comparison; that function has hand-worked cases of its own further down. The random points come
 * from a fixed seed, so a failing index can be repeated.
 */
#include "game/nav/segment_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using nav::ClosestPointOnSegment;
using nav::PullPointAlong;

namespace {

using V = nav::NavVec3f;

float Near(const V& a, const V& b) {
    return (a - b).GetLength();
}

// The closest distance between two segments by dense sampling of both.
float SampledDistance(const V& p0, const V& p1, const V& q0, const V& q1) {
    float best = 1e30f;
    // The sampled minimum can only be too long, by at most half a step of the first segment, since
    // the nearest point on the other one is exact.
    constexpr int kSteps = 200;
    for (int i = 0; i <= kSteps; ++i) {
        const V p = p0 + (p1 - p0) * (float(i) / kSteps);
        // For a fixed point the closest point of the other segment is exact.
        best = std::min(best, Near(p, ClosestPointOnSegment(q0, q1, p)));
    }
    return best;
}

TEST(SegmentGeometryTest, TriangleTestsSeeOnlyFrontFacesOneSidedAndBothTwoSided) {
    const V a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};  // faces +z
    // front is the answer of the one-sided test, either that of the two-sided one; a segment that
    // meets the back sets them apart.
    const struct {
        V start, end;
        bool front, either;
        const char* what;
    } cases[] = {
        {{0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, true, true, "down through the front"},
        {{0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, false, true, "up through the back"},
        {{0.2f, 0.2f, 1}, {0.2f, 0.2f, 0}, true, true, "ending on the plane"},
        {{2, 2, 1}, {2, 2, -1}, false, false, "beside the triangle"},
        {{0.2f, 0.2f, 2}, {0.2f, 0.2f, 1}, false, false, "above, not reaching it"},
        {{-1, 0.2f, 0}, {2, 0.2f, 0}, false, false, "lying in the plane across it"},
        {{0.2f, 0.2f, 0}, {0.2f, 0.2f, 0}, false, false, "a point on it"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(nav::SegmentHitsTriangleFront(k.start, k.end, a, b, c), k.front) << k.what;
        EXPECT_EQ(nav::SegmentHitsTriangleEitherSide(k.start, k.end, a, b, c), k.either) << k.what;
    }
    // z runs from 3 to -1, so the plane z = 0 is met after 3 of 4 units: 0.75.
    EXPECT_FLOAT_EQ(nav::TrianglePlaneParameter({0.2f, 0.2f, 3}, {0.2f, 0.2f, -1}, a, b, c), 0.75f);
}

TEST(SegmentGeometryTest, StraddleNeedsBothEndsStrictlyOnEitherSide) {
    const V a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    float s = 0, e = 0;
    // s and e come back as the ends' signed values against the plane, negative behind the face.
    // The cross product of the edges has length 1 here, so they equal the z coordinates.
    EXPECT_TRUE(nav::SegmentTriangleStraddle({0.2f, 0.2f, -1}, {0.2f, 0.2f, 2}, a, b, c, s, e));
    EXPECT_FLOAT_EQ(s, -1);
    EXPECT_FLOAT_EQ(e, 2);
    EXPECT_FALSE(nav::SegmentTriangleStraddle({0.2f, 0.2f, 1}, {0.2f, 0.2f, 0}, a, b, c, s, e))
        << "an end on the plane";
    // The end's value is written even though the answer is false.
    EXPECT_FLOAT_EQ(e, 0);
    EXPECT_FALSE(nav::SegmentTriangleStraddle({3, 3, 1}, {3, 3, -1}, a, b, c, s, e)) << "beside it";
}

TEST(SegmentGeometryTest, SegmentSegmentClosestAgreesWithSampling) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-3, 3);
    auto point = [&] { return V{u(rng), u(rng), u(rng)}; };
    for (int i = 0; i < 300; ++i) {
        const V p0 = point(), p1 = point(), q0 = point();
        V q1 = point();
        // The equations for two lines have no single solution when the directions are parallel or
        // a segment has no length, so each case is forced thirty times.
        if (i % 10 == 0) q1 = q0 + (p1 - p0) * 0.7f;  // parallel
        if (i % 10 == 1) q1 = q0;                     // a point
        const V d = nav::SegmentSegmentClosest(p0, p1, q0, q1);
        EXPECT_NEAR(d.GetLength(), SampledDistance(p0, p1, q0, q1), 0.02f) << i;
    }
    // Parallel and overlapping: the distance between the lines, not between ends.
    EXPECT_NEAR(nav::SegmentSegmentClosest({0, 0, 0}, {1, 0, 0}, {-5, 1, 0}, {0.5f, 1, 0}).GetLength(), 1, 1e-6f);
}

TEST(SegmentGeometryTest, PointsOnSegmentsAndLines) {
    EXPECT_EQ(ClosestPointOnSegment({0, 0, 0}, {2, 0, 0}, {1, 5, 0}), (V{1, 0, 0}));
    EXPECT_EQ(ClosestPointOnSegment({0, 0, 0}, {2, 0, 0}, {-4, 1, 0}), (V{0, 0, 0}));
    EXPECT_EQ(ClosestPointOnSegment({0, 0, 0}, {2, 0, 0}, {9, 1, 0}), (V{2, 0, 0}));
    EXPECT_EQ(ClosestPointOnSegment({1, 1, 1}, {1, 1, 1}, {9, 1, 0}), (V{1, 1, 1})) << "a point answers itself";

    // The offset runs from the point to its foot on the line: the foot is (3, 0, 0), so the offset
    // is (0, -4, 0).
    EXPECT_EQ(nav::PointLineOffset({3, 4, 0}, {0, 0, 0}, {10, 0, 0}), (V{0, -4, 0}));
    EXPECT_EQ(nav::PointLineOffset({3, 4, 0}, {1, 1, 1}, {1, 1, 1}), (V{-2, -3, 1})) << "a line of one point";
    EXPECT_EQ(nav::NormalisedOrZero({0, 0, 0}), (V{0, 0, 0}));
    EXPECT_FLOAT_EQ(nav::NormalisedOrZero({0, 3, 4}).y, 0.6f);
}

TEST(SegmentGeometryTest, AngleTestComparesSignedSquaredCosines) {
    const V x{1, 0, 0};
    EXPECT_TRUE(nav::AngleTest(x, {1, 0.5f, 0}, 0.5f));   // cos^2 = 0.8
    EXPECT_FALSE(nav::AngleTest(x, {1, 1.5f, 0}, 0.5f));  // cos^2 = 0.31
    EXPECT_FALSE(nav::AngleTest(x, {-1, 0, 0}, 0.5f)) << "opposite directions have a negative signed square";
    // The signed square is about -0.99, just above -1, so even a nearly opposite direction passes.
    EXPECT_TRUE(nav::AngleTest(x, {-1, 0.1f, 0}, -1.0f));
}

TEST(SegmentGeometryTest, PullPointAlongSpringsTowardsTheAnchor) {
    // h = 2, l = 0.1 (0 - 10 * 2) = -2 > -h: the point moves 2 towards the anchor, onto it.
    V p{2, 0, 0};
    // The arguments are the anchor, the point moved in place, the reference, the time step, the
    // spring constant and the damping.
    PullPointAlong({0, 0, 0}, p, {0, 0, 0}, 0.5f, 10, 0);
    EXPECT_NEAR(Near(p, {0, 0, 0}), 0, 1e-6f) << "the step is limited to 0.1";
    // h = 2, l = 0.05 (0 - 1 * 2) = -0.1: a tenth along the line.
    V q{0, 2, 0};
    PullPointAlong({0, 0, 0}, q, {0, 0, 0}, 0.05f, 1, 0);
    EXPECT_NEAR(q.y, 1.9f, 1e-6f);
    // Damping along the reference: l = 0.1 (1 * 0.1 * (5 * 1) / 1 - 0) = 0.05.
    V r{1, 0, 0};
    PullPointAlong({0, 0, 0}, r, {5, 0, 0}, 0.1f, 0, 1);
    EXPECT_NEAR(r.x, 1.05f, 1e-6f);
    // l = 0.1 (10 * 0.1 * 100 / 1) = 10 > h: onto the anchor, as the rule says.
    V s{1, 0, 0};
    PullPointAlong({0, 0, 0}, s, {100, 0, 0}, 0.1f, 0, 10);
    EXPECT_EQ(s, (V{0, 0, 0}));
    V onAnchor{1, 1, 1};
    PullPointAlong({1, 1, 1}, onAnchor, {5, 0, 0}, 0.1f, 3, 3);
    EXPECT_EQ(onAnchor, (V{1, 1, 1})) << "no direction from the anchor: it stays";
    EXPECT_TRUE(onAnchor.IsFinite());
}

}  // namespace
