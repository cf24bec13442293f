// The special shader types in whole renders: the module's factory, fog and screen rectangles only with
// the camera inside, billboards facing the camera, particles in one draw, glows fading by time, over
// the real engine state and render context and the recording driver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "eng/special/module.h"
#include "eng/special/special_scene.h"

namespace {

using Transf = v3d_CUtilTranslQuat<float>;

Transf At(float x, float y, float z, v3d_CUtilQuat<float> q = {0, 0, 0, 1}) {
    return {{x, y, z}, q};
}

CoordMesh TestMeshToCoords(const TestMesh& mesh) {
    CoordMesh out;
    out.points = mesh.points;
    out.indices = mesh.indices;
    out.normals.resize(mesh.points.size());
    out.coords.resize(mesh.points.size());
    return out;
}

class SpecialSceneTest : public ::testing::Test {
protected:
    SpecialSceneTest() : gfx(new GfxRecorder), world(gfx.Get(), msgs) { PaintedTransforms().clear(); }

    void Render(const v3d_CEngViewRec& view = MakeView()) {
        gfx->calls.clear();
        world.Render(view);
    }
    std::size_t Count(std::string_view prefix) const { return gfx->CallsStartingWith(prefix).size(); }

    MsgRecorder msgs;
    v3d_CUtilPtr<GfxRecorder> gfx;
    SpecialScene world;
};

TEST_F(SpecialSceneTest, TheModuleMakesItsSixTypesAndReportsOthers) {
    EXPECT_EQ(v3d_EngShaderSpecialEntry("another tag"), nullptr);
    v3d_CCompModuleEntry* entry = v3d_EngShaderSpecialEntry(v3d_CompBuildTag);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(dynamic_cast<v3d_CCompTableModule*>(entry), nullptr);
    EXPECT_EQ(entry->GetModuleName(), "eng_shader_special");
    const v3d_CUtilPtr<v3d_CCompFactory> comps = entry->CreateFactory(msgs.Handler(), "here", nullptr, 0);
    ASSERT_TRUE(comps);
    EXPECT_NE(dynamic_cast<v3d_CCompTableFactory*>(comps.Get()), nullptr);
    const v3d_CUtilPtr<v3d_CCompObj> made = comps->Create(msgs.Handler(), "here", "shaderfactory", v3d_CompBuildKey);
    EXPECT_NE(dynamic_cast<v3d_CEngShaderSpecialShaderFactory*>(made.Get()), nullptr);

    const char* kinds[][2] = {
        {"rect", "passes { method_mask 1 key_group 1 samplers attr_channels }"},
        {"billboard", "child_type \"test|paint\" child_param { passes } axial 1"},
        {"atmosph", "key_group 0 color 1.0 1.0 1.0"},
        {"partic",
         "key_group 0 blend_mode_src \"one\" blend_mode_dest \"one\" anim_slot -1 anim_vel 0.0 color_tex \"\""
         " partic_tex \"\" size 1.0 color 1.0 1.0 1.0 alpha 1.0 asynch 0 move_enable 0 move_normal 0.0"
         " move_delta 0.0 0.0 0.0 move_curve 0.0 0.0 0.0 move_vari 0.0 0.0 0.0 move_disturb 0.0 0.0 0.0"
         " fade_in_end 0.0 fade_out_start 1.0 disturb_vel 0.0 flicker_amp 0.0 flicker_vel 0.0"},
        {"glow", "child_type \"test|paint\" child_param { passes } key_group 0 fade_vel 1.0 size 1.0 tex \"\""},
        {"optics_tex",
         "key_group 0 child_type \"test|paint\" child_param { passes } max_recursion 1 coeff -1.0"
         " method_paint 1"},
    };
    for (const auto& kind : kinds) {
        msgs.errors.clear();
        EXPECT_NE(world.Def(std::string("eng_shader_special|") + kind[0], kind[1]), nullptr) << kind[0];
        EXPECT_TRUE(msgs.errors.empty()) << kind[0] << ": " << msgs.LastCode().View();
    }
    msgs.errors.clear();
    EXPECT_EQ(world.Def("eng_shader_special|sparkle", ""), nullptr);
    EXPECT_EQ(ErrorLines(msgs),
              (std::vector<std::string>{"eng/interf/eng_shader.unknown_shader: test.sdr|1,1 | sparkle"}));
}

TEST_F(SpecialSceneTest, AtmosphereFogsOnlyWhileTheCameraIsInsideAndBlendsBySize) {
    const auto red = world.Def("eng_shader_special|atmosph", "key_group 0 color 1.0 0.0 0.0 density 0.2");
    const auto blue = world.Def("eng_shader_special|atmosph", "key_group 0 color 0.0 0.0 1.0 density 0.6 border 2.0");
    // The red volume holds the camera 5 deep; the blue one 3 deep, beyond its border.
    world.Add("red", At(0, 0, 0), red.Get(), TestMesh::Box({-5, -5, -5}, {5, 5, 5}));
    const int blueId = world.Add("blue", At(0, 0, 0), blue.Get(), TestMesh::Box({-3, -4, -4}, {4, 4, 4}));
    Render();
    ASSERT_FALSE(gfx->CallsStartingWith("SetFog(").empty());
    EXPECT_EQ(gfx->CallsStartingWith("SetFog(").back(), "SetFog(0.6, (0.25 0 0.75))");

    // One deep into the blue volume, half its border: density 0.3, so a third of the way from red to blue.
    world.scene.Inst(blueId).GetPos()->SetTransf(At(-3, 0, 0));
    Render();
    ASSERT_FALSE(gfx->CallsStartingWith("SetFog(").empty());
    const std::string last = gfx->CallsStartingWith("SetFog(").back();
    EXPECT_TRUE(last.starts_with("SetFog(0.3, (0.4")) << last;
    EXPECT_TRUE(last.ends_with(" 0 0.6))")) << last;

    // Outside both: no fog from them.
    v3d_CEngViewRec outside = MakeView();
    outside.camera.t = {0, 0, -40};
    outside.eyePoint = outside.camera.t;
    Render(outside);
    EXPECT_TRUE(gfx->CallsStartingWith("SetFog(").empty());
}

TEST_F(SpecialSceneTest, AVolumeMeshWithoutPointsGivesNoFog) {
    v3d_CUtilPtr<CoordModelDef> model =
        new CoordModelDef(TestMeshToCoords(TestMesh::Box({-5, -5, -5}, {5, 5, 5})), {0, 0, 0}, {5, 5, 5});
    model->withoutPoints = true;
    world.models.push_back(model);
    world.AddWithModel("gone", At(0, 0, 0),
                       world.Def("eng_shader_special|atmosph", "key_group 0 color 1.0 0.0 0.0 density 1.0").Get(),
                       model.Get());
    Render();
    EXPECT_TRUE(gfx->CallsStartingWith("SetFog(").empty());
}

TEST_F(SpecialSceneTest, ARectDrawsAScreenQuadOnlyWhileTheCameraIsInside) {
    const auto rect = world.Def("eng_shader_special|rect", R"(passes
        { method_mask 1 key_group 7 cull_mode "none" samplers attr_channels }
        { method_mask 2 key_group 8 samplers attr_channels })");
    const int id = world.Add("tint", At(0, 0, 0), rect.Get(), TestMesh::Box({-2, -2, -2}, {2, 2, 2}));
    Render();
    // Only the pass of the view port's method, on the four corners of the screen.
    ASSERT_EQ(Count("Paint("), 1u);
    EXPECT_NE(gfx->CallsStartingWith("Paint(")[0].find("vtx=0+4 idx=0+6"), std::string::npos)
        << gfx->CallsStartingWith("Paint(")[0];
    EXPECT_EQ(Count("ResetTransf(0, 0)"), 1u) << "identity projection for the quad";

    world.scene.Inst(id).GetPos()->SetTransf(At(0, 0, 20));
    Render();
    EXPECT_EQ(Count("Paint("), 0u);
}

TEST_F(SpecialSceneTest, BillboardsFaceTheCameraAndAreNotCulledWhenTurned) {
    const auto board = world.Def("eng_shader_special|billboard",
                                 "child_type \"test|paint\" child_param { passes { method_mask 1 key_group 2"
                                 " samplers attr_channels } }");
    // A strip off the model's centre: turned half round, its own bound would lie left of the view; facing
    // the camera it stands in the middle.
    TestMesh strip;
    strip.AddQuad({3, -0.1f, 0}, {3, 0.1f, 0}, {4, 0.1f, 0}, {4, -0.1f, 0});
    world.Add("strip", At(-3.5f, 0, 5, Turn({0, 1, 0}, 3.14159265f)), board.Get(), strip);
    Render();
    ASSERT_EQ(PaintedTransforms().size(), 1u);
    const Transf& drawn = PaintedTransforms()[0];
    EXPECT_NEAR(drawn.q.x, 0, 1e-6f);
    EXPECT_NEAR(drawn.q.y, 0, 1e-6f);
    EXPECT_NEAR(drawn.q.z, 0, 1e-6f);
    EXPECT_NEAR(drawn.q.w, 1, 1e-5f);
    EXPECT_NEAR(drawn.TransformPoint({3.5f, 0, 0}).x, 0, 1e-4f);
}

/// Ten triangles along x, each with its centroid at (k, 0, 0) and texture coordinate (k / 10, 0).
CoordMesh Triangles(int count) {
    CoordMesh mesh;
    for (int k = 0; k < count; ++k) {
        const float x = static_cast<float>(k);
        mesh.AddTriangle({x - 0.1f, -0.1f, 0}, {x + 0.2f, -0.1f, 0}, {x - 0.1f, 0.2f, 0}, {0, 0, -1},
                         {x / static_cast<float>(count), 0});
    }
    return mesh;
}

/// The centre and colour of each quad of the last particle draw.
struct Sprites {
    std::vector<Vec3> centres;
    std::vector<v3d_CUtilVec4<float>> colours;
};

class ParticleTest : public SpecialSceneTest {
protected:
    ParticleTest() {
        gfx->onPaint = [this](const v3d_CDrvGfxDrawRec* rec, int) {
            if (rec == nullptr) return;
            drawn = {};
            const Vec3* positions = nullptr;
            const v3d_CUtilVec4<float>* colours = nullptr;
            for (const v3d_CDrvGfxStream& s : rec->streams) {
                if (s.semantic == v3d_DrvGfxSemantic::Position) positions = static_cast<const Vec3*>(s.data);
                if (s.semantic == v3d_DrvGfxSemantic::Color) colours = static_cast<const v3d_CUtilVec4<float>*>(s.data);
            }
            for (int q = 0; positions != nullptr && 4 * q + 3 < rec->vertexArrayLength; ++q) {
                const Vec3* p = positions + 4 * q;
                drawn.centres.push_back((p[0] + p[1] + p[2] + p[3]) * 0.25f);
                if (colours != nullptr) drawn.colours.push_back(colours[4 * q]);
            }
        };
    }

    int AddParticles(std::string_view extra, int count = 10) {
        const std::string params =
            "key_group 4 blend_mode_src \"one\" blend_mode_dest \"one\" anim_slot 0 anim_vel 0.0"
            " color_tex \"table.bmp\" partic_tex \"\" size 0.5 color 1.0 1.0 1.0 alpha 1.0 fade_in_end 0.0"
            " fade_out_start 1.0 " +
            std::string(extra);
        def = world.Def("eng_shader_special|partic", params);
        model = new CoordModelDef(Triangles(count), {4.5f, 0, 0}, {5, 1, 1});
        world.models.push_back(model);
        const int id = world.AddWithModel("sparks", At(0, 0, 10), def.Get(), model.Get());
        mode = world.scene.state->NewMode("scene", "phase");
        mode->SetEnable(true);
        world.scene.Inst(id).SetAnimModeAt(0, mode.Get());
        return id;
    }

    v3d_CUtilPtr<v3d_CEngShaderDef> def;
    v3d_CUtilPtr<CoordModelDef> model;
    v3d_CUtilPtr<v3d_CEngMode> mode;
    Sprites drawn;
};

TEST_F(ParticleTest, EqualPhasesDrawEqualParticlesInOneDraw) {
    AddParticles(
        "move_enable 1 move_normal 0.0 move_delta 2.0 0.0 0.0 move_curve 0.0 0.0 0.0 move_vari 1.0 1.0 1.0"
        " move_disturb 0.5 0.5 0.5 disturb_vel 3.0 asynch 2 flicker_amp 0.5 flicker_vel 2.0");
    mode->JumpPhase(0.3f);
    Render();
    EXPECT_EQ(Count("Paint("), 1u);
    const Sprites first = drawn;
    ASSERT_EQ(first.centres.size(), 10u);
    Render();
    ASSERT_EQ(drawn.centres.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(drawn.centres[i], first.centres[i]) << i;
    mode->JumpPhase(0.6f);
    Render();
    EXPECT_NE(drawn.centres[0], first.centres[0]);
}

TEST_F(ParticleTest, ParticlesFollowThePathAndTheColourTable) {
    // Two pixels: red, then green (bytes red, green, blue, alpha).
    world.env->files->files["table.bmp"] = {2, 1, 255, 0, 0, 255, 0, 255, 0, 255};
    AddParticles(
        "move_enable 1 move_delta 2.0 0.0 0.0 move_curve 0.0 4.0 0.0 move_normal 3.0 move_vari 0.0 0.0 0.0"
        " move_disturb 0.0 0.0 0.0 asynch 0 disturb_vel 0.0 flicker_amp 0.0 flicker_vel 0.0");
    // Rebuilt with the table now there.
    mode->JumpPhase(0.5f);
    Render();
    ASSERT_EQ(drawn.centres.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        // centroid (k, 0, 0) + (2, 0, 0) 0.5 + normal (0, 0, -1) 3 x 0.5 + (0, 4, 0) 0.25, then 10 along z.
        const Vec3 expected{k + 1.0f, 1.0f, 10 - 1.5f};
        EXPECT_NEAR(drawn.centres[k].x, expected.x, 1e-4f) << k;
        EXPECT_NEAR(drawn.centres[k].y, expected.y, 1e-4f) << k;
        EXPECT_NEAR(drawn.centres[k].z, expected.z, 1e-4f) << k;
        // u = k / 10: column round(2u) is 0 below 0.25 and 1 above.
        const bool green = k >= 3;
        EXPECT_EQ(drawn.colours[k].x, green ? 0.0f : 1.0f) << k;
        EXPECT_EQ(drawn.colours[k].y, green ? 1.0f : 0.0f) << k;
    }
}

TEST_F(ParticleTest, AMeshWithoutPointsDrawsNoParticles) {
    AddParticles(
        "move_enable 0 move_normal 0.0 move_delta 0.0 0.0 0.0 move_curve 0.0 0.0 0.0 move_vari 0.0 0.0 0.0"
        " move_disturb 0.0 0.0 0.0 asynch 0 disturb_vel 0.0 flicker_amp 0.0 flicker_vel 0.0");
    model->withoutPoints = true;
    Render();
    EXPECT_EQ(Count("Paint("), 0u);
}

class GlowTest : public SpecialSceneTest {
protected:
    /// A glow at (0, 0, 20) of the colour (1, 0.5, 0 unless given), and a wall that can be moved between
    /// it and the camera.
    void Build(std::string_view extra, std::string_view colour = "1.0 0.5 0.0") {
        def =
            world.Def("eng_shader_special|glow",
                      "child_type \"test|paint\" child_param { passes vectors 0.0 0.0 20.0 1.0 " + std::string(colour) +
                          " 0.0 }"
                          " key_group 9 size 0.1 tex \"\" " +
                          std::string(extra));
        glowId = world.Add("glow", At(0, 0, 20), def.Get(), TestMesh::Box({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}));
        wall = world.scene.MakeShader();
        wallId = world.scene.AddInstAt("wall", 0, 0, 500, wall);
        gfx->onPaint = [this](const v3d_CDrvGfxDrawRec* rec, int) {
            for (const v3d_CDrvGfxStream& s : rec->streams)
                if (s.semantic == v3d_DrvGfxSemantic::Color) {
                    red = static_cast<const v3d_CUtilVec4<float>*>(s.data)->x;
                    green = static_cast<const v3d_CUtilVec4<float>*>(s.data)->y;
                }
        };
    }
    /// The flare's red after a frame dt seconds after the last.
    float Frame(double dt) {
        world.scene.state->AdvanceTime(static_cast<float>(dt));
        red = 0;
        Render();
        return red;
    }

    v3d_CUtilPtr<v3d_CEngShaderDef> def;
    v3d_CEngShader* wall = nullptr;
    int glowId = 0;
    int wallId = 0;
    float red = 0;
    float green = 0;
};

/// A texture matrix that another pass may leave on a stage.
v3d_CUtilMat4x4<float> Doubling() {
    v3d_CUtilMat4x4<float> m = v3d_CUtilMat4x4<float>::Identity();
    m.At(0, 0) = 2;
    m.At(1, 1) = 2;
    return m;
}

/// Whether stage 0's texture matrix was last reset, not set, before the last draw.
bool TexMatrixResetBeforeLastPaint(const std::vector<std::string>& calls) {
    std::size_t paint = calls.size();
    for (std::size_t i = calls.size(); i-- > 0;) {
        if (calls[i].starts_with("Paint(")) {
            paint = i;
            break;
        }
    }
    for (std::size_t i = paint; i-- > 0;) {
        if (calls[i].starts_with("ResetTransf(2, 0)")) return true;
        if (calls[i].starts_with("SetTransf(2, 0")) return false;
    }
    return false;
}

TEST_F(GlowTest, AGlowBehindAWallFadesAtItsSpeedAtAnyFrameRate) {
    Build("visib_test_freq 1 fade_vel 2.0");
    // The wall moves in front of it: two per second down, measured over 0.3 seconds in steps of 0.1 or 0.02.
    for (const double step : {0.1, 0.02}) {
        world.scene.Inst(wallId).GetPos()->SetTransf(At(0, 0, 500));
        while (Frame(step) < 1.0f) {
        }
        world.scene.Inst(wallId).GetPos()->SetTransf(At(0, 0, 10));
        float fade = 1;
        for (int i = 0; i < static_cast<int>(std::lround(0.3 / step)); ++i) fade = Frame(step);
        EXPECT_NEAR(fade, 0.4f, 1e-3f) << step;
    }
    // Until it is gone.
    for (int i = 0; i < 20; ++i) Frame(0.1);
    EXPECT_EQ(Frame(0.1), 0.0f);
}

TEST_F(GlowTest, AZeroCountdownStillTestsAgain) {
    // With one frame between tests every frame tests: a countdown of 0 must not stop it.
    Build("visib_test_freq 1 fade_vel 0.0");
    EXPECT_EQ(Frame(0.1), 1.0f);
    world.scene.Inst(wallId).GetPos()->SetTransf(At(0, 0, 10));
    EXPECT_EQ(Frame(0.1), 0.0f);
    world.scene.Inst(wallId).GetPos()->SetTransf(At(0, 0, 500));
    EXPECT_EQ(Frame(0.1), 1.0f);
}

TEST_F(GlowTest, OneGlowPerRenderIsTestedWhenNoFrequencyIsGiven) {
    Build("fade_vel 0.0");
    // The only glow waits one render (the chosen id starts at 0), is tested in the next and stays visible.
    EXPECT_EQ(Frame(0.1), 0.0f);
    EXPECT_EQ(Frame(0.1), 1.0f);
    EXPECT_EQ(Frame(0.1), 1.0f);
}

TEST_F(GlowTest, GlowsDrawWithTheViewsDepthBiasAndAWhiteMaterial) {
    // Nothing else in these scenes sets the view's bias or a material colour: only the flare can.
    Build("visib_test_freq 1 fade_vel 0.0");
    v3d_CEngViewRec view = MakeView();
    view.depthBias = 3;
    world.scene.state->AdvanceTime(0.1f);
    Render(view);
    Render(view);
    ASSERT_GT(Count("Paint("), 0u);
    EXPECT_GT(Count("SetDepthBias(3)"), 0u);
    EXPECT_GT(Count("SetMaterialColor((1 1 1 1))"), 0u);
}

TEST_F(GlowTest, AFlareBrighterThanWhiteKeepsItsHueAndItsOwnCoordinates) {
    // A light's colour of (2, 1, 0) is an orange flare of (1, 0.5, 0), not one whose red wraps round.
    Build("visib_test_freq 1 fade_vel 0.0", "2.0 1.0 0.0");
    // A texture matrix another pass left on stage 0, as a mirror's projective one.
    gfx->SetTransf(v3d_DrvGfxTransf::TexCoord, 0, Doubling());
    world.scene.state->AdvanceTime(0.1f);
    EXPECT_EQ(Frame(0.1), 1.0f);
    EXPECT_EQ(green, 0.5f);
    EXPECT_TRUE(TexMatrixResetBeforeLastPaint(gfx->calls));
}

TEST_F(ParticleTest, ParticlesDrawWithTheirOwnCoordinatesWhateverTextureMatrixWasLeft) {
    AddParticles(
        "move_enable 0 move_normal 0.0 move_delta 0.0 0.0 0.0 move_curve 0.0 0.0 0.0 move_vari 0.0 0.0 0.0"
        " move_disturb 0.0 0.0 0.0 asynch 0 disturb_vel 0.0 flicker_amp 0.0 flicker_vel 0.0");
    gfx->SetTransf(v3d_DrvGfxTransf::TexCoord, 0, Doubling());
    Render();
    ASSERT_EQ(Count("Paint("), 1u);
    EXPECT_TRUE(TexMatrixResetBeforeLastPaint(gfx->calls));
}

TEST_F(ParticleTest, ParticlesDrawWithTheViewsDepthBias) {
    AddParticles(
        "move_enable 0 move_normal 0.0 move_delta 0.0 0.0 0.0 move_curve 0.0 0.0 0.0 move_vari 0.0 0.0 0.0"
        " move_disturb 0.0 0.0 0.0 asynch 0 disturb_vel 0.0 flicker_amp 0.0 flicker_vel 0.0");
    v3d_CEngViewRec view = MakeView();
    view.depthBias = 3;
    Render(view);
    ASSERT_EQ(Count("Paint("), 1u);
    EXPECT_EQ(Count("SetDepthBias(3)"), 1u);
}

TEST_F(SpecialSceneTest, WrappersWhoseChildCannotBeMadeGoOnWithoutIt) {
    const char* wrappers[][2] = {
        {"billboard", "child_type \"test|none\" child_param { }"},
        {"glow", "child_type \"test|none\" child_param { } key_group 0 fade_vel 0.0 size 1.0 tex \"\""},
        {"optics_tex",
         "key_group 0 child_type \"test|none\" child_param { } max_recursion 1 coeff -1.0 method_paint 1"},
    };
    std::vector<v3d_CUtilPtr<v3d_CEngShaderDef>> defs;
    for (const auto& w : wrappers) {
        msgs.errors.clear();
        defs.push_back(world.Def(std::string("eng_shader_special|") + w[0], w[1]));
        ASSERT_TRUE(defs.back()) << w[0];
        EXPECT_EQ(msgs.LastCode(), "eng/interf/eng_shader.unknown_shader") << w[0];
        // Told where the child's type is named, not where the wrapper is.
        EXPECT_EQ(msgs.errors.back().msg.GetArg(0).View().rfind("pass.sdr|1,", 0), 0U)
            << w[0] << ": " << msgs.errors.back().msg.GetArg(0).GetChars();
        Vec3 centre{1, 1, 1}, half{1, 1, 1};
        defs.back()->GetBound(centre, half, {}, nullptr, true);
        EXPECT_TRUE(half.IsZero()) << w[0];
        world.Add(w[0], At(0, 0, 10), defs.back().Get(), FacingQuad(1, 1));
    }
    msgs.errors.clear();
    v3d_CEngViewRec view = MakeView();
    view.opticsAllowed = true;
    Render(view);
    Render(view);
    EXPECT_TRUE(msgs.errors.empty()) << msgs.LastCode().View();
    EXPECT_TRUE(PaintedTransforms().empty());
}

}  // namespace
