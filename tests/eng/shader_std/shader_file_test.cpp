// Shader files using the standard shaders and channels, damaged by the mutation harness: whatever the
// shader manager and the module make of them is instanced and drawn, with reports and no crash.
#include <gtest/gtest.h>

#include "drv/support/gfx_recorder.h"
#include "eng/shader_std/lit_scene.h"
#include "support/mutation.h"

namespace {

// Puts one shader text through the mutation harness and renders what each variant yields. Every
// run builds a fresh scene on one shared recorder, looks the three definitions up by name, places
// those it gets on the same wall model and renders twice. The first run has to get the undamaged
// text, since its paints and lights are compared with fixed values; later runs only feed the
// tallies checked at the end.
constexpr std::string_view kFile = R"(shaders
{ name "wall" type "eng_shader_std.shaderfactory|basic" param {
    passes
      { key_group 2 use_vertex_normals 1 material { diffuse 1. 1. 1. emission 0.1 0.1 0.1 }
        samplers
          { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { slot -1 layer 0 } }
          { tex_channel_type "eng_texchan_std.given_tex" tex_channel_param { index 1 frame 1 } }
          { tex_channel_type "eng_texchan_std.named_tex" tex_channel_param { name "t/a.dds" } }
        attr_channels
          { type "eng_attrchan_std.model_coords" param { layer 0 } }
          { type "eng_attrchan_std.given_attr" param { index 2 } } }
      { key_group 3 method_mask 3 samplers
          { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { slot 0 } }
        attr_channels { type "eng_attrchan_std.model_coords" param { layer -1 } } }
    sort_by_model 0 entire_effects 1 } }
{ name "lamp" type "eng_shader_std.shaderfactory|light" param {
    emitting 1 basecolor 1. 0.5 0.25 multiplier 2. sec_basecolor 0. 0. 1. sec_multiplier 1. range 30.
    exclude_mask 0 } }
{ name "plamp" type "eng_shader_std.shaderfactory|paintlight" param {
    method_mask 1 cap_exp_paint "feature:bump" key_group 25000 method_paint 8
    child_type "eng_shader_std.shaderfactory|light" child_param { basecolor 0. 1. 0. range 20. } } }
)";

TEST(ShaderFileMutationTest, DamagedShaderFilesAreReportedAndWhatSurvivesIsDrawn) {
    const ModelBuild build = [] {
        const ModelSource wall = WallSource(-3, -3, 3, 3, 0);
        return ModelBuilder_Build(std::span<const ModelSource>(&wall, 1));
    }();
    ASSERT_EQ(build.error, "");
    // Stored once outside the runs, so every run loads the same intact model and only the shader
    // text varies.
    const std::vector<std::uint8_t> model = ModelBuilder_Store(build.chunk.Get(), false);
    const v3d_CUtilPtr<GfxRecorder> gfx(new GfxRecorder);
    int drawn = 0;
    int reported = 0;
    // Below zero means no run has counted its paints yet. A count is at least 0, so the first run
    // to get that far replaces it and no later run does.
    int intactPaints = -1;

    const MutationReport report = RunMutations(BytesOf(kFile), 7, 300, [&](std::span<const std::uint8_t> bytes) {
        MsgRecorder msgs;
        // The recorder outlives the scene of each run, so calls left by the previous one would be
        // counted again.
        gfx->calls.clear();
        LitScene lit(gfx.Get(), msgs.Handler());
        // Names the feature that the paint light's cap_exp_paint asks for.
        lit.scene.env->SetFeature("bump", true);
        v3d_CEngModel* wall = lit.AddModelFile("wall.smr", "wall", model);
        lit.resMgr->Put("s/a.sdr", {bytes.begin(), bytes.end()});
        const struct {
            const char* name;
            v3d_CUtilVec3<float> at;
        } shaders[] = {{"wall", {0, 0, 10}}, {"lamp", {0, 0, 8}}, {"plamp", {1, 0, 8}}};
        for (const auto& s : shaders) {
            const v3d_CUtilPtr<v3d_CEngShaderDef> def = lit.FileDef(std::string("s/a.sdr#") + s.name);
            // Damage to one entry may cost only that definition; the others are still placed and
            // drawn.
            if (!def) continue;
            const int id = lit.AddInst(s.name, s.at, def.Get(), wall);
            lit.SetTexture(id, 5);
        }
        lit.Render();
        lit.Render();
        const int paints = static_cast<int>(gfx->CallsStartingWith("Paint(").size());
        // Counts runs that painted at all, not the paints themselves.
        drawn += paints > 0 ? 1 : 0;
        reported += msgs.ErrorCount() > 0 ? 1 : 0;
        if (intactPaints < 0) {
            intactPaints = paints;
            EXPECT_TRUE(msgs.errors.empty()) << msgs.LastCode().View();
            // Each render paints the wall's two passes, the first one lit by the lamp and the paint
            // light's child; the lights draw nothing themselves.
            const std::vector<std::string> lights = gfx->CallsStartingWith("SetLights(");
            ASSERT_EQ(lights.size(), 2u);
            // The lamp's colour arrives multiplied: 1, 0.5, 0.25 times 2 gives 2, 1, 0.5, with no
            // cap at 1. The second light stands where "plamp" was placed and has the colour and
            // range of its child_param.
            EXPECT_EQ(lights[0], "SetLights([(0 0 8)(2 1 0.5)30 (1 0 8)(0 1 0)20])");
        }
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    // Two passes in each of two renders; it would still be -1 had the first run thrown before
    // counting.
    EXPECT_EQ(intactPaints, 4);
    EXPECT_GT(reported + report.thrown, 150) << "damage is told, not passed over";
    EXPECT_GT(drawn, 30) << "enough damaged files still draw to exercise the shaders";
}

}  // namespace
