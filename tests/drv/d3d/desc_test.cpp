/*
 * Checks what the Direct3D engine reports about itself and its device: description, quality and
 * effects settings, capabilities, texture extents, limits, sizes and screenshots. The tests alter
 * the fake adapter's fields first and then call Make, so that the new engine meets the altered
 * device. The effects level lives in the process state and not in the engine, so it carries over
 * from one engine to the next until that state is reset.
 */
#include "drv/d3d/d3d_fixture.h"

#include "drv/d3d/version.h"
#include "util/cont/bitmap.h"

namespace {

using DescTest = D3dFixture;

TEST_F(DescTest, TheDescriptionNamesTheInterfaceVersionAndTheAdapter) {
    d3d->description = "Mesa \"llvmpipe\"";
    v3d_CUtilStrBuf out;
    // Text already in the buffer must survive, which shows that GetDesc appends. The quotes inside
    // the adapter name come out unescaped.
    out.Append("> ");
    Make().GetDesc(out);
    EXPECT_EQ(out.View(), "> D3D v0x900 \"Mesa \"llvmpipe\"\"");
}

TEST_F(DescTest, CommandsSetQualityAndTheEffectsLevel) {
    v3d_CDrvD3dGfxEng& e = Make();
    const struct {
        const char* text;
        int quality;
        int effects;
    } cases[] = {
        {"quality 7", -1, -1},   {"quality 2", 2, -1}, {"quality", 2, -1},   {"quality  0", 0, -1},
        {"quality 3xyz", 3, -1}, {"effects 1", 3, 1},  {"effects 3", 3, 1},  {"effects  0", 3, 0},
        {"quality 9  ", 3, 0},   {"effects x", 3, 0},  {"effectsx 2", 3, 0},
    };
    // The rows run in order on one engine, so each expected pair includes what earlier rows left
    // behind. "quality 7" is refused and leaves -1, a bare "quality" keeps the 2 set before it,
    // "quality 3xyz" takes the leading 3, and "effects 3" keeps the 1.
    for (const auto& c : cases) {
        e.Command(c.text);
        EXPECT_EQ(e.GetTexQuality(), c.quality) << c.text;
        EXPECT_EQ(v3d_DrvD3dProcess().effectsLevel, c.effects) << c.text;
    }
}

TEST_F(DescTest, EffectsNeedTheProgramContext) {
    d3d->caps.PixelShaderVersion = 0;
    v3d_CDrvD3dGfxEng& e = Make();
    e.Command("effects 1");
    EXPECT_EQ(v3d_DrvD3dProcess().effectsLevel, -1);
}

TEST_F(DescTest, CapabilitiesAndNamedCapabilities) {
    v3d_CDrvD3dGfxEng& e = Make();
    EXPECT_EQ(e.GetCapFlags(), v3d_DrvGfxCap::Always | v3d_DrvGfxCap::DepthTexA | v3d_DrvGfxCap::DepthTexB |
                                   v3d_DrvGfxCap::VisibTest | v3d_DrvGfxCap::TwoSidedStencil);
    EXPECT_TRUE(e.TestCap("d3d"));
    EXPECT_TRUE(e.TestCap("d3d.pixprog.2x0"));
    EXPECT_TRUE(e.TestCap("d3d.vertprog.3x0"));
    EXPECT_FALSE(e.TestCap("d3d.pixprog.3x1"));
    EXPECT_FALSE(e.TestCap("d3d.other"));
    EXPECT_FALSE(e.TestCap("d3"));
    // The effects level lowers what the device offers.
    e.Command("effects 0");
    // Level 0 makes the device's 3.0 count as 1.1, so a request for 2x0 fails while 1x1 still
    // passes.
    EXPECT_FALSE(e.TestCap("d3d.pixprog.2x0"));
    EXPECT_TRUE(e.TestCap("d3d.pixprog.1x1"));
    // Without depth textures both DepthTex flags go, and the setting removes VisibTest, which
    // leaves two flags.
    d3d->depthTextures = false;
    EXPECT_EQ(Make("no_visibtest 1").GetCapFlags(), v3d_DrvGfxCap::Always | v3d_DrvGfxCap::TwoSidedStencil);
}

TEST(D3dVersionTest, VersionsParseAndCompareLoweredByTheEffectsLevel) {
    v3d_DrvD3dResetProcess();
    // Starting from 9 proves that a successful parse writes both numbers.
    int major = 9;
    int minor = 9;
    EXPECT_TRUE(v3d_DrvD3dParseVer("", major, minor));
    EXPECT_EQ(major * 10 + minor, 0);
    EXPECT_TRUE(v3d_DrvD3dParseVer("2x10", major, minor));
    EXPECT_EQ(major * 100 + minor, 210);
    // The parse before this loop left 2 and 10, so a sum of 0 shows that a failed parse clears
    // both.
    for (const char* bad : {"2", "x1", "2x", "2.0", "-1x0", "2x0 "}) {
        EXPECT_FALSE(v3d_DrvD3dParseVer(bad, major, minor)) << bad;
        EXPECT_EQ(major + minor, 0) << bad;
    }
    const struct {
        int level;
        int major1, minor1, major2, minor2;
        int result;
    } cases[] = {
        {-1, 3, 0, 2, 0, 1}, {-1, 2, 0, 2, 0, 0}, {-1, 1, 4, 2, 0, -1}, {0, 3, 0, 1, 1, 0},  {0, 2, 0, 1, 4, -1},
        {0, 1, 4, 1, 1, 1},  {1, 3, 0, 2, 0, 0},  {1, 2, 0, 1, 1, 0},   {1, 3, 0, 2, 1, -1}, {2, 3, 0, 2, 0, 1},
    };
    // The level lowers the first version only. Level 0 turns 3.0 and 2.0 into 1.1 but leaves 1.4
    // alone; level 1 goes down one step, 3.0 to 2.0 and 2.0 to 1.1; level 2 leaves 3.0 as it is.
    for (const auto& c : cases) {
        v3d_DrvD3dProcess().effectsLevel = c.level;
        EXPECT_EQ(v3d_DrvD3dCompareVer(c.major1, c.minor1, c.major2, c.minor2), c.result)
            << c.level << ": " << c.major1 << "." << c.minor1 << " against " << c.major2 << "." << c.minor2;
    }
    // This test has no fixture to clean up after it, and the last row leaves level 2 in the
    // process state.
    v3d_DrvD3dResetProcess();
}

TEST_F(DescTest, TextureExtentsAreRoundedAndClamped) {
    // The assignment also drops the conditional non-power and volume power-of-two caps that the
    // fake device offers by default.
    d3d->caps.TextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_CUBEMAP_POW2;
    v3d_CDrvD3dGfxEng& e = Make();  // limits 1 to 2048, volume 1 to 256
    using P = v3d_DrvGfxTexProp;
    const struct {
        int w, h, d;
        P props;
        int flags;
        int ew, eh, ed;
    } cases[] = {
        {300, 200, 5, P::None, 0, 512, 256, 1},
        {300, 200, 5, P::None, 0x100, 256, 128, 1},
        {1, 1, 1, P::None, 0, 1, 1, 1},
        {0, -4, 0, P::None, 0, 1, 1, 1},
        {5000, 3000, 1, P::None, 0, 2048, 2048, 1},
        {64, 128, 1, P::Cube, 0, 128, 128, 1},
        {300, 200, 1, P::Rect, 0, 512, 256, 1},    // the device has no conditional non-powers
        {300, 200, 9, P::Volume, 0, 256, 200, 9},  // volumes round only with their own cap
    };
    // AdjustTexSize changes its arguments in place, hence the copies. A cube takes its larger side
    // for both extents, 64x128 giving 128x128, and depth becomes 1 except for a volume.
    for (const auto& c : cases) {
        int w = c.w;
        int h = c.h;
        int d = c.d;
        e.AdjustTexSize(w, h, d, c.props, c.flags);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
        EXPECT_EQ(d, c.ed) << c.w << "x" << c.h;
    }
    d3d->caps.TextureCaps |= D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    v3d_CDrvD3dGfxEng& conditional = Make();
    int w = 300;
    int h = 200;
    int d = 1;
    conditional.AdjustTexSize(w, h, d, P::Rect, 0);
    EXPECT_EQ(w * 1000 + h, 300200) << "rectangles keep their extents";
    w = 300;
    h = 200;
    conditional.AdjustTexSize(w, h, d, P::Depth, 0);
    EXPECT_EQ(w * 1000 + h, 300200) << "depth textures keep theirs where the device has them";
}

TEST_F(DescTest, LimitsAndSizes) {
    v3d_CDrvD3dGfxEng& e = Make("", v3d_DrvGfxFlag::None, 640, 360);
    int a = 0;
    int b = 0;
    e.GetPrimLimits(a, b);
    // One less than the MaxVertexIndex of 0xFFFFFF in the fake caps, while the primitive count is
    // passed on unchanged.
    EXPECT_EQ(a, 0xFFFFFE);
    EXPECT_EQ(b, 0xFFFFF);
    e.GetScreenSize(a, b);
    EXPECT_EQ(a * 10000 + b, 6400360);
    e.GetTargetSize(a, b);
    EXPECT_EQ(a * 10000 + b, 6400360);
    e.EndTarget();
    e.GetTargetSize(a, b);
    EXPECT_EQ(a + b, 0);
    EXPECT_EQ(e.GetStencilBits(), 8);
    EXPECT_FALSE(e.IsDeviceLost());
    EXPECT_NE(e.GetInfo(), nullptr);
    // A cap of 0 is reported as the largest int, so callers never see a limit of 0.
    d3d->caps.MaxVertexIndex = 0;
    d3d->caps.MaxPrimitiveCount = 0;
    Make().GetPrimLimits(a, b);
    EXPECT_EQ(a, 2147483647);
    EXPECT_EQ(b, 2147483647);
}

// Gives pixels colours that tell their position: red and green hold the low bytes of x and y, blue
// the high bits of both. (768, 576) gives 0x80004032. Alpha is 0x80, so a copied alpha would
// differ from the expected 255.
DWORD CoordinatePixel(int x, int y) {
    return 0x80000000u | (DWORD(x & 0xFF) << 16) | (DWORD(y & 0xFF) << 8) | DWORD((x >> 8) << 4 | (y >> 8));
}

TEST_F(DescTest, ScreenshotsSampleTheLastPresentedFrameByNearestPixel) {
    // Must come before Make, because the device copies its setup when it is created.
    d3d->deviceSetup.frontPixel = CoordinatePixel;
    v3d_CDrvD3dGfxEng& e = Make("", v3d_DrvGfxFlag::None, 1024, 768);
    v3d_CUtilBitmap out(4, 4);
    out.Fill(0x12345678);
    EXPECT_FALSE(e.GetScreenshot(out, 0, 0, 1024, 768)) << "nothing has been presented";
    EXPECT_EQ(out.At(1, 1), 0x12345678u);
    e.EndRender();
    ASSERT_TRUE(e.GetScreenshot(out, 0, 0, 1024, 768));
    // Four samples across 1024 are 256 apart and four down 768 are 192 apart, each taken at the
    // top left of its cell.
    const int columns[] = {0, 256, 512, 768};
    const int rows[] = {0, 192, 384, 576};
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const DWORD src = CoordinatePixel(columns[i], rows[j]);
            // Red, green, blue bytes and 255 in memory, from the device's blue, green, red, alpha.
            const std::uint32_t expected =
                ((src >> 16) & 0xFF) | (((src >> 8) & 0xFF) << 8) | ((src & 0xFF) << 16) | 0xFF000000u;
            EXPECT_EQ(out.At(i, j), expected) << i << "," << j;
        }
    }
    // Outside the frame the nearest edge pixel is taken.
    v3d_CUtilBitmap one(1, 1);
    ASSERT_TRUE(e.GetScreenshot(one, 2000, -5, 10, 10));
    const DWORD edge = CoordinatePixel(1023, 0);
    EXPECT_EQ(one.At(0, 0), ((edge >> 16) & 0xFF) | (((edge >> 8) & 0xFF) << 8) | ((edge & 0xFF) << 16) | 0xFF000000u);
}

}  // namespace
