/// The list of points a walking character follows, and which of them it heads for now: the start,
/// the midpoints of the portals between the navigation polygons of a found path, and the final point.
///
/// Made by the walk goal at each re-plan and replaced by the next one; it only holds points and an
/// index and cannot fail. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/nav/path_finder.h"
#include "game/nav/segment_geometry.h"
#include "util/base/ptr.h"

namespace character {

using PathPointArray = std::vector<nav::NavVec3f>;

/// Appends the portal points of a path of polygons p0 .. pn: for each consecutive pair, the centre of
/// the earlier polygon (except the first), then the midpoint of every edge of the earlier polygon whose
/// two ends are both vertices of the later one. A path of one polygon adds nothing; empty nodes are
/// passed over.
void AppendPortalPoints(const nav::Path& path, PathPointArray& points);

class PathTracker final : public v3d_CUtilPtrBase {
public:
    /// The straight way: [start, end].
    PathTracker(const nav::NavVec3f& start, const nav::NavVec3f& end);
    /// Start, the portal points of the path's polygons, end.
    PathTracker(const nav::NavVec3f& start, const nav::NavVec3f& end, const nav::Path& path);

    /// The same as a new tracker would be, in the storage of this one.
    void Assign(const nav::NavVec3f& start, const nav::NavVec3f& end);
    void Assign(const nav::NavVec3f& start, const nav::NavVec3f& end, const nav::Path& path);

    /// The point at the current index, or the end point when the index is past the list.
    nav::NavVec3f Current() const;
    /// The point n places after the current one, or the end point past the list.
    nav::NavVec3f Ahead(int n) const;
    /// The next point, while the current one is not the last.
    void Advance();
    /// n points ahead, limited to the last, while the current one is not the last.
    void Skip(int n);
    bool IsAtLast() const noexcept { return m_index + 1 >= Count(); }

    int Count() const noexcept { return static_cast<int>(m_points.size()); }
    int GetIndex() const noexcept { return m_index; }
    std::span<const nav::NavVec3f> GetPoints() const noexcept { return m_points; }
    const nav::NavVec3f& GetStart() const noexcept { return m_start; }
    const nav::NavVec3f& GetEnd() const noexcept { return m_end; }

private:
    PathPointArray m_points;
    nav::NavVec3f m_start;
    nav::NavVec3f m_end;
    std::uint16_t m_index = 1;
};

}  // namespace character
