/// The small geometry of segments, points and triangles that the world queries, navigation, physics
/// chains and limb solvers share. Pure functions on floats; nothing allocates, reports or fails.
///
/// Zero vectors are never normalised: where a direction cannot be made from a zero vector, the zero
/// vector stands in for it. Triangles are given by their corners a, b, c; their front side is the side
/// that (b - a) x (c - a) points to.
#pragma once

#include "util/math/vec.h"

namespace nav {

using NavVec3f = v3d_CUtilVec3<float>;

/// The unit vector along v, or the zero vector for a zero or non-finite length.
NavVec3f NormalisedOrZero(const NavVec3f& v);

/// True when (a . b) |a . b| > x |a|^2 |b|^2: the angle between a and b is within the one whose squared
/// cosine is x, measured on the side the sign of x selects.
bool AngleTest(const NavVec3f& a, const NavVec3f& b, float x);

/// The signed plane values of a segment's two ends against a triangle: n . p - n . a with
/// n = (b - a) x (c - a).
struct PlaneValues {
    float start = 0;
    float end = 0;
};
PlaneValues TrianglePlaneValues(const NavVec3f& start, const NavVec3f& end, const NavVec3f& a, const NavVec3f& b,
                                const NavVec3f& c);

/// Whether the segment from start to end passes through the triangle from its front (against the
/// normal). A segment that ends on the plane counts; one that lies in the plane never does.
bool SegmentHitsTriangleFront(const NavVec3f& start, const NavVec3f& end, const NavVec3f& a, const NavVec3f& b,
                              const NavVec3f& c);
/// Whether the segment passes through the triangle from either side; the same plane rules.
bool SegmentHitsTriangleEitherSide(const NavVec3f& start, const NavVec3f& end, const NavVec3f& a, const NavVec3f& b,
                                   const NavVec3f& c);
/// The parameter along start -> end at which the segment meets the triangle's plane. Only meaningful
/// for a segment that one of the hit tests accepted.
float TrianglePlaneParameter(const NavVec3f& start, const NavVec3f& end, const NavVec3f& a, const NavVec3f& b,
                             const NavVec3f& c);

/// True when the segment crosses the triangle, either way, with its ends strictly on both sides of the
/// plane; the plane values of both ends are written whatever the answer.
bool SegmentTriangleStraddle(const NavVec3f& start, const NavVec3f& end, const NavVec3f& a, const NavVec3f& b,
                             const NavVec3f& c, float& startValue, float& endValue);

/// The vector from the closest point of segment p0 -> p1 to the closest point of segment q0 -> q1.
/// Lengths and determinants below 1e-6 count as zero: a degenerate segment stands for its start, and
/// parallel segments are resolved from the first segment's start.
NavVec3f SegmentSegmentClosest(const NavVec3f& p0, const NavVec3f& p1, const NavVec3f& q0, const NavVec3f& q1);

/// The point of segment p -> q nearest x; p for a segment of length 0.
NavVec3f ClosestPointOnSegment(const NavVec3f& p, const NavVec3f& q, const NavVec3f& x);

/// The vector from x to its projection on the line through a and b; for a = b, from x to b.
NavVec3f PointLineOffset(const NavVec3f& x, const NavVec3f& a, const NavVec3f& b);

/// One damped spring step that moves the point along its line to the anchor. The step is limited to
/// 0.1 s; a point on the anchor stays where it is.
void PullPointAlong(const NavVec3f& anchor, NavVec3f& point, const NavVec3f& reference, float step, float spring,
                    float damping);

}  // namespace nav
