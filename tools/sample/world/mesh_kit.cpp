/*
 * Builds meshes by appending flat quads to a model source. The box, prism and dome routines work
 * out corners and texture coordinates, then leave the normal, vertices and triangles to the quad
 * routine, so corner order alone decides which way a face looks. The model must already hold a
 * frame, as the one made here does, before a shape is added.
 */
#include "mesh_kit.h"

#include <cmath>

namespace {

using Vec2 = v3d_CUtilVec2<float>;

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 Normalised(const Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector, as from corners in one line, would divide by zero, so it gets straight up
    // instead.
    return length > 0 ? Vec3{v.x / length, v.y / length, v.z / length} : Vec3{0, 0, 1};
}

/// Planar coordinates of a point on a face of the normal: upright on vertical faces.
Vec2 Planar(const Vec3& p, const Vec3& n, float tile) {
    // Normals within about 45 degrees of vertical count as horizontal faces. This also keeps the
    // cross product below away from zero, since n is then never parallel to the z axis.
    if (std::fabs(n.z) > 0.7f) return {p.x / tile, -p.y / tile};
    // Along the face, to the right seen from outside.
    const Vec3 right = Normalised(Cross(n, Vec3{0, 0, 1}));
    // The minus sign makes u grow to the viewer's right: for n = (1, 0, 0) the cross product is
    // (0, -1, 0), so along becomes p.y. The vector has no z part, so x and y are enough.
    const float along = -(p.x * right.x + p.y * right.y);
    return {along / tile, -p.z / tile};
}

}  // namespace

ModelSource MeshKit_Model(const std::string& name, std::uint32_t usage, const std::string& texture) {
    ModelSource model;
    model.name = name;
    model.usage = usage;
    model.textures = {texture};
    model.hasNormals = model.hasColours = model.hasCoords = true;
    // The quad routine writes to the front frame, which has to exist by then.
    model.frames.emplace_back();
    return model;
}

void MeshKit_Quad(ModelSource& model, const Vec3 (&corners)[4], const Vec2 (&coords)[4], int slot) {
    ModelSourceFrame& frame = model.frames.front();
    // Taken before the push, so the indices start at this quad's own corners. Vertices are not
    // shared between quads, which keeps edges hard: a second quad has first = 4 and adds triangles
    // 4, 5, 6 and 4, 6, 7.
    const int first = static_cast<int>(frame.vertices.size());
    const Vec3 normal = Normalised(Cross(corners[1] - corners[0], corners[2] - corners[0]));
    for (int i = 0; i < 4; ++i) {
        ModelSourceVertex vertex;
        vertex.position = corners[i];
        vertex.normal = normal;
        vertex.colour = {1, 1, 1, 1};
        vertex.coord = coords[i];
        frame.vertices.push_back(vertex);
    }
    model.triangles.push_back({{first, first + 1, first + 2}, slot});
    model.triangles.push_back({{first, first + 2, first + 3}, slot});
}

void MeshKit_Box(ModelSource& model, const Vec3& lo, const Vec3& hi, float tile, unsigned faces, bool inward,
                 int slot) {
    // Per face: the outward normal's axis and sign.
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            // The bit order has to match MeshKitFaces: axis 1 with side 1 is bit 3, value 8, which
            // is kFacePosY.
            if ((faces & (1u << (axis * 2 + side))) == 0) continue;
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            const float fixed = side == 0 ? lo[axis] : hi[axis];
            // (u, v) then axis is right-handed: going lo-lo, hi-lo, hi-hi, lo-hi turns about +axis.
            const float us[4] = {lo[u], hi[u], hi[u], lo[u]};
            const float vs[4] = {lo[v], lo[v], hi[v], hi[v]};
            Vec3 c[4];
            for (int i = 0; i < 4; ++i) {
                float p[3];
                p[axis] = fixed;
                p[u] = us[i];
                p[v] = vs[i];
                c[i] = {p[0], p[1], p[2]};
            }
            const bool outwardPositive = side == 1;
            // True when the face must look down its axis: the low side seen from outside or the
            // high side seen from inside. Swapping two opposite corners reverses the turn, and
            // doing it before the coordinates are computed keeps each one with its corner.
            if (outwardPositive == inward) {
                std::swap(c[1], c[3]);
            }
            float n[3] = {0, 0, 0};
            // Serves only the planar mapping; the quad derives its own normal from the corners,
            // and the two agree while lo is below hi.
            n[axis] = (side == 1) != inward ? 1.0f : -1.0f;
            const Vec3 normal{n[0], n[1], n[2]};
            const Vec2 uv[4] = {Planar(c[0], normal, tile), Planar(c[1], normal, tile), Planar(c[2], normal, tile),
                                Planar(c[3], normal, tile)};
            MeshKit_Quad(model, c, uv, slot);
        }
    }
}

void MeshKit_Prism(ModelSource& model, float cx, float cy, float z0, float z1, float r0, float r1, int sides,
                   float tile, int slot) {
    const float pi = 3.14159265f;
    // The wider end sets the texture scale, so on a frustum the pattern narrows towards the
    // smaller end.
    const float perimeter = 2 * pi * std::fmax(r0, r1);
    for (int k = 0; k < sides; ++k) {
        // The half step puts flat sides, not corners, on the axes when there are four: the first
        // runs from 45 to 135 degrees and faces +y, at r * 0.707 from the centre.
        const float a0 = 2 * pi * (static_cast<float>(k) + 0.5f) / static_cast<float>(sides);
        const float a1 = 2 * pi * (static_cast<float>(k) + 1.5f) / static_cast<float>(sides);
        const Vec3 c[4] = {{cx + r0 * std::cos(a0), cy + r0 * std::sin(a0), z0},
                           {cx + r0 * std::cos(a1), cy + r0 * std::sin(a1), z0},
                           {cx + r1 * std::cos(a1), cy + r1 * std::sin(a1), z1},
                           {cx + r1 * std::cos(a0), cy + r1 * std::sin(a0), z1}};
        const float u0 = perimeter * static_cast<float>(k) / static_cast<float>(sides) / tile;
        const float u1 = perimeter * static_cast<float>(k + 1) / static_cast<float>(sides) / tile;
        const Vec2 uv[4] = {{u0, -z0 / tile}, {u1, -z0 / tile}, {u1, -z1 / tile}, {u0, -z1 / tile}};
        MeshKit_Quad(model, c, uv, slot);
    }
    // The caps as fans of triangles, each a quad with two corners at the centre.
    for (int cap = 0; cap < 2; ++cap) {
        const float z = cap == 0 ? z0 : z1;
        const float r = cap == 0 ? r0 : r1;
        // Each quad is the centre and three rim points, so it covers two sides: with 8 sides, k =
        // 0, 2, 4, 6 closes the cap.
        for (int k = 0; k < sides; k += 2) {
            const float a0 = 2 * pi * (static_cast<float>(k) + 0.5f) / static_cast<float>(sides);
            const float a1 = 2 * pi * (static_cast<float>(k) + 1.5f) / static_cast<float>(sides);
            const float a2 = 2 * pi * (static_cast<float>(k) + 2.5f) / static_cast<float>(sides);
            Vec3 c[4] = {{cx, cy, z},
                         {cx + r * std::cos(a0), cy + r * std::sin(a0), z},
                         {cx + r * std::cos(a1), cy + r * std::sin(a1), z},
                         {cx + r * std::cos(a2), cy + r * std::sin(a2), z}};
            // The bottom cap looks down, so its turn is reversed.
            if (cap == 0) std::swap(c[1], c[3]);
            const Vec3 up{0, 0, cap == 0 ? -1.0f : 1.0f};
            const Vec2 uv[4] = {Planar(c[0], up, tile), Planar(c[1], up, tile), Planar(c[2], up, tile),
                                Planar(c[3], up, tile)};
            MeshKit_Quad(model, c, uv, slot);
        }
    }
}

void MeshKit_SkyDome(ModelSource& model, float r, int rings, int segments) {
    const float pi = 3.14159265f;
    // Elevation from -10 degrees to the zenith.
    const auto elevation = [&](int ring) {
        // With 10 rings each step is 10 degrees: ring 0 is at -10, ring 1 at the horizon, ring 10
        // at 90.
        return -pi / 18 + (pi / 2 + pi / 18) * static_cast<float>(ring) / static_cast<float>(rings);
    };
    for (int ring = 0; ring < rings; ++ring) {
        const float e0 = elevation(ring);
        const float e1 = elevation(ring + 1);
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2 * pi * static_cast<float>(s) / static_cast<float>(segments);
            const float a1 = 2 * pi * static_cast<float>(s + 1) / static_cast<float>(segments);
            const auto at = [&](float a, float e) {
                return Vec3{r * std::cos(e) * std::cos(a), r * std::cos(e) * std::sin(a), r * std::sin(e)};
            };
            // Seen from inside: clockwise from outside.
            const Vec3 c[4] = {at(a0, e0), at(a0, e1), at(a1, e1), at(a1, e0)};
            const float u0 = static_cast<float>(s) / static_cast<float>(segments);
            // Not wrapped to 0 on the last segment, so u ends at 1 there instead of running
            // backwards across the whole texture.
            const float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
            const float v0 = 1 - static_cast<float>(ring) / static_cast<float>(rings);
            const float v1 = 1 - static_cast<float>(ring + 1) / static_cast<float>(rings);
            const Vec2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
            MeshKit_Quad(model, c, uv);
        }
    }
}
