/*
 * Builds the list of points a walker follows and moves an index along it. Each constructor and
 * each re-plan goes through Assign, which refills the list and sets the index to 1, because point
 * 0 is the start, where the walk begins. Advance and Skip then move that index, and Current and
 * Ahead read the list relative to it.
 */
#include "game/character/path_tracker.h"

#include <algorithm>

using nav::NavVec3f;

namespace character {

void AppendPortalPoints(const nav::Path& path, PathPointArray& points) {
    const nav::NavGraphNode* here = nullptr;
    bool first = true;
    for (const auto& node : path.nodes) {
        if (!node) continue;
        // An empty node leaves here on the last polygon seen, so its neighbours on either side
        // form a pair. With one shared edge per pair, p0, p1, p2 give: midpoint p0/p1, centre of
        // p1, midpoint p1/p2.
        if (here != nullptr) {
            const nav::Poly& a = here->polygon;
            const nav::Poly& b = node->polygon;
            if (!first) points.push_back(nav::PolyCentre(a));
            first = false;
            for (std::size_t j = 0; j < a.size(); ++j) {
                const NavVec3f& p = a[j];
                const NavVec3f& q = a[(j + 1) % a.size()];
                if (nav::PolyVertexNear(b, p) >= 0 && nav::PolyVertexNear(b, q) >= 0) points.push_back((p + q) * 0.5f);
            }
        }
        here = node.Get();
    }
}

PathTracker::PathTracker(const NavVec3f& start, const NavVec3f& end) {
    Assign(start, end);
}

PathTracker::PathTracker(const NavVec3f& start, const NavVec3f& end, const nav::Path& path) {
    Assign(start, end, path);
}

void PathTracker::Assign(const NavVec3f& start, const NavVec3f& end) {
    m_points.clear();
    m_points.push_back(start);
    m_points.push_back(end);
    m_start = start;
    m_end = end;
    m_index = 1;
}

void PathTracker::Assign(const NavVec3f& start, const NavVec3f& end, const nav::Path& path) {
    m_points.clear();
    m_points.push_back(start);
    AppendPortalPoints(path, m_points);
    m_points.push_back(end);
    m_start = start;
    m_end = end;
    m_index = 1;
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
    // With 5 points, index 2 and n = 4, the smaller of 6 and 4 leaves the index on the last point.
    if (m_index + 1 < Count()) m_index = std::uint16_t(std::min(int(m_index) + n, Count() - 1));
}

}  // namespace character
