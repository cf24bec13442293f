/// The exact tests of the scene queries against one geometry record, in the frame of its model: where
/// a segment first meets a front face, and whether a point lies inside closed geometry.
///
/// Triangles are taken three indices at a time from the index list; a triangle with an index at or
/// beyond the vertex count is skipped, and a record without points or with fewer than three indices
/// has no geometry. A triangle's normal is (B - A) × (C - B), not normalised; its front is the side the
/// normal points to. Pure functions; nothing allocates or fails.
#pragma once

#include "eng/interf/emp_commands.h"
#include "eng/interf/model_mesh.h"

/// The first front face that the segment from start to end meets: true with the fraction t of the
/// segment (below 1) and that triangle's normal. A segment running along a triangle's plane never
/// meets it. With anyHit the first triangle met in index order answers instead of the nearest.
bool v3d_EngSegmentHitsMesh(const v3d_CEngModelMesh& mesh, const v3d_EngVec3f& start, const v3d_EngVec3f& end,
                            bool anyHit, float& t, v3d_EngVec3f& normal);

/// Whether the point lies inside the geometry: the faces that a ray from the point along +z crosses,
/// counted +1 or -1 by their turn, add up above 0. Points outside the record's bound are outside.
bool v3d_EngPointInsideMesh(const v3d_CEngModelMesh& mesh, const v3d_EngVec3f& point);
