/// Simple geometry for debug painting and segment tests: lines or triangles placed in the world by a
/// transform and a per-axis scale, coloured by one colour, and kept in batches of at most 512 points
/// that are ready to draw (transformed vertices and indices), with bounding boxes kept up to date.
///
///     LinePaintData muffler;
///     muffler.SetBox(false, {4, 2, 3});                       // a solid box, closed
///     muffler.SetTransf({{10, 0, 0}, {0, 0, 0, 1}});
///     LineSegmentHits hits;
///     if (muffler.IntersectSegment(listener, source, true, hits)) ... hits.nearest.point ...
///
/// A shape is a line list (primitive type 1, 2 vertices per primitive), a line strip (type 1, 0 or
/// fewer vertices per primitive: a batch after the first starts again with the last point of the one
/// before, so that the strip continues) or a triangle list (type 3, 3 vertices per primitive). A shape
/// starts as an open line list. Points that do not complete a primitive are dropped. Owners draw each
/// batch from its vertices, indices, primitive type and colour. Not shared between threads.
#pragma once

#include <span>
#include <vector>

#include "util/base/ptr.h"
#include "util/cont/ptr_array.h"
#include "util/math/quat.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

namespace world {

using LineVec3 = v3d_CUtilVec3<float>;
using LineTransf = v3d_CUtilTranslQuat<float>;

/// An axis-aligned box; the empty box has its minimum at the largest float and its maximum at the
/// lowest, so that growing it over any point gives that point.
struct LineAabb {
    LineVec3 min;
    LineVec3 max;

    static LineAabb Empty() noexcept;
    void Grow(const LineVec3& p) noexcept;
    void Grow(const LineAabb& box) noexcept;
    LineVec3 Centre() const noexcept { return (min + max) * 0.5f; }
    LineVec3 HalfSize() const noexcept { return (max - min) * 0.5f; }
};

/// A box turned by a rotation about its centre.
struct LineObb {
    LineVec3 centre;
    v3d_CUtilQuat<float> rotation{0.0f, 0.0f, 0.0f, 1.0f};
    LineVec3 halfExtent;

    /// The local box placed by the transform.
    static LineObb Placed(const LineAabb& local, const LineTransf& transf) noexcept;
    bool Contains(const LineVec3& p) const noexcept;
};

enum class LinePrimitive : int { Lines = 1, Triangles = 3 };

/// One point where a segment meets a shape: the point, its distance from the segment's start as a
/// fraction of the segment's length, and the primitive it lies on (-1 for an end of the segment that
/// lies inside a closed shape).
struct LineSegmentHit {
    LineVec3 point;
    float ratio = 1.0f;
    int primitive = -1;
};

struct LineSegmentHits {
    LineSegmentHit nearest;
    LineSegmentHit second;
};

/// Up to 512 points of one shape, with what drawing and testing need of them.
class LinePaintDataBatch final : public v3d_CUtilPtrBase {
public:
    static constexpr int kMaxPoints = 512;

    int GetVertexCount() const noexcept { return m_vertexCount; }
    int GetIndexCount() const noexcept { return m_indexCount; }
    std::span<const LineVec3> GetPoints() const noexcept { return m_points; }
    /// The scaled and transformed points.
    std::span<const LineVec3> GetVertices() const noexcept { return {m_vertices.data(), std::size_t(m_vertexCount)}; }
    std::span<const int> GetIndices() const noexcept { return {m_indices.data(), std::size_t(m_indexCount)}; }
    const LineAabb& GetWorldBox() const noexcept { return m_worldBox; }
    const LineAabb& GetLocalBox() const noexcept { return m_localBox; }
    const LineObb& GetOrientedBox() const noexcept { return m_orientedBox; }
    LinePrimitive GetPrimitiveType() const noexcept { return m_primitiveType; }
    int GetVerticesPerPrimitive() const noexcept { return m_verticesPerPrimitive; }
    bool IsClosed() const noexcept { return m_closed; }
    const float* GetColor() const noexcept { return m_color; }

private:
    friend class LinePaintData;

    bool IsStrip() const noexcept { return m_primitiveType == LinePrimitive::Lines && m_verticesPerPrimitive <= 0; }
    void Append(std::span<const LineVec3> points);
    /// Vertices, local box, oriented box and world box from point `from` on.
    void Recompute(int from);
    void FillIndices();
    /// The nearest and second hit of the segment in this batch; true when the nearest lies on it.
    bool IntersectSegment(const LineVec3& p0, const LineVec3& p1, bool findInside, LineSegmentHits& out) const;

    std::vector<LineVec3> m_points;
    int m_vertexCount = 0;
    int m_indexCount = 0;
    std::vector<LineVec3> m_vertices;
    std::vector<int> m_indices;
    LineAabb m_worldBox = LineAabb::Empty();
    LineAabb m_localBox = LineAabb::Empty();
    LineObb m_orientedBox;
    LineVec3 m_scale{1.0f, 1.0f, 1.0f};
    LineTransf m_transf{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    float m_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    LinePrimitive m_primitiveType = LinePrimitive::Lines;
    int m_verticesPerPrimitive = 2;
    bool m_closed = false;
};

class LinePaintData final : public v3d_CUtilPtrBase {
public:
    /// Replaces the geometry by a box with corners at plus and minus half the size on each axis: as an
    /// outline 24 points (12 edges, a line list), else solid, 36 points (12 triangles facing outwards).
    /// The box is closed.
    void SetBox(bool outline, const LineVec3& size);
    /// Appends the points batch by batch, each new batch taking the current settings.
    void AddPoints(std::span<const LineVec3> points);
    /// Drops every batch; the settings stay.
    void Clear();
    /// Stores the placement and recomputes every batch and the boxes.
    void SetTransf(const LineTransf& transf);
    void SetColor(const float (&rgba)[4]);
    /// For the points added from now on.
    void SetScale(const LineVec3& scale) noexcept { m_scale = scale; }
    void SetPrimitive(LinePrimitive type, int verticesPerPrimitive) noexcept;
    void SetClosed(bool closed) noexcept { m_closed = closed; }

    /// Whether the segment from p0 to p1 meets the geometry; the hits of the batch whose nearest hit is
    /// nearest. With findInside, an end of the segment inside a closed shape counts as a hit.
    bool IntersectSegment(const LineVec3& p0, const LineVec3& p1, bool findInside, LineSegmentHits& out) const;

    const v3d_CUtilPtrArrayBase<LinePaintDataBatch>& GetBatches() const noexcept { return m_batches; }
    const LineAabb& GetWorldBox() const noexcept { return m_worldBox; }
    const LineAabb& GetLocalBox() const noexcept { return m_localBox; }
    const LineObb& GetOrientedBox() const noexcept { return m_orientedBox; }
    const LineTransf& GetTransf() const noexcept { return m_transf; }
    LinePrimitive GetPrimitiveType() const noexcept { return m_primitiveType; }
    int GetVerticesPerPrimitive() const noexcept { return m_verticesPerPrimitive; }
    bool IsClosed() const noexcept { return m_closed; }

private:
    LinePaintDataBatch* NewBatch();
    void RecomputeBoxes();

    LineAabb m_worldBox = LineAabb::Empty();
    LineAabb m_localBox = LineAabb::Empty();
    LineObb m_orientedBox;
    LineVec3 m_scale{1.0f, 1.0f, 1.0f};
    LineTransf m_transf{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    float m_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    LinePrimitive m_primitiveType = LinePrimitive::Lines;
    int m_verticesPerPrimitive = 2;
    bool m_closed = false;
    v3d_CUtilPtrArrayBase<LinePaintDataBatch> m_batches;
};

}  // namespace world
