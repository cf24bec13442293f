#include "mesh_kit.h"

#include <cmath>
#include <utility>

namespace {

struct Corner {
    Vec3 at;
    float u;
    float v;
};

/// The texture coordinates of the cell's corner (s, t in 0..1, t = 0 at the top).
std::pair<float, float> CellCoord(const AtlasCell& cell, float s, float t) {
    const float texel = 1.0f / static_cast<float>(cell.atlasTexels);
    const float size = 1.0f / static_cast<float>(cell.cells);
    return {static_cast<float>(cell.column) * size + texel + s * (size - 2 * texel),
            static_cast<float>(cell.row) * size + texel + t * (size - 2 * texel)};
}

/// One flat quad: bottom left, bottom right, top right, top left as seen from outside.
void AddQuad(ModelSource& model, Corner (&c)[4], const Vec3& outward) {
    Vec3 normal = (c[1].at - c[0].at).Cross(c[2].at - c[0].at);
    if (normal.Dot(outward) < 0) {
        std::swap(c[1], c[3]);
        normal = normal * -1.0f;
    }
    const float length = std::sqrt(normal.Dot(normal));
    if (length > 0) normal = normal * (1.0f / length);
    auto& vertices = model.frames[0].vertices;
    const int first = static_cast<int>(vertices.size());
    for (const Corner& corner : c) {
        ModelSourceVertex vertex;
        vertex.position = corner.at;
        vertex.normal = normal;
        vertex.colour = {1, 1, 1, 1};
        vertex.coord = {corner.u, corner.v};
        vertices.push_back(vertex);
    }
    // Triangles (0 1 2) and (0 2 3): the first use of each vertex follows the order above.
    model.triangles.push_back({{first, first + 1, first + 2}, 0});
    model.triangles.push_back({{first, first + 2, first + 3}, 0});
}

Corner At(const Vec3& p, const AtlasCell& cell, float s, float t) {
    const auto [u, v] = CellCoord(cell, s, t);
    return {p, u, v};
}

}  // namespace

int MeshKit_AddTaperedBox(ModelSource& model, const TaperedBox& box) {
    const int first = static_cast<int>(model.frames[0].vertices.size());
    const float cx = box.centre.x;
    const float cy = box.centre.y;
    // Corner k of a rectangle, counter-clockwise seen from above, starting at -x -y.
    const auto rect = [&](const float(&half)[2], float z, int k) {
        const float sx = (k == 1 || k == 2) ? 1.0f : -1.0f;
        const float sy = (k >= 2) ? 1.0f : -1.0f;
        return Vec3{cx + sx * half[0], cy + sy * half[1], z};
    };
    // Sides: each from corner k to corner k + 1 of both rectangles, outward away from the centre.
    const Vec3 outwards[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        const AtlasCell& cell = k == 2 ? box.front : box.side;
        // Seen from outside, corner k is on the left of every side face.
        const int left = k;
        const int right = n;
        Corner c[4] = {At(rect(box.bottomHalf, box.bottom, left), cell, 0, 1),
                       At(rect(box.bottomHalf, box.bottom, right), cell, 1, 1),
                       At(rect(box.topHalf, box.top, right), cell, 1, 0),
                       At(rect(box.topHalf, box.top, left), cell, 0, 0)};
        AddQuad(model, c, outwards[k]);
    }
    Corner top[4] = {
        At(rect(box.topHalf, box.top, 0), box.side, 0, 1), At(rect(box.topHalf, box.top, 1), box.side, 1, 1),
        At(rect(box.topHalf, box.top, 2), box.side, 1, 0), At(rect(box.topHalf, box.top, 3), box.side, 0, 0)};
    AddQuad(model, top, {0, 0, 1});
    Corner bottom[4] = {At(rect(box.bottomHalf, box.bottom, 0), box.side, 0, 0),
                        At(rect(box.bottomHalf, box.bottom, 3), box.side, 0, 1),
                        At(rect(box.bottomHalf, box.bottom, 2), box.side, 1, 1),
                        At(rect(box.bottomHalf, box.bottom, 1), box.side, 1, 0)};
    AddQuad(model, bottom, {0, 0, -1});
    return first;
}

int MeshKit_AddBox(ModelSource& model, const Vec3& lo, const Vec3& hi, AtlasCell cell) {
    TaperedBox box;
    box.centre = (lo + hi) * 0.5f;
    box.bottom = lo.z;
    box.top = hi.z;
    box.bottomHalf[0] = box.topHalf[0] = (hi.x - lo.x) * 0.5f;
    box.bottomHalf[1] = box.topHalf[1] = (hi.y - lo.y) * 0.5f;
    box.side = box.front = cell;
    return MeshKit_AddTaperedBox(model, box);
}

ModelSource MeshKit_Model(const std::string& name, const std::string& texture, std::uint32_t usage) {
    ModelSource model;
    model.name = name;
    model.usage = usage;
    if (!texture.empty()) model.textures = {texture};
    model.hasNormals = model.hasColours = model.hasCoords = true;
    model.frames.emplace_back();
    return model;
}
