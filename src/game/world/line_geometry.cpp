/*
 * Keeps points in batches, turns them into scaled and placed vertices with indices and boxes, and
 * finds where a segment meets them. Points enter through `AddPoints`, which splits them over
 * batches; each `Append` refreshes that batch, and the shape's own boxes are joined from the
 * batches afterwards. A batch copies the shape's settings when it is made, so settings are chosen
 * before points are added. A segment test tries each batch's oriented box, then ranks the hits on
 * its primitives, and the shape keeps the result of the batch that is hit first.
 */
#include "game/world/line_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "util/math/segment_box.h"

namespace world {

namespace {

constexpr int kGrowthLimit = 1000000;
/// Triangle hits closer than this to one already kept are the same crossing (a shared edge).
constexpr float kSameHit = 1e-5f;
/// Half the width of the box around a segment within which lines count as crossing it.
constexpr float kLineReach = 0.05f;

// Doubles small sizes and adds at most `kGrowthLimit` to large ones: 100 gives 200, 3000000 gives
// 4000000.
int GrownCapacity(int needed) {
    return needed + std::min(needed, kGrowthLimit);
}

/// The rotation that turns the x axis onto the direction (of non-zero length).
v3d_CUtilQuat<float> RotationOntoX(const LineVec3& direction) {
    const LineVec3 from{1.0f, 0.0f, 0.0f};
    const LineVec3 to = direction.GetNormalized();
    const float cosine = from.Dot(to);
    // Near the opposite of x both the cross product and 1 + cosine go to zero, and the division by
    // the length below would break down.
    if (cosine < -0.999999f) return {0.0f, 0.0f, 1.0f, 0.0f};  // half a turn about z
    const LineVec3 axis = from.Cross(to);
    // Normalised, this is the turn without any trigonometry. For +y the axis is (0, 0, 1) and the
    // cosine 0, giving (0, 0, 0.707, 0.707), a quarter turn about z.
    v3d_CUtilQuat<float> q{axis.x, axis.y, axis.z, 1.0f + cosine};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

/// The crossing of the segment with the triangle when the segment passes its plane from the front
/// (the side its normal, (b - a) x (c - a), points to), inside its three edges.
bool CrossesFromFront(const LineVec3& p0, const LineVec3& p1, const LineVec3& a, const LineVec3& b, const LineVec3& c,
                      LineVec3& hit) {
    const LineVec3 normal = (b - a).Cross(c - a);
    const float d0 = normal.Dot(p0 - a);
    const float d1 = normal.Dot(p1 - a);
    // The start must lie strictly in front, which keeps d0 - d1 above zero for the division. A
    // triangle without area has a zero normal and stops here too.
    if (!(d0 > 0.0f) || d1 > 0.0f) return false;
    const float s = d0 / (d0 - d1);
    hit = p0 + (p1 - p0) * s;
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
        if ((to - from).Cross(hit - from).Dot(normal) < 0.0f) return false;
    return true;
}

/// The point of the segment nearest to the line through a and b; the segment's start when the two
/// are parallel.
LineVec3 NearestOnSegment(const LineVec3& p0, const LineVec3& p1, const LineVec3& a, const LineVec3& b) {
    const LineVec3 d = p1 - p0;
    const LineVec3 e = b - a;
    const LineVec3 w = p0 - a;
    const float dd = d.Dot(d), de = d.Dot(e), ee = e.Dot(e);
    const float denominator = dd * ee - de * de;
    // Also zero when a and b coincide, because e is then zero.
    if (!(std::fabs(denominator) > 0.0f)) return p0;
    const float s = std::clamp((de * e.Dot(w) - ee * d.Dot(w)) / denominator, 0.0f, 1.0f);
    return p0 + d * s;
}

/// Keeps the nearest and the second-nearest hit.
class HitRanking {
public:
    // The segment must have a length, since ratios are divided by it; `IntersectSegment` turns
    // away a zero length first.
    HitRanking(const LineVec3& p0, const LineVec3& p1) : m_p0(p0), m_length((p1 - p0).GetLength()) {}

    float RatioOf(const LineVec3& hit) const { return (hit - m_p0).GetLength() / m_length; }
    bool IsDuplicate(const LineVec3& hit) const {
        return m_count > 0 && ((hit - m_hits.nearest.point).GetLength() < kSameHit ||
                               (hit - m_hits.second.point).GetLength() < kSameHit);
    }
    /// A triangle's first hit is kept as second with ratio 1, a line's with its own.
    void Add(const LineVec3& hit, int primitive, bool triangle) {
        const float r = RatioOf(hit);
        if (!(r < 1.0f)) return;
        const LineSegmentHit found{hit, r, primitive};
        // For triangles ratio 1 marks the second place as still free. Hits at 0.6, 0.2 and 0.4 in
        // that order leave nearest 0.2 and second 0.4: 0.2 pushes 0.6 down, then 0.4 replaces it.
        if (m_count++ == 0) {
            m_hits.nearest = found;
            m_hits.second = found;
            if (triangle) m_hits.second.ratio = 1.0f;
        } else if (r < m_hits.nearest.ratio) {
            m_hits.second = m_hits.nearest;
            m_hits.nearest = found;
        } else if (r < m_hits.second.ratio) {
            m_hits.second = found;
        }
    }
    int GetCount() const noexcept { return m_count; }
    LineSegmentHits& Hits() noexcept { return m_hits; }

private:
    LineVec3 m_p0;
    float m_length;
    int m_count = 0;
    LineSegmentHits m_hits;
};

}  // namespace

LineAabb LineAabb::Empty() noexcept {
    const float most = std::numeric_limits<float>::max();
    const float least = std::numeric_limits<float>::lowest();
    return {{most, most, most}, {least, least, least}};
}

void LineAabb::Grow(const LineVec3& p) noexcept {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

// The other box must not be empty: its reversed corners would stretch this one over the whole
// float range.
void LineAabb::Grow(const LineAabb& box) noexcept {
    Grow(box.min);
    Grow(box.max);
}

LineObb LineObb::Placed(const LineAabb& local, const LineTransf& transf) noexcept {
    return {transf.TransformPoint(local.Centre()), transf.q, local.HalfSize()};
}

bool LineObb::Contains(const LineVec3& p) const noexcept {
    // Turning the offset back into the box's own axes leaves three plain comparisons; points on
    // the surface count as inside.
    const LineVec3 local = rotation.GetInverse().RotateVector(p - centre);
    return std::fabs(local.x) <= halfExtent.x && std::fabs(local.y) <= halfExtent.y &&
           std::fabs(local.z) <= halfExtent.z;
}

// The batch.

void LinePaintDataBatch::Append(std::span<const LineVec3> points) {
    const int from = m_vertexCount;
    m_points.insert(m_points.end(), points.begin(), points.end());
    m_vertexCount = static_cast<int>(m_points.size());
    // The vertex array holds spare room, so its size is not the vertex count. After growth
    // everything is computed anew, otherwise only the added points.
    if (static_cast<int>(m_vertices.size()) < m_vertexCount) {
        m_vertices.resize(static_cast<std::size_t>(GrownCapacity(m_vertexCount)));
        Recompute(0);
    } else {
        Recompute(from);
    }
    FillIndices();
}

void LinePaintDataBatch::FillIndices() {
    const bool strip = IsStrip();
    // A strip joins each point with the next: 4 points need 6 indices, and (j + 1) / 2 gives 0 1 1
    // 2 2 3. One point or none gives no line.
    const int needed = strip ? std::max(2 * m_vertexCount - 2, 0) : m_vertexCount;
    if (static_cast<int>(m_indices.size()) < needed) m_indices.resize(static_cast<std::size_t>(GrownCapacity(needed)));
    for (std::size_t j = 0; j < m_indices.size(); ++j)
        m_indices[j] = strip ? static_cast<int>((j + 1) / 2) : static_cast<int>(j);
    m_indexCount = needed;
}

void LinePaintDataBatch::Recompute(int from) {
    if (from == 0) m_localBox = LineAabb::Empty();
    for (int i = from; i < m_vertexCount; ++i) {
        const LineVec3& p = m_points[static_cast<std::size_t>(i)];
        // The scale comes before the transform and the local box is taken between the two, as
        // `Placed` needs it.
        const LineVec3 scaled{p.x * m_scale.x, p.y * m_scale.y, p.z * m_scale.z};
        m_localBox.Grow(scaled);
        m_vertices[static_cast<std::size_t>(i)] = m_transf.TransformPoint(scaled);
    }
    m_orientedBox = LineObb::Placed(m_localBox, m_transf);
    LineVec3& half = m_orientedBox.halfExtent;
    // A flat shape still gets a box that a segment can meet.
    const float thickness = 0.1f * half.GetLength();
    for (float* extent : {&half.x, &half.y, &half.z})
        if (*extent == 0.0f) *extent = thickness;
    m_worldBox = LineAabb::Empty();
    for (int i = 0; i < m_vertexCount; ++i) m_worldBox.Grow(m_vertices[static_cast<std::size_t>(i)]);
}

bool LinePaintDataBatch::IntersectSegment(const LineVec3& p0, const LineVec3& p1, bool findInside,
                                          LineSegmentHits& out) const {
    const LineVec3 along = p1 - p0;
    if (!(along.GetLength() > 0.0f)) return false;
    if (!v3d_UtilSegmentIntersectsOrientedBox(m_orientedBox.centre, m_orientedBox.rotation, m_orientedBox.halfExtent,
                                              p0, p1))
        return false;

    HitRanking ranking(p0, p1);
    const auto vertex = [this](int index) { return m_vertices[static_cast<std::size_t>(m_indices[index])]; };
    if (m_primitiveType == LinePrimitive::Triangles) {
        for (int t = 0; 3 * t + 2 < m_indexCount; ++t) {
            const LineVec3 a = vertex(3 * t), b = vertex(3 * t + 1), c = vertex(3 * t + 2);
            LineVec3 hit;
            // The second call swaps two corners and so turns the normal, which lets hits from
            // either side count. Without the duplicate check a segment through a shared edge would
            // count twice and miss the single-hit cases below.
            if ((CrossesFromFront(p0, p1, a, b, c, hit) || CrossesFromFront(p0, p1, a, c, b, hit)) &&
                !ranking.IsDuplicate(hit))
                ranking.Add(hit, t, true);
        }
    } else {
        const LineVec3 half{along.GetLength(), kLineReach, kLineReach};
        const LineVec3 middle = (p0 + p1) * 0.5f;
        const v3d_CUtilQuat<float> turn = RotationOntoX(along);
        for (int l = 0; 2 * l + 1 < m_indexCount; ++l) {
            const LineVec3 a = vertex(2 * l), b = vertex(2 * l + 1);
            if (v3d_UtilSegmentIntersectsOrientedBox(middle, turn, half, a, b))
                ranking.Add(NearestOnSegment(p0, p1, a, b), l, false);
        }
    }

    LineSegmentHits& hits = ranking.Hits();
    // Second ratio 1 means that at most one hit was kept. A line hit stores its own ratio below 1
    // there, so lines get in only without hits. Inside is judged by the oriented box, not by the
    // primitives.
    if (findInside && m_closed && hits.second.ratio == 1.0f) {
        const bool startInside = m_orientedBox.Contains(p0);
        const bool endInside = m_orientedBox.Contains(p1);
        if (ranking.GetCount() == 0 && startInside && endInside) {
            hits.nearest = {p0, 0.0f, -1};
            hits.second = {p1, 1.0f, -1};
        } else if (ranking.GetCount() == 1 && startInside) {
            // The single hit is the way out, so it becomes the second. From the centre of a box 4
            // wide to a point 4 along x, the exit at 2 gets ratio 0.5 and the start ratio 0.
            hits.second = hits.nearest;
            hits.second.ratio = ranking.RatioOf(hits.second.point);
            hits.nearest = {p0, 0.0f, -1};
        } else if (ranking.GetCount() == 1 && endInside) {
            hits.second = {p1, 1.0f, -1};
        }
    }
    out = hits;
    return hits.nearest.ratio < 1.0f;
}

// The shape.

LinePaintDataBatch* LinePaintData::NewBatch() {
    v3d_CUtilPtr<LinePaintDataBatch> batch = new LinePaintDataBatch;
    batch->m_primitiveType = m_primitiveType;
    batch->m_verticesPerPrimitive = m_verticesPerPrimitive;
    batch->m_closed = m_closed;
    std::copy(std::begin(m_color), std::end(m_color), batch->m_color);
    batch->m_transf = m_transf;
    batch->m_scale = m_scale;
    m_batches.PushBack(batch.Get());
    return batch.Get();
}

void LinePaintData::AddPoints(std::span<const LineVec3> points) {
    const int perPrimitive = m_verticesPerPrimitive;
    // A primitive larger than a batch never fits: nothing can be added.
    if (perPrimitive > LinePaintDataBatch::kMaxPoints) return RecomputeBoxes();
    std::size_t next = 0;
    while (next < points.size()) {
        const std::size_t remaining = points.size() - next;
        // Points that cannot complete a primitive are dropped, never spread over empty batches.
        if (perPrimitive >= 1 && remaining < static_cast<std::size_t>(perPrimitive)) break;
        LinePaintDataBatch* last = m_batches.IsEmpty() ? NewBatch() : m_batches[m_batches.GetCount() - 1];
        const std::size_t room = static_cast<std::size_t>(LinePaintDataBatch::kMaxPoints) - last->m_points.size();
        std::size_t take = std::min(remaining, room);
        // No primitive is split between batches: 600 points as triangles put 510 in the first
        // batch (512 less the remainder 2) and 90 in the next.
        if (perPrimitive >= 1) take -= take % static_cast<std::size_t>(perPrimitive);
        if (take > 0) {
            last->Append(points.subspan(next, take));
            next += take;
        }
        if (next >= points.size()) break;
        // Stopping before `NewBatch` avoids an empty batch, whose empty box would spoil the joined
        // boxes in `RecomputeBoxes`.
        if (perPrimitive >= 1 && points.size() - next < static_cast<std::size_t>(perPrimitive)) break;
        LinePaintDataBatch* fresh = NewBatch();
        // As a strip, 600 points put 512 in the first batch; the next takes a copy of the last one
        // and then the other 88.
        if (fresh->IsStrip() && !last->m_points.empty()) fresh->Append(std::span(&last->m_points.back(), 1));
    }
    RecomputeBoxes();
}

void LinePaintData::Clear() {
    m_batches.RemoveAll();
    RecomputeBoxes();
}

void LinePaintData::SetBox(bool outline, const LineVec3& size) {
    const LineVec3 h = size * 0.5f;
    // Corner i has the maximum on x for bit 0, on y for bit 1, on z for bit 2.
    std::array<LineVec3, 8> c;
    for (int i = 0; i < 8; ++i) c[i] = {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    std::vector<LineVec3> points;
    if (outline) {
        // Each group of four edges joins corners that differ in one bit, and so runs along one
        // axis.
        static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : kEdges) points.insert(points.end(), {c[e[0]], c[e[1]]});
        SetPrimitive(LinePrimitive::Lines, 2);
    } else {
        // Each face as a quad, counter-clockwise seen from outside.
        static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        for (const auto& f : kFaces)
            points.insert(points.end(), {c[f[0]], c[f[1]], c[f[2]], c[f[0]], c[f[2]], c[f[3]]});
        SetPrimitive(LinePrimitive::Triangles, 3);
    }
    m_closed = true;
    // The type and the closed flag are set and the old batches dropped before points are added;
    // otherwise the points would go into an old batch with its old settings.
    m_batches.RemoveAll();
    AddPoints(points);
}

void LinePaintData::SetTransf(const LineTransf& transf) {
    m_transf = transf;
    // Vertices are stored already transformed, so each batch is recomputed from its first point.
    for (const auto& batch : m_batches) {
        batch->m_transf = transf;
        batch->Recompute(0);
    }
    RecomputeBoxes();
}

void LinePaintData::SetColor(const float (&rgba)[4]) {
    std::copy(std::begin(rgba), std::end(rgba), m_color);
    for (const auto& batch : m_batches) std::copy(std::begin(rgba), std::end(rgba), batch->m_color);
}

// Batches already made keep their type; those made later take this one.
void LinePaintData::SetPrimitive(LinePrimitive type, int verticesPerPrimitive) noexcept {
    m_primitiveType = type;
    m_verticesPerPrimitive = verticesPerPrimitive;
}

void LinePaintData::RecomputeBoxes() {
    m_localBox = LineAabb::Empty();
    m_worldBox = LineAabb::Empty();
    for (const auto& batch : m_batches) {
        m_localBox.Grow(batch->m_localBox);
        m_worldBox.Grow(batch->m_worldBox);
    }
    // One transform serves the joined box because `NewBatch` and `SetTransf` keep every batch on
    // the shape's placement.
    m_orientedBox = LineObb::Placed(m_localBox, m_transf);
}

bool LinePaintData::IntersectSegment(const LineVec3& p0, const LineVec3& p1, bool findInside,
                                     LineSegmentHits& out) const {
    bool found = false;
    for (const auto& batch : m_batches) {
        LineSegmentHits hits;
        if (!batch->IntersectSegment(p0, p1, findInside, hits)) continue;
        // Hits are not merged between batches: both come from one batch, and primitive numbers
        // count within it. A tie keeps the earlier batch, and `out` is unchanged when nothing is
        // hit.
        if (!found || hits.nearest.ratio < out.nearest.ratio) out = hits;
        found = true;
    }
    return found;
}

}  // namespace world
