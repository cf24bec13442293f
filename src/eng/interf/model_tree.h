/// The gather of a model's spatial tree: the triangles of a variant whose tree nodes meet a query box,
/// as collision and trace queries of mesh models answer them. Shared, so that every model kind with
/// such a tree answers alike.
///
/// The tree is a variant's layout words (`v3d_EngModelTreeWord`, eng/interf/model_mesh.h); node 0
/// covers the model's bound, and a split halves its box on the split axis (x before y before z when a
/// word names several), the first child taking the lower half; without a split both children have the
/// parent's box. A node is visited, and then its children, first before second, when its box carried
/// into the query space by the query transform passes both box tests of eng/interf/render_math.h:
/// it overlaps the query box (`v3d_EngBoxInClipSpace` with the query extents) and reaches the detail
/// scale on some axis (`v3d_EngBoxExceedsMatrix`). Both tests take the node's box at twice its half
/// extents, so the gather errs towards too many triangles, never too few. An all-zero query transform
/// meets no node. Every valid triangle of a visited node adds its three frame-0 points and three new
/// consecutive indices, in the order of the walk.
///
/// Failure: a node index outside the words, a missing triangle or child word, or a triangle whose index
/// position or indices are out of range end that node's visit silently (the triangles it added before
/// stay); a node named twice, or in a loop, is gathered once. There are no messages and no throws. When
/// the points would outgrow the record's 16-bit indices, the whole gather is made again with one point
/// per source vertex instead of three per triangle, which always fits. The answer and its arrays live
/// in mem, like every geometry record.
#pragma once

#include <cstdint>
#include <span>

#include "eng/interf/model_mesh.h"
#include "util/math/mat4x4.h"
#include "util/math/vec.h"

class v3d_CUtilMemStack;

/// The variant data a tree gather reads; all borrowed for the call.
struct v3d_CEngModelTreeSource {
    /// The model object's name, copied into the answer.
    const char* name = nullptr;
    v3d_CUtilVec3<float> boundCentre;
    v3d_CUtilVec3<float> boundHalfExtents;
    std::span<const std::uint32_t> layoutWords;
    /// Frame-0 points of the variant, model space.
    std::span<const v3d_CUtilVec3<float>> points;
    std::span<const std::uint16_t> indices;
};

/// A record holding the name, the bound, the gathered points (no stamp) and indices with their counts,
/// and one family of all of them (its bone-index and packet counts 0); every other field zero, the
/// purpose None. Never null: a gather that finds nothing answers the record with no points.
const v3d_CEngModelMesh* v3d_EngModelTreeGather(v3d_CUtilMemStack& mem, const v3d_CEngModelTreeSource& tree,
                                                const v3d_CUtilMat4x4<float>& queryTransf,
                                                const v3d_CUtilVec3<float>& queryExtents,
                                                const v3d_CUtilVec3<float>& detailScale);
