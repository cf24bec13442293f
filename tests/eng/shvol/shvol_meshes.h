// Meshes for the shadow-volume tests: boxes closed and open, with the edge and border arrays that the
// model builder makes for them, as the geometry records a model hands out; and the check that a built
// volume is closed, by positions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "eng/interf/model_mesh.h"
#include "eng/shvol/shvol_geom.h"
#include "mesh_links.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

struct MeshData {
    std::vector<Vec3> points;
    std::vector<Vec3> normals;
    std::vector<std::uint16_t> indices;
    std::vector<std::int32_t> edges;
    std::vector<std::int32_t> borders;
    std::vector<std::int32_t> classes;
    int classCount = 0;
    Vec3 centre;
    Vec3 half{1, 1, 1};

    /// Edges and borders as the builder links them.
    void Link() {
        const MeshLinks links = MeshLinks_Build(points, indices);
        edges = links.edgeValues;
        borders = links.borderValues;
    }

    /// The record over these arrays; they must outlive it.
    v3d_CEngModelMesh Mesh() const {
        v3d_CEngModelMesh m;
        m.name = "test";
        m.boundCentre = centre;
        m.boundHalfExtents = half;
        m.vertexCount = static_cast<int>(points.size());
        m.points.data = points.data();
        if (!normals.empty()) m.normals.data = normals.data();
        m.indices = indices;
        m.edgeValues = edges.empty() ? nullptr : edges.data();
        m.borderCount = static_cast<int>(borders.size() / 2);
        m.borderValues = borders.empty() ? nullptr : borders.data();
        m.coincidenceClassCount = classCount;
        m.coincidenceClasses = classes.empty() ? nullptr : classes.data();
        return m;
    }
};

/// A box from lo to hi over its eight shared corners, faces counter-clockwise seen from outside; with
/// open, without its +z face. Each corner's normal points away from the centre; each corner is a class.
inline MeshData BoxMesh(const Vec3& lo, const Vec3& hi, bool open = false) {
    MeshData m;
    for (int k = 0; k < 8; ++k) {
        m.points.push_back({(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z});
        m.normals.push_back({(k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, (k & 4) ? 1.0f : -1.0f});
        m.classes.push_back(k);
    }
    m.classCount = 8;
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int q = 0; q < 6; ++q) {
        if (open && q == 1) continue;
        const int* c = quads[q];
        for (const int k : {c[0], c[1], c[2], c[0], c[2], c[3]}) m.indices.push_back(static_cast<std::uint16_t>(k));
    }
    m.centre = (lo + hi) * 0.5f;
    m.half = (hi - lo) * 0.5f;
    m.Link();
    return m;
}

using PointKey = std::tuple<float, float, float>;

inline PointKey KeyOf(const Vec3& p) {
    return {p.x, p.y, p.z};
}

/// Every directed edge of the volume's triangles has its reversed partner as often as itself, by
/// position; triangles with two equal corners carry no area and are left out.
inline ::testing::AssertionResult IsWatertight(std::span<const Vec3> points, int indexCount,
                                               const std::function<std::uint32_t(int)>& indexAt) {
    std::map<std::pair<PointKey, PointKey>, int> edges;
    int triangles = 0;
    for (int t = 0; t + 2 < indexCount; t += 3) {
        const Vec3 p[3] = {points[indexAt(t)], points[indexAt(t + 1)], points[indexAt(t + 2)]};
        if (p[0] == p[1] || p[1] == p[2] || p[2] == p[0]) continue;
        ++triangles;
        for (int k = 0; k < 3; ++k) ++edges[{KeyOf(p[k]), KeyOf(p[(k + 1) % 3])}];
    }
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        const int opposite = back == edges.end() ? 0 : back->second;
        if (opposite != count)
            return ::testing::AssertionFailure()
                   << "edge (" << std::get<0>(edge.first) << " " << std::get<1>(edge.first) << " "
                   << std::get<2>(edge.first) << ") -> (" << std::get<0>(edge.second) << " " << std::get<1>(edge.second)
                   << " " << std::get<2>(edge.second) << ") " << count << " times, back " << opposite;
    }
    if (triangles == 0) return ::testing::AssertionFailure() << "no triangle";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult IsWatertight(const v3d_CEngShVolVolume& volume) {
    return IsWatertight(volume.points, volume.GetIndexCount(), [&](int i) { return volume.IndexAt(i); });
}

}  // namespace
