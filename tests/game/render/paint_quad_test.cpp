/*
 * Checks how coloured, textured quads are gathered into a fixed set of batches and drawn later.
 * Adding a quad claims a batch for its priority or joins the one already claimed, and a new claim
 * also lists one extra render pass. Within a batch, neighbouring quads with equal texture and
 * blending form a run, and each run becomes one paint call. RenderExtras stands in for the frame:
 * it empties the pass list and performs the passes in key order, after which the batches are free
 * again. Batches and list are process-wide, so the base fixture clears them after each case.
 */
#include "game/render/paint_quad.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/render/render_fixture.h"

using render::kPaintQuadBatchCount;
using render::PaintQuadBatch_GetInfo;

namespace {

class PaintQuadTest : public RenderFixture {
protected:
    /// The batch holding the priority, or -1.
    static int BatchOf(int priority) {
        // Free batches report priority -1, so this finds a batch only between its claim and its
        // drawing. Tests that look at a batch after drawing have to keep its index.
        for (int i = 0; i < kPaintQuadBatchCount; ++i)
            if (PaintQuadBatch_GetInfo(i).priority == priority) return i;
        return -1;
    }
};

// Priority 31000 receives textures 5, 5, 9, 5 and then 5 additive. The 39002 quad in between goes
// to another batch and does not split the first pair, so five quads make four runs. A later return
// to texture 5 starts a new run, since merging it with the first would change the paint order.
TEST_F(PaintQuadTest, QuadsOfOnePriorityShareABatchAndRunsFollowTextureAndBlending) {
    AddRectQuad(0, 0, 0.1f, 0.1f, 5, 31000);
    AddRectQuad(0, 0, 0.1f, 0.1f, 7, 39002);
    AddRectQuad(0, 0, 0.1f, 0.1f, 5, 31000);
    AddRectQuad(0, 0, 0.1f, 0.1f, 9, 31000);
    AddRectQuad(0, 0, 0.1f, 0.1f, 5, 31000);
    AddRectQuad(0, 0, 0.1f, 0.1f, 5, 31000, render::PaintQuadBlend::Additive);

    // The first claim takes the last batch of the table, the next new priority the one before.
    EXPECT_EQ(BatchOf(31000), kPaintQuadBatchCount - 1);
    EXPECT_EQ(BatchOf(39002), kPaintQuadBatchCount - 2);
    const render::PaintQuadBatchInfo hud = PaintQuadBatch_GetInfo(BatchOf(31000));
    EXPECT_EQ(hud.quadCount, 5);
    ASSERT_EQ(hud.runCount, 4);
    const int expectedTextures[] = {5, 9, 5, 5};
    for (int run = 0; run < 4; ++run)
        EXPECT_EQ(render::PaintQuadBatch_GetRunTexture(BatchOf(31000), run), expectedTextures[run]) << run;
    // One entry per claimed batch, however many quads follow.
    EXPECT_EQ(EngUtil_ExtraPasses().GetCount(), 2);
    // The priority sits in the bits from 48 up, above the fixed bit 47, so sorting by key sorts by
    // priority: 31000 is drawn before 39002.
    EXPECT_EQ(EngUtil_ExtraPasses()[0].key, (std::uint64_t(31000) << 48) + (std::uint64_t(1) << 47));

    RenderExtras();
    // Priority order first (31000 before 39002), then the runs of each batch in order.
    const std::vector<std::string> texBinds = gfx->CallsStartingWith("SetTex(0");
    EXPECT_EQ(texBinds, (std::vector<std::string>{"SetTex(0, 5)", "SetTex(0, 9)", "SetTex(0, 5)", "SetTex(0, 5)",
                                                  "SetTex(0, 7)"}));
    const std::vector<std::string> blends = gfx->CallsStartingWith("SetBlend(");
    ASSERT_EQ(blends.size(), 5u);
    EXPECT_EQ(blends[2], "SetBlend(2, 3)");  // alpha blending
    EXPECT_EQ(blends[3], "SetBlend(2, 1)");  // additive
    // Four runs of the first batch plus one of the second.
    EXPECT_EQ(PaintCount(), 5);
    for (int i = 0; i < kPaintQuadBatchCount; ++i) EXPECT_EQ(PaintQuadBatch_GetInfo(i).priority, -1) << i;
    EXPECT_TRUE(EngUtil_ExtraPasses().IsEmpty());
}

TEST_F(PaintQuadTest, ARunPaintsItsOwnVerticesWithIndicesFromItsFirstVertex) {
    AddRectQuad(0, 0, 0.5f, 0.5f, 3, 31000, render::PaintQuadBlend::Alpha, 0x80FF0000u);
    AddRectQuad(0.5f, 0.5f, 1, 1, 4, 31000, render::PaintQuadBlend::Alpha, 0xFF00FF00u);
    AddRectQuad(0.25f, 0.25f, 0.75f, 0.75f, 4, 31000, render::PaintQuadBlend::Alpha, 0xFF0000FFu);
    struct Drawn {
        std::vector<std::uint32_t> indices;
        std::vector<float> xs;
        std::vector<std::uint32_t> colours;
    };
    std::vector<Drawn> drawn;
    // The data is copied inside the callback because the record points into batch storage, and the
    // batch is emptied once it is drawn.
    gfx->onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
        Drawn d;
        for (int i = 0; i < rec->indexRange.count; ++i) d.indices.push_back(rec->indices.At(rec->indexRange.first + i));
        const auto* pos = static_cast<const float*>(rec->streams[0].data);
        const auto* col = static_cast<const std::uint32_t*>(rec->streams[1].data);
        // Vertices are read from 0 and not from an offset, so the stream pointers must already
        // stand at the run's first vertex. The second run begins four vertices into the batch, yet
        // its data is expected at position 0.
        for (int v = 0; v < rec->vertexRange.count; ++v) {
            d.xs.push_back(pos[3 * v]);
            d.colours.push_back(col[v]);
        }
        drawn.push_back(d);
    };
    RenderExtras();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(drawn[0].colours, std::vector<std::uint32_t>(4, 0x80FF0000u));
    // The second quad of the run repeats the pattern 0, 1, 2, 0, 2, 3 with 4 added, one step per
    // quad of four vertices.
    EXPECT_EQ(drawn[1].indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(drawn[1].xs, (std::vector<float>{0.5f, 0.5f, 1, 1, 0.25f, 0.25f, 0.75f, 0.75f}));
    EXPECT_EQ(drawn[1].colours[4], 0xFF0000FFu);
    // Screen fractions become clip space by (2x - 1, 2y - 1).
    EXPECT_EQ(gfx->CallsStartingWith("SetTransf(1").size(), 1u);
}

// When all batches are claimed, a quad of a new priority is discarded without touching the others
// and without listing a pass. Drawing frees the batches, and the same priority then gets the last
// one.
TEST_F(PaintQuadTest, ANinthPriorityIsDroppedUntilTheBatchesAreDrawn) {
    for (int p = 0; p < kPaintQuadBatchCount; ++p) AddRectQuad(0, 0, 1, 1, 0, 30000 + p);
    AddRectQuad(0, 0, 1, 1, 0, 39999);
    EXPECT_EQ(BatchOf(39999), -1);
    for (int i = 0; i < kPaintQuadBatchCount; ++i) EXPECT_EQ(PaintQuadBatch_GetInfo(i).quadCount, 1) << i;
    EXPECT_EQ(EngUtil_ExtraPasses().GetCount(), kPaintQuadBatchCount);

    RenderExtras();
    AddRectQuad(0, 0, 1, 1, 0, 39999);
    EXPECT_EQ(BatchOf(39999), kPaintQuadBatchCount - 1);
}

TEST_F(PaintQuadTest, ARunLongerThanSixteenBitIndicesReachStartsANewRun) {
    // Three quads more than one run may hold: the first run is full and the second has 3 * 4 = 12
    // vertices, so its highest index is 11.
    const int quads = render::kPaintQuadRunLimit + 3;
    for (int i = 0; i < quads; ++i) AddRectQuad(0, 0, 1, 1, 2, 31000);
    EXPECT_EQ(PaintQuadBatch_GetInfo(BatchOf(31000)).runCount, 2);
    std::vector<std::pair<int, std::uint32_t>> maxIndexPerPaint;
    gfx->onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
        std::uint32_t highest = 0;
        for (int i = 0; i < rec->indexRange.count; ++i) highest = std::max(highest, rec->indices.At(i));
        maxIndexPerPaint.emplace_back(rec->vertexRange.count, highest);
    };
    RenderExtras();
    // Every index names a vertex of its own paint: none wrapped back to the run's start.
    ASSERT_EQ(maxIndexPerPaint.size(), 2u);
    EXPECT_EQ(maxIndexPerPaint[0],
              std::make_pair(4 * render::kPaintQuadRunLimit, std::uint32_t(4 * render::kPaintQuadRunLimit - 1)));
    EXPECT_EQ(maxIndexPerPaint[1], std::make_pair(12, std::uint32_t(11)));
}

TEST_F(PaintQuadTest, DrawingKeepsStorageAndResetGivesItBack) {
    for (int i = 0; i < 100; ++i) AddRectQuad(0, 0, 1, 1, 1, 31000);
    // The index is stored now because drawing clears the priority, after which BatchOf would
    // return -1.
    const int batch = BatchOf(31000);
    RenderExtras();
    const int kept = PaintQuadBatch_GetInfo(batch).vertexCapacity;
    // 100 quads of four vertices need room for at least 400. Adding the same number again claims
    // the same batch and must fit without growing.
    EXPECT_GE(kept, 400);
    for (int i = 0; i < 100; ++i) AddRectQuad(0, 0, 1, 1, 1, 31000);
    EXPECT_EQ(PaintQuadBatch_GetInfo(batch).vertexCapacity, kept);
    render::PaintQuadBatch_ResetAll();
    EXPECT_EQ(PaintQuadBatch_GetInfo(batch).priority, -1);
    EXPECT_EQ(PaintQuadBatch_GetInfo(batch).vertexCapacity, 0);
}

TEST_F(PaintQuadTest, WithoutADriverABatchIsStillEmptiedAndAnUnknownEntryDrawsNothing) {
    AddRectQuad(0, 0, 1, 1, 1, 31000);
    // The driver is taken away after the quad was added, so the pass runs with a filled batch and
    // nothing to draw on. The batch must be released all the same, or its quads would stay until a
    // later frame.
    render::GuiGfx_Set(nullptr);
    RenderExtras();
    EXPECT_EQ(PaintQuadBatch_GetInfo(kPaintQuadBatchCount - 1).priority, -1);

    // The driver is back for the second half, so the lack of paints there comes from the unknown
    // job and not from a missing driver.
    render::GuiGfx_Set(env.Get());
    AddRectQuad(0, 0, 1, 1, 1, 31000);
    v3d_CEngRenderJob stranger;
    // A copy of the listed pass, so swapping its job leaves the list itself unchanged.
    v3d_CEngRenderPass pass = EngUtil_ExtraPasses()[0];
    pass.job = &stranger;
    // The address of a local serves as a distinct non-null value, which shows that Perform hands
    // back the value it was given.
    int marker = 0;
    const auto* value = reinterpret_cast<v3d_EngPerformValue>(&marker);
    EXPECT_EQ(pass.shaderJob->Perform(pass, value), value);
    EXPECT_EQ(PaintCount(), 0);
}

}  // namespace
