/*
 * Tests a segment or a point against a mesh by first comparing it with the mesh's bound and then
 * visiting the triangles in index order. The segment is handled as midpoint and half vector, which
 * turns the plane test into a comparison of two dot products. A visitor ends the loop early by
 * returning false.
 */
#include "eng/space/mesh_tests.h"

#include <cmath>

namespace {

// Calls f(a, b, c) with the corners of every triangle whose indices are all inside the vertices.
template <class F>
void ForEachTriangle(const v3d_CEngModelMesh& mesh, F&& f) {
    const v3d_CUtilVec3<float>* points = mesh.points.data;
    if (points == nullptr || mesh.indices.size() < 3) return;
    const std::size_t n = mesh.indices.size() - mesh.indices.size() % 3;
    for (std::size_t i = 0; i < n; i += 3) {
        const int ia = mesh.indices[i];
        const int ib = mesh.indices[i + 1];
        const int ic = mesh.indices[i + 2];
        if (ia >= mesh.vertexCount || ib >= mesh.vertexCount || ic >= mesh.vertexCount) continue;
        if (!f(points[ia], points[ib], points[ic])) return;
    }
}

bool OutsideBound(const v3d_CEngModelMesh& mesh, const v3d_EngVec3f& p, const v3d_EngVec3f& margin) {
    for (int a = 0; a < 3; ++a) {
        // For a segment the margin is its half size per axis, so this compares two boxes; one that
        // passes may still miss the mesh.
        if (std::fabs(p[a] - mesh.boundCentre[a]) > mesh.boundHalfExtents[a] + margin[a]) return true;
    }
    return false;
}

float Cross2(const v3d_EngVec3f& u, const v3d_EngVec3f& w) {
    return u.x * w.y - u.y * w.x;
}

}  // namespace

bool v3d_EngSegmentHitsMesh(const v3d_CEngModelMesh& mesh, const v3d_EngVec3f& start, const v3d_EngVec3f& end,
                            bool anyHit, float& t, v3d_EngVec3f& normal) {
    const v3d_EngVec3f m = (start + end) * 0.5f;
    const v3d_EngVec3f h = (end - start) * 0.5f;
    if (OutsideBound(mesh, m, {std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)})) return false;
    bool hit = false;
    float best = 1;
    ForEachTriangle(mesh, [&](const v3d_EngVec3f& a, const v3d_EngVec3f& b, const v3d_EngVec3f& c) {
        const v3d_EngVec3f n = (b - a).Cross(c - b);
        // The plane is crossed at m + s * h with s = -q / r, and |q| <= -r keeps s within -1 to 1.
        // A negative r means the segment runs against the normal, towards the front.
        const float q = n.Dot(m - a);
        const float r = n.Dot(h);
        // r = 0 runs along the plane, where the fraction would be 0 / 0.
        if (!(r < 0) || !(r <= q && q <= -r)) return true;
        for (const auto& [p, next] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
            if ((next - p).Dot((p - m).Cross(h)) < 0) return true;
        }
        // Maps s to a fraction: z from 1 to -3 against an upward face at z = 0 gives q = -1, r =
        // -2 and f = 0.25.
        const float f = (1 - q / r) / 2;
        // With `best` starting at 1, a face met exactly at the end does not count.
        if (f < best) {
            best = f;
            normal = n;
            hit = true;
        }
        return !(hit && anyHit);
    });
    if (hit) t = best;
    return hit;
}

bool v3d_EngPointInsideMesh(const v3d_CEngModelMesh& mesh, const v3d_EngVec3f& point) {
    if (OutsideBound(mesh, point, {0, 0, 0})) return false;
    int total = 0;
    ForEachTriangle(mesh, [&](const v3d_EngVec3f& pa, const v3d_EngVec3f& pb, const v3d_EngVec3f& pc) {
        const v3d_EngVec3f a = pa - point;
        const v3d_EngVec3f b = pb - point;
        const v3d_EngVec3f c = pc - point;
        const float volume = a.Dot(b.Cross(c));
        bool up = true;
        bool down = true;
        for (const auto& [u, w] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
            const float cr = Cross2(u, w);
            // Neighbours of the same turn walk a shared edge in opposite directions, so a ray
            // through an edge whose ends differ in y counts for one of them, not both.
            up = up && (cr > 0 || (cr == 0 && u.y < w.y));
            down = down && (cr < 0 || (cr == 0 && u.y >= w.y));
        }
        // The volume's sign together with the turn tells that the face lies above the point. Below
        // a closed box the ray enters (-1) and leaves (+1), total 0; from inside it just leaves,
        // total 1.
        if (up && volume >= 0) ++total;
        if (down && volume <= 0) --total;
        return true;
    });
    return total > 0;
}
