/// The two trees a model file carries over a mesh's triangles, built from its frame-0 points.
///
/// The spatial tree (the variant's layout words, eng/interf/model_mesh.h) is what the collision and trace
/// queries of the model walk: node 0 covers the bound, each node halves its box on its longest axis, and
/// a triangle sits in the deepest node whose box, taken at twice its half extents as the queries take it,
/// holds the whole triangle. So every triangle that meets a query box lies in a node the query visits.
///
/// The collision tree (the "aabb_" fields) is a box hierarchy in depth-first order with skip indices,
/// its boxes quantised to 16 bits around the points and rounded outwards, every leaf followed by the
/// record of its triangles' count and first entry in the tree's own index list.
///
/// Failure: a spatial tree that outgrows the 24-bit word indices gives an error text and no words.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/math/vec.h"

/// Empty on success, else why there is no tree.
std::string MeshTree_Layout(std::span<const v3d_CUtilVec3<float>> points, std::span<const std::uint16_t> indices,
                            const v3d_CUtilVec3<float>& boundCentre, const v3d_CUtilVec3<float>& boundHalfExtents,
                            std::vector<std::uint32_t>& words);

struct MeshCollisionTree {
    /// The size of one quantisation step, then the origin that step 0 stands for.
    float scaleAndOffset[4] = {};
    /// Four words per node record.
    std::vector<std::uint32_t> nodeWords;
    /// Three entries per triangle into the mesh's points, the triangles of each leaf in a row.
    std::vector<std::int32_t> indices;
};

MeshCollisionTree MeshTree_Collision(std::span<const v3d_CUtilVec3<float>> points,
                                     std::span<const std::uint16_t> indices);
