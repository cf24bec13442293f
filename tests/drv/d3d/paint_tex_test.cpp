// Textured draws on the real device layer: texels land on pixels one to one and upright, on the
// screen and through a render target, and texture matrices move and project coordinates.
#include <cstdint>

#include "drv/d3d/paint_fixture.h"

namespace {

class PaintTexTest : public PaintTest {
protected:
    /// An 8 by 4 texture whose texel (i, j) has red 30 i + 10, green 60 j + 5, blue 200, alpha 255.
    int MakeTexture() {
        const int id = eng->CreateTex("ramp", v3d_DrvGfxTexProp::Comp4, 8, 4, 1);
        std::vector<std::uint32_t> pixels;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 8; ++i) pixels.push_back(Word(Texel(i, j)));
        eng->UpdateTex(id, -1, 0, 8, 4, 1, pixels);
        return id;
    }

    static Rgba Texel(int i, int j) { return {30 * i + 10, 60 * j + 5, 200, 255}; }
    /// Bytes red, green, blue, alpha in memory.
    static std::uint32_t Word(const Rgba& c) {
        return std::uint32_t(c[0]) | std::uint32_t(c[1]) << 8 | std::uint32_t(c[2]) << 16 | std::uint32_t(c[3]) << 24;
    }

    /// Textures as they are: linear filtering, which blurs any half-texel miss.
    void Sampling() {
        eng->SetMaterialColor({1, 1, 1, 1});
        eng->SetTexFilter(0, v3d_DrvGfxFilter::Linear, v3d_DrvGfxFilter::Linear);
        eng->SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp);
    }

    void ExpectRamp(int x0, int y0, const char* where) {
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(Presented(x0 + i, y0 + j), Texel(i, j)) << where << " " << i << "," << j;
    }
};

TEST_F(PaintTexTest, ATexturedQuadMapsTexelsToPixelsOneToOneAndUpright) {
    MAKE_OR_SKIP(32, 16);
    Sampling();
    eng->SetTex(0, MakeTexture());
    eng->Clear({0, 0, 0, 1}, 1, 0);
    Mesh quad(32, 16);
    quad.withCoords = true;
    eng->Paint(&quad.Rect(3, 5, 11, 9, 0.5f).Record(), 0);
    Frame();
    ExpectRamp(3, 5, "screen");
    EXPECT_EQ(Presented(2, 5), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Presented(11, 8), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Presented(3, 9), (Rgba{0, 0, 0, 255}));
}

TEST_F(PaintTexTest, AQuadThroughARenderTargetComesBackOneToOneAndUpright) {
    MAKE_OR_SKIP(32, 16);
    Sampling();
    const int source = MakeTexture();
    const int target = eng->CreateTex("target", v3d_DrvGfxTexProp::RenderTarget | v3d_DrvGfxTexProp::Comp4, 8, 4, 1);
    ASSERT_NE(target, 0);
    const v3d_CDrvGfxTexTarget into{target, -1, -1};
    eng->BeginTarget(8, 4, std::span(&into, 1));
    eng->Clear({0, 0, 0, 1}, 1, 0);
    eng->SetTex(0, source);
    Mesh inTarget(8, 4);
    inTarget.withCoords = true;
    eng->Paint(&inTarget.Rect(0, 0, 8, 4, 0.5f).Record(), 0);
    eng->EndTarget();
    eng->UpdateClientSize(0);

    eng->Clear({0, 0, 0, 1}, 1, 0);
    eng->SetTex(0, target);
    Mesh onScreen(32, 16);
    onScreen.withCoords = true;
    eng->Paint(&onScreen.Rect(20, 2, 28, 6, 0.5f).Record(), 0);
    Frame();
    ExpectRamp(20, 2, "through the target");
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

TEST_F(PaintTexTest, ACopyOfTheMultisampledScreenAtItsSizeIsResolvedAndComesBackUpright) {
    MAKE_OR_SKIP(32, 16);
    // Multisampled where the adapter offers it; the copy into a texture of the screen's size resolves.
    ASSERT_TRUE(eng->SetMode(0, v3d_DrvGfxFlag::None, 32, 16, 32, 0, 4));
    eng->UpdateClientSize(0);
    RecordProperty("multisampled", eng->IsMultisampled() ? 1 : 0);
    Sampling();
    eng->SetTexFilter(0, v3d_DrvGfxFilter::Pick, v3d_DrvGfxFilter::Pick);
    eng->SetTex(0, MakeTexture());
    eng->Clear({0, 0, 0, 1}, 1, 0);
    Mesh quad(32, 16);
    quad.withCoords = true;
    eng->Paint(&quad.Rect(3, 5, 11, 9, 0.5f).Record(), 0);
    using Prop = v3d_DrvGfxTexProp;
    const int copy = eng->CreateTex("copy", Prop::RenderTarget | Prop::Rect | Prop::Comp4, 32, 16, 1);
    ASSERT_NE(copy, 0);
    eng->CopyTargetToTex({copy, -1, -1});

    // The copy over the whole screen, texel for pixel: the ramp where it was, the right way up.
    eng->Clear({0, 0, 0, 1}, 1, 0);
    eng->SetTex(0, copy);
    Mesh screen(32, 16);
    screen.withCoords = true;
    eng->Paint(&screen.Rect(0, 0, 32, 16, 0.5f).Record(), 0);
    Frame();
    ExpectRamp(3, 5, "through the copy");
    EXPECT_EQ(Presented(2, 5), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

TEST_F(PaintTexTest, TextureMatricesMoveTwoCoordinatesAndProjectThree) {
    MAKE_OR_SKIP(32, 16);
    Sampling();
    eng->SetTexFilter(0, v3d_DrvGfxFilter::Pick, v3d_DrvGfxFilter::Pick);
    eng->SetTex(0, MakeTexture());
    eng->Clear({0, 0, 0, 1}, 1, 0);

    // u' = u / 2 + 0.5: the right half of the texture, each texel over two pixels.
    v3d_CUtilMat4x4<float> half = v3d_CUtilMat4x4<float>::Identity();
    half.At(0, 0) = 0.5f;
    half.At(0, 3) = 0.5f;
    eng->SetTransf(v3d_DrvGfxTransf::TexCoord, 0, half);
    Mesh moved(32, 16);
    moved.withCoords = true;
    eng->Paint(&moved.Rect(0, 0, 8, 4, 0.5f).Record(), 0);

    // Coordinates (2u, 2v, 2) divided by their third: the texture as it is.
    v3d_CUtilMat4x4<float> project;
    project.At(0, 0) = 1;
    project.At(1, 1) = 1;
    project.At(2, 3) = 1;
    project.At(3, 2) = 1;
    eng->SetTransf(v3d_DrvGfxTransf::TexCoord, 0, project);
    Mesh projected(32, 16);
    projected.Rect(16, 8, 24, 12, 0.5f);
    std::vector<v3d_CUtilVec3<float>> coords;
    for (const auto& c : projected.coords) coords.push_back({2 * c.x, 2 * c.y, 2});
    v3d_CDrvGfxDrawRec& rec3 = projected.Record();
    projected.streams.push_back(Mesh::Stream(v3d_DrvGfxSemantic::TexCoord, v3d_DrvGfxElem::Float3, coords.data(), 12));
    rec3.streams = projected.streams;
    eng->Paint(&rec3, 0);

    // Back to the identity: no transform at all.
    eng->ResetTransf(v3d_DrvGfxTransf::TexCoord, 0);
    Mesh plain(32, 16);
    plain.withCoords = true;
    eng->Paint(&plain.Rect(16, 0, 24, 4, 0.5f).Record(), 0);
    Frame();
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(Presented(i, j), Texel(4 + i / 2, j)) << "moved " << i << "," << j;
    ExpectRamp(16, 8, "projected");
    ExpectRamp(16, 0, "identity");
}

}  // namespace
