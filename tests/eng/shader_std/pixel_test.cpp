// The standard shaders as pixels of the Direct3D driver on an offscreen window: a textured wall lit
// by "light" instances through "basic", made directly and from a shader file. Skipped only where no
// OpenGL device can be made at all.
//
// Expected colours come from the fixed-function lighting by hand: a vertex of the wall (normal towards
// the camera) at (x, y, 10) lit by a light at (lx, ly, 9) gets the light's colour times the cosine
// 1 / sqrt(1 + (x - lx)^2 + (y - ly)^2) while the distance stays inside the range, times the texel.
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "drv/d3d/engine_window_fixture.h"
#include "eng/shader_std/lit_scene.h"
#include "support/png_file.h"

namespace {

using Rgb = std::array<int, 3>;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

/// The wall's texture: the upper half white, the lower half grey 128.
constexpr std::uint32_t kTexels[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFF808080};

// The wall's passes: lit, textured from the instance's one slot through layer 0's coordinates.
constexpr std::string_view kWallPasses = R"(
passes { key_group 2 cull_mode "none" use_vertex_normals 1
    material { diffuse 1. 1. 1. }
    samplers { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { }
               filter_mode_min "pick" filter_mode_mag "pick" }
    attr_channels { type "eng_attrchan_std.model_coords" param { layer 0 } } })";

/// Byte value of channel brightness b of a texel t (both 0 to 1 scaled), as the device rounds it.
int Lit(float texel, float brightness) {
    return static_cast<int>(std::lround(std::min(1.0f, brightness) * texel * 255.0f));
}

float Cosine(float x, float y, float lx, float ly) {
    return 1.0f / std::sqrt(1 + (x - lx) * (x - lx) + (y - ly) * (y - ly));
}

class StdShaderPixelTest : public EngineWindowFixture {
protected:
    void TearDown() override {
        lit.reset();
        EngineWindowFixture::TearDown();
    }

    /// The driver and the scene with the wall; false when no device can be made here.
    bool Make() {
        if (!MakeEngine(kWidth, kHeight)) return false;
        lit = std::make_unique<LitScene>(eng.Get(), rec.Handler());
        wall = lit->AddModel("wall.smr", WallSource(-10, -7.5f, 10, 7.5f, 10));
        texId = eng->CreateTex("wall", v3d_DrvGfxTexProp::None, 2, 2, 1);
        eng->UpdateTex(texId, -1, -1, 2, 2, 1, kTexels);
        return wall != nullptr && texId != 0;
    }

    int AddWall(v3d_CEngShaderDef* def) {
        const int id = lit->AddInst("wall", {0, 0, 0}, def, wall);
        lit->SetTexture(id, texId);
        return id;
    }

    void Draw() {
        eng->Clear({0, 0, 0, 1}, 1, 0);
        lit->Render();
        eng->EndRender();
    }

    /// The presented pixel where the wall point (x, y) shows.
    Rgb At(float x, float y) {
        const platform::Frame& frame = ctx->GetWindow()->GetPresentedFrame();
        const int px = static_cast<int>((1 + x / 10) / 2 * kWidth);
        const int py = static_cast<int>((1 + y / 7.5f) / 2 * kHeight);
        const std::size_t at = (std::size_t(py) * std::size_t(frame.width) + std::size_t(px)) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
    }

    void ExpectNear(const Rgb& got, const Rgb& want, const char* where) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[std::size_t(c)], want[std::size_t(c)], 10) << where << " channel " << c;
    }

    std::unique_ptr<LitScene> lit;
    v3d_CEngModel* wall = nullptr;
    int texId = 0;
};

#define MAKE_OR_SKIP() \
    if (!Make()) GTEST_SKIP() << "no OpenGL device can be made here"

TEST_F(StdShaderPixelTest, TwoColouredLightsLightTheTexturedWallWithinTheirRange) {
    MAKE_OR_SKIP();
    AddWall(lit->MakeDef("basic", kWallPasses).Get());
    lit->AddInst("red", {-5, 0, 9}, lit->MakeDef("light", "basecolor 1. 0. 0. range 4.").Get());
    const int green = lit->AddInst("green", {5, 0, 9},
                                   lit->MakeDef("light", R"(basecolor 0. 1. 0.
        sec_basecolor 0. 0. 1. range 4.)")
                                       .Get());
    Draw();
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();

    const struct {
        float x, y;
        Rgb want;
    } cases[] = {
        // Beside the red light: the upper half white, the lower grey, red only.
        {-5, -1, {Lit(1, Cosine(-5, -1, -5, 0)), 0, 0}},
        {-5, -2, {Lit(1, Cosine(-5, -2, -5, 0)), 0, 0}},
        {-5, 2, {Lit(128 / 255.0f, Cosine(-5, 2, -5, 0)), 0, 0}},
        {-5, -3, {Lit(1, Cosine(-5, -3, -5, 0)), 0, 0}},
        // The device softens the edge of the range over a fraction of a unit; at distances sqrt(26) and
        // sqrt(37) nothing is left.
        {-5, -5, {0, 0, 0}},
        {-5, 6, {0, 0, 0}},
        {0, 0, {0, 0, 0}},
        {5, -2, {0, Lit(1, Cosine(5, -2, 5, 0)), 0}},
        {5, 2, {0, Lit(128 / 255.0f, Cosine(5, 2, 5, 0)), 0}},
    };
    for (const auto& c : cases)
        ExpectNear(At(c.x, c.y), c.want, ("(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")").c_str());

    // The green light's channel modes: green half way to its second colour's 0, blue all the way to 1.
    lit->SetModePhase(green, 2, 0.5f);
    lit->SetModePhase(green, 3, 1.0f);
    Draw();
    const float cosine = Cosine(5, -2, 5, 0);
    ExpectNear(At(5, -2), {0, Lit(1, 0.5f * cosine), Lit(1, cosine)}, "green light half green, all blue");
    ExpectNear(At(-5, -2), {Lit(1, Cosine(-5, -2, -5, 0)), 0, 0}, "red light unchanged");
}

TEST_F(StdShaderPixelTest, AShaderFileOfBasicAndLightPaintsTheTexturedModel) {
    MAKE_OR_SKIP();
    const std::string file = "shaders { name \"wall\" type \"eng_shader_std.shaderfactory|basic\" param { " +
                             std::string(kWallPasses) +
                             " } }\n"
                             "{ name \"lamp\" type \"eng_shader_std.shaderfactory|light\" param {\n"
                             "    basecolor 1. 0.8 0.6 multiplier 1.5 range 9. } }\n";
    lit->resMgr->Put("s/a.sdr", BytesOf(file));
    const v3d_CUtilPtr<v3d_CEngShaderDef> wallDef = lit->FileDef("s/a.sdr#wall");
    const v3d_CUtilPtr<v3d_CEngShaderDef> lampDef = lit->FileDef("s/a.sdr#lamp");
    ASSERT_TRUE(wallDef);
    ASSERT_TRUE(lampDef);
    AddWall(wallDef.Get());
    lit->AddInst("lamp", {0, 0, 9}, lampDef.Get());
    Draw();
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();

    // The lamp's colour times 1.5, each channel capped at 1, times cosine and texel.
    for (const auto& [x, y] : {std::pair{0.0f, -2.0f}, {3.0f, -4.0f}, {-2.0f, 3.0f}, {4.0f, 1.0f}}) {
        const float cosine = Cosine(x, y, 0, 0);
        const float texel = y < 0 ? 1.0f : 128 / 255.0f;
        ExpectNear(At(x, y), {Lit(texel, 1.5f * cosine), Lit(texel, 1.2f * cosine), Lit(texel, 0.9f * cosine)}, "lamp");
    }
    ExpectNear(At(-8, -6), {0, 0, 0}, "beyond the lamp's range");

    // Kept as a picture only when asked for.
    if (const char* dir = std::getenv("VORAK_SHOT_DIR")) {
        const platform::Frame& frame = ctx->GetWindow()->GetPresentedFrame();
        std::filesystem::create_directories(dir);
        WritePngFile(std::filesystem::path(dir) / "stdshader_lit.png", frame.width, frame.height, frame.rgba);
    }
}

}  // namespace
