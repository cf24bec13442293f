/// The world's geometric questions: is a segment free, how far is the first or nearest surface along it,
/// which surfaces does a movement cross, and where does a point fall on the screen.
///
/// The segment queries run against the collision trees of the scene's instances. Candidates are the
/// instances of kind 1 whose bounds meet the box around the segment and whose kind word passes the
/// filter: (mask AND (value XOR kind word)) = 0. Each candidate's segment is carried into its model's
/// space once (its position's world transformation undone, scale included), so parameters along the
/// segment and distances measured from its start hold in world units. A model instance that answers
/// a collision tree (`v3d_CEngModelInst::GetCollisionTree`) is searched through it, whatever its kind;
/// the first candidate whose model answers none hands the whole question to the engine's ellipsoid
/// motion query with a tiny sphere and ends the search. Candidates without a model are skipped.
///
/// Each query opens and closes a frame on the given temporary allocator, except `SegmentCollectHits`,
/// whose records live in the caller's open frame. Single-threaded; nothing reports.
#pragma once

#include <cstdint>

#include "eng/interf/access_int.h"
#include "frm/actor/actor.h"
#include "game/nav/segment_geometry.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

namespace nav {

/// The kind mask and value of the collision segment tests: collision geometry for line of sight and
/// walls.
inline constexpr int kCollisionGeometryKind = 0x8;

/// One surface a movement crossed: its unit normal in world space, the instance's engine position and
/// the instance.
struct CollisionHitRecord {
    NavVec3f normal;
    std::int32_t posId = 0;
    std::int32_t instId = 0;
    std::int32_t reserved = 0;
};
static_assert(sizeof(CollisionHitRecord) == 24);

using CollisionHits = v3d_CUtilMemStackArray<CollisionHitRecord>;

/// Where the queries look: the scene's query interface and the temporary allocator they work in.
struct CollisionScene {
    v3d_CEngAccessInt& query;
    v3d_CUtilMemStack& stack;
};

/// True when the segment meets no front face of collision geometry (kind bit 3).
bool CollisionSegmentTest(const NavVec3f& start, const NavVec3f& end, const CollisionScene& scene);
/// As `CollisionSegmentTest`; on a hit the distance from start to the first hit found.
bool CollisionSegmentDistance(const NavVec3f& start, const NavVec3f& end, const CollisionScene& scene, float& distance);

/// False with the distance to the first front face found (trees in order, triangles in leaf order),
/// true when free; the distance is left alone then.
bool SegmentFirstHit(const NavVec3f& start, const NavVec3f& end, const CollisionScene& scene, int kindMask,
                     int kindValue, float& distance);
/// False with the distance to the nearest front face strictly before the end, true when free.
bool SegmentClosestHit(const NavVec3f& start, const NavVec3f& end, const CollisionScene& scene, int kindMask,
                       int kindValue, float& distance);
/// The segment and four copies shifted sideways by the radius (horizontally) and by the radius times
/// the segment's y-z spread (vertically, unnormalised): true when any hits, with the smallest distance.
bool ThickSegmentHit(const NavVec3f& start, const NavVec3f& end, float radius, const CollisionScene& scene,
                     int kindMask, int kindValue, float& distance);
/// Adds one record for the first triangle that the segment crosses either way in each searched tree of
/// every candidate not at the excluded position; moves start to the nearest such crossing. Answers the
/// number of records added. The records grow in the caller's frame of the scene's allocator.
int SegmentCollectHits(CollisionHits& hits, const CollisionScene& scene, int kindMask, int kindValue, int excludedPos,
                       NavVec3f& start, const NavVec3f& end);

/// Projects a world point through a camera actor's "get_totaltransf" and "get_proj"; true when it lies
/// inside the view (clip x and y in (-1, 1), depth between the near and far planes). The screen point
/// is the clip position after the division by w. False without a camera.
bool ProjectToScreen(v3d_CFrmActor* camera, const NavVec3f& point, NavVec3f& screen);

}  // namespace nav
