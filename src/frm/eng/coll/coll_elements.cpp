/*
 * Measures how one triangle or one box meets an ellipsoid, at rest or during a straight move. The
 * triangle tests find the point closest to the origin first; the sweep then tries the face plane,
 * the corners and the edges, handing the earliest time so far from one to the next. The box tests
 * reduce to a weighted distance between two centres, which the triangle sweep reuses for its
 * corners with weights of 1.
 */
#include "frm/eng/coll/coll_elements.h"

#include <cmath>

namespace {

using Vec3 = v3d_EngVec3f;

enum class Region { Face, Edge, Corner };

// The point of the triangle nearest to the origin, and which part of it that is.
Vec3 ClosestToOrigin(const Vec3& a, const Vec3& b, const Vec3& c, Region& region) {
    const Vec3 ab = b - a;
    const Vec3 ac = c - a;
    const Vec3 ap = -a;
    const float d1 = ab.Dot(ap);
    const float d2 = ac.Dot(ap);
    // The region is set ahead of each group of returns, so a return added between two groups takes
    // the value assigned last.
    region = Region::Corner;
    if (d1 <= 0 && d2 <= 0) return a;
    const Vec3 bp = -b;
    const float d3 = ab.Dot(bp);
    const float d4 = ac.Dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    region = Region::Edge;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = -c;
    const float d5 = ab.Dot(cp);
    const float d6 = ac.Dot(cp);
    region = Region::Corner;
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    region = Region::Edge;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    region = Region::Face;
    const float denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

bool UnitNormal(const Vec3& a, const Vec3& b, const Vec3& c, Vec3& n) {
    const Vec3 raw = (b - a).Cross(c - a);
    // Zero area gives a length of 0, and 0 times infinity is NaN, which the finite check turns
    // into false.
    n = raw * (1 / raw.GetLength());
    return n.IsFinite();
}

// The face normal turned to the origin's side of the plane.
Vec3 TowardsOrigin(const Vec3& n, const Vec3& a) {
    return n.Dot(a) > 0 ? -n : n;
}

bool InTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& n) {
    // The signs hold only for the normal that follows the winding a, b, c; passing one that was
    // flipped towards the origin would reject the inside points. Points on the border count as
    // inside.
    return (b - a).Cross(p - a).Dot(n) >= 0 && (c - b).Cross(p - b).Dot(n) >= 0 && (a - c).Cross(p - c).Dot(n) >= 0;
}

// The earliest t in [0, best) at which the sphere's centre t v comes to distance 1 from the edge from p
// to q, touching it between its ends.
void SweepEdge(const Vec3& p, const Vec3& q, const Vec3& v, float& best, Vec3& normal) {
    const Vec3 e = q - p;
    const float ee = e.Dot(e);
    const float ev = e.Dot(v);
    const float ep = e.Dot(p);
    // The squared distance to the edge's line, multiplied through by ee, is a quadratic in t. With
    // p (2, -1, 0), q (2, 1, 0) and v (4, 0, 0), qa is 64, qb -64 and qc 12, so disc is 1024 and t
    // is (64 - 32) / 128 = 0.25.
    const float qa = ee * v.Dot(v) - ev * ev;
    const float qb = 2 * (ev * ep - ee * v.Dot(p));
    const float qc = ee * (p.Dot(p) - 1) - ep * ep;
    // Motion parallel to the edge keeps a constant distance from its line; the corner tests cover
    // the ends.
    if (!(qa > 0)) return;
    const float disc = qb * qb - 4 * qa * qc;
    if (disc < 0) return;
    const float t = (-qb - std::sqrt(disc)) / (2 * qa);
    if (!(t >= 0 && t < best)) return;
    const Vec3 centre = v * t;
    const float f = (centre - p).Dot(e) / ee;
    if (f < 0 || f > 1) return;
    best = t;
    normal = centre - (p + e * f);
}

}  // namespace

float v3d_FrmCollTriangleOverlap(const Vec3& a, const Vec3& b, const Vec3& c, Vec3& normal) {
    Vec3 n;
    if (!UnitNormal(a, b, c, n)) return 1;
    Region region = Region::Face;
    const Vec3 closest = ClosestToOrigin(a, b, c, region);
    const float d = closest.GetLength();
    if (!(d < 1)) return 1;
    normal = region == Region::Face || d == 0 ? TowardsOrigin(n, a) : -closest * (1 / d);
    return d;
}

float v3d_FrmCollTriangleSweep(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& v, bool ignoreDeparting,
                               Vec3& normal) {
    Vec3 n;
    if (!UnitNormal(a, b, c, n)) return v3d_FrmCollNoContact;
    const Vec3 side = TowardsOrigin(n, a);
    Region region = Region::Face;
    const Vec3 closest = ClosestToOrigin(a, b, c, region);
    if (closest.GetSquaredLength() < 1) {
        const bool away = region == Region::Face ? v.Dot(side) > 0 : v.Dot(-closest) > 0;
        if (ignoreDeparting && away) return v3d_FrmCollNoContact;
        normal = region == Region::Face ? side : -closest;
        return 0;
    }

    const float distance = -side.Dot(a);
    const float approach = -v.Dot(side);
    if (distance >= 1 && approach > 0) {
        const float t = (distance - 1) / approach;
        // No edge or corner can be touched before the plane is, so a plane reached too late ends
        // the whole test. With distance 3 and approach 4, t is (3 - 1) / 4 = 0.5.
        if (!(t < 1)) return v3d_FrmCollNoContact;
        if (InTriangle(v * t - side, a, b, c, n)) {
            normal = side;
            return t;
        }
    } else if (distance >= 1) {
        return v3d_FrmCollNoContact;
    }

    // Here the sphere meets the plane outside the triangle, or starts close to the plane but
    // beside the triangle, so a first contact can only be on the border.
    float best = 1;
    Vec3 found;
    for (const Vec3& corner : {a, b, c}) {
        Vec3 cornerNormal;
        const float t = v3d_FrmCollMetricSweep(corner, {1, 1, 1}, v, ignoreDeparting, cornerNormal);
        if (t < best) {
            best = t;
            found = cornerNormal;
        }
    }
    SweepEdge(a, b, v, best, found);
    SweepEdge(b, c, v, best, found);
    SweepEdge(c, a, v, best, found);
    if (!(best < 1)) return v3d_FrmCollNoContact;
    normal = found;
    return best;
}

float v3d_FrmCollMetricOverlap(const Vec3& c, const Vec3& q, Vec3& normal) {
    normal = {q.x * c.x, q.y * c.y, q.z * c.z};
    return std::sqrt(c.Dot(normal));
}

float v3d_FrmCollMetricSweep(const Vec3& offset, const Vec3& q, const Vec3& v, bool ignoreDeparting, Vec3& normal) {
    const Vec3 qo{q.x * offset.x, q.y * offset.y, q.z * offset.z};
    const Vec3 qv{q.x * v.x, q.y * v.y, q.z * v.z};
    const float a = offset.Dot(qo);
    const float h = v.Dot(qv);
    const float l = v.Dot(qo);
    float t = 0;
    if (a >= 1) {
        if (h == 0) return v3d_FrmCollNoContact;
        // The equation is h t² - 2 l t + (a - 1) = 0, and halving it removes the usual factor 4.
        // Offset (3, 0, 0), unit weights and v (4, 0, 0) give a = 9, h = 16, l = 12, disc = 16 and
        // t = (12 - 4) / 16 = 0.5.
        const float disc = l * l - (a - 1) * h;
        if (!(disc >= 0)) return v3d_FrmCollNoContact;
        t = (l - std::sqrt(disc)) / h;
        // Starting outside and moving away gives a root behind the start: no contact.
        if (!(t >= 0 && t < 1)) return v3d_FrmCollNoContact;
    } else if (ignoreDeparting && l < 0) {
        return v3d_FrmCollNoContact;
    }
    const Vec3 centre = v * t - offset;
    normal = {q.x * centre.x, q.y * centre.y, q.z * centre.z};
    return t;
}
