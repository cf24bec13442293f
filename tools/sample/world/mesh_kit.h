/// The pieces the courtyard's meshes are made of: quads, boxes, prisms and domes added to a model
/// source, with outward normals, counter-clockwise triangles seen from outside and texture coordinates
/// in metres over a tile size, so that one texture repeats at the same scale on every surface.
///
/// Texture coordinates run upright: on a vertical face v grows downwards from the top of the tile row
/// that holds the face's top, so the texture's first row is at the top; on a horizontal face u follows
/// x and v runs against y (north up). Nothing fails: degenerate pieces add triangles without area.
#pragma once

#include <string>
#include <vector>

#include "model_source.h"

using Vec3 = v3d_CUtilVec3<float>;

/// A model with normals, colours and coordinates, one frame, the usage bits and one texture.
ModelSource MeshKit_Model(const std::string& name, std::uint32_t usage, const std::string& texture);

/// One flat quad of four corners in counter-clockwise order seen from the side it faces; the
/// coordinates are given per corner.
void MeshKit_Quad(ModelSource& model, const Vec3 (&corners)[4], const v3d_CUtilVec2<float> (&coords)[4], int slot = 0);

/// Which faces of a box are made.
enum MeshKitFaces : unsigned {
    kFaceNegX = 1,
    kFacePosX = 2,
    kFaceNegY = 4,
    kFacePosY = 8,
    kFaceNegZ = 16,
    kFacePosZ = 32,
    kFacesAll = 63,
    kFacesNoBottom = 47
};

/// An axis-aligned box from lo to hi, its faces facing out (or in, for a room seen from inside), the
/// coordinates planar in world metres over tile.
void MeshKit_Box(ModelSource& model, const Vec3& lo, const Vec3& hi, float tile, unsigned faces = kFacesAll,
                 bool inward = false, int slot = 0);

/// A closed upright prism of the given sides around (cx, cy) from z0 to z1, its radius r0 at the bottom
/// and r1 at the top (a frustum when they differ).
void MeshKit_Prism(ModelSource& model, float cx, float cy, float z0, float z1, float r0, float r1, int sides,
                   float tile, int slot = 0);

/// A dome of radius r around the origin seen from inside, from a little below the horizon to the
/// zenith; v runs from 0 at the zenith to 1 at the lowest ring, u once around.
void MeshKit_SkyDome(ModelSource& model, float r, int rings, int segments);
