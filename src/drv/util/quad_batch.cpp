/*
 * Collects quads into parallel vertex arrays and one index list, and cuts that list into sub-draws
 * through two tables of counts. AddQuadFlat and AddRect only rearrange their arguments and end in
 * AddQuad, which appends the vertices and indices. A full sub-draw is closed there, the last,
 * partly filled one in Flush, which then hands everything to the engine as a single draw record.
 * m_openQuads counts the quads that the tables do not cover yet.
 */
#include "drv/util/quad_batch.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {

constexpr int kUnlimited = INT_MAX;

/// Four vertices and two triangles a quad; a limit answered as unlimited stays unlimited.
int QuadsPerDraw(v3d_CDrvGfxEng* engine) {
    // Both start at the largest int, so a null engine, which is not asked, still leaves room for
    // quads. A maxIndex of 65536 and a maxPrimitives of 20000 give min(16384, 10000) = 10000.
    int maxIndex = kUnlimited;
    int maxPrimitives = kUnlimited;
    if (engine != nullptr) engine->GetPrimLimits(maxIndex, maxPrimitives);
    return std::min(maxIndex >> 2, maxPrimitives >> 1);
}

}  // namespace

// A null allocator makes the quads per sub-draw 0: Reserve and AddQuad then return before they
// dereference it, and CloseBatch and Flush find nothing to do. Clamping the stage count to 0 keeps
// at least the two fixed streams in Flush.
v3d_CDrvUtilQuadBatch::v3d_CDrvUtilQuadBatch(const char* name, v3d_CUtilMemStack* allocator, v3d_CDrvGfxEng* engine,
                                             int stageCount, int progId)
    : m_name(name),
      m_allocator(allocator),
      m_engine(engine),
      m_quadsPerDraw(allocator != nullptr ? QuadsPerDraw(engine) : 0),
      m_stageCount(std::max(stageCount, 0)),
      m_progId(progId) {}

void v3d_CDrvUtilQuadBatch::Reserve(int n) {
    if (m_quadsPerDraw <= 0 || n <= 0) return;
    v3d_CUtilMemStack& stack = *m_allocator;
    m_positions.Reserve(stack, m_positions.GetCount() + 4 * n);
    m_colours.Reserve(stack, m_colours.GetCount() + 4 * n);
    m_texCoords.Reserve(stack, m_texCoords.GetCount() + 4 * n);
    m_indices.Reserve(stack, m_indices.GetCount() + 6 * n);
    // Rounds up: 10 quads at 4 a sub-draw take (10 + 3) / 4 = 3 entries. The sum is 64-bit because
    // n plus a large limit can exceed an int.
    const int subDraws =
        m_quadsPerDraw == kUnlimited ? 1 : int((std::int64_t(n) + m_quadsPerDraw - 1) / m_quadsPerDraw);
    m_subDrawVertexCounts.Reserve(stack, m_subDrawVertexCounts.GetCount() + subDraws);
    m_subDrawIndexCounts.Reserve(stack, m_subDrawIndexCounts.GetCount() + subDraws);
}

void v3d_CDrvUtilQuadBatch::AddQuad(const v3d_CDrvUtilQuadCorner (&corners)[4], const v3d_CUtilVec4<float>& colour) {
    if (m_quadsPerDraw <= 0) return;
    v3d_CUtilMemStack& stack = *m_allocator;
    // Read before the corners are appended, as it is the index of the first one. The third quad
    // gets first = 8 and the indices 8, 9, 10, 8, 10, 11.
    const auto first = static_cast<std::uint32_t>(m_positions.GetCount());
    for (const v3d_CDrvUtilQuadCorner& corner : corners) {
        m_positions.PushBack(stack, {corner.x, corner.y, corner.z});
        m_colours.PushBack(stack, colour);
        m_texCoords.PushBack(stack, {corner.s, corner.t});
    }
    for (const std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) m_indices.PushBack(stack, first + corner);
    if (++m_openQuads >= m_quadsPerDraw) CloseBatch();
}

void v3d_CDrvUtilQuadBatch::AddQuadFlat(const v3d_CDrvUtilFlatCorner (&corners)[4], float z,
                                        const v3d_CUtilVec4<float>& colour) {
    v3d_CDrvUtilQuadCorner placed[4];
    for (int i = 0; i < 4; ++i) placed[i] = {corners[i].x, corners[i].y, z, corners[i].s, corners[i].t};
    AddQuad(placed, colour);
}

void v3d_CDrvUtilQuadBatch::AddRect(float x0, float y0, float s0, float t0, float x1, float y1, float s1, float t1,
                                    float z, const v3d_CUtilVec4<float>& colour) {
    AddQuad({{x0, y0, z, s0, t0}, {x0, y1, z, s0, t1}, {x1, y1, z, s1, t1}, {x1, y0, z, s1, t0}}, colour);
}

// At 4 quads a sub-draw, 10 quads end as 16, 16, 8 vertices and 24, 24, 12 indices. The early
// return keeps empty sub-draws out of the tables, for instance when Flush follows a quad that just
// filled one.
void v3d_CDrvUtilQuadBatch::CloseBatch() {
    if (m_openQuads <= 0) return;
    m_subDrawVertexCounts.PushBack(*m_allocator, std::uint32_t(4 * m_openQuads));
    m_subDrawIndexCounts.PushBack(*m_allocator, std::uint32_t(6 * m_openQuads));
    m_openQuads = 0;
}

void v3d_CDrvUtilQuadBatch::Flush() {
    CloseBatch();
    if (m_indices.IsEmpty()) return;
    {
        // The stream table lives in this inner frame, so Paint has to run before the block ends.
        // The batch's own arrays must not grow in here, as their memory has to outlast the frame.
        const v3d_CUtilMemStackFrame frame(*m_allocator);
        const int streamCount = m_stageCount + 2;
        v3d_CDrvGfxStream* streams = m_allocator->AllocItems<v3d_CDrvGfxStream>(streamCount);
        std::uninitialized_fill_n(streams, streamCount, v3d_CDrvGfxStream{});

        streams[0].type = v3d_DrvGfxElem::Float3;
        streams[0].stride = sizeof(Position);
        streams[0].data = m_positions.GetData();
        streams[0].semantic = v3d_DrvGfxSemantic::Position;
        streams[1].type = v3d_DrvGfxElem::Float4;
        streams[1].stride = sizeof(v3d_CUtilVec4<float>);
        streams[1].data = m_colours.GetData();
        streams[1].semantic = v3d_DrvGfxSemantic::Color;
        for (int stage = 0; stage < m_stageCount; ++stage) {
            v3d_CDrvGfxStream& coords = streams[2 + stage];
            coords.type = v3d_DrvGfxElem::Float2;
            coords.stride = sizeof(TexCoord);
            coords.data = m_texCoords.GetData();
            coords.semantic = v3d_DrvGfxSemantic::TexCoord;
            coords.setIndex = stage;
        }

        const int vertexCount = m_positions.GetCount();
        const int indexCount = m_indices.GetCount();
        const int subDrawCount = m_subDrawVertexCounts.GetCount();
        v3d_CDrvGfxDrawRec rec;
        rec.name = m_name;
        rec.progId = m_progId;
        rec.vertexArrayLength = vertexCount;
        rec.prim = v3d_DrvGfxPrim::Triangles;
        rec.indices.Set(std::span<const std::uint32_t>(m_indices));
        rec.subDrawTableLength = subDrawCount;
        rec.subDrawVertexCounts.Set(m_subDrawVertexCounts.GetData());
        rec.subDrawIndexCounts.Set(m_subDrawIndexCounts.GetData());
        rec.streams = {streams, std::size_t(streamCount)};
        rec.vertexRange = {0, vertexCount};
        rec.indexRange = {0, indexCount};
        rec.subDraws = {0, subDrawCount};
        // Without an engine the quads are dropped, and the arrays are emptied below all the same.
        if (m_engine) m_engine->Paint(&rec, 0);
    }
    // All arrays go back to length 0 together, so the next quad's indices start at 0 again and
    // match its vertices.
    m_positions.Resize(*m_allocator, 0);
    m_colours.Resize(*m_allocator, 0);
    m_texCoords.Resize(*m_allocator, 0);
    m_indices.Resize(*m_allocator, 0);
    m_subDrawVertexCounts.Resize(*m_allocator, 0);
    m_subDrawIndexCounts.Resize(*m_allocator, 0);
    m_openQuads = 0;
}
