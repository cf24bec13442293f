/// The gather of a model's spatial tree: the triangles of a variant whose tree nodes meet a query box,
/// as collision and trace queries of mesh models answer them. Shared, so that every model kind with
/// such a tree answers alike.
///
/// The tree is a variant's layout words (`v3d_EngModelTreeWord`, eng/interf/model_mesh.h); node 0
/// covers the model's bound. A node is visited when its box, carried into the query space by the
/// query transform, overlaps the query box and is not smaller than the detail scale on every axis.
/// Every valid triangle of a visited node adds its three points and three new consecutive indices.
///
/// Failure: a node index outside the words, a missing child word or a triangle whose index position
/// or indices are out of range end that branch silently; there are no messages and no throws.
/// The answer and its arrays live in mem, like every geometry record.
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
/// and one family of all of them; every other field zero, the purpose None.
const v3d_CEngModelMesh* v3d_EngModelTreeGather(v3d_CUtilMemStack& mem, const v3d_CEngModelTreeSource& tree,
                                                const v3d_CUtilMat4x4<float>& queryTransf,
                                                const v3d_CUtilVec3<float>& queryExtents,
                                                const v3d_CUtilVec3<float>& detailScale);
