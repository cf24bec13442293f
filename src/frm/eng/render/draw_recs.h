/// The draw records of one geometry record, one per draw group, as the paint passes and the outlines
/// hand them to `Paint` and the batch manager.
///
/// Each record describes the whole geometry (indices, bone palette, the per-vertex-group tables, the
/// streams given) and selects its group by its ranges: the group's first vertex, index, palette entry
/// and vertex group are the sums of the counts of the groups before it. The records live on the given
/// temporary allocator and borrow the geometry's arrays and the caller's streams, which must outlive
/// them. Geometry from a model is data: counts that run past an array are cut at its end (index counts
/// to whole triangles), negative counts are 0, and a geometry without positions or indices has no
/// records. Nothing reports.
#pragma once

#include <span>

#include "drv/interf/gfx_draw_rec.h"
#include "eng/interf/model_mesh.h"
#include "util/mem/mem_stack.h"

/// True when the geometry has positions and indices: what anything drawing it needs.
bool EngUtil_MeshHasGeometry(const v3d_CEngModelMesh& mesh) noexcept;

/// The number of draw groups; a geometry without groups of its own counts as one.
int EngUtil_MeshGroupCount(const v3d_CEngModelMesh& mesh) noexcept;

/// One record per draw group; name and label name the draws in events and batch messages.
std::span<v3d_CDrvGfxDrawRec> EngUtil_MakeDrawRecs(const char* name, const char* label, v3d_CUtilMemStack& stack,
                                                   int progId, const v3d_CEngModelMesh& mesh,
                                                   std::span<const v3d_CDrvGfxStream> streams);

/// The position stream of the geometry (its bone-seal points for the simple shadow purpose); absent
/// (null data) when it has none.
v3d_CDrvGfxStream EngUtil_MeshPositionStream(const v3d_CEngModelMesh& mesh) noexcept;
