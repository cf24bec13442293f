/*
 * Answers segment queries against the scene by searching the collision trees of the instances near
 * the segment, and projects points to the screen. SearchCandidates collects and filters the
 * instances, moves the segment into each model's space and hands it to a callback, which decides
 * whether to stop at a hit or keep the nearest. When a candidate has no tree, the query goes to
 * the engine's motion query instead. Hits are found as parameters along the segment and turned
 * into world distances or points at the end.
 */
#include "game/nav/world_collision.h"

#include <cfloat>
#include <cmath>

#include "eng/interf/bound_test_std.h"
#include "eng/interf/enum_job_std.h"
#include "eng/interf/model.h"
#include "frm/eng/coll/frm_coll.h"
#include "game/nav/collision_tree.h"
#include "util/math/mat3x3.h"
#include "util/math/mat4x4.h"

namespace nav {

namespace {

/// The instances the collision queries enumerate.
constexpr int kCollisionInstKind = 1;
/// Added to the candidate box on every axis: the engine's box test is strict, and a segment that ends on
/// a flat instance still meets it.
constexpr float kBoxMargin = 0.0001f;
/// Half a millimetre: the sphere the engine's motion query sweeps in place of a point.
constexpr float kFallbackRadius = 0.0005f;

// Done means the candidates ran out, Stopped that the callback ended the search, and Fallback that
// the trees cannot answer and the caller has to ask the engine.
enum class Search { Done, Stopped, Fallback };

/// One candidate's tree, with the segment carried into its model's space.
struct Candidate {
    // Refers to a local of the search loop, so a Candidate must not be kept after the callback
    // returns.
    const v3d_CEngModelCollisionTree& tree;
    NavVec3f start;
    NavVec3f end;
    v3d_EngTranslQuatf world;
    int posId;
    int instId;
};

/// Walks the candidates in enumeration order and calls perTree for each searched tree until it answers
/// true (Stopped). Fallback: a candidate's model answers no tree.
template <class PerTree>
Search SearchCandidates(const CollisionScene& scene, const NavVec3f& start, const NavVec3f& end, int kindMask,
                        int kindValue, int excludedPos, PerTree&& perTree) {
    v3d_CEngAccessInt& query = scene.query;
    v3d_CEngUtilBoundTestBox test;
    // From (0,0,0) to (4,0,2) the centre is (2,0,1) and the half extents are (2.0001, 0.0001,
    // 1.0001). Without the margin the box would have no thickness in y.
    test.centre = (start + end) * 0.5f;
    const NavVec3f d = end - start;
    test.halfExtents =
        NavVec3f{std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)} * 0.5f + NavVec3f{kBoxMargin, kBoxMargin, kBoxMargin};
    test.minSize = 0;
    test.sizeRatio = 0;
    v3d_CEngBoundTest* tests[] = {&test};
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStd job(scene.stack, tests, &ids);
    query.EnumInsts(job, kCollisionInstKind);
    for (const int id : ids) {
        // Skips an instance when a bit chosen by the mask differs from kindValue. With mask 4 and
        // value 0, kind 3 stays and kind 5 is skipped. With mask equal to value, all of those bits
        // must be set.
        if ((kindMask & (kindValue ^ query.GetInstIlkInt(id))) != 0) continue;
        const int posId = query.GetInstPos(id);
        // Zero stands for "exclude nothing", which is what the first and closest hit queries pass.
        if (excludedPos != 0 && posId == excludedPos) continue;
        v3d_CEngModelInst* model = query.GetInstModelInst(id);
        // An instance without a model is passed over, while a model without a tree ends the whole
        // search below.
        if (model == nullptr) continue;
        const v3d_CEngModelCollisionTree tree = model->GetCollisionTree(false);
        if (tree.IsEmpty()) return Search::Fallback;
        const v3d_EngTranslQuatf world = query.GetPosTotalTransf(posId);
        // The transform only turns and shifts, so a parameter found in model space is also valid
        // on the world segment and can be compared between candidates.
        const Candidate c{tree, world.InverseTransformPoint(start), world.InverseTransformPoint(end), world, posId, id};
        if (perTree(c)) return Search::Stopped;
    }
    return Search::Done;
}

/// The engine's own motion query for a point (a tiny sphere) from start to end; true when free, else
/// the distance to where it stopped, and the touches.
bool FallbackMove(const CollisionScene& scene, const NavVec3f& start, const NavVec3f& end, int kindMask, int kindValue,
                  int excludedPos, float& distance, v3d_CEngFrmCollTouches& touches) {
    v3d_CUtilMat3x3<float> axes{};
    axes.At(0, 0) = axes.At(1, 1) = axes.At(2, 2) = kFallbackRadius;
    // A copy, because the query moves it to where the sphere stopped; the distance below is
    // measured from that.
    NavVec3f position = start;
    NavVec3f displacement;
    const bool free = FrmColl_QueryA(touches, displacement, scene.stack, position, scene.query, -1, 0, {0, 0, 0}, axes,
                                     excludedPos, 0, kindMask, kindValue, end - start);
    // When the way is free, distance keeps the caller's value.
    if (!free) distance = (position - start).GetLength();
    return free;
}

/// The answer of a first or closest hit query that went to the engine.
bool FallbackAnswer(const CollisionScene& scene, const NavVec3f& start, const NavVec3f& end, int kindMask,
                    int kindValue, float& distance) {
    // Needed by the call but dropped, since these queries report only a distance.
    v3d_CEngFrmCollTouches touches;
    return FallbackMove(scene, start, end, kindMask, kindValue, 0, distance, touches);
}

}  // namespace

bool CollisionSegmentTest(const NavVec3f& start, const NavVec3f& end, const CollisionScene& scene) {
    float distance = 0;
    // Passing the same bits as mask and value admits only instances that have all of them set.
    return SegmentFirstHit(start, end, scene, kCollisionGeometryKind, kCollisionGeometryKind, distance);
}

bool CollisionSegmentDistance(const NavVec3f& start, const NavVec3f& end, const CollisionScene& scene,
                              float& distance) {
    return SegmentFirstHit(start, end, scene, kCollisionGeometryKind, kCollisionGeometryKind, distance);
}

// Returns true when free. Otherwise it reports the first hit in enumeration and tree order, which
// need not be the nearest; SegmentClosestHit looks for that one. The distance is written only when
// something is hit.
bool SegmentFirstHit(const NavVec3f& start, const NavVec3f& end, const CollisionScene& scene, int kindMask,
                     int kindValue, float& distance) {
    // Releases the candidate list, and what the fallback put on the stack, on return.
    v3d_CUtilMemStackFrame frame(scene.stack);
    float t = 0;
    const Search search = SearchCandidates(scene, start, end, kindMask, kindValue, 0, [&t](const Candidate& c) {
        return WalkCollisionTree(c.tree, c.start, c.end, [&](const NavVec3f& a, const NavVec3f& b, const NavVec3f& d) {
            // Triangles facing away from the start are ignored, so a segment that begins inside a
            // closed body can leave it unhindered.
            if (!SegmentHitsTriangleFront(c.start, c.end, a, b, d)) return false;
            t = TrianglePlaneParameter(c.start, c.end, a, b, d);
            return true;
        });
    });
    if (search == Search::Fallback) return FallbackAnswer(scene, start, end, kindMask, kindValue, distance);
    if (search == Search::Done) return true;
    // Uses the world length: t 0.25 on a segment of length 8 gives 2.
    distance = t * (end - start).GetLength();
    return false;
}

bool SegmentClosestHit(const NavVec3f& start, const NavVec3f& end, const CollisionScene& scene, int kindMask,
                       int kindValue, float& distance) {
    v3d_CUtilMemStackFrame frame(scene.stack);
    // Starts at the segment's far end, so only hits with t below 1 are taken.
    float best = 1;
    bool hit = false;
    const Search search = SearchCandidates(scene, start, end, kindMask, kindValue, 0, [&](const Candidate& c) {
        WalkCollisionTree(c.tree, c.start, c.end, [&](const NavVec3f& a, const NavVec3f& b, const NavVec3f& d) {
            if (!SegmentHitsTriangleFront(c.start, c.end, a, b, d)) return false;
            const float t = TrianglePlaneParameter(c.start, c.end, a, b, d);
            if (t < best) {
                best = t;
                hit = true;
            }
            // False keeps the walk going, because a later triangle may be nearer. The outer
            // callback returns false for the same reason, so this search never ends as Stopped.
            return false;
        });
        return false;
    });
    // Drops a nearest hit already found, since the engine's query covers the whole segment anew.
    if (search == Search::Fallback) return FallbackAnswer(scene, start, end, kindMask, kindValue, distance);
    if (!hit) return true;
    distance = best * (end - start).GetLength();
    return false;
}

// Tests the middle segment and four parallel ones shifted around it, and keeps the smallest
// distance. Each distance is measured from its own shifted start. Returns true on a hit, the
// reverse of the queries above.
bool ThickSegmentHit(const NavVec3f& start, const NavVec3f& end, float radius, const CollisionScene& scene,
                     int kindMask, int kindValue, float& distance) {
    const NavVec3f d = end - start;
    // Horizontal and at right angles to the segment: d (0,2,0) with radius 0.5 gives (0.5,0,0). A
    // vertical segment has no such direction and gets the zero vector.
    const NavVec3f side = NormalisedOrZero({d.y, -d.x, 0}) * radius;
    const NavVec3f up = NavVec3f{0, d.z, -d.y} * radius;
    const NavVec3f shifts[] = {{0, 0, 0}, side + up, -side + up, side - up, -side - up};
    // Also the mark for "nothing hit": the caller then finds 1000 in distance, and a hit at 1000
    // or beyond does not count.
    float best = 1000;
    for (const NavVec3f& shift : shifts) {
        float at = 0;
        if (!SegmentClosestHit(start + shift, end + shift, scene, kindMask, kindValue, at) && at < best) best = at;
    }
    distance = best;
    return best < 1000;
}

int SegmentCollectHits(CollisionHits& hits, const CollisionScene& scene, int kindMask, int kindValue, int excludedPos,
                       NavVec3f& start, const NavVec3f& end) {
    // There is no stack frame here, unlike in the queries above: the records are pushed on the
    // same stack and must outlive this call. The count lets hits that were already in the list
    // stay out of the result.
    const int before = hits.GetCount();
    float best = std::sqrt(FLT_MAX);
    const Search search =
        SearchCandidates(scene, start, end, kindMask, kindValue, excludedPos, [&](const Candidate& c) {
            // One record a tree, for its triangle nearest the start: the first in leaf order can be the far
            // side of a slab, which would put a probe from above on its underside.
            float nearest = FLT_MAX;
            NavVec3f normal{};
            WalkCollisionTree(c.tree, c.start, c.end, [&](const NavVec3f& a, const NavVec3f& b, const NavVec3f& d) {
                // Back faces count too, so the normal stored below can point along the segment
                // instead of against it.
                if (!SegmentHitsTriangleEitherSide(c.start, c.end, a, b, d)) return false;
                const float t = TrianglePlaneParameter(c.start, c.end, a, b, d);
                if (t < nearest) {
                    nearest = t;
                    normal = (b - a).Cross(d - a);
                }
                return false;
            });
            // No triangle of this tree was met, so it adds no record and the search moves on.
            if (nearest == FLT_MAX) return false;
            CollisionHitRecord record;
            // Normals are only turned, not shifted, and are normalised once for the chosen
            // triangle. One that comes out with zero length is stored as the zero vector.
            record.normal = NormalisedOrZero(c.world.RotateVector(normal));
            record.posId = c.posId;
            record.instId = c.instId;
            // Records stay in enumeration order and are not sorted by distance.
            hits.PushBack(scene.stack, record);
            if (nearest < best) best = nearest;
            return false;
        });
    if (search == Search::Fallback) {
        v3d_CEngFrmCollTouches touches;
        float distance = 0;
        if (FallbackMove(scene, start, end, kindMask, kindValue, excludedPos, distance, touches)) return 0;
        // Here there is one record for each touch, not one for each tree.
        for (const v3d_CEngFrmCollQuTouch& touch : touches) {
            hits.PushBack(scene.stack, CollisionHitRecord{NormalisedOrZero(touch.normal), touch.posId, touch.instId});
        }
        start = start + NormalisedOrZero(end - start) * distance;
        return hits.GetCount() - before;
    }
    // Moves the caller's start to the nearest hit over all trees: from (0,0,2) to (0,0,-2) with
    // best 0.25 it becomes (0,0,1). Without a new record it stays put.
    if (hits.GetCount() > before) start = start + (end - start) * best;
    return hits.GetCount() - before;
}

bool ProjectToScreen(v3d_CFrmActor* camera, const NavVec3f& point, NavVec3f& screen) {
    if (camera == nullptr) return false;
    const v3d_CUtilTranslQuat<float> view = camera->translquatfCall(camera->GetName(), nullptr, "get_totaltransf");
    const v3d_CUtilMat4x4<float> proj = camera->mat4x4fCall(camera->GetName(), nullptr, "get_proj");
    // Takes the point into the camera's own space, which the projection expects.
    const NavVec3f local = view.InverseTransformPoint(point);
    const v3d_CUtilVec4<float> clip = proj.Mul(v3d_CUtilVec4<float>::FromVec3(local, 1));
    // Guards the division; on this return screen is left unwritten, unlike for a point merely out
    // of view.
    if (!(clip.w != 0) || !std::isfinite(clip.w)) return false;
    screen = clip.GetVec3() * (1.0f / clip.w);
    // The w test rejects points behind the camera, which the division can mirror into view: clip
    // (1,0,-1,-2) becomes (-0.5,0,0.5), inside the range, yet w is negative.
    return screen.x > -1 && screen.x < 1 && screen.y > -1 && screen.y < 1 && screen.z > -1 && screen.z < 1 &&
           clip.w > 0;
}

}  // namespace nav
