// The mirror and the particles in pixels: whole renders through the Direct3D driver on an offscreen
// window, read back from the presented frame. The pictures are written as PNG files when the
// environment names a folder for them (VORAK_SHOT_DIR).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "drv/d3d/paint_fixture.h"
#include "eng/special/special_scene.h"
#include "frm/eng/render/render_begin.h"
#include "support/png_file.h"

namespace {

using Transf = v3d_CUtilTranslQuat<float>;

const v3d_CUtilQuat<float> kHalfTurnY = v3d_CUtilQuat<float>::FromAxisAngle({0, 1, 0}, std::numbers::pi_v<float>);

void SaveShot(const platform::Frame& frame, const char* name) {
    const char* dir = std::getenv("VORAK_SHOT_DIR");
    if (dir == nullptr || *dir == 0) return;
    std::filesystem::create_directories(dir);
    WritePngFile(std::filesystem::path(dir) / name, frame.width, frame.height, frame.rgba);
}

// ---- the fixture

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class SpecialPixelTest : public PaintTest {
protected:
    void TearDown() override {
        world.reset();
        PaintTest::TearDown();
    }

    bool MakeWorld() {
        if (!Make(kWidth, kHeight)) return false;
        world = std::make_unique<SpecialScene>(eng.Get(), rec);
        return true;
    }

    /// One frame of the scene, cleared to the colour, presented.
    const platform::Frame& Frame(bool opticsAllowed = true, const v3d_CUtilVec4<float>& clear = {0, 0, 1, 1}) {
        v3d_CEngViewRec view = MakeView();
        view.opticsAllowed = opticsAllowed;
        v3d_CEngUtilStdRenderBeginMain begin(eng.Get(), 0, clear, 1, 0);
        world->Render(view, 1, &begin);
        eng->EndRender();
        return ctx->GetWindow()->GetPresentedFrame();
    }

    static Rgba At(const platform::Frame& frame, int x, int y) {
        const std::size_t at = (std::size_t(y) * std::size_t(frame.width) + std::size_t(x)) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2], frame.rgba[at + 3]};
    }
    static bool Near(const Rgba& a, const Rgba& b, int tolerance = 8) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > tolerance) return false;
        return true;
    }

    /// A one-coloured quad facing +z (world), seen only in the mirror, from the test paint shader.
    void AddColouredQuad(const std::string& name, const Transf& at, const char* colour, float half) {
        defs.push_back(world->Def("test|paint", std::string("passes { method_mask 1 key_group 2 color ") + colour +
                                                    " samplers attr_channels }"));
        world->Add(name, at, defs.back().Get(), FacingQuad(half, half));
    }

    std::unique_ptr<SpecialScene> world;
    std::vector<v3d_CUtilPtr<v3d_CEngShaderDef>> defs;
};

#define MAKE_WORLD_OR_SKIP() \
    if (!MakeWorld()) GTEST_SKIP() << "no OpenGL device can be made here"

TEST_F(SpecialPixelTest, AMirrorShowsWhatIsBehindTheCameraWithItsCulling) {
    MAKE_WORLD_OR_SKIP();
    // The mirror: 8 by 6 at depth 10, facing the camera, painting its texture at the projected coordinates.
    defs.push_back(world->Def("eng_shader_special|optics_tex", R"(key_group 0 child_type "test|paint"
        child_param { passes { method_mask 1 key_group 2 cull_mode "none"
            samplers { tex_channel_type "test.jobtex" tex_channel_param { index 0 }
                       wrap_mode_x "clamp" wrap_mode_y "clamp" filter_mode_min "pick" filter_mode_mag "pick" }
            attr_channels { type "test.jobattr" param { index 0 } } } }
        max_recursion 1 coeff -1.0 method_paint 1)"));
    ASSERT_TRUE(defs.back());
    world->Add("mirror", {{0, 0, 10}, kHalfTurnY}, defs.back().Get(), FacingQuad(4, 3));
    // Behind the camera: red at x = 3 facing the mirror, green at x = -3 turned away from it.
    AddColouredQuad("red", {{3, 0, -5}, kHalfTurnY}, "1.0 0.0 0.0", 1);
    AddColouredQuad("green", {{-3, 0, -5}, {0, 0, 0, 1}}, "0.0 1.0 0.0", 1);

    const platform::Frame& frame = Frame();
    SaveShot(frame, "effects_mirror.png");
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    // The red quad's image lies 25 deep at x = 3: 0.12 of the half width right of the centre; its half
    // size 1 / 25 of it, 6 pixels.
    const int redX = static_cast<int>((1 + 3.0f / 25) * 0.5f * kWidth);
    const int greenX = static_cast<int>((1 - 3.0f / 25) * 0.5f * kWidth);
    EXPECT_TRUE(Near(At(frame, redX, kHeight / 2), {255, 0, 0, 255})) << "red seen in the mirror";
    EXPECT_TRUE(Near(At(frame, redX + 9, kHeight / 2), {0, 0, 0, 255})) << "beside it the mirror's empty texture";
    EXPECT_TRUE(Near(At(frame, greenX, kHeight / 2), {0, 0, 0, 255})) << "the turned-away quad is culled";
    EXPECT_TRUE(Near(At(frame, 10, 10), {0, 0, 255, 255})) << "outside the mirror the main target's clear colour";
    // Nothing of them is seen directly: without optics the mirror shows no reflection.
    const platform::Frame& plain = Frame(false);
    EXPECT_FALSE(Near(At(plain, redX, kHeight / 2), {255, 0, 0, 255}));
}

TEST_F(SpecialPixelTest, ParticlesAppearAlongTheirPathInTheColoursOfTheTable) {
    MAKE_WORLD_OR_SKIP();
    // A white sprite texture, and a table of red, green and blue.
    const int white = eng->CreateTex("sprite", v3d_DrvGfxTexProp::Comp4, 4, 4, 1);
    ASSERT_NE(white, 0);
    const std::vector<std::uint32_t> pixels(16, 0xFFFFFFFFu);
    eng->UpdateTex(white, -1, -1, 4, 4, 1, pixels);
    world->env->texFactory = new FixedTexFactory;
    world->env->texFactory->texId = white;
    world->env->files->files["table.bmp"] = {3, 1, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    auto def = world->Def("eng_shader_special|partic", R"(key_group 4 depth_test "always" depth_write 0
        blend_mode_src "one" blend_mode_dest "zero" anim_slot 0 anim_vel 0.0 color_tex "table.bmp"
        partic_tex "sprite" size 0.3 color 1.0 1.0 1.0 alpha 1.0 asynch 0 move_enable 1 move_normal 0.0
        move_delta 0.0 -2.0 0.0 move_curve 0.0 0.0 0.0 move_vari 0.0 0.0 0.0 move_disturb 0.0 0.0 0.0
        fade_in_end 0.0 fade_out_start 1.0 disturb_vel 0.0 flicker_amp 0.0 flicker_vel 0.0)");
    ASSERT_TRUE(def);
    // Three triangles at x = -2, 0, 2, with u = 0, 0.3, 1: columns 0, 1 and 2 of the table.
    CoordMesh mesh;
    const float us[3] = {0, 0.3f, 1};
    for (int k = 0; k < 3; ++k) {
        const float x = 2.0f * static_cast<float>(k - 1);
        mesh.AddTriangle({x - 0.1f, -0.1f, 0}, {x + 0.2f, -0.1f, 0}, {x - 0.1f, 0.2f, 0}, {0, 0, -1}, {us[k], 0.5f});
    }
    v3d_CUtilPtr<CoordModelDef> model = new CoordModelDef(mesh, {0, -1, 0}, {3, 2, 1});
    world->models.push_back(model);
    const int id = world->AddWithModel("sparks", {{0, 0, 10}, {0, 0, 0, 1}}, def.Get(), model.Get());
    v3d_CUtilPtr<v3d_CEngMode> phase = world->scene.state->NewMode("scene", "phase");
    phase->SetEnable(true);
    phase->JumpPhase(0.5f);
    world->scene.Inst(id).SetAnimModeAt(0, phase.Get());

    const platform::Frame& frame = Frame(true, {0.1f, 0.1f, 0.1f, 1});
    SaveShot(frame, "effects_particles.png");
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    // Phase 0.5: half of (0, -2, 0) from the centroids, at y = -1 and x = -2, 0, 2, depth 10; none at y = 0.
    const Rgba colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    const int y = static_cast<int>((1 - 1 / 7.5f) * 0.5f * kHeight);
    for (int k = 0; k < 3; ++k) {
        const int x = static_cast<int>((1 + 0.2f * static_cast<float>(k - 1)) * 0.5f * kWidth);
        EXPECT_TRUE(Near(At(frame, x, y), colours[k])) << k;
        EXPECT_TRUE(Near(At(frame, x, kHeight / 2), {26, 26, 26, 255})) << k;
    }
}

TEST_F(SpecialPixelTest, ARectTintsTheScreenOnlyFromInsideAndABillboardTurnsToTheCamera) {
    MAKE_WORLD_OR_SKIP();
    // The rectangle's pass keeps the default culling: its quad must face the screen.
    defs.push_back(world->Def("eng_shader_special|rect",
                              "passes { method_mask 1 key_group 30 color 1.0 0.0 0.0 samplers attr_channels }"));
    const int tint =
        world->Add("tint", {{0, 0, 0}, {0, 0, 0, 1}}, defs.back().Get(), TestMesh::Box({-2, -2, -2}, {2, 2, 2}));
    // A green square turned edge-on to the camera: only its turn towards the camera shows it.
    defs.push_back(world->Def("eng_shader_special|billboard",
                              "child_type \"test|paint\" child_param { passes { method_mask 1 key_group 2"
                              " color 0.0 1.0 0.0 samplers attr_channels } }"));
    world->Add("board", {{0, 0, 10}, Turn({0, 1, 0}, std::numbers::pi_v<float> / 2)}, defs.back().Get(),
               FacingQuad(1, 1));

    const platform::Frame& inside = Frame();
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    EXPECT_TRUE(Near(At(inside, 10, 10), {255, 0, 0, 255})) << "tinted";
    EXPECT_TRUE(Near(At(inside, kWidth - 10, kHeight - 10), {255, 0, 0, 255})) << "tinted";

    world->scene.Inst(tint).GetPos()->SetTransf({{0, 0, 50}, {0, 0, 0, 1}});
    const platform::Frame& outside = Frame();
    EXPECT_TRUE(Near(At(outside, 10, 10), {0, 0, 255, 255})) << "not tinted from outside";
    EXPECT_TRUE(Near(At(outside, kWidth / 2, kHeight / 2), {0, 255, 0, 255})) << "the billboard faces the camera";
}

TEST_F(SpecialPixelTest, AGlowBehindAWallFadesAtItsSpeedAtAnyFrameRate) {
    MAKE_WORLD_OR_SKIP();
    const int white = eng->CreateTex("flare", v3d_DrvGfxTexProp::Comp4, 4, 4, 1);
    ASSERT_NE(white, 0);
    eng->UpdateTex(white, -1, -1, 4, 4, 1, std::vector<std::uint32_t>(16, 0xFFFFFFFFu));
    world->env->texFactory = new FixedTexFactory;
    world->env->texFactory->texId = white;
    defs.push_back(
        world->Def("eng_shader_special|glow",
                   "child_type \"test|paint\" child_param { passes vectors 0.0 0.0 20.0 1.0 1.0 1.0 1.0 0.0 }"
                   " key_group 9 fade_vel 2.0 visib_test_freq 1 size 0.1 tex \"flare\""));
    world->Add("glow", {{0, 0, 20}, {0, 0, 0, 1}}, defs.back().Get(),
               TestMesh::Box({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}));
    defs.push_back(
        world->Def("test|paint", "passes { method_mask 1 key_group 2 color 0.0 0.0 0.0 samplers attr_channels }"));
    const int wall =
        world->Add("wall", {{60, 0, 10}, {0, 0, 0, 1}}, defs.back().Get(), TestMesh::Box({-3, -3, -1}, {3, 3, 1}));
    const auto red = [&](double dt) {
        world->scene.state->AdvanceTime(static_cast<float>(dt));
        return At(Frame(), kWidth / 2, kHeight / 2)[0];
    };
    for (const double step : {0.1, 0.02}) {
        world->scene.Inst(wall).GetPos()->SetTransf({{60, 0, 10}, {0, 0, 0, 1}});
        for (int i = 0; i < 200 && red(step) < 255; ++i) {
        }
        ASSERT_EQ(red(step), 255) << step;
        // Behind the wall: 2 per second down, over 0.3 seconds.
        world->scene.Inst(wall).GetPos()->SetTransf({{0, 0, 10}, {0, 0, 0, 1}});
        int last = 255;
        for (int i = 0; i < static_cast<int>(std::lround(0.3 / step)); ++i) last = red(step);
        EXPECT_NEAR(last, 0.4 * 255, 3) << step;
    }
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

}  // namespace
