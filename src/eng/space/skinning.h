/// Skinning of a geometry record: the copy whose points, normals and tangents are blended by the bone
/// transforms of the pose it was queried with.
///
/// Vertices are taken packet by packet (a packet's bone-palette entries map its four bone slots per
/// vertex to bones); a vertex's transform is the weighted sum of the translation and (scaled) rotation
/// matrix of each bone it names with a weight other than 0. A slot quad of four -1 repeats the previous
/// vertex's slots, and a vertex whose weights equal the last ones computed keeps their transform.
/// Slots, palette entries and bones outside their arrays take no part, and vertices outside the
/// streams are skipped. Before any transform is computed it is the identity.
///
/// The copy and its new streams live in the given temporary allocator, inside the caller's frame; the
/// replaced streams are transient (no stamp, owner or key), so no consumer keeps an upload of one pose.
#pragma once

#include "eng/interf/model_mesh.h"
#include "util/mem/mem_stack.h"

/// The record itself when it has no blend weights or no bone transforms; null for null.
const v3d_CEngModelMesh* v3d_EngSkinGeometry(v3d_CUtilMemStack& stack, const v3d_CEngModelMesh* geom);
