/*
 * Decides how segments meet triangles and measures distances between points, lines and segments.
 * The triangle tests share two sets of signed numbers: edge values tell whether the segment's line
 * passes inside the corners and from which side, and plane values tell whether the two ends reach
 * the plane. The parameter function turns the same plane values into a position along the segment.
 * The functions keep no state, so they can be called in any order, but that parameter needs a hit
 * test first.
 */
#include "game/nav/segment_geometry.h"

#include <algorithm>
#include <cmath>

namespace nav {

namespace {

// Compared with squared lengths in the segment code and with a plain displacement in
// PullPointAlong.
constexpr float kTiny = 0.000001f;

struct EdgeValues {
    float v[3];
};

// ((start - u) x (v - u)) . d for the three edges (a, b), (b, c), (c, a).
EdgeValues EdgeValuesOf(const NavVec3f& start, const NavVec3f& end, const NavVec3f& a, const NavVec3f& b,
                        const NavVec3f& c) {
    const NavVec3f d = end - start;
    const NavVec3f* corners[3] = {&a, &b, &c};
    EdgeValues out{};
    for (int e = 0; e < 3; ++e) {
        const NavVec3f& u = *corners[e];
        const NavVec3f& v = *corners[(e + 1) % 3];
        // For a (0,0,0), b (1,0,0), c (0,1,0) and a segment from (0.25,0.25,1) to (0.25,0.25,-1),
        // the values are 0.5, 1 and 0.5. All are positive because the segment runs against the
        // normal (0,0,1); reversing it flips the signs.
        out.v[e] = (start - u).Cross(v - u).Dot(d);
    }
    return out;
}

// The ends are not strictly on one side, and not both on the plane (a segment in the plane meets it
// everywhere or nowhere, and has no parameter).
bool CrossesPlane(const PlaneValues& pv) {
    if (pv.start == 0 && pv.end == 0) return false;
    return !(pv.start * pv.end > 0);
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

NavVec3f NormalisedOrZero(const NavVec3f& v) {
    const float length = v.GetLength();
    // The negated comparison also catches NaN, which a plain "length <= 0" would let through.
    if (!(length > 0) || !std::isfinite(length)) return {};
    return v * (1.0f / length);
}

bool AngleTest(const NavVec3f& a, const NavVec3f& b, float x) {
    const float dot = a.Dot(b);
    // Multiplying dot by its own size squares it but keeps the sign, so no root is needed. For
    // (1,0,0) and (1,1,0) with x 0.25, 1 > 0.5 holds: 45 degrees lies within 60. A zero vector
    // gives 0 > 0, which is false.
    return dot * std::fabs(dot) > x * a.GetSquaredLength() * b.GetSquaredLength();
}

PlaneValues TrianglePlaneValues(const NavVec3f& start, const NavVec3f& end, const NavVec3f& a, const NavVec3f& b,
                                const NavVec3f& c) {
    const NavVec3f n = (b - a).Cross(c - a);
    // The normal is not normalised, so the values are scaled by twice the triangle's area. Their
    // signs and ratios are still usable, but they are not distances.
    const float k = n.Dot(a);
    return {n.Dot(start) - k, n.Dot(end) - k};
}

bool SegmentHitsTriangleFront(const NavVec3f& start, const NavVec3f& end, const NavVec3f& a, const NavVec3f& b,
                              const NavVec3f& c) {
    const EdgeValues e = EdgeValuesOf(start, end, a, b, c);
    // Zero passes, so a line through an edge or corner counts as inside.
    if (e.v[0] < 0 || e.v[1] < 0 || e.v[2] < 0) return false;
    return CrossesPlane(TrianglePlaneValues(start, end, a, b, c));
}

bool SegmentHitsTriangleEitherSide(const NavVec3f& start, const NavVec3f& end, const NavVec3f& a, const NavVec3f& b,
                                   const NavVec3f& c) {
    const EdgeValues e = EdgeValuesOf(start, end, a, b, c);
    // Zero belongs to the front set here, while SegmentTriangleStraddle puts it with the negative
    // values.
    const bool front = e.v[0] >= 0 && e.v[1] >= 0 && e.v[2] >= 0;
    const bool back = e.v[0] < 0 && e.v[1] < 0 && e.v[2] < 0;
    if (!front && !back) return false;
    return CrossesPlane(TrianglePlaneValues(start, end, a, b, c));
}

float TrianglePlaneParameter(const NavVec3f& start, const NavVec3f& end, const NavVec3f& a, const NavVec3f& b,
                             const NavVec3f& c) {
    const PlaneValues pv = TrianglePlaneValues(start, end, a, b, c);
    // Plane values 1 and -1 give 1 / 2 = 0.5. For an accepted segment the two values differ, so
    // the divisor is not zero.
    return pv.start / (pv.start - pv.end);
}

bool SegmentTriangleStraddle(const NavVec3f& start, const NavVec3f& end, const NavVec3f& a, const NavVec3f& b,
                             const NavVec3f& c, float& startValue, float& endValue) {
    const PlaneValues pv = TrianglePlaneValues(start, end, a, b, c);
    // Written before the first return, so callers get them even without a crossing.
    startValue = pv.start;
    endValue = pv.end;
    const EdgeValues e = EdgeValuesOf(start, end, a, b, c);
    const bool positive = e.v[0] > 0 && e.v[1] > 0 && e.v[2] > 0;
    const bool notPositive = !(e.v[0] > 0) && !(e.v[1] > 0) && !(e.v[2] > 0);
    if (!positive && !notPositive) return false;
    return pv.start * pv.end < 0;
}

NavVec3f SegmentSegmentClosest(const NavVec3f& p0, const NavVec3f& p1, const NavVec3f& q0, const NavVec3f& q1) {
    const NavVec3f d1 = p1 - p0;
    const NavVec3f d2 = q1 - q0;
    const NavVec3f r = p0 - q0;
    // These are squared lengths; a divides only where it is above kTiny, and so does e.
    const float a = d1.Dot(d1);
    const float e = d2.Dot(d2);
    const float f = d2.Dot(r);
    float s = 0;
    float t = 0;
    if (a <= kTiny && e <= kTiny) {
        // Both are points.
    } else if (a <= kTiny) {
        t = Clamp01(f / e);
    } else {
        const float c = d1.Dot(r);
        if (e <= kTiny) {
            s = Clamp01(-c / a);
        } else {
            const float b = d1.Dot(d2);
            const float denom = a * e - b * b;
            // A denominator near zero means parallel segments, where any s would do and 0 is
            // taken.
            s = denom > kTiny ? Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // Once t is clamped, s no longer fits and is worked out again for that end of the
            // second segment. For (0,0,0) to (1,0,0) against (3,1,0) to (3,2,0), t is -1 and
            // becomes 0, s is 1, and the result is (2,1,0).
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    return (q0 + d2 * t) - (p0 + d1 * s);
}

NavVec3f ClosestPointOnSegment(const NavVec3f& p, const NavVec3f& q, const NavVec3f& x) {
    const NavVec3f d = q - p;
    const float lengthSq = d.GetSquaredLength();
    if (!(lengthSq > 0)) return p;
    return p + d * Clamp01((x - p).Dot(d) / lengthSq);
}

NavVec3f PointLineOffset(const NavVec3f& x, const NavVec3f& a, const NavVec3f& b) {
    const NavVec3f u = NormalisedOrZero(a - b);
    const NavVec3f rel = x - b;
    // Removes the part of rel along the line and turns the rest round. For x (2,3,0) and a line
    // along the x axis the result is (0,-3,0). With a equal to b, u is zero and all of rel stays.
    return -(rel - u * rel.Dot(u));
}

void PullPointAlong(const NavVec3f& anchor, NavVec3f& point, const NavVec3f& reference, float step, float spring,
                    float damping) {
    const NavVec3f rel = point - anchor;
    const float h = rel.GetLength();
    if (!(h > 0)) return;
    // The cap keeps one long frame from making a huge jump. With step 0.5, spring 5, no damping
    // and h 2, s is 0.1 and l is -1, so the point ends at distance 1.
    const float s = std::min(step, 0.1f);
    const float l = s * (damping * s * (reference - anchor).Dot(rel) / h - spring * h);
    if (l > h) {
        point = anchor;
    } else if (std::fabs(l) > kTiny) {
        point += rel * (l / h);
    }
}

}  // namespace nav
