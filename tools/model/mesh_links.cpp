/*
 * Pairs triangle edges by position in one pass: each directed edge looks for a waiting reversed
 * one and otherwise waits itself. A second pass turns the edges left over into borders.
 */
#include "mesh_links.h"

#include <map>
#include <tuple>
#include <vector>

namespace {

using Point = std::tuple<float, float, float>;

// Points join only when their coordinates compare equal; there is no tolerance.
Point KeyOf(const v3d_CUtilVec3<float>& p) {
    return {p.x, p.y, p.z};
}

}  // namespace

MeshLinks MeshLinks_Build(std::span<const v3d_CUtilVec3<float>> points, std::span<const std::uint16_t> indices) {
    const std::size_t corners = indices.size() / 3 * 3;
    auto pointAt = [&](std::size_t position) { return KeyOf(points[indices[position]]); };
    // Steps round within one triangle: 3, 4, 5, then 3 again.
    auto next = [](std::size_t position) { return position - position % 3 + (position + 1) % 3; };

    // Directed edges by their end points, each waiting for its reversed partner.
    std::multimap<std::pair<Point, Point>, std::size_t> open;
    std::vector<char> paired(corners, 0);
    MeshLinks links;
    links.edgeValues.assign(indices.size(), 0);
    for (std::size_t p = 0; p < corners; ++p) {
        const Point from = pointAt(p);
        const Point to = pointAt(next(p));
        const auto partner = open.find({to, from});
        if (partner == open.end()) {
            open.emplace(std::pair{from, to}, p);
            continue;
        }
        // The partner q runs from "to" to "from": its corner at "from" is the one after it.
        const std::size_t q = partner->second;
        // With triangles ABC and BAD, corner 3 (B to A) meets corner 0: value 3 becomes 1, value 0
        // becomes 4.
        links.edgeValues[p] = static_cast<std::int32_t>(next(q));
        links.edgeValues[q] = static_cast<std::int32_t>(next(p));
        paired[p] = paired[q] = 1;
        open.erase(partner);
    }
    for (std::size_t p = 0; p < corners; ++p) {
        if (paired[p] != 0) continue;
        // Index 30 of 100 points gives -70.
        links.edgeValues[p] = static_cast<std::int32_t>(indices[p]) - static_cast<std::int32_t>(points.size());
        links.borderValues.push_back(static_cast<std::int32_t>(p));
        links.borderValues.push_back(static_cast<std::int32_t>(next(p)));
    }
    return links;
}
