#include "game/character/path_tracker.h"

#include <algorithm>

void AppendPortalPoints(std::span<const Poly* const> polygons, PathPointArray& points) {
    for (std::size_t i = 0; i + 1 < polygons.size(); ++i) {
        const Poly& here = *polygons[i];
        const Poly& next = *polygons[i + 1];
        if (i > 0) points.push_back(PolyCentre(here));
        for (std::size_t j = 0; j < here.size(); ++j) {
            const NavVec3f& a = here[j];
            const NavVec3f& b = here[(j + 1) % here.size()];
            if (PolyVertexNear(next, a) >= 0 && PolyVertexNear(next, b) >= 0) points.push_back((a + b) * 0.5f);
        }
    }
}

PathTracker::PathTracker(const NavVec3f& start, const NavVec3f& end)
    : m_points{start, end}, m_start(start), m_end(end) {}

PathTracker::PathTracker(const NavVec3f& start, const NavVec3f& end, const Path& path) : m_start(start), m_end(end) {
    std::vector<const Poly*> polygons;
    polygons.reserve(path.nodes.size());
    for (const auto& node : path.nodes)
        if (node) polygons.push_back(&node->polygon);
    m_points.push_back(start);
    AppendPortalPoints(polygons, m_points);
    m_points.push_back(end);
}

NavVec3f PathTracker::Current() const {
    return Ahead(0);
}

NavVec3f PathTracker::Ahead(int n) const {
    const int i = int(m_index) + n;
    return i < Count() ? m_points[std::size_t(i)] : m_end;
}

void PathTracker::Advance() {
    if (m_index + 1 < Count()) ++m_index;
}

void PathTracker::Skip(int n) {
    if (m_index + 1 < Count()) m_index = std::uint16_t(std::min(int(m_index) + n, Count() - 1));
}
