/// The stackless walk of a model's collision tree (eng/interf/model_mesh.h) along a segment, in the
/// model's own space.
///
/// Nodes are four words: the packed 16-bit minimum and maximum of x, y and z in quantisation steps
/// from the origin, and a skip word whose bit 31 marks a leaf and whose low bits give the node to go
/// on with when this node's box is missed. A leaf is followed by a record of its triangle count and
/// the first entry of its triangles in the index list. The walk enters a node whose box the segment
/// meets, tests a leaf's triangles and steps past its record, and otherwise jumps by the skip index.
///
/// The tree comes from a file: a skip that does not move forward, a leaf record past the end, a
/// triangle range outside the index list or an index outside the vertices are stepped over, never
/// followed. A tree without its scale and origin is not searched. Nothing allocates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "eng/interf/model_mesh.h"
#include "game/nav/segment_geometry.h"

namespace nav {

/// Whether the segment p -> q meets the box from lo to hi (both ends outside on one side of any axis
/// miss it; otherwise the clipped parameter range must not be empty).
bool SegmentMeetsBox(const NavVec3f& p, const NavVec3f& q, const NavVec3f& lo, const NavVec3f& hi);

/// Calls visit(a, b, c) for every triangle of every leaf whose boxes the segment start -> end meets,
/// in tree order, until it answers true; answers whether it did.
template <class Visit>
bool WalkCollisionTree(const v3d_CEngModelCollisionTree& tree, const NavVec3f& start, const NavVec3f& end,
                       Visit&& visit) {
    if (tree.scaleAndOffset == nullptr) return false;
    const float scale = tree.scaleAndOffset[0];
    const NavVec3f origin{tree.scaleAndOffset[1], tree.scaleAndOffset[2], tree.scaleAndOffset[3]};
    const std::size_t nodeCount = tree.nodeWords.size() / 4;
    const std::size_t vertexCount = tree.vertices.size();
    const auto lowOf = [](std::uint32_t w) { return static_cast<float>(w & 0xFFFFu); };
    const auto highOf = [](std::uint32_t w) { return static_cast<float>(w >> 16); };
    std::size_t i = 0;
    while (i < nodeCount) {
        const std::uint32_t* node = &tree.nodeWords[4 * i];
        const NavVec3f lo = origin + NavVec3f{lowOf(node[0]), lowOf(node[1]), lowOf(node[2])} * scale;
        const NavVec3f hi = origin + NavVec3f{highOf(node[0]), highOf(node[1]), highOf(node[2])} * scale;
        const bool leaf = (node[3] & 0x80000000u) != 0;
        if (!SegmentMeetsBox(start, end, lo, hi)) {
            const std::size_t skip = node[3] & 0x7FFFFFFFu;
            i = skip > i ? skip : i + 1;
            continue;
        }
        if (!leaf) {
            ++i;
            continue;
        }
        if (i + 1 >= nodeCount) break;
        const std::uint32_t* record = &tree.nodeWords[4 * (i + 1)];
        const std::size_t first = record[1];
        const std::size_t count = record[0];
        const std::size_t entries = tree.indices.size();
        for (std::size_t k = 0; k < count && first <= entries && 3 * k + 3 <= entries - first; ++k) {
            const std::int32_t* corner = &tree.indices[first + 3 * k];
            bool inside = true;
            for (int c = 0; c < 3; ++c) inside = inside && corner[c] >= 0 && std::size_t(corner[c]) < vertexCount;
            if (!inside) continue;
            if (visit(tree.vertices[std::size_t(corner[0])], tree.vertices[std::size_t(corner[1])],
                      tree.vertices[std::size_t(corner[2])])) {
                return true;
            }
        }
        i += 2;
    }
    return false;
}

}  // namespace nav
