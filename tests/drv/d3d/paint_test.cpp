// Drawing records and batches on the real device layer: what reaches the pixels, and which draw
// calls made them.
#include "drv/d3d/paint_fixture.h"

namespace {

constexpr v3d_CUtilVec4<float> kRed{1, 0, 0, 1};
constexpr v3d_CUtilVec4<float> kGreen{0, 1, 0, 1};
constexpr v3d_CUtilVec4<float> kBlue{0, 0, 1, 1};
constexpr Rgba kBlack{0, 0, 0, 255};

/// Three rectangles, each a sub-draw; the record draws the second and the third.
struct ThreeRects {
    Mesh mesh{32, 16};
    std::uint32_t vertexCounts[3] = {4, 4, 4};
    std::uint32_t indexCounts[3] = {6, 6, 6};

    v3d_CDrvGfxDrawRec& Record(bool sixteenBits) {
        mesh.Rect(0, 0, 8, 8, 0.5f, kRed).Rect(8, 0, 16, 8, 0.5f, kGreen).Rect(16, 8, 32, 16, 0.5f, kBlue);
        v3d_CDrvGfxDrawRec& rec = mesh.Record(sixteenBits);
        rec.subDrawTableLength = 3;
        rec.subDrawVertexCounts.Set(vertexCounts);
        rec.subDrawIndexCounts.Set(indexCounts);
        rec.vertexRange = {4, 8};
        rec.indexRange = {6, 12};
        rec.subDraws = {1, 2};
        return rec;
    }
};

TEST_F(PaintTest, ABatchADynamicDrawAndADrawFromMemoryGiveTheSameImage) {
    for (const bool sixteenBits : {false, true}) {
        SCOPED_TRACE(sixteenBits ? "16-bit indices" : "32-bit indices");
        ThreeRects rects;
        const v3d_CDrvGfxDrawRec& record = rects.Record(sixteenBits);
        auto draw = [&](auto&& paint) {
            eng->Clear({0, 0, 0, 1}, 1, 0);
            const std::size_t mark = log.Mark();
            paint();
            std::vector<std::string> calls = log.Since(mark, "DrawIndexedPrimitive");
            const std::vector<std::uint8_t> frame = Frame();
            // The first rectangle is not in the record's range; the others show their colours.
            EXPECT_EQ(Presented(2, 2), kBlack);
            EXPECT_EQ(Presented(12, 4), (Rgba{0, 255, 0, 255}));
            EXPECT_EQ(Presented(31, 15), (Rgba{0, 0, 255, 255}));
            EXPECT_EQ(Presented(20, 7), kBlack);
            return std::pair{frame, calls};
        };
        MAKE_OR_SKIP(32, 16);
        const auto [dynamic, dynamicCalls] = draw([&] { eng->Paint(&record, 0); });
        // The range is copied to the start of the dynamic buffers, its indices rebased to it.
        EXPECT_EQ(dynamicCalls,
                  (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 4 0 2", "DrawIndexedPrimitive 4 0 4 4 6 2"}));
        const int batch = eng->CreateBatch(record);
        ASSERT_NE(batch, 0);
        const auto [batched, batchCalls] = draw([&] { eng->Paint(nullptr, batch); });
        // The batch holds every vertex of the arrays and the record's indices as they are.
        EXPECT_EQ(batchCalls,
                  (std::vector<std::string>{"DrawIndexedPrimitive 4 0 4 4 0 2", "DrawIndexedPrimitive 4 0 8 4 6 2"}));
        EXPECT_TRUE(dynamic == batched);

        MAKE_OR_SKIP(32, 16, "use_draw_indexed_primitive_up 1");
        const auto [fromMemory, memoryCalls] = draw([&] { eng->Paint(&record, 0); });
        const int format = sixteenBits ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
        EXPECT_EQ(memoryCalls,
                  (std::vector<std::string>{"DrawIndexedPrimitiveUP 4 0 4 2 " + std::to_string(format) + " 16",
                                            "DrawIndexedPrimitiveUP 4 4 4 2 " + std::to_string(format) + " 16"}));
        EXPECT_TRUE(dynamic == fromMemory);
        EXPECT_EQ(rec.ErrorCount(), 0);
    }
}

TEST_F(PaintTest, AHiddenObjectsVisibilityTestAnswersFalse) {
    MAKE_OR_SKIP(32, 16);
    eng->SetDepthTest(true);
    eng->SetDepthFunc(v3d_DrvGfxCompare::Less);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    Mesh wall(32, 16);
    eng->Paint(&wall.Rect(0, 0, 16, 16, 0.0f, kRed).Record(), 0);
    Mesh hidden(32, 16);
    eng->BeginVisibTest();
    eng->Paint(&hidden.Rect(4, 4, 8, 8, 0.5f, kGreen).Record(), 0);
    const int hiddenTest = eng->EndVisibTest();
    Mesh beside(32, 16);
    eng->BeginVisibTest();
    eng->Paint(&beside.Rect(20, 4, 24, 8, 0.5f, kGreen).Record(), 0);
    const int visibleTest = eng->EndVisibTest();
    Finish();
    EXPECT_FALSE(eng->GetVisibTestResult(hiddenTest, true));
    EXPECT_TRUE(eng->GetVisibTestResult(visibleTest, true));
    Frame();
    EXPECT_EQ(Presented(6, 6), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Presented(22, 6), (Rgba{0, 255, 0, 255}));
}

TEST_F(PaintTest, DrawsAndBatchesGoOnAfterADeviceReset) {
    MAKE_OR_SKIP(32, 16);
    Mesh left(32, 16);
    Mesh right(32, 16);
    const int batch = eng->CreateBatch(left.Rect(0, 0, 16, 16, 0.5f, kRed).Record());
    v3d_CDrvGfxDrawRec& dynamic = right.Rect(16, 0, 32, 16, 0.5f, kGreen).Record();
    eng->Paint(nullptr, batch);
    eng->Paint(&dynamic, 0);
    ASSERT_TRUE(eng->SetMode(0, v3d_DrvGfxFlag::None, 32, 16, 32, 0, 0));
    Pump();
    eng->UpdateClientSize(0);
    Plain();
    eng->Clear({0, 0, 0, 1}, 1, 0);
    const std::size_t mark = log.Mark();
    eng->Paint(nullptr, batch);
    eng->Paint(&dynamic, 0);
    // The device forgot its bindings and the dynamic buffers went with the reset.
    EXPECT_EQ(log.Since(mark, "SetStreamSource").size(), 2u);
    EXPECT_EQ(log.Since(mark, "CreateVertexBuffer").size(), 1u);
    Frame();
    EXPECT_EQ(Presented(4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Presented(20, 4), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

TEST_F(PaintTest, TheClipPlaneIsInCameraSpace) {
    MAKE_OR_SKIP(32, 16);
    // The view carries the model: moved a quarter of the screen to the right, the rectangle's left
    // half lies left of x = 0 in camera space and is cut away.
    v3d_CUtilMat4x4<float> view = v3d_CUtilMat4x4<float>::Identity();
    view.At(0, 3) = 0.5f;
    eng->SetTransf(v3d_DrvGfxTransf::View, 0, view);
    eng->SetClipPlane({1, 0, 0, 0});
    eng->Clear({0, 0, 0, 1}, 1, 0);
    Mesh mesh(32, 16);
    eng->Paint(&mesh.Rect(4, 0, 12, 16, 0.5f, kRed).Record(), 0);
    Frame();
    EXPECT_EQ(Presented(9, 8), kBlack) << "cut";
    EXPECT_EQ(Presented(15, 8), kBlack) << "cut";
    EXPECT_EQ(Presented(17, 8), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Presented(19, 8), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Presented(20, 8), kBlack) << "beyond the rectangle";
}

}  // namespace

namespace {

TEST_F(PaintTest, ADrawerBetweenSaveAndRestoreLeavesTheInterruptedRenderAsItWas) {
    MAKE_OR_SKIP(32, 16);
    Mesh half(32, 16);
    half.Rect(0, 0, 32, 16, 0.5f, {1, 0, 0, 0.5f});
    Mesh whole(32, 16);
    whole.Rect(0, 0, 32, 16, 0.5f, kGreen);
    const int batch = eng->CreateBatch(whole.Record());
    ASSERT_NE(batch, 0);

    // The interrupted render: the left half only, half-transparent red blended over blue.
    eng->Clear({0, 0, 1, 1}, 1, 0);
    eng->SetViewport(0, 0, 0.5f, 1);
    eng->SetBlend(v3d_DrvGfxBlend::SrcAlpha, v3d_DrvGfxBlend::InvSrcAlpha);
    eng->Paint(&half.Record(), 0);

    // Another drawer comes in the middle, with nested pairs as a drawer calling a drawer would make.
    eng->SaveState();
    eng->SaveState();
    eng->SetViewport(0.5f, 0, 1, 1);
    eng->SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    eng->SetCullMode(v3d_DrvGfxCull::Clockwise);
    eng->SetCullMode(v3d_DrvGfxCull::None);
    eng->Paint(nullptr, batch);
    eng->SetCullMode(v3d_DrvGfxCull::Clockwise);
    // The depth test is a state the driver does not shadow: it must come back through the device.
    eng->SetDepthTest(true);
    eng->SetDepthFunc(v3d_DrvGfxCompare::Never);
    eng->RestoreState();
    eng->RestoreState();
    // An unmatched restore does nothing.
    eng->RestoreState();

    // The interrupted render goes on without setting anything again.
    eng->Paint(&half.Record(), 0);
    eng->EndRender();
    // Red at 0.5 over (red 0.5 over blue): red 191, blue 64; the drawer's green stays on the right.
    const Rgba left = Presented(4, 8);
    EXPECT_NEAR(left[0], 191, 2);
    EXPECT_EQ(left[1], 0);
    EXPECT_NEAR(left[2], 64, 2);
    const Rgba right = Presented(28, 8);
    EXPECT_EQ((std::array{right[0], right[1], right[2]}), (std::array{0, 255, 0}));
    eng->DestroyBatch(batch);
}

}  // namespace
