/// How the triangles of a mesh meet, as the shadow volumes read it: for every corner k of a triangle the
/// position in the index list of the neighbour's corner at the same point across the edge from corner k
/// to corner k + 1. Triangles meet where their points are equal (frame 0), so split vertices of one
/// point still join; each edge pairs with one opposite edge of reversed direction.
///
/// An edge without an opposite is open: its corner's value is the corner's vertex index minus the
/// vertex count (negative, pointing at the unextruded copy of the vertex), and the pair of its two
/// corner positions is a border. A closed mesh has no borders.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "util/math/vec.h"

struct MeshLinks {
    /// One per index.
    std::vector<std::int32_t> edgeValues;
    /// Two index-list positions per open edge.
    std::vector<std::int32_t> borderValues;
};

MeshLinks MeshLinks_Build(std::span<const v3d_CUtilVec3<float>> points, std::span<const std::uint16_t> indices);
