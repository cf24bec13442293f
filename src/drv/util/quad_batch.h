/// Textured, coloured quads collected in temporary memory and drawn with one `Paint` of the graphics
/// driver, split into sub-draws that each stay within the driver's vertex and primitive limits.
///
/// A drawing routine makes a batch on its stack inside an open frame of the stack allocator, adds
/// quads, flushes and drops it; every array lives in that frame, so the batch must not outlive it.
/// The batch holds the allocator and the driver counted and borrows its name, which the creator keeps
/// alive. Quad k brings the vertices 4k to 4k + 3 and the triangles (4k, 4k+1, 4k+2) and
/// (4k, 4k+2, 4k+3); indices run on across sub-draws and every count is 32-bit, so a sub-draw may
/// hold any number of quads that the driver allows. A driver whose limits leave no room for one quad
/// gets nothing drawn: every add is ignored, and so does a batch made without an allocator. Nothing here reports;
/// exhausting the allocator throws its message.
#pragma once

#include <cstdint>

#include "drv/interf/gfx_eng.h"
#include "util/base/ptr.h"
#include "util/math/vec.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

/// One corner of a quad: its position and its texture coordinates.
struct v3d_CDrvUtilQuadCorner {
    float x = 0;
    float y = 0;
    float z = 0;
    float s = 0;
    float t = 0;
};

/// One corner of a quad that lies in a plane of constant depth.
struct v3d_CDrvUtilFlatCorner {
    float x = 0;
    float y = 0;
    float s = 0;
    float t = 0;
};

class v3d_CDrvUtilQuadBatch {
public:
    /// stageCount texture-coordinate streams (below 0: none) share the one coordinate set; progId names
    /// the program of every draw (0 for none).
    v3d_CDrvUtilQuadBatch(const char* name, v3d_CUtilMemStack* allocator, v3d_CDrvGfxEng* engine, int stageCount,
                          int progId);
    v3d_CDrvUtilQuadBatch(const v3d_CDrvUtilQuadBatch&) = delete;
    v3d_CDrvUtilQuadBatch& operator=(const v3d_CDrvUtilQuadBatch&) = delete;

    /// Quads one sub-draw may carry; 0 or less when the driver leaves room for none.
    int GetQuadsPerDraw() const noexcept { return m_quadsPerDraw; }

    /// Room for n more quads, so that adding them does not grow the arrays.
    void Reserve(int n);
    /// The four corners with one colour (red, green, blue, alpha).
    void AddQuad(const v3d_CDrvUtilQuadCorner (&corners)[4], const v3d_CUtilVec4<float>& colour);
    /// The four corners at depth z.
    void AddQuadFlat(const v3d_CDrvUtilFlatCorner (&corners)[4], float z, const v3d_CUtilVec4<float>& colour);
    /// The rectangle with the corners (x0, y0), (x0, y1), (x1, y1), (x1, y0) in that order, at depth z;
    /// swapped extents flip the winding.
    void AddRect(float x0, float y0, float s0, float t0, float x1, float y1, float s1, float t1, float z,
                 const v3d_CUtilVec4<float>& colour);
    /// Ends the current sub-draw; nothing when it holds no quad.
    void CloseBatch();
    /// Draws everything collected with one `Paint` and empties the batch; nothing when it is empty.
    void Flush();

private:
    struct Position {
        float x, y, z;
    };
    struct TexCoord {
        float s, t;
    };

    const char* m_name;
    v3d_CUtilPtr<v3d_CUtilMemStack> m_allocator;
    v3d_CUtilPtr<v3d_CDrvGfxEng> m_engine;
    int m_quadsPerDraw = 0;
    int m_stageCount = 0;
    int m_progId = 0;
    v3d_CUtilMemStackArray<Position> m_positions;
    v3d_CUtilMemStackArray<v3d_CUtilVec4<float>> m_colours;
    v3d_CUtilMemStackArray<TexCoord> m_texCoords;
    v3d_CUtilMemStackArray<std::uint32_t> m_indices;
    v3d_CUtilMemStackArray<std::uint32_t> m_subDrawVertexCounts;
    v3d_CUtilMemStackArray<std::uint32_t> m_subDrawIndexCounts;
    int m_openQuads = 0;
};
