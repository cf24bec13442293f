// The game's shaders as pixels of the Direct3D driver on an offscreen window, over the standard
// shaders' scene: a wall under "light" instances drawn by the game's basic shader with the sample's
// lighting program, its passes switched by opacity, the picture of its defaults against the standard
// basic shader's, particles over the wall's triangles, a screen rectangle of a texture's size, the underwater
// shader, plain and with the sample's water program, and a mirror showing what stands behind the camera.
// Skipped only where no OpenGL device can be made at all. The pictures are written as PNG files when VORAK_SHOT_DIR
// names a folder.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "drv/d3d/engine_window_fixture.h"
#include "eng/shader_std/lit_scene.h"
#include "frm/eng/render/render_begin.h"
#include "frm/eng/res/shader_prog_factory.h"
#include "game/base/globals.h"
#include "game/base/reset.h"
#include "game/render/gui_gfx.h"
#include "game/shader/render_target.h"
#include "game/shader/shader_factory.h"
#include "game/world/position_base.h"
#include "support/png_file.h"

namespace {

using Rgb = std::array<int, 3>;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr std::uint32_t kWhite[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

/// The wall's pass: lit, textured from the instance's one slot; "extra" adds keys.
std::string WallPasses(std::string_view extra = "") {
    return std::string(R"(passes { key_group 2 cull_mode "none" use_vertex_normals 1 material { diffuse 1. 1. 1. } )") +
           std::string(extra) + R"(
    samplers { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { }
               filter_mode_min "pick" filter_mode_mag "pick" }
    attr_channels { type "eng_attrchan_std.model_coords" param { layer 0 } } })";
}

/// The sample's lighting program, read as the game reads its data.
std::vector<std::uint8_t> SampleFile(const char* relative) {
    std::ifstream in(std::filesystem::path(VORAK_SAMPLE_DIR) / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SaveShot(const platform::Frame& frame, const char* name) {
    const char* dir = std::getenv("VORAK_SHOT_DIR");
    if (dir == nullptr || *dir == 0) return;
    std::filesystem::create_directories(dir);
    WritePngFile(std::filesystem::path(dir) / name, frame.width, frame.height, frame.rgba);
}

class Shown final : public world::PositionBase {
public:
    void InitActor(v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
};

class GameShaderPixelTest : public EngineWindowFixture {
protected:
    void TearDown() override {
        Drop();
        world::PositionBase::ResetInstanceMap();
        base::ResetGameBase();
        EngineWindowFixture::TearDown();
    }

    void Drop() {
        shader::RenderTarget_Forget();
        render::GuiGfx_Set(nullptr);
        shaders.clear();
        lit.reset();
    }

    /// A new scene with the wall; false when no device can be made here.
    bool Make() {
        Drop();
        if (!eng && !MakeEngine(kWidth, kHeight)) return false;
        lit = std::make_unique<LitScene>(eng.Get(), rec.Handler());
        progs = new v3d_CEngFrmStdShaderProgFactory(rec.Handler(), lit->resMgr.Get());
        lit->env->progFactory = progs.Get();
        for (const char* prog :
             {"blitz", "underwater", "fx_copy", "fx_blur", "fx_extract", "fx_distort", "fx_composite"})
            lit->resMgr->Put(std::string(prog) + ".prog",
                             SampleFile(("common/data/shader/" + std::string(prog) + ".prog").c_str()));
        factory = new zt_CEngShaderCompFactory;
        factory->SetEnv(lit->env.Get(), "scene");
        wall = lit->AddModel("wall.smr", WallSource(-10, -7.5f, 10, 7.5f, 10));
        if (texId == 0) {
            texId = eng->CreateTex("wall", v3d_DrvGfxTexProp::None, 2, 2, 1);
            eng->UpdateTex(texId, -1, -1, 2, 2, 1, kWhite);
        }
        return wall != nullptr && texId != 0;
    }

    v3d_CUtilPtr<v3d_CEngShaderDef> GameDef(std::string_view type, const std::string& params) {
        const v3d_CUtilQlmChunkPtr chunk = SceneChunk(params);
        v3d_CUtilPtr<v3d_CEngShaderDef> def;
        factory->CreateDef(def, "scene.sdr", "", v3d_CUtilStr(type), nullptr, chunk.Get());
        EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
        shaders.push_back(def);
        return def;
    }
    int AddWall(v3d_CEngShaderDef* def) {
        const int id = lit->AddInst("wall", {0, 0, 0}, def, wall);
        lit->SetTexture(id, texId);
        return id;
    }
    void AddLight(const char* name, const v3d_CUtilVec3<float>& at, const char* params) {
        const v3d_CUtilPtr<v3d_CEngShaderDef> light = lit->MakeDef("light", params);
        shaders.push_back(light);
        lit->AddInst(name, at, light.Get());
    }
    const platform::Frame& Draw(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            eng->Clear({0, 0, 0, 1}, 1, 0);
            lit->Render();
            eng->EndRender();
        }
        return ctx->GetWindow()->GetPresentedFrame();
    }
    /// As the view port renders, with the begin object that starts the main part.
    const platform::Frame& DrawBegun(int frames = 1) {
        v3d_CEngUtilStdRenderBeginMain begin(eng.Get(), 0, {0, 0, 0, 1}, 1, 0);
        for (int i = 0; i < frames; ++i) {
            const v3d_CEngViewRec copy = lit->renderCtx->GetView();
            lit->renderCtx->RenderFramed(&copy, 1, &begin);
            eng->EndRender();
        }
        return ctx->GetWindow()->GetPresentedFrame();
    }
    static Rgb At(const platform::Frame& frame, int x, int y) {
        const std::size_t at = (std::size_t(y) * std::size_t(frame.width) + std::size_t(x)) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
    }

    std::unique_ptr<LitScene> lit;
    v3d_CUtilPtr<v3d_CEngFrmStdShaderProgFactory> progs;
    v3d_CUtilPtr<zt_CEngShaderCompFactory> factory;
    std::vector<v3d_CUtilPtr<v3d_CEngShaderDef>> shaders;
    v3d_CEngModel* wall = nullptr;
    int texId = 0;
};

#define MAKE_OR_SKIP() \
    if (!Make()) GTEST_SKIP() << "no OpenGL device can be made here"

TEST_F(GameShaderPixelTest, TheDefaultsPaintTheSamePictureAsTheStandardBasicShader) {
    MAKE_OR_SKIP();
    AddLight("red", {-5, 0, 9}, "basecolor 1. 0. 0. range 4.");
    AddWall(lit->MakeDef("basic", WallPasses()).Get());
    const std::vector<std::uint8_t> standard = Draw().rgba;
    ASSERT_TRUE(Make());
    AddLight("red", {-5, 0, 9}, "basecolor 1. 0. 0. range 4.");
    AddWall(GameDef("basic", WallPasses()).Get());
    const platform::Frame& game = Draw();
    SaveShot(game, "game_basic_defaults.png");
    EXPECT_GT(At(game, 80, 120)[0], 100) << "the red light shows";
    EXPECT_TRUE(game.rgba == standard) << "pixel-equal to the standard shader's picture";
}

TEST_F(GameShaderPixelTest, TheWallsColourFollowsTheLightsThroughTheLightingProgram) {
    const std::string passes = WallPasses(
        R"(shaderprog "blitz.prog" prog_param_slot_array 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19)");
    Rgb seen[2];
    const char* colours[2] = {"basecolor 1. 0. 0. range 20.", "basecolor 0. 0. 1. range 20."};
    for (int i = 0; i < 2; ++i) {
        MAKE_OR_SKIP();
        // The first light gives the main direction; the second one's colour reaches the wall, in front
        // of it: the lighting is taken at the wall's place. The main light stands closest to the wall,
        // so that it comes first among the wall's lights.
        AddLight("main", {0, -1, 9.5f}, "basecolor 1. 1. 1. range 20.");
        AddLight("tint", {0, 0, 5}, colours[i]);
        v3d_CEngModel* placed = lit->AddModel("placed_wall.smr", WallSource(-10, -7.5f, 10, 7.5f, 0));
        lit->SetTexture(lit->AddInst("wall", {0, 0, 10}, GameDef("basic", passes + " use_blitz 1").Get(), placed),
                        texId);
        // The lighting is smoothed over frames: after a few it has settled.
        const platform::Frame& frame = Draw(24);
        SaveShot(frame, i == 0 ? "game_basic_red_light.png" : "game_basic_blue_light.png");
        seen[i] = At(frame, 160, 120);
    }
    EXPECT_GT(seen[0][0], seen[0][2] + 40) << "red light, red wall";
    EXPECT_GT(seen[1][2], seen[1][0] + 40) << "blue light, blue wall";
    EXPECT_NEAR(seen[0][1], seen[1][1], 4) << "green comes from the ambient alone";
}

TEST_F(GameShaderPixelTest, OpacitySwitchesToTheOpacityPasses) {
    MAKE_OR_SKIP();
    // Pass 0 paints white, pass 1 red.
    const std::string passes = R"(passes { key_group 2 cull_mode "none" color 1. 1. 1. samplers attr_channels }
        { key_group 2 cull_mode "none" color 1. 0. 0. samplers attr_channels }
        use_opacity 1 default_pass_array 0 opacity_pass_array 1)";
    const int id = AddWall(GameDef("basic", passes).Get());
    v3d_CUtilPtr<Shown> shown = new Shown;
    world::PositionBase::RegisterInstanceOwner(id, shown.Get());
    EXPECT_EQ(At(Draw(), 160, 120), (Rgb{255, 255, 255}));
    shown->SetAlpha(0.5f);
    const platform::Frame& frame = Draw();
    SaveShot(frame, "game_basic_opacity.png");
    EXPECT_EQ(At(frame, 160, 120), (Rgb{255, 0, 0}));
    shown->SetAlpha(1.0f);
    EXPECT_EQ(At(Draw(), 160, 120), (Rgb{255, 255, 255}));
}

TEST_F(GameShaderPixelTest, AScreenRectangleCoversItsTexturesSizeInPixels) {
    MAKE_OR_SKIP();
    const int small = eng->CreateTex("small", v3d_DrvGfxTexProp::None, 16, 8, 1);
    const std::vector<std::uint32_t> texels(16 * 8, 0xFF00FF00u);
    eng->UpdateTex(small, -1, -1, 16, 8, 1, texels);
    const v3d_CUtilPtr<v3d_CEngShaderDef> def =
        GameDef("rect", R"(passes { key_group 2 cull_mode "none" depth_test "always"
        samplers { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { }
                   filter_mode_min "pick" filter_mode_mag "pick" }
        attr_channels { type "eng_attrchan_std.model_coords" param { layer 0 } } } x_offset 80 y_offset 60)");
    const int id = lit->AddInst("rect", {0, 0, 10}, def.Get(), wall);
    lit->SetTexture(id, small);
    // The first render sizes the view; the rectangle is sized by it from the second on.
    const platform::Frame& frame = Draw(2);
    SaveShot(frame, "game_rect.png");
    int covered = 0, left = kWidth, right = -1, top = kHeight, bottom = -1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (At(frame, x, y) != Rgb{0, 255, 0}) continue;
            ++covered;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    EXPECT_EQ(covered, 16 * 8);
    // Centred at (80, 60) of the 640 by 480 screen counted from the bottom: pixel (40, 210) of 320 by 240.
    EXPECT_EQ(std::vector<int>({left, right, top, bottom}), std::vector<int>({32, 47, 206, 213}));
}

TEST_F(GameShaderPixelTest, ParticlesAreTheSameForTheSamePhase) {
    MAKE_OR_SKIP();
    // A square per triangle of the wall, scattered, disturbed and flickering, each with its own phase.
    const v3d_CUtilPtr<v3d_CEngShaderDef> def = GameDef("partic", R"(key_group 2 blend_mode_src "one"
        blend_mode_dest "zero" anim_slot -1 anim_vel 0. partic_tex "" size 0.1 color 1. 0.5 0. alpha 1. asynch 2
        move_enable 1 move_normal -1. move_delta 0. 0. 0. move_curve 0. 1. 0. move_vari 0.5 0.5 0.
        move_disturb 0.2 0.2 0. fade_in_end 0.1 fade_out_start 0.9 disturb_vel 2. flicker_amp 0.3 flicker_vel 3.)");
    AddWall(def.Get());
    const platform::Frame first = Draw();
    SaveShot(first, "game_particles.png");
    int covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) covered += At(first, x, y) != Rgb{0, 0, 0} ? 1 : 0;
    EXPECT_GT(covered, 1000) << "the squares are seen";
    EXPECT_LT(covered, kWidth * kHeight / 2) << "as squares, with the background between them";
    const platform::Frame again = Draw();
    EXPECT_EQ(again.rgba, first.rgba) << "the same phase draws the same picture";
}

TEST_F(GameShaderPixelTest, UnderwaterTheWallTakesTheWatersColourAndRipples) {
    MAKE_OR_SKIP();
    // Without a program of its own the underwater shader paints its passes as they stand.
    AddLight("red", {-5, 0, 9}, "basecolor 1. 0. 0. range 4.");
    AddWall(GameDef("basic", WallPasses()).Get());
    const std::vector<std::uint8_t> basic = Draw().rgba;
    ASSERT_TRUE(Make());
    AddLight("red", {-5, 0, 9}, "basecolor 1. 0. 0. range 4.");
    AddWall(GameDef("underwater", WallPasses()).Get());
    const platform::Frame& plain = Draw();
    SaveShot(plain, "game_underwater_plain.png");
    EXPECT_GT(At(plain, 80, 120)[0], 100) << "the red light shows";
    EXPECT_TRUE(plain.rgba == basic) << "pixel-equal to the basic shader's picture";

    ASSERT_TRUE(Make());
    AddWall(
        GameDef("underwater", WallPasses(R"(shaderprog "underwater.prog" prog_param_slot_array 0 1 2 3 4 5 6 7 8)") +
                                  " water_parameters 1")
            .Get());
    const platform::Frame& water = Draw();
    SaveShot(water, "game_underwater_water.png");
    int lowest = 255, highest = 0;
    for (int y = 8; y < kHeight - 8; y += 4) {
        for (int x = 8; x < kWidth - 8; x += 4) {
            const Rgb c = At(water, x, y);
            ASSERT_LT(c[0], 200) << x << "," << y << ": the white wall is under water";
            EXPECT_GE(c[2], c[0]) << x << "," << y << ": tinted towards the water's blue";
            lowest = std::min(lowest, c[0]), highest = std::max(highest, c[0]);
        }
    }
    EXPECT_GT(highest - lowest, 10) << "the caustic ripples cross the wall";
}

/// A full-screen pass of one of the sample's effect programs, its samplers the frame textures that many
/// places below the top.
std::string FxPass(const char* prog, std::initializer_list<int> frames) {
    std::string pass = std::string(R"({ key_group 0 cull_mode "none" depth_test "always" depth_write 0 shaderprog ")") +
                       prog + R"(.prog" prog_param_slot_array 0 1 2 3 samplers )";
    for (const int index : frames)
        pass +=
            R"({ tex_channel_type "eng_texchan_std.given_tex" tex_channel_param { index )" + std::to_string(index) +
            R"( frame 1 } filter_mode_min "linear" filter_mode_mag "linear" wrap_mode_x "clamp" wrap_mode_y "clamp" } )";
    return pass + R"(attr_channels { type "eng_attrchan_std.model_coords" param { layer 0 } } })";
}

TEST_F(GameShaderPixelTest, TheFullScreenEffectKeepsThePictureAtNeutralLevelsAndSaturationZeroGivesGrey) {
    MAKE_OR_SKIP();
    // A wall of four colours, unlit.
    const int colours = eng->CreateTex("colours", v3d_DrvGfxTexProp::None, 2, 2, 1);
    const std::uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    eng->UpdateTex(colours, -1, -1, 2, 2, 1, texels);
    const auto addWall = [&] {
        const int id = lit->AddInst("wall", {0, 0, 0},
                                    GameDef("basic", R"(passes { key_group 2 cull_mode "none"
            samplers { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { }
                       filter_mode_min "pick" filter_mode_mag "pick" }
            attr_channels { type "eng_attrchan_std.model_coords" param { layer 0 } } })")
                                        .Get(),
                                    wall);
        lit->SetTexture(id, colours);
    };
    addWall();
    const std::vector<std::uint8_t> plain = DrawBegun().rgba;

    ASSERT_TRUE(Make());
    render::GuiGfx_Set(lit->scene.env.Get());
    shader::RenderTarget_CreateAll();
    addWall();
    const std::string fx = "method_mask 1 key_group 30000 glow_method_paint 8 distort_method_paint 16 glow_pass " +
                           FxPass("fx_extract", {0}) + " streak_pass " + FxPass("fx_extract", {0}) + " distort_pass " +
                           FxPass("fx_distort", {0, 1}) + " passes " + FxPass("fx_copy", {0}) + FxPass("fx_blur", {0}) +
                           FxPass("fx_composite", {2, 1, 0});
    // The effect's instance holds the eye: the box around the camera.
    lit->AddInst("fullscreen", {0, 0, 0}, GameDef("fullscreen", fx).Get(), lit->scene.box.Get());
    base::ScreenEffectParams& e = base::Globals().effects;
    const platform::Frame& idle = DrawBegun();
    EXPECT_TRUE(idle.rgba == plain) << "at the defaults nothing is drawn";

    // Active, but all but neutral: the scene goes through a target and back to the screen unshifted.
    e.contrastLevel = 0.5015f;
    const platform::Frame& through = DrawBegun();
    SaveShot(through, "fullscreen_neutral.png");
    int worst = 0;
    for (std::size_t i = 0; i < plain.size(); ++i)
        worst = std::max(worst, std::abs(int(through.rgba[i]) - int(plain[i])));
    EXPECT_LE(worst, 2) << "the picture through the effect";
    // The wall's upper and lower halves differ, so an upside-down picture would not pass.
    EXPECT_NE(At(through, 80, 60), At(through, 80, 180));
    EXPECT_NE(At(through, 80, 60), At(through, 240, 60));

    e.contrastLevel = 0.5f;
    e.saturationLevel = 0;
    const platform::Frame& grey = DrawBegun();
    SaveShot(grey, "fullscreen_grey.png");
    for (const auto& [x, y] : {std::pair{80, 60}, std::pair{240, 60}, std::pair{80, 180}, std::pair{240, 180}}) {
        const Rgb c = At(grey, x, y);
        EXPECT_NEAR(c[0], c[1], 2) << x << "," << y;
        EXPECT_NEAR(c[1], c[2], 2) << x << "," << y;
        EXPECT_GT(c[0], 20) << "grey, not black";
    }
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

TEST_F(GameShaderPixelTest, GlowMakesAHaloAroundTheBrightParts) {
    MAKE_OR_SKIP();
    render::GuiGfx_Set(lit->scene.env.Get());
    shader::RenderTarget_CreateAll();
    // A wall black but for a white block in its middle.
    std::vector<std::uint32_t> texels(8 * 8, 0xFF000000u);
    for (int y = 3; y < 5; ++y)
        for (int x = 3; x < 5; ++x) texels[std::size_t(y * 8 + x)] = 0xFFFFFFFFu;
    const int block = eng->CreateTex("block", v3d_DrvGfxTexProp::None, 8, 8, 1);
    eng->UpdateTex(block, -1, -1, 8, 8, 1, texels);
    const int id = lit->AddInst("wall", {0, 0, 0},
                                GameDef("basic", R"(passes { key_group 2 cull_mode "none"
        samplers { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { }
                   filter_mode_min "pick" filter_mode_mag "pick" }
        attr_channels { type "eng_attrchan_std.model_coords" param { layer 0 } } })")
                                    .Get(),
                                wall);
    lit->SetTexture(id, block);
    const std::string fx = "method_mask 1 key_group 30000 glow_method_paint 8 distort_method_paint 16 glow_pass " +
                           FxPass("fx_extract", {0}) + " streak_pass " + FxPass("fx_extract", {0}) + " distort_pass " +
                           FxPass("fx_distort", {0, 1}) + " passes " + FxPass("fx_copy", {0}) + FxPass("fx_blur", {0}) +
                           FxPass("fx_composite", {2, 1, 0});
    lit->AddInst("fullscreen", {0, 0, 0}, GameDef("fullscreen", fx).Get(), lit->scene.box.Get());
    // The block covers pixels 120 to 199 across and 90 to 149 down.
    const Rgb beside = At(DrawBegun(), 114, 120);
    EXPECT_EQ(beside, (Rgb{0, 0, 0}));
    base::Globals().effects.glowLevel = 1;
    base::Globals().effects.glowIterations = 3;
    const platform::Frame& glowing = DrawBegun();
    SaveShot(glowing, "fullscreen_glow.png");
    // A halo on every side, six pixels out, about as bright left and right, above and below (the
    // seeds' one-sided gap of two pixels leans it a little to the top left). It comes from the block's
    // brightness alone: the wall's pass writes no alpha, so it marks no light of a glow source.
    const int left = At(glowing, 114, 120)[0], right = At(glowing, 205, 120)[0];
    const int top = At(glowing, 160, 84)[0], bottom = At(glowing, 160, 155)[0];
    for (const int side : {left, right, top, bottom})
        EXPECT_GT(side, 30) << left << " " << right << " " << top << " " << bottom;
    EXPECT_LT(std::abs(left - right), 40);
    EXPECT_LT(std::abs(top - bottom), 40);
    EXPECT_EQ(At(glowing, 10, 10), (Rgb{0, 0, 0})) << "none far from it";
    EXPECT_EQ(At(glowing, 160, 120), (Rgb{255, 255, 255})) << "the block itself";
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

}  // namespace

namespace {

const v3d_CUtilQuat<float> kHalfTurnY = v3d_CUtilQuat<float>::FromAxisAngle({0, 1, 0}, 3.14159265f);

TEST_F(GameShaderPixelTest, AMirrorShowsAnObjectBehindTheCamera) {
    MAKE_OR_SKIP();
    render::GuiGfx_Set(lit->scene.env.Get());
    shader::RenderTarget_CreateAll();
    // The mirror: 6 by 4 at depth 10, turned to face the camera, painting the given texture at the given
    // projective coordinates.
    const std::string mirror = R"(key_group 0 max_recursion 1 coeff -1.0 method_paint 1 child_type "basic"
        child_param { passes { key_group 2 cull_mode "none"
            samplers { tex_channel_type "eng_texchan_std.given_tex" tex_channel_param { index 0 }
                       wrap_mode_x "clamp" wrap_mode_y "clamp" filter_mode_min "pick" filter_mode_mag "pick" }
            attr_channels { type "eng_attrchan_std.given_attr" param { index 0 } } } })";
    v3d_CEngModel* glass = lit->AddModel("glass.smr", WallSource(-3, -2, 3, 2, 0));
    // The game's factory makes the child too.
    v3d_CUtilPtr<v3d_CEngShaderDef> optics;
    factory->CreateDef(optics, "scene.sdr", "", "optics_tex_size", factory.Get(), SceneChunk(mirror).Get());
    ASSERT_TRUE(optics);
    shaders.push_back(optics);
    lit->AddInst("mirror", {0, 0, 10}, optics.Get(), glass);
    lit->scene.positions.back()->SetTransf({{0, 0, 10}, kHalfTurnY});
    // Behind the camera, 5 back, 3 to the right and 2 down: a red square facing the mirror.
    v3d_CEngModel* square = lit->AddModel("square.smr", WallSource(-1, -1, 1, 1, 0));
    lit->AddInst(
        "red", {3, 2, -5},
        GameDef("basic", R"(passes { key_group 2 cull_mode "none" color 1. 0. 0. samplers attr_channels })").Get(),
        square);
    v3d_CEngViewRec view = lit->renderCtx->GetView();
    view.opticsAllowed = true;
    lit->renderCtx->SetView(view);
    const platform::Frame& frame = DrawBegun();
    SaveShot(frame, "game_optics_mirror.png");
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    // The square's image lies 25 deep at (3, 2): 0.12 of the half width right of the centre and
    // 0.08 / 0.75 of the half height below it, about 6 pixels to each side.
    const int redX = static_cast<int>((1 + 3.0f / 25) * 0.5f * kWidth);
    const int redY = static_cast<int>((1 + 2.0f / 25 / 0.75f) * 0.5f * kHeight);
    EXPECT_EQ(At(frame, redX, redY), (Rgb{255, 0, 0})) << "red seen in the mirror";
    EXPECT_EQ(At(frame, redX + 12, redY), (Rgb{0, 0, 0})) << "beside it the mirror's cleared target";
    EXPECT_EQ(At(frame, redX, kHeight - redY), (Rgb{0, 0, 0})) << "the target is not read upside down";
    EXPECT_EQ(At(frame, kWidth - redX, redY), (Rgb{0, 0, 0})) << "nor mirrored sideways twice";
    // Without optics the mirror shows no reflection.
    view.opticsAllowed = false;
    lit->renderCtx->SetView(view);
    EXPECT_NE(At(DrawBegun(), redX, redY), (Rgb{255, 0, 0}));
}

}  // namespace
