// The fixed-function set-up of draws on the real device layer: lighting, fog and the alpha test,
// the material colour of unlit draws, and stencil with destination alpha, checked on the pixels
// against values worked out by hand.
#include <cmath>

#include "drv/d3d/paint_fixture.h"

namespace {

constexpr auto kKeep = v3d_DrvGfxStencilOp::Keep;

class PaintSetupTest : public PaintTest {};

/// A perspective projection in the engine's form: camera depth into w, near 1 and far 10 to -1..1.
v3d_CUtilMat4x4<float> Perspective() {
    v3d_CUtilMat4x4<float> p;
    p.At(0, 0) = 1;
    p.At(1, 1) = 1;
    p.At(2, 2) = 11.0f / 9.0f;
    p.At(2, 3) = -20.0f / 9.0f;
    p.At(3, 2) = 1;
    return p;
}

/// The byte a colour component ends up as.
int Byte(double value) {
    return int(std::lround(value * 255.0));
}

void ExpectNear(const Rgba& got, const Rgba& expected, const char* where) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[std::size_t(c)], expected[std::size_t(c)], 1) << where << " " << c;
}

TEST_F(PaintSetupTest, ALitFoggedAlphaTestedMeshHasTheComputedColours) {
    MAKE_OR_SKIP(32, 16);
    eng->SetTransf(v3d_DrvGfxTransf::Projection, 0, Perspective());
    // Two halves of a wall two units in front of the camera, facing it.
    Mesh left(32, 16);
    Mesh right(32, 16);
    left.Rect(0, 0, 16, 16, 2);
    right.Rect(16, 0, 32, 16, 2);
    for (Mesh* m : {&left, &right}) {
        m->withNormals = true;
        for (auto& p : m->positions) p = {p.x * 2, p.y * 2, p.z};
    }
    eng->Clear({0, 0, 0, 1}, 1, 0);
    const v3d_CDrvGfxLight light{{0, 0, 0}, {1, 1, 1}, 0, 1, {0, 0, 1}, 0};
    eng->SetLights(std::span(&light, 1));
    eng->SetFog(0.1f, {0, 0, 1});
    eng->SetAlphaTest(v3d_DrvGfxCompare::Greater, 0.5f);
    // Alpha 0.6 passes the test, 0.4 does not.
    eng->SetMaterial({0, 0, 0}, {0.8f, 0.4f, 0.2f}, {0, 0, 0}, {0.1f, 0.1f, 0.1f}, 0, 0.6f);
    eng->Paint(&left.Record(), 0);
    eng->SetMaterial({0, 0, 0}, {0.8f, 0.4f, 0.2f}, {0, 0, 0}, {0.1f, 0.1f, 0.1f}, 0, 0.4f);
    eng->Paint(&right.Record(), 0);
    Frame();
    // The light falls straight on: emission + diffuse = (0.9, 0.5, 0.3); fog at depth 2 keeps
    // exp(-0.2) of it and adds the rest of blue.
    const double f = std::exp(-0.2);
    const Rgba lit{Byte(0.9 * f), Byte(0.5 * f), Byte(0.3 * f + (1 - f)), 255};
    for (const auto& [x, y] : {std::pair{0, 0}, {15, 15}, {7, 9}}) ExpectNear(Presented(x, y), lit, "left");
    EXPECT_EQ(Presented(20, 8), (Rgba{0, 0, 0, 255})) << "alpha tested away";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PaintSetupTest, AnUnlitDrawWithoutColoursTakesTheMaterialColourAndLightsComeBackAfterIt) {
    MAKE_OR_SKIP(40, 8);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    const v3d_CDrvGfxLight light{{0, 0, 0}, {1, 1, 1}, 0, 1, {0, 0, 1}, 0};
    eng->SetMaterial({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, 0, 1);
    eng->SetMaterialColor({1, 0.5f, 0, 0.25f});
    eng->SetAlphaWrite(true);
    Mesh a(40, 8);
    Mesh b(40, 8);
    Mesh b2(40, 8);
    Mesh e(40, 8);
    Mesh c(40, 8);
    Mesh d(40, 8);
    a.Rect(0, 0, 8, 8, 0.5f).withNormals = true;
    b.Rect(8, 0, 16, 4, 0.5f);
    b2.Rect(8, 4, 16, 8, 0.5f);
    e.Rect(32, 0, 40, 8, 0.5f, {1, 1, 1, 1});
    c.Rect(16, 0, 24, 8, 0.5f).withNormals = true;
    d.Rect(24, 0, 32, 8, 0.5f, {0, 0, 1, 1});

    eng->SetLights(std::span(&light, 1));
    eng->Paint(&a.Record(), 0);
    eng->ClearLights();
    const std::size_t mark = log.Mark();
    eng->Paint(&b.Record(), 0);
    // The light stays out of the material colour's draws, which keep lighting on between them.
    eng->Paint(&b.Record(), 0);
    EXPECT_EQ(log.Since(mark, "LightEnable"), std::vector<std::string>{"LightEnable 0 0"});
    EXPECT_EQ(log.Since(mark, "SetRenderState 137 ").size(), 1u);  // D3DRS_LIGHTING
    // Lights cleared in between switch it off; the next such draw switches it on again.
    eng->ClearLights();
    eng->SetMaterialColor({0, 0.5f, 1, 0.5f});
    eng->Paint(&b2.Record(), 0);
    // Vertex colours switch it off again.
    eng->Paint(&e.Record(), 0);
    eng->SetLights(std::span(&light, 1));
    eng->Paint(&c.Record(), 0);
    eng->ClearLights();
    eng->Paint(&d.Record(), 0);
    Frame();
    EXPECT_EQ(Presented(4, 4), (Rgba{0, 255, 0, 255})) << "lit";
    EXPECT_EQ(Presented(12, 2), (Rgba{255, 128, 0, 64})) << "material colour";
    EXPECT_EQ(Presented(12, 6), (Rgba{0, 128, 255, 128})) << "material colour after lights cleared";
    EXPECT_EQ(Presented(36, 4), (Rgba{255, 255, 255, 255})) << "vertex colours after the material colour";
    EXPECT_EQ(Presented(20, 4), (Rgba{0, 255, 0, 255})) << "lit again";
    EXPECT_EQ(Presented(28, 4), (Rgba{0, 0, 255, 255})) << "vertex colours";
}

TEST_F(PaintSetupTest, ATwoSidedStencilVolumeAndADestinationAlphaPassDarkenOnlyTheShadowedPixels) {
    MAKE_OR_SKIP(32, 16);
    eng->Clear({1, 1, 1, 1}, 1, 0);
    eng->SetDepthTest(true);
    eng->SetDepthFunc(v3d_DrvGfxCompare::LessEqual);
    Mesh floor(32, 16);
    eng->Paint(&floor.Rect(0, 0, 32, 16, 0, {0.8f, 0.8f, 0.8f, 1}).Record(), 0);

    // Two volumes of a near face drawn clockwise and a far one counter-clockwise: the first reaches
    // through the floor, the second lies wholly in front of it.
    Mesh volumes(32, 16);
    volumes.Rect(8, 4, 16, 12, -0.5f).Rect(8, 4, 16, 12, 0.5f);
    volumes.Rect(20, 4, 28, 12, -0.8f).Rect(20, 4, 28, 12, -0.6f);
    v3d_CDrvGfxDrawRec& volumeRec = volumes.Record();
    for (std::size_t far : {6u, 18u}) std::swap(volumes.indices[far + 1], volumes.indices[far + 2]);
    for (std::size_t far : {9u, 21u}) std::swap(volumes.indices[far + 1], volumes.indices[far + 2]);
    eng->SetDepthWrite(false);
    eng->SetDepthFunc(v3d_DrvGfxCompare::Less);
    eng->SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::One);
    eng->SetStencil(0xFF, 0, v3d_DrvGfxCompare::Always, v3d_DrvGfxCompare::Always, 0xFF, kKeep, kKeep,
                    v3d_DrvGfxStencilOp::IncrWrap, kKeep, kKeep, v3d_DrvGfxStencilOp::DecrWrap);
    eng->Paint(&volumeRec, 0);

    // Half alpha where the stencil counts a volume, then the colour times the destination alpha.
    Mesh screen(32, 16);
    v3d_CDrvGfxDrawRec& whole = screen.Rect(0, 0, 32, 16, 0).Record();
    eng->SetDepthTest(false);
    eng->SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    eng->SetAlphaWrite(true);
    eng->SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::One);
    eng->SetStencil(0xFF, 0, v3d_DrvGfxCompare::NotEqual, v3d_DrvGfxCompare::NotEqual, 0, kKeep, kKeep, kKeep, kKeep,
                    kKeep, kKeep);
    eng->SetMaterialColor({0, 0, 0, 0.5f});
    eng->Paint(&whole, 0);
    eng->SetStencil(0, 0, v3d_DrvGfxCompare::Always, v3d_DrvGfxCompare::Always, 0, kKeep, kKeep, kKeep, kKeep, kKeep,
                    kKeep);
    eng->SetAlphaWrite(false);
    eng->SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::DestAlpha);
    eng->Paint(&whole, 0);
    Frame();

    // 204 x 128 / 255 in the shadow; the floor's 204 everywhere else.
    ExpectNear(Presented(12, 8), Rgba{102, 102, 102, 128}, "shadowed");
    ExpectNear(Presented(8, 4), Rgba{102, 102, 102, 128}, "shadow corner");
    for (const auto& [x, y] : {std::pair{24, 8}, {4, 8}, {12, 2}, {12, 12}, {30, 15}})
        EXPECT_EQ(Presented(x, y), (Rgba{204, 204, 204, 255})) << x << "," << y;
}

}  // namespace
