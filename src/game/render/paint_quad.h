/// The paint-quad batches: every 2D element the game draws (widgets, screens, heads-up pieces, the
/// letterbox, fades, minigames) ends as textured, coloured quads in one fixed table of 8 batches, one
/// draw priority each. A batch groups its quads into runs of equal texture and blending and is drawn
/// once, as an extra pass of the next view-port render (frm/eng/render/extra_passes.h) keyed by its
/// priority, with one paint per run; drawing empties and frees it.
///
/// Positions are screen fractions, x to the right and y downwards from the top-left corner (0, 0) to
/// (1, 1); z passes unchanged. Colours are packed ARGB, alpha in the top byte. A ninth simultaneous
/// priority drops its quads silently until a batch is drawn. A run holds at most 16384 quads, so that
/// its 16-bit indices never wrap; a longer run of one texture continues in a new run.
///
/// The table is process-wide and keeps its arrays' storage from frame to frame, so that steady-state
/// drawing allocates nothing; `PaintQuadBatch_ResetAll` gives the storage back (a location's tear-down
/// and tests). The batches draw through the driver of `GuiGfx_GetDriver` (game/render/gui_gfx.h), and
/// nothing while there is none. Nothing is reported. Main thread only.
#pragma once

#include <cstdint>

#include "util/math/vec.h"

namespace render {

/// Draw priorities of the game's own extra passes: key groups of the render list.
namespace PaintPriority {
inline constexpr int kShadowQuad = 23000;
inline constexpr int kSpeedTrails = 28000;
inline constexpr int kHud = 31000;
inline constexpr int kLockPick = 33100;
inline constexpr int kSceneFade = 37005;
inline constexpr int kSubtitles = 39000;
inline constexpr int kScreens = 39002;
inline constexpr int kPause = 39004;
inline constexpr int kMenuScreens = 39006;
inline constexpr int kPauseLostController = 39008;
}  // namespace PaintPriority

/// The render-list key of an extra pass of that priority at order value 0: the priority's low 16 bits
/// fill bits 63 to 48, the order value's image of 0.0 (0x80000000) bits 47 to 16.
constexpr std::uint64_t PaintPriorityKey(int priority) noexcept {
    return (std::uint64_t(std::uint32_t(priority) & 0xFFFFu) << 48) | (std::uint64_t(1) << 47);
}

enum class PaintQuadBlend : int { Alpha = 0, Additive = 1 };

/// One corner of a quad: position, packed ARGB colour and texture coordinate.
struct PaintQuadCorner {
    v3d_CUtilVec3<float> pos;
    std::uint32_t argb = 0xFFFFFFFFu;
    float u = 0.0f;
    float v = 0.0f;
};

/// The most quads one run holds.
inline constexpr int kPaintQuadRunLimit = 16384;
inline constexpr int kPaintQuadBatchCount = 8;

/// Adds one quad. The corners come top-left, bottom-left, bottom-right, top-right; the triangles are
/// corners (0, 1, 2) and (0, 2, 3). texId is a driver texture id, 0 for the plain colour.
void PaintQuadBatch_AddQuad(const PaintQuadCorner (&corners)[4], int texId, int priority,
                            PaintQuadBlend blend = PaintQuadBlend::Alpha);

/// Empties all batches, frees them and gives their storage back.
void PaintQuadBatch_ResetAll();

/// What a batch holds, for tests and measurements.
struct PaintQuadBatchInfo {
    int priority = -1;  // -1: free
    int runCount = 0;
    int quadCount = 0;
    /// Capacity of the vertex arrays: storage kept across frames.
    int vertexCapacity = 0;
};
PaintQuadBatchInfo PaintQuadBatch_GetInfo(int index);
/// The texture of a run of a batch; 0 outside.
int PaintQuadBatch_GetRunTexture(int index, int run);

}  // namespace render
