/*
 * Collects the triangles and boxes near a motion once, then moves an ellipsoid among them. The two
 * searches, for the deepest overlap and for the first hit, scan these elements and skip those
 * listed as used. Depenetration and touch collection mark each element they handle, which is what
 * ends their loops, while the sweeps clear the list before searching. Gathering must be finished
 * before any search, because elements are known by their place in the arrays. The surfaces met
 * along the way are added to the caller's touch list.
 */
#include "frm/eng/coll/coll_state.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "eng/interf/bound_test_std.h"
#include "eng/interf/enum_job_std.h"
#include "eng/interf/model_mesh.h"
#include "frm/eng/coll/coll_elements.h"

namespace {

using Vec3 = v3d_EngVec3f;
using Mat3 = v3d_CUtilMat3x3<float>;

constexpr int kCollisionKind = 1;
constexpr int kCollisionPurpose = 4;

Vec3 RowMax(const Mat3& m) {
    Vec3 out;
    for (int r = 0; r < 3; ++r) {
        const float v = std::max({std::fabs(m.At(r, 0)), std::fabs(m.At(r, 1)), std::fabs(m.At(r, 2))});
        r == 0 ? out.x = v : r == 1 ? out.y = v : out.z = v;
    }
    return out;
}

// The length of a row is how far an ellipsoid with these axes as columns reaches along that world
// axis: a row (3, 4, 0) reaches 5.
Vec3 RowLengths(const Mat3& m) {
    return {Vec3{m.At(0, 0), m.At(0, 1), m.At(0, 2)}.GetLength(), Vec3{m.At(1, 0), m.At(1, 1), m.At(1, 2)}.GetLength(),
            Vec3{m.At(2, 0), m.At(2, 1), m.At(2, 2)}.GetLength()};
}

Vec3 Abs(const Vec3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

Mat3 Scaled(const Mat3& m, float s) {
    Mat3 out = m;
    for (float& v : out.m) v *= s;
    return out;
}

// The metric of the box overlap: the squared reciprocal of both reaches along each world axis.
Vec3 BoxMetric(const Mat3& boxAxes, const Mat3& axes) {
    const Vec3 l = RowLengths(boxAxes);
    const Vec3 e = RowLengths(axes);
    // The box and the ellipsoid become one larger ellipsoid around the box's centre. With reaches
    // of 1.5 and 0.5 the entry is 1 / 4, so an offset of 1 along that axis measures 0.5 and an
    // offset of 2 measures 1, which is just clear.
    return {1 / ((l.x + e.x) * (l.x + e.x)), 1 / ((l.y + e.y) * (l.y + e.y)), 1 / ((l.z + e.z) * (l.z + e.z))};
}

// The weak cull: all three corners at or below the box's minimum on every axis at once, or at or
// above its maximum on every axis at once.
bool CulledWeakly(const Vec3 (&corners)[3], const Vec3& lo, const Vec3& hi) {
    bool below = true;
    bool above = true;
    for (const Vec3& c : corners) {
        below = below && c.x <= lo.x && c.y <= lo.y && c.z <= lo.z;
        above = above && c.x >= hi.x && c.y >= hi.y && c.z >= hi.z;
    }
    return below || above;
}

// Whether the triangle lies wholly beyond the box on some axis.
bool OutsideOnAnAxis(const Vec3 (&corners)[3], const Vec3& lo, const Vec3& hi) {
    for (int a = 0; a < 3; ++a) {
        if (corners[0][a] <= lo[a] && corners[1][a] <= lo[a] && corners[2][a] <= lo[a]) return true;
        if (corners[0][a] >= hi[a] && corners[1][a] >= hi[a] && corners[2][a] >= hi[a]) return true;
    }
    return false;
}

v3d_EngMat4x4f Shifted(const v3d_EngTranslQuatf& world, const Vec3& centre) {
    v3d_EngMat4x4f shift = v3d_EngMat4x4f::Identity();
    shift.At(0, 3) = -centre.x;
    shift.At(1, 3) = -centre.y;
    shift.At(2, 3) = -centre.z;
    return v3d_UtilMat4x4MulTranslQuat(shift, world);
}

bool IsZero(const Vec3& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// Projects a push onto the constraint planes, keeping how far it reaches along itself.
Vec3 KeepReach(const Vec3& push, const Vec3* planes, int count) {
    const float reach = push.GetSquaredLength();
    if (count == 0) return push;
    if (count == 1) {
        const Vec3 inPlane = push - planes[0] * (push.Dot(planes[0]) / planes[0].GetSquaredLength());
        // Sliding in the plane shortens the push, so it is stretched until its dot product with
        // the original push is the original squared length again. Push (1, 1, 0) against plane (1,
        // 0, 0) leaves (0, 1, 0), scaled by 2 / 1 to (0, 2, 0). A push straight along the plane's
        // normal leaves nothing and turns into NaN, which the caller must catch.
        return inPlane * (reach / inPlane.Dot(push));
    }
    if (count == 2) {
        const Vec3 edge = planes[0].Cross(planes[1]);
        return edge * (reach / edge.Dot(push));
    }
    return {};
}

// Projects a motion onto the slide planes.
Vec3 Slide(const Vec3& m, const Vec3* planes, int count) {
    if (count == 0) return m;
    if (count == 1) return m - planes[0] * (m.Dot(planes[0]) / planes[0].GetSquaredLength());
    if (count == 2) {
        // Two planes leave only the line where they meet. Parallel planes have no such line, and
        // the division then gives NaN, which the caller replaces with a zero step.
        const Vec3 edge = planes[0].Cross(planes[1]);
        return edge * (m.Dot(edge) / edge.GetSquaredLength());
    }
    return {};
}

}  // namespace

void v3d_CEngFrmCollQuState::Gather(v3d_CEngAccessInt& query, const Filter& filter, const Vec3& lo, const Vec3& hi) {
    v3d_CEngUtilBoundTestBox test;
    test.centre = (lo + hi) * 0.5f;
    test.halfExtents = (hi - lo) * 0.5f;
    test.minSize = filter.precision;
    test.sizeRatio = 0;
    GatherInsts(query, filter, test.centre, test.halfExtents, test);
    GatherBoxes(query, filter, test);
}

void v3d_CEngFrmCollQuState::GatherInsts(v3d_CEngAccessInt& query, const Filter& filter, const Vec3& centre,
                                         const Vec3& half, v3d_CEngBoundTest& test) {
    v3d_CEngBoundTest* tests[] = {&test};
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStd job(m_stack, tests, &ids);
    query.EnumInsts(job, kCollisionKind);
    for (const int id : ids) {
        const int posId = query.GetInstPos(id);
        if (posId == filter.excluded[0] || posId == filter.excluded[1]) continue;
        // An instance is skipped when any bit under the mask differs from the wanted value. With
        // mask 6 and value 2, an ilk of 3 passes and an ilk of 4 does not; mask 0 lets everything
        // through.
        if ((filter.ilkMask & (filter.ilkValue ^ query.GetInstIlkInt(id))) != 0) continue;
        const v3d_EngTranslQuatf world = query.GetPosTotalTransf(posId);
        const v3d_CEngModelMesh* geom = query.QueryInstGeom(id, false, kCollisionPurpose, Shifted(world, centre), half,
                                                            {filter.precision, filter.precision, filter.precision});
        if (geom == nullptr || geom->points.data == nullptr) continue;

        // The world box is carried into the instance's space and enclosed there by an axis-aligned
        // box, so triangles are culled before their corners are transformed.
        const Vec3 localCentre = world.InverseTransformPoint(centre);
        const Vec3 localHalf = EngUtil_BoxExtentsOfMatrix3(EngUtil_BoxAxisMatrix(world.q.GetInverse(), half));
        const Vec3 localLo = localCentre - localHalf;
        const Vec3 localHi = localCentre + localHalf;
        const bool hasMaterials = filter.row >= 0 && filter.row < static_cast<int>(geom->texLayers.size()) &&
                                  geom->texLayers[static_cast<std::size_t>(filter.row)].texIndexPerFamily != nullptr;
        const std::size_t indexCount = geom->indices.size();
        std::size_t first = 0;
        // Each family owns the next run of indices: counts 6 and 3 give family 0 the indices 0 to
        // 5 and family 1 the indices 6 to 8. A negative count is taken as 0, and a run is cut off
        // at the end of the index array.
        for (std::size_t g = 0; g < geom->familyIndexCounts.size() && first < indexCount; ++g) {
            const std::size_t count = static_cast<std::size_t>(std::max(0, geom->familyIndexCounts[g]));
            const std::size_t end = std::min(indexCount, first + count);
            const int material =
                hasMaterials ? geom->texLayers[static_cast<std::size_t>(filter.row)].texIndexPerFamily[g] : -1;
            for (std::size_t i = first; i + 3 <= end; i += 3) {
                Vec3 corners[3];
                bool valid = true;
                for (int k = 0; k < 3; ++k) {
                    const int v = geom->indices[i + static_cast<std::size_t>(k)];
                    valid = valid && v < geom->vertexCount;
                    if (valid) corners[k] = geom->points.data[v];
                }
                if (!valid || OutsideOnAnAxis(corners, localLo, localHi)) continue;
                Tri tri{{world.TransformPoint(corners[0]), world.TransformPoint(corners[1]),
                         world.TransformPoint(corners[2])},
                        posId,
                        id,
                        material};
                m_tris.PushBack(m_stack, tri);
            }
            first += count;
        }
    }
}

void v3d_CEngFrmCollQuState::GatherBoxes(v3d_CEngAccessInt& query, const Filter& filter, v3d_CEngBoundTest& test) {
    v3d_CEngBoundTest* tests[] = {&test};
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStd job(m_stack, tests, &ids);
    query.EnumBoxes(job, -1);
    for (const int id : ids) {
        const int posId = query.GetBoxPos(id);
        if (posId == filter.excluded[0] || posId == filter.excluded[1]) continue;
        if ((filter.ilkMask & (filter.ilkValue ^ query.GetBoxIlkInt(id))) != 0) continue;
        Quad quad{};
        FrmColl_TransformQuery(quad.centre, quad.axes, query, id);
        // The transform query only rotates the centre, so the translation has to be added here.
        quad.centre += query.GetPosTotalTransf(posId).t;
        quad.posId = posId;
        m_quads.PushBack(m_stack, quad);
    }
}

bool v3d_CEngFrmCollQuState::IsUsed(int element) const {
    return std::find(m_used.begin(), m_used.end(), element) != m_used.end();
}

void v3d_CEngFrmCollQuState::AddTouch(const Hit& hit) {
    // The element number is left out of the touch, so neighbouring triangles of one flat surface
    // can share a single entry.
    const v3d_CEngFrmCollQuTouch touch{hit.normal, hit.posId, hit.instId, hit.material};
    if (std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end()) m_touches.PushBack(m_stack, touch);
}

float v3d_CEngFrmCollQuState::FindNearestOverlap(const Vec3& p, const Mat3& axes, Hit& hit) const {
    hit = {};
    const Mat3 inverse = v3d_UtilMat3x3Inverse(axes);
    // Normals go back to world space through the inverse transpose, which keeps them perpendicular
    // to the surface when the axes differ in length. It also keeps dot products: a world push
    // dotted with the world normal equals the same push measured in unit space, which
    // depenetration relies on.
    const Mat3 normalToWorld = inverse.GetTransposed();
    const Vec3 reach = RowMax(axes);
    float best = 1;
    for (int i = 0; i < m_tris.GetCount(); ++i) {
        const Tri& tri = m_tris.GetData()[i];
        if (IsUsed(i) || CulledWeakly(tri.corners, p - reach, p + reach)) continue;
        Vec3 n;
        const float m = v3d_FrmCollTriangleOverlap(inverse.Mul(tri.corners[0] - p), inverse.Mul(tri.corners[1] - p),
                                                   inverse.Mul(tri.corners[2] - p), n);
        if (m < best) {
            best = m;
            hit = {normalToWorld.Mul(n), i, tri.posId, tri.instId, tri.material};
        }
    }
    for (int j = 0; j < m_quads.GetCount(); ++j) {
        const Quad& quad = m_quads.GetData()[j];
        // Boxes are numbered after all triangles, so one list of used elements serves both arrays.
        const int element = m_tris.GetCount() + j;
        if (IsUsed(element)) continue;
        Vec3 n;
        const float m = v3d_FrmCollMetricOverlap(p - quad.centre, BoxMetric(quad.axes, axes), n);
        if (m < best) {
            best = m;
            hit = {n, element, quad.posId, 0, 0};
        }
    }
    return best;
}

float v3d_CEngFrmCollQuState::FindFirstHit(const Vec3& p, const Mat3& axes, const Vec3& motion, bool ignoreDeparting,
                                           Hit& hit) const {
    hit = {};
    if (IsZero(motion)) return 1;
    const Mat3 inverse = v3d_UtilMat3x3Inverse(axes);
    const Mat3 normalToWorld = inverse.GetTransposed();
    const Vec3 unitMotion = inverse.Mul(motion);
    const Vec3 middle = p + motion * 0.5f;
    const Vec3 reach = RowMax(axes) + Abs(motion) * 0.5f;
    float best = 1;
    for (int i = 0; i < m_tris.GetCount(); ++i) {
        const Tri& tri = m_tris.GetData()[i];
        if (IsUsed(i) || CulledWeakly(tri.corners, middle - reach, middle + reach)) continue;
        Vec3 n;
        const float t = v3d_FrmCollTriangleSweep(inverse.Mul(tri.corners[0] - p), inverse.Mul(tri.corners[1] - p),
                                                 inverse.Mul(tri.corners[2] - p), unitMotion, ignoreDeparting, n);
        if (t < best) {
            best = t;
            hit = {normalToWorld.Mul(n), i, tri.posId, tri.instId, tri.material};
        }
    }
    for (int j = 0; j < m_quads.GetCount(); ++j) {
        const Quad& quad = m_quads.GetData()[j];
        const int element = m_tris.GetCount() + j;
        if (IsUsed(element)) continue;
        Vec3 n;
        // Boxes are swept with the world motion and triangles with the unit-space motion. The
        // mapping is linear, so the times from both can be compared directly.
        const float t = v3d_FrmCollMetricSweep(quad.centre - p, BoxMetric(quad.axes, axes), motion, ignoreDeparting, n);
        if (t < best) {
            best = t;
            hit = {n, element, quad.posId, 0, 0};
        }
    }
    return best;
}

float v3d_CEngFrmCollQuState::Depenetrate(Vec3& p, const Mat3& axes, float maxPush) {
    m_used.Resize(m_stack, 0);
    Vec3 planes[6];
    int planeCount = 0;
    Vec3 q = p;
    for (;;) {
        Hit hit;
        const float m = FindNearestOverlap(q, axes, hit);
        // The exact comparison works because the search returns its untouched starting value of 1
        // when nothing overlaps. Only this exit writes p; the others leave the caller's position
        // as it was.
        if (m == 1) {
            if (q.IsFinite()) p = q;
            return 0;
        }
        const Vec3 n = hit.normal;
        if (!(n.GetSquaredLength() >= FLT_MIN)) return 1;
        MarkUsed(hit.element);
        AddTouch(hit);
        // Earlier planes that face the same way as the new normal are dropped, since moving along
        // it does not lead back into them. Only opposing planes still restrict the push.
        planeCount = static_cast<int>(
            std::remove_if(planes, planes + planeCount, [&n](const Vec3& plane) { return plane.Dot(n) >= 0; }) -
            planes);
        // The push makes up the missing depth 1 - m. An ellipsoid reaching 2 along x with m = 0.75
        // has the world normal (0.5, 0, 0), so the push is 0.25 / 0.25 times that normal, 0.5
        // along x.
        Vec3 push = KeepReach(n * ((1 - m) / n.GetSquaredLength()), planes, planeCount);
        // A push that is too long or not finite is dropped rather than shortened, and the
        // remaining depth is then reported as a failure.
        if (!push.IsFinite() || push.GetLength() > maxPush) push = {};
        if (IsZero(push)) return 1 - m;
        q += push;
        if (planeCount < 6) planes[planeCount++] = n;
    }
}

bool v3d_CEngFrmCollQuState::SweepOnce(Vec3& start, const Vec3& end, const Mat3& axes, float margin) {
    const Vec3 motion = end - start;
    m_used.Resize(m_stack, 0);
    Hit hit;
    const float t = FindFirstHit(start, Scaled(axes, 1 - margin), motion, false, hit);
    if (t == 1) {
        start = end;
        return true;
    }
    if (t >= 0) start += motion * t;
    AddTouch(hit);
    return false;
}

float v3d_CEngFrmCollQuState::SweepSlide(Vec3& start, Vec3& displacement, const Vec3& end, const Mat3& axes,
                                         float margin, float maxPush) {
    const Vec3 motion = end - start;
    Vec3 q = start;
    float result = Depenetrate(q, axes, maxPush);
    // The reference is taken after the first depenetration, so displacement covers the slide but
    // not that initial push.
    const Vec3 q0 = q;
    const Mat3 shrunk = Scaled(axes, 1 - margin);
    Vec3 remaining = motion;
    Vec3 planes[6];
    int planeCount = 0;
    for (int slide = 0; slide < 4 && !(result > 0); ++slide) {
        Vec3 step = Slide(remaining, planes, planeCount);
        if (!step.IsFinite()) step = {};
        if (IsZero(step)) break;
        m_used.Resize(m_stack, 0);
        Hit hit;
        // Departing contacts are ignored here, or a surface just slid off would stop every
        // following step at t = 0.
        const float t = FindFirstHit(q, shrunk, step, true, hit);
        if (t == 1) {
            if (!step.IsFinite()) break;
            q += step;
            result = Depenetrate(q, axes, maxPush);
            break;
        }
        AddTouch(hit);
        const Vec3 part = step * t;
        if (IsZero(hit.normal) || !part.IsFinite()) break;
        q += part;
        result = Depenetrate(q, axes, maxPush);
        if (result > 0) break;
        const Vec3 across = motion.Cross(hit.normal);
        planeCount =
            static_cast<int>(std::remove_if(planes, planes + planeCount,
                                            [&](const Vec3& plane) { return motion.Cross(plane).Dot(across) >= 0; }) -
                             planes);
        if (planeCount < 6) planes[planeCount++] = hit.normal;
        // The unprojected rest is carried over and projected afresh on each pass, so a plane
        // dropped later no longer bends the motion. A rest of 10 stopped at t = 0.25 leaves 7.5.
        remaining = remaining * (1 - t);
    }
    if (q.IsFinite()) {
        displacement += q - q0;
        start = q;
    }
    return result;
}

void v3d_CEngFrmCollQuState::CollectTouches(const Vec3& p, const Mat3& axes) {
    m_used.Resize(m_stack, 0);
    for (;;) {
        Hit hit;
        if (FindNearestOverlap(p, axes, hit) == 1) return;
        // Without this mark the same deepest element would be found again and the loop would not
        // end.
        MarkUsed(hit.element);
        AddTouch(hit);
    }
}
