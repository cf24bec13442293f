/// The model builder's input: plain triangle meshes with key frames, either built in code or parsed from
/// the text form that docs/model_format.md describes.
///
/// A model has one set of triangles over numbered vertices and one or more key frames, each giving every
/// vertex anew (position, and the normal, colour and texture coordinate when the model has them).
/// Parsing checks what the text alone can tell (numbers, vertex numbers of triangles, equal vertex counts
/// and attributes in every frame, ascending key times) and answers the first fault with its line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/math/vec.h"

struct ModelSourceVertex {
    v3d_CUtilVec3<float> position;
    v3d_CUtilVec3<float> normal;
    v3d_CUtilVec4<float> colour;
    v3d_CUtilVec2<float> coord;
};

struct ModelSourceFrame {
    float time = 0;
    std::vector<ModelSourceVertex> vertices;
};

struct ModelSourceTriangle {
    /// Vertex numbers, counter-clockwise seen from outside.
    int corners[3] = {};
    /// The texture slot it is painted with; triangles of one slot form one family.
    int slot = 0;
};

struct ModelSource {
    std::string name;
    /// Without a bound of its own the model gets the box around its positions in every frame.
    bool hasBound = false;
    v3d_CUtilVec3<float> boundCentre;
    v3d_CUtilVec3<float> boundHalfExtents;
    /// The purposes the mesh serves (the model file's usage bits).
    std::uint32_t usage = 0x1;
    std::vector<std::string> textures;
    bool hasNormals = false;
    bool hasColours = false;
    bool hasCoords = false;
    /// Whether the spatial tree and the collision tree are written.
    bool trees = true;
    std::vector<ModelSourceFrame> frames;
    std::vector<ModelSourceTriangle> triangles;
};

struct ModelSourceParse {
    std::vector<ModelSource> models;
    /// Empty on success, else "line N: why".
    std::string error;
};

ModelSourceParse ModelSource_Parse(std::string_view text);
