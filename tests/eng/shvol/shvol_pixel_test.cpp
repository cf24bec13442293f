// Shadow volumes in pixels from the real driver over an offscreen window: a cube shadows the floor seen
// from above, from inside its volume and in a mirrored view; overlapping shadows darken once; two lights
// shadow separately; after every light the stencil is back at its base, by unmark or by reset; and
// without stencil the scene is still lit. Skipped only where no OpenGL device can be made at all.
//
// The floor and the cube paint an ambient pass for the view (0.2) and a lit pass that adds 0.3 per light
// where the stencil is at its base, so a floor pixel reads 51 in every shadow, 127 lit by one light and
// 204 by two.
#include <gtest/gtest.h>

#include "support/png_file.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "drv/d3d/engine_window_fixture.h"
#include "eng/shvol/shvol_scene.h"

namespace {

constexpr int kSize = 128;
constexpr int kShadow = 51;
constexpr int kLit = 127;
constexpr int kLitTwice = 204;

/// The pixels as a PNG file: 8-bit RGB rows, deflate in stored blocks.
class ShadowPixelTest : public EngineWindowFixture {
protected:
    void TearDown() override {
        scene.reset();
        EngineWindowFixture::TearDown();
    }

    bool Make() {
        if (!MakeEngine(kSize, kSize)) return false;
        scene = std::make_unique<ShadowScene>(eng.Get());
        return true;
    }

    /// Floor and cube paint passes: ambient for the view (method 1), lit (method 16) added per light.
    std::string PaintParams(const char* rgb) const {
        return std::string("passes { method_mask 1 key_group 10 color ") + Scaled(rgb, 0.2f) +
               " samplers attr_channels } { method_mask 16 key_group 10 color " + Scaled(rgb, 0.3f) +
               " blend_mode_src \"one\" blend_mode_dest \"one\" depth_write 0 samplers attr_channels }";
    }
    static std::string Scaled(const char* rgb, float f) {
        float c[3];
        std::sscanf(rgb, "%f %f %f", &c[0], &c[1], &c[2]);
        return std::to_string(c[0] * f) + " " + std::to_string(c[1] * f) + " " + std::to_string(c[2] * f);
    }
    void AddFloor() {
        scene->Add("floor", scene->Box("floor", {-10, -10, -1}, {10, 10, 0}),
                   scene->Shader("test|paint", PaintParams("1 1 1")), {0, 0, 0});
    }
    /// A box that casts shadows: marks for method 4, unmarks for 8.
    void AddOccluder(const std::string& name, const Vec3& lo, const Vec3& hi) {
        const std::string params = "child_type \"test|paint\" child_param { " + PaintParams("1 0 0") +
                                   " } pos_param_slot 0 length_param_slot 2 method_mask_mark 4 "
                                   "method_mask_unmark 8";
        scene->Add(name, scene->Box(name, lo, hi), scene->Shader("eng_shader_shvol|occluder", params), {0, 0, 0});
    }
    /// A light with its shadows: view 1, mark 4, unmark (8, or 0 for the full-screen reset), paint 16.
    void AddLight(const std::string& name, const Vec3& at, int unmark = 8, const std::string& shadowCap = "",
                  bool queries = false) {
        const std::string params =
            "child_type \"test|light\" child_param { range 100.0 } method_mask 1 cap_exp_paint \"\" "
            "cap_exp_shvol \"" +
            shadowCap +
            "\" key_group 20 max_abs_length 50.0 max_rel_length 100.0 method_mark 4 "
            "method_unmark " +
            std::to_string(unmark) + " method_paint 16 visibtest " + (queries ? "1" : "0");
        scene->Add(name, scene->Box(name + "_bulb", {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}),
                   scene->Shader("eng_shader_shvol|light", params), at);
    }

    /// Draws a frame through the view; with probe, then paints white wherever the stencil is not 0.
    void Frame(const v3d_CEngViewRec& view, bool probe = false) {
        eng->Clear({0, 0, 0, 1}, 1, 0);
        scene->Render(view, 1);
        if (probe) PaintWhereStencilMarked(*eng, {1, 1, 1, 1});
        eng->EndRender();
    }
    int MarkedPixels() {
        const platform::Frame& frame = ctx->GetWindow()->GetPresentedFrame();
        int n = 0;
        for (std::size_t i = 0; i + 3 < frame.rgba.size(); i += 4) n += frame.rgba[i + 1] == 255 ? 1 : 0;
        return n;
    }
    /// Red and green of the presented pixel (the floor is grey, the cube red).
    std::array<int, 2> At(int x, int y) {
        const platform::Frame& frame = ctx->GetWindow()->GetPresentedFrame();
        const std::size_t at = (std::size_t(y) * std::size_t(frame.width) + std::size_t(x)) * 4;
        return {frame.rgba[at], frame.rgba[at + 1]};
    }
    int Blue(int x, int y) {
        const platform::Frame& frame = ctx->GetWindow()->GetPresentedFrame();
        return frame.rgba[(std::size_t(y) * std::size_t(frame.width) + std::size_t(x)) * 4 + 2];
    }
    /// The floor's grey at the pixel; -1 where it is not grey.
    int Grey(int x, int y) {
        const auto [r, g] = At(x, y);
        return std::abs(r - g) <= 2 ? g : -1;
    }

    std::unique_ptr<ShadowScene> scene;
};

#define MAKE_OR_SKIP(...) \
    if (!Make(__VA_ARGS__)) GTEST_SKIP() << "no OpenGL device can be made here"

// Seen from 20 above, one world unit is 6.4 pixels and x = 0 the middle column. The light at (4, 0, 6)
// throws the cube's shadow from x = -1 to -3.5 (pixels 42 to 57 beyond the cube's top).
TEST_F(ShadowPixelTest, ACubeShadowsTheFloorBesideIt) {
    MAKE_OR_SKIP();
    ASSERT_GT(eng->GetStencilBits(), 0);
    AddFloor();
    AddOccluder("cube", {-1, -1, 0}, {1, 1, 2});
    AddLight("lamp", {4, 0, 6});
    Frame(TopView({0, 0, 20}, 0.5f, 1));
    EXPECT_EQ(Grey(48, 64), kShadow) << "in the shadow";
    EXPECT_EQ(Grey(48, 20), kLit) << "beside the shadow, off its rows";
    EXPECT_EQ(Grey(20, 64), kLit) << "beyond the shadow";
    EXPECT_EQ(Grey(100, 64), kLit) << "between cube and light";
    EXPECT_EQ(At(64, 64), (std::array<int, 2>{kLit, 0})) << "the cube's lit top";
    EXPECT_TRUE(scene->msgs.errors.empty()) << scene->msgs.LastCode().View();
    if (const char* dir = std::getenv("VORAK_SHOT_DIR")) {
        const platform::Frame& frame = ctx->GetWindow()->GetPresentedFrame();
        WritePngFile(std::filesystem::path(dir) / "shadow_cube.png", frame.width, frame.height, frame.rgba);
    }
}

TEST_F(ShadowPixelTest, TheStandardLightCastsTheSameShadow) {
    MAKE_OR_SKIP();
    AddFloor();
    AddOccluder("cube", {-1, -1, 0}, {1, 1, 2});
    scene->Add("lamp", scene->Box("bulb", {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}),
               scene->Shader("eng_shader_shvol|light",
                             "child_type \"eng_shader_std|light\" child_param { basecolor 1.0 1.0 1.0 range 100.0 } "
                             "method_mask 1 cap_exp_paint \"\" cap_exp_shvol \"\" key_group 20 max_abs_length 50.0 "
                             "max_rel_length 100.0 method_mark 4 method_unmark 8 method_paint 16"),
               {4, 0, 6});
    Frame(TopView({0, 0, 20}, 0.5f, 1), true);
    EXPECT_EQ(Grey(48, 64), kShadow);
    EXPECT_EQ(Grey(20, 64), kLit);
    EXPECT_EQ(At(64, 64), (std::array<int, 2>{kLit, 0}));
    EXPECT_EQ(MarkedPixels(), 0);
    EXPECT_TRUE(scene->msgs.errors.empty()) << scene->msgs.LastCode().View();
}

TEST_F(ShadowPixelTest, TheShadowHoldsWithTheCameraInsideTheVolumeAndInAMirroredView) {
    MAKE_OR_SKIP();
    AddFloor();
    AddOccluder("cube", {-1, -1, 0}, {1, 1, 2});
    AddLight("lamp", {4, 0, 6});
    // Half a unit above the floor at x = -2, inside the volume: the floor below lies in the shadow.
    Frame(TopView({-2, 0, 0.5f}, 1, 0.1f), true);
    EXPECT_EQ(Grey(64, 64), kShadow);
    EXPECT_EQ(MarkedPixels(), 0);
    // The same height on the lit side.
    Frame(TopView({2.5f, 0, 0.5f}, 1, 0.1f), true);
    EXPECT_EQ(Grey(64, 64), kLit);
    EXPECT_EQ(MarkedPixels(), 0);
    // Mirrored left to right: the shadow moves to pixel 80, culling swaps with the view.
    Frame(TopView({0, 0, 20}, 0.5f, 1, true), true);
    EXPECT_EQ(Grey(128 - 48, 64), kShadow);
    EXPECT_EQ(Grey(48, 64), kLit);
    EXPECT_EQ(At(64, 64), (std::array<int, 2>{kLit, 0}));
    EXPECT_EQ(MarkedPixels(), 0);
}

TEST_F(ShadowPixelTest, OverlappingShadowsDarkenOnceAndEveryMarkIsUndone) {
    MAKE_OR_SKIP();
    AddFloor();
    AddOccluder("cube", {-1, -1, 0}, {1, 1, 2});
    // A low box inside the cube's shadow whose own shadow reaches beyond it (to x = -5.5).
    AddOccluder("low", {-3, -1, 0}, {-2.5f, 1, 1});
    AddLight("lamp", {4, 0, 6});
    Frame(TopView({0, 0, 20}, 0.5f, 1), true);
    EXPECT_EQ(Grey(52, 64), kShadow) << "the cube's shadow only";
    EXPECT_EQ(Grey(42, 64), kShadow) << "both shadows";
    EXPECT_EQ(Grey(37, 64), kShadow) << "the low box's shadow only";
    EXPECT_EQ(Grey(20, 64), kLit);
    EXPECT_EQ(MarkedPixels(), 0);
}

TEST_F(ShadowPixelTest, TheFullScreenResetAlsoLeavesTheBaseAndAMissingUnmarkDoesNot) {
    MAKE_OR_SKIP();
    AddFloor();
    AddOccluder("cube", {-1, -1, 0}, {1, 1, 2});
    AddLight("lamp", {4, 0, 6}, 0);
    Frame(TopView({0, 0, 20}, 0.5f, 1), true);
    EXPECT_EQ(Grey(48, 64), kShadow);
    EXPECT_EQ(MarkedPixels(), 0);

    // The probe sees marks that nothing undoes: an unmark method that no occluder answers.
    TearDown();
    SetUp();
    MAKE_OR_SKIP();
    AddFloor();
    AddOccluder("cube", {-1, -1, 0}, {1, 1, 2});
    AddLight("lamp", {4, 0, 6}, 32);
    Frame(TopView({0, 0, 20}, 0.5f, 1), true);
    EXPECT_GT(MarkedPixels(), 0);
}

TEST_F(ShadowPixelTest, TwoLightsShadowSeparately) {
    MAKE_OR_SKIP();
    AddFloor();
    AddOccluder("cube", {-1, -1, 0}, {1, 1, 2});
    AddLight("east", {4, 0, 6});
    AddLight("west", {-4, 0, 6});
    Frame(TopView({0, 0, 20}, 0.5f, 1), true);
    EXPECT_EQ(Grey(48, 64), kLit) << "the east light's shadow, lit by the west light";
    EXPECT_EQ(Grey(80, 64), kLit) << "the west light's shadow, lit by the east light";
    // Two blended passes may round one step apart from a single one.
    EXPECT_NEAR(Grey(10, 64), kLitTwice, 1);
    EXPECT_NEAR(Grey(118, 64), kLitTwice, 1);
    EXPECT_EQ(MarkedPixels(), 0);
}

TEST_F(ShadowPixelTest, OcclusionQueriesKeepThePicture) {
    MAKE_OR_SKIP();
    ASSERT_NE(std::uint32_t(eng->GetCapFlags()) & std::uint32_t(v3d_DrvGfxCap::VisibTest), 0u);
    AddFloor();
    AddOccluder("cube", {-1, -1, 0}, {1, 1, 2});
    AddOccluder("far", {30, 30, 0}, {31, 31, 1});
    AddLight("lamp", {4, 0, 6}, 8, "", true);
    v3d_CEngViewRec view = TopView({0, 0, 20}, 0.5f, 1);
    Frame(view, true);
    const std::vector<std::uint8_t> without = ctx->GetWindow()->GetPresentedFrame().rgba;
    view.debugFlags = std::uint32_t(v3d_EngViewFlag::VisibTest);
    Frame(view, true);
    EXPECT_EQ(ctx->GetWindow()->GetPresentedFrame().rgba, without);
    EXPECT_EQ(Grey(48, 64), kShadow);
    EXPECT_EQ(MarkedPixels(), 0);
}

// "region": a closed box marks where it holds the floor and colours it; "simple": the cube's own shadow
// for the first light reaching it, darkened by half, without a light shader.
TEST_F(ShadowPixelTest, RegionsAndSimpleShadowsColourWhereTheirVolumesMark) {
    MAKE_OR_SKIP();
    scene->Add("floor", scene->Box("floor", {-10, -10, -1}, {10, 10, 0}),
               scene->Shader("test|paint",
                             "passes { method_mask 1 key_group 10 color 0.8 0.8 0.8 samplers "
                             "attr_channels }"),
               {0, 0, 0});
    scene->Add("fog", scene->Box("fogbox", {5, -2, -0.5f}, {7, 2, 0.5f}),
               scene->Shader("eng_shader_shvol|region",
                             "method_mask 1 key_group_mark 30 key_group_draw 31 color 0.0 0.0 1.0 alpha 1.0 "
                             "blend_mode_src \"one\" blend_mode_dest \"zero\""),
               {0, 0, 0});
    scene->Add("cube", scene->Box("cube", {-1, -1, 0}, {1, 1, 2}),
               scene->Shader("eng_shader_shvol|simple",
                             "child_type \"test|paint\" child_param { passes { method_mask 1 key_group 10 "
                             "color 0.5 0.0 0.0 samplers attr_channels } } method_mask 1 key_group_mark 30 "
                             "key_group_draw 31 length 20.0 color 0.0 0.0 0.0 alpha 0.5 blend_mode_src "
                             "\"src_alpha\" blend_mode_dest \"inv_src_alpha\""),
               {0, 0, 0});
    scene->Add("lamp", scene->Box("bulb", {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}),
               scene->Shader("test|light", "range 100.0"), {4, 0, 6});
    Frame(TopView({0, 0, 20}, 0.5f, 1), true);
    EXPECT_EQ(At(102, 64), (std::array<int, 2>{0, 0})) << "the region's colour";
    EXPECT_EQ(Blue(102, 64), 255);
    EXPECT_EQ(Grey(102, 40), 204) << "beside the region";
    EXPECT_NEAR(Grey(48, 64), 102, 1) << "the simple shadow, half dark";
    EXPECT_EQ(Grey(20, 64), 204);
    EXPECT_EQ(At(64, 64), (std::array<int, 2>{128, 0})) << "the cube itself";
    EXPECT_EQ(MarkedPixels(), 0);
    EXPECT_TRUE(scene->msgs.errors.empty()) << scene->msgs.LastCode().View();
}

TEST_F(ShadowPixelTest, WithoutStencilTheSceneIsStillLit) {
    MAKE_OR_SKIP();
    // The device layer always gives a stencil; a light asking for more bits than there are sees none.
    AddFloor();
    AddOccluder("cube", {-1, -1, 0}, {1, 1, 2});
    AddLight("lamp", {4, 0, 6}, 8, "stencilbits:" + std::to_string(eng->GetStencilBits() + 1));
    Frame(TopView({0, 0, 20}, 0.5f, 1));
    EXPECT_EQ(Grey(48, 64), kLit) << "no shadow, but light";
    EXPECT_EQ(Grey(20, 64), kLit);
    EXPECT_EQ(At(64, 64), (std::array<int, 2>{kLit, 0}));
}

}  // namespace
