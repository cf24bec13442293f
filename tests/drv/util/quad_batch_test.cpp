#include "drv/util/quad_batch.h"

#include <gtest/gtest.h>

#include <vector>

#include "drv/support/gfx_recorder.h"

namespace {

/// What a test needs of one draw once the call has returned.
struct DrawCopy {
    std::string name;
    int progId = 0;
    int vertexArrayLength = 0;
    v3d_DrvGfxPrim prim{};
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> subDrawVertices;
    std::vector<std::uint32_t> subDrawIndices;
    v3d_CDrvGfxRange vertexRange, indexRange, subDraws;
    std::vector<v3d_CDrvGfxStream> streams;
    std::vector<float> positions, colours, texCoords;
};

class QuadBatchTest : public ::testing::Test {
protected:
    QuadBatchTest() {
        // A batch lives inside a frame of its creator.
        stack->BeginFrame();
        gfx->onPaint = [this](const v3d_CDrvGfxDrawRec* rec, int batchId) {
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(batchId, 0);
            DrawCopy& d = draws.emplace_back();
            d.name = rec->name != nullptr ? rec->name : "";
            d.progId = rec->progId;
            d.vertexArrayLength = rec->vertexArrayLength;
            d.prim = rec->prim;
            EXPECT_EQ(rec->indices.elems.type, v3d_DrvGfxElem::UInt32);
            for (int i = 0; i < rec->indices.count; ++i) d.indices.push_back(rec->indices.At(i));
            EXPECT_EQ(rec->subDrawVertexCounts.type, v3d_DrvGfxElem::UInt32);
            EXPECT_EQ(rec->subDrawIndexCounts.elemSize, 4);
            for (int i = 0; i < rec->subDrawTableLength; ++i) {
                d.subDrawVertices.push_back(rec->subDrawVertexCounts.At(i));
                d.subDrawIndices.push_back(rec->subDrawIndexCounts.At(i));
            }
            d.vertexRange = rec->vertexRange;
            d.indexRange = rec->indexRange;
            d.subDraws = rec->subDraws;
            d.streams.assign(rec->streams.begin(), rec->streams.end());
            const auto floats = [&](const v3d_CDrvGfxStream& s, int n) {
                const auto* f = static_cast<const float*>(s.data);
                return std::vector<float>(f, f + n * rec->vertexArrayLength);
            };
            d.positions = floats(rec->streams[0], 3);
            d.colours = floats(rec->streams[1], 4);
            if (rec->streams.size() > 2) d.texCoords = floats(rec->streams[2], 2);
        };
    }

    ~QuadBatchTest() override { stack->EndFrame(); }

    v3d_CDrvUtilQuadBatch MakeBatch(int stages = 1, int prog = 0) {
        return v3d_CDrvUtilQuadBatch("text", stack.Get(), gfx.Get(), stages, prog);
    }

    v3d_CUtilPtr<GfxRecorder> gfx = new GfxRecorder;
    v3d_CUtilPtr<v3d_CUtilMemStackStd> stack = new v3d_CUtilMemStackStd;
    std::vector<DrawCopy> draws;
};

TEST_F(QuadBatchTest, DrawsAThousandQuadsWithOnePaintSplitByTheLimits) {
    // Room for 100 quads by the vertex limit and 500 by the primitive limit.
    gfx->maxIndex = 401;
    gfx->maxPrimitives = 1001;
    v3d_CDrvUtilQuadBatch batch = MakeBatch();
    EXPECT_EQ(batch.GetQuadsPerDraw(), 100);
    for (int k = 0; k < 1000; ++k) batch.AddRect(float(k), 0, 0, 0, float(k) + 1, 1, 1, 1, 0.5f, {1, 0, 0, 1});
    batch.Flush();

    ASSERT_EQ(gfx->CallsStartingWith("Paint(").size(), 1u);
    EXPECT_EQ(gfx->CallsStartingWith("GetPrimLimits(").size(), 1u);
    ASSERT_EQ(draws.size(), 1u);
    const DrawCopy& d = draws[0];
    EXPECT_EQ(d.subDrawVertices, std::vector<std::uint32_t>(10, 400));
    EXPECT_EQ(d.subDrawIndices, std::vector<std::uint32_t>(10, 600));
    EXPECT_EQ(d.subDraws.first, 0);
    EXPECT_EQ(d.subDraws.count, 10);
    EXPECT_EQ(d.vertexArrayLength, 4000);
    EXPECT_EQ(d.vertexRange.count, 4000);
    EXPECT_EQ(d.indexRange.count, 6000);
    ASSERT_EQ(d.indices.size(), 6000u);
    // Indices run on across sub-draws: quad k uses 4k .. 4k + 3.
    for (std::uint32_t k = 0; k < 1000; ++k) {
        const std::vector<std::uint32_t> quad(d.indices.begin() + 6 * k, d.indices.begin() + 6 * k + 6);
        ASSERT_EQ(quad, (std::vector<std::uint32_t>{4 * k, 4 * k + 1, 4 * k + 2, 4 * k, 4 * k + 2, 4 * k + 3}));
    }
}

TEST_F(QuadBatchTest, SplitsByWhicheverLimitIsTighter) {
    const struct {
        int maxIndex, maxPrimitives, quads;
        std::vector<std::uint32_t> subDrawVertices;
    } cases[] = {
        {400, 1000, 250, {400, 400, 200}},  // 100 quads a draw
        {1000, 60, 70, {120, 120, 40}},     // 30 quads a draw
        {4, 100, 3, {4, 4, 4}},             // one quad a draw, indices 0 to 11
        {2147483647, 2147483647, 7, {28}},
    };
    for (const auto& c : cases) {
        draws.clear();
        gfx->maxIndex = c.maxIndex;
        gfx->maxPrimitives = c.maxPrimitives;
        v3d_CDrvUtilQuadBatch batch = MakeBatch();
        for (int k = 0; k < c.quads; ++k) batch.AddRect(0, 0, 0, 0, 1, 1, 1, 1, 0, {1, 1, 1, 1});
        batch.Flush();
        ASSERT_EQ(draws.size(), 1u) << c.maxIndex;
        EXPECT_EQ(draws[0].subDrawVertices, c.subDrawVertices) << c.maxIndex;
        std::vector<std::uint32_t> indices;
        for (const std::uint32_t v : draws[0].subDrawVertices) indices.push_back(v / 4 * 6);
        EXPECT_EQ(draws[0].subDrawIndices, indices) << c.maxIndex;
        EXPECT_EQ(draws[0].indices.back(), std::uint32_t(4 * c.quads - 1)) << c.maxIndex;
    }
}

TEST_F(QuadBatchTest, KeepsSubDrawsLargerThanSixteenBits) {
    v3d_CDrvUtilQuadBatch batch = MakeBatch();
    batch.Reserve(20000);
    for (int k = 0; k < 20000; ++k) batch.AddRect(0, 0, 0, 0, 1, 1, 1, 1, 0, {1, 1, 1, 1});
    batch.Flush();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].subDrawVertices, std::vector<std::uint32_t>{80000});
    EXPECT_EQ(draws[0].subDrawIndices, std::vector<std::uint32_t>{120000});
    EXPECT_EQ(draws[0].indices.back(), 79999u);
}

TEST_F(QuadBatchTest, DescribesPositionsColoursAndSharedTextureCoordinates) {
    v3d_CDrvUtilQuadBatch batch("glyphs", stack.Get(), gfx.Get(), 2, 9);
    batch.AddRect(-1, -0.5f, 0.25f, 0.5f, 0.5f, 1, 0.75f, 1, 0.125f, {0.1f, 0.2f, 0.3f, 0.4f});
    batch.AddQuadFlat({{1, 2, 0.1f, 0.2f}, {3, 4, 0.3f, 0.4f}, {5, 6, 0.5f, 0.6f}, {7, 8, 0.7f, 0.8f}}, 9,
                      {1, 1, 1, 1});
    batch.Flush();

    EXPECT_EQ(gfx->CallsStartingWith("Paint("),
              std::vector<std::string>{"Paint({name=glyphs prog=9 prim=3 vtx=0+8 idx=0+12 indices=12/11 subdraws=0+1 "
                                       "streams=[1:0/7/12 2:0/8/16 0:0/6/8 0:1/6/8]}, 0)"});
    ASSERT_EQ(draws.size(), 1u);
    const DrawCopy& d = draws[0];
    EXPECT_EQ(d.streams[2].data, d.streams[3].data);
    // AddRect's corners run (x0, y0), (x0, y1), (x1, y1), (x1, y0).
    const std::vector<float> positions = {-1, -0.5f, 0.125f, -1, 1, 0.125f, 0.5f, 1, 0.125f, 0.5f, -0.5f, 0.125f,
                                          1,  2,     9,      3,  4, 9,      5,    6, 9,      7,    8,     9};
    EXPECT_EQ(d.positions, positions);
    const std::vector<float> coords = {0.25f, 0.5f, 0.25f, 1,    0.75f, 1,    0.75f, 0.5f,
                                       0.1f,  0.2f, 0.3f,  0.4f, 0.5f,  0.6f, 0.7f,  0.8f};
    EXPECT_EQ(d.texCoords, coords);
    EXPECT_EQ(std::vector<float>(d.colours.begin(), d.colours.begin() + 8),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(std::vector<float>(d.colours.begin() + 16, d.colours.end()), std::vector<float>(16, 1.0f));
}

TEST_F(QuadBatchTest, SwappedRectangleExtentsKeepTheCornerOrder) {
    v3d_CDrvUtilQuadBatch batch = MakeBatch(0);
    batch.AddRect(1, 1, 0, 0, 0, 0, 1, 1, 0, {1, 1, 1, 1});
    batch.Flush();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].positions, (std::vector<float>{1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(draws[0].streams.size(), 2u);
}

TEST_F(QuadBatchTest, DrawsNothingWithoutRoomOrWithoutQuads) {
    gfx->maxIndex = 3;
    v3d_CDrvUtilQuadBatch cramped = MakeBatch();
    EXPECT_EQ(cramped.GetQuadsPerDraw(), 0);
    cramped.Reserve(10);
    cramped.AddRect(0, 0, 0, 0, 1, 1, 1, 1, 0, {1, 1, 1, 1});
    cramped.Flush();

    gfx->maxIndex = 2147483647;
    v3d_CDrvUtilQuadBatch batch = MakeBatch(-3);
    batch.Flush();
    batch.AddRect(0, 0, 0, 0, 1, 1, 1, 1, 0, {1, 1, 1, 1});
    batch.Flush();
    batch.Flush();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].streams.size(), 2u);
}

TEST_F(QuadBatchTest, NeedsNoMoreMemoryAfterItsReserve) {
    v3d_CDrvUtilQuadBatch batch = MakeBatch();
    batch.Reserve(300);
    int total = 0, inUse = 0, before = 0, after = 0;
    stack->SnapshotStats();
    stack->GetStats(total, inUse, before);
    for (int k = 0; k < 300; ++k) batch.AddRect(0, 0, 0, 0, 1, 1, 1, 1, 0, {1, 1, 1, 1});
    stack->SnapshotStats();
    stack->GetStats(total, inUse, after);
    EXPECT_EQ(after, before);
}

}  // namespace
