/// Small solids for the sample's generated meshes: boxes and tapered boxes with flat faces, each face a
/// quad of its own, wound counter-clockwise seen from outside, its texture coordinates covering one cell
/// of a texture atlas.
///
/// Vertices are appended in the order their triangles first use them, and a model built from one
/// texture slot keeps that order in the file, so the vertex numbers a generator records while adding
/// solids stay valid for the arrays it adds to the built model (the skin weights).
#pragma once

#include <string>

#include "model_source.h"

using Vec3 = v3d_CUtilVec3<float>;

/// A cell of a square atlas of cells × cells, counted from the top left; the face's texture coordinates
/// span the cell less a margin of one texel of a texture of atlasTexels.
struct AtlasCell {
    int column = 0;
    int row = 0;
    int cells = 4;
    int atlasTexels = 64;
};

/// A solid whose bottom rectangle (half extents bottomHalf, x and y) lies at z = bottom and whose top
/// rectangle (topHalf) at z = top, both centred over (centre.x, centre.y); the side faces lean between
/// them. front is the cell of the face towards +y, the other faces take side.
struct TaperedBox {
    Vec3 centre;
    float bottom = 0;
    float top = 1;
    float bottomHalf[2] = {0.5f, 0.5f};
    float topHalf[2] = {0.5f, 0.5f};
    AtlasCell side;
    AtlasCell front;
};

/// Appends the solid's six faces to the model's first frame; answers the number of its first vertex.
int MeshKit_AddTaperedBox(ModelSource& model, const TaperedBox& box);

/// An upright box from lo to hi, every face in one cell.
int MeshKit_AddBox(ModelSource& model, const Vec3& lo, const Vec3& hi, AtlasCell cell);

/// A model named name with normals, colours (white) and texture coordinates, one frame, no triangle yet.
ModelSource MeshKit_Model(const std::string& name, const std::string& texture, std::uint32_t usage);
