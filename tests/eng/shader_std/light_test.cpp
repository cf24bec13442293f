// The light shaders and their records over the recording driver: which lights reach a lit object, in
// which order and frame they reach the driver, what a light job hands wrapping shaders, the points lit
// without a driver, and the factory's answers for its three types.
#include <gtest/gtest.h>

#include "drv/support/gfx_recorder.h"
#include "eng/shader_std/basic_shader.h"
#include "eng/shader_std/light_record.h"
#include "eng/shader_std/light_shader.h"
#include "eng/shader_std/lit_scene.h"
#include "eng/shader_std/shader_factory.h"
#include "util/quilm/extract.h"

namespace {

constexpr std::string_view kLitPasses = R"(
passes { key_group 2 use_vertex_normals 1 material { diffuse 1. 1. 1. } samplers attr_channels })";

class LightTest : public ::testing::Test {
protected:
    LightTest() : gfx(new GfxRecorder), lit(gfx.Get(), msgs.Handler()) {
        wall = lit.AddModel("wall.smr", WallSource(-4, -3, 4, 3, 10));
        lit.scene.env->SetFeature("bump", false);
    }

    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const auto& e : msgs.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    MsgRecorder msgs;
    v3d_CUtilPtr<GfxRecorder> gfx;
    LitScene lit;
    v3d_CEngModel* wall = nullptr;
};

TEST_F(LightTest, LightsReachingAnObjectReachTheDriverStrongestFirstInTheCameraFrame) {
    const int wallId = lit.AddInst("wall", {0, 0, 0}, lit.MakeDef("basic", kLitPasses).Get(), wall);
    lit.scene.Inst(wallId).SetGroup(2);
    // The wall's bound is centred at (0, 0, 10). Weights there: red 1 x (1 - sqrt(26) / 8) = 0.36,
    // green 1 x (1 - sqrt(5) / 8) = 0.72, blue 0.5 x (1 - 1 / 8) = 0.44.
    lit.AddInst("red", {-5, 0, 9}, lit.MakeDef("light", "basecolor 1. 0. 0. range 8.").Get());
    lit.AddInst("green", {2, 0, 9}, lit.MakeDef("light", "basecolor 0. 1. 0. range 8.").Get());
    lit.AddInst("blue", {0, 0, 9}, lit.MakeDef("light", "basecolor 0. 0. 1. multiplier 0.5 range 8.").Get());
    // Lights that must not reach it: too far, excluded by the wall's group, dark.
    lit.AddInst("far", {0, 0, -20}, lit.MakeDef("light", "range 5.").Get());
    lit.AddInst("excluded", {0, 0, 9}, lit.MakeDef("light", "range 8. exclude_mask 6").Get());
    lit.AddInst("dark", {0, 0, 9}, lit.MakeDef("light", "emitting 0 range 8.").Get());
    // The camera one unit back: camera-frame positions lie one unit further along z.
    v3d_CEngViewRec view = MakeView();
    view.camera.t = {0, 0, -1};
    lit.renderCtx->SetView(view);
    lit.Render();
    EXPECT_TRUE(msgs.errors.empty()) << Codes().front();
    EXPECT_EQ(gfx->CallsStartingWith("SetLights("),
              std::vector<std::string>{"SetLights([(2 0 10)(0 1 0)8 (0 0 10)(0 0 0.5)8 (-5 0 10)(1 0 0)8])"});
}

TEST_F(LightTest, ALightJobHandsItsPositionRangeAndModeColourToWhoWrapsIt) {
    const int id = lit.AddInst("lamp", {1, 2, 3},
                               lit.MakeDef("light", R"(basecolor 1. 0.5 0. multiplier 2.
        sec_basecolor 0. 1. 1. sec_multiplier 4. range 6.)")
                                   .Get());
    lit.SetModePhase(id, 1, 0.25f);
    lit.SetModePhase(id, 3, 1.0f);

    v3d_CUtilMemStack& stack = *lit.scene.stack;
    v3d_CUtilMemStackFrame frame(stack);
    v3d_CEngRenderJobCtx jobCtx;
    jobCtx.memStack = &stack;
    jobCtx.gfxAccess = lit.scene.access.Get();
    jobCtx.camera = {{0, 0, -1}, {0, 0, 0, 1}};
    jobCtx.invCamera = jobCtx.camera.GetInverse();
    v3d_CEngRenderJob job;
    job.jobCtx = &jobCtx;
    job.gfxAccess = lit.scene.access.Get();
    job.instId = id;
    job.transf = jobCtx.invCamera.Concat({{1, 2, 3}, {0, 0, 0, 1}});
    v3d_CEngShaderInst* inst = lit.scene.access->GetShaderInst(id);
    ASSERT_NE(inst, nullptr);
    EXPECT_NE(inst->CreateJob(&job), nullptr);

    ASSERT_EQ(job.params.vectors.GetCount(), 2);
    EXPECT_EQ(job.params.vectors[0], (v3d_CUtilVec4<float>{1, 2, 3, 6}));
    // From (2, 1, 0) at phase 0 to (0, 4, 4) at phase 1: red at 0.25, green without a mode at 0,
    // blue at 1.
    EXPECT_EQ(job.params.vectors[1], (v3d_CUtilVec4<float>{1.5f, 1, 4, 1}));
}

TEST_F(LightTest, APaintLightDrawsThePaintPassesOfWhatItReachesWithItsLightEntry) {
    // The wall's own pass for the view, and a pass for paint lights taking its colour from the second
    // vector after its own: the light's colour.
    const int wallId = lit.AddInst("wall", {0, 0, 0},
                                   lit.MakeDef("basic", R"(
        passes { key_group 2 samplers attr_channels }
               { key_group 3 method_mask 8 color_param_slot 1 samplers attr_channels })")
                                       .Get(),
                                   wall);
    const auto paintLight = [&](const char* name, const v3d_CUtilVec3<float>& at, const std::string& keys,
                                const std::string& child) {
        lit.AddInst(name, at,
                    lit.MakeDef("paintlight", keys + R"( key_group 25000 child_type "eng_shader_std.shaderfactory|light"
                                                  child_param { )" +
                                                  child + " }")
                        .Get());
    };
    paintLight("green", {0, 0, 8}, "method_mask 1 method_paint 8", "basecolor 0. 1. 0. range 20.");
    // Its method meets its own paint methods and the green light's: each light paints the wall's paint
    // pass once, and neither paints itself or the other.
    paintLight("red", {0, 0, 8}, "method_mask 9 method_paint 8", "basecolor 1. 0. 0. range 20.");
    // Not drawn: a device without the feature, a light out of reach, a light that does not paint.
    paintLight("bump", {0, 0, 8}, R"(method_mask 1 method_paint 8 cap_exp_paint "feature:bump")",
               "basecolor 0. 0. 1. range 20.");
    paintLight("far", {0, 0, -50}, "method_mask 1 method_paint 8", "basecolor 0. 0. 1. range 5.");
    paintLight("plain", {0, 0, 8}, "method_mask 1", "basecolor 0. 0. 1. range 20.");
    lit.Render();
    EXPECT_TRUE(msgs.errors.empty()) << Codes().front();
    EXPECT_EQ(gfx->CallsStartingWith("Paint(").size(), 3u);
    EXPECT_EQ(gfx->CallsStartingWith("SetMaterialColor((0 1 0 1))").size(), 1u);
    EXPECT_EQ(gfx->CallsStartingWith("SetMaterialColor((1 0 0 1))").size(), 1u);
    EXPECT_TRUE(gfx->CallsStartingWith("SetMaterialColor((0 0 1 1))").empty());
    (void)wallId;
}

TEST(LightRecordTest, RecordsKeepWeightOrderWithNewOnesAfterEqualOnes) {
    v3d_CUtilPtr<v3d_CUtilMemStack> stack(new v3d_CUtilMemStackStd);
    v3d_CUtilMemStackFrame frame(*stack);
    v3d_CEngRenderJobCtx jobCtx;
    jobCtx.memStack = stack.Get();
    v3d_CEngRenderJob job;
    job.jobCtx = &jobCtx;
    const float weights[] = {0.5f, 1, 0.5f, 2, 0, 1};
    for (int i = 0; i < 6; ++i) {
        v3d_CDrvGfxLight light;
        light.weight = weights[i];
        light.range = float(i);  // tells the records apart
        EngUtil_JobInsertLight(job, light);
    }
    std::vector<float> order;
    for (const v3d_CDrvGfxLight& l : job.lights) order.push_back(l.range);
    EXPECT_EQ(order, (std::vector<float>{3, 1, 5, 0, 2, 4}));
}

TEST(LightRecordTest, PointsGetEmissionPlusTheLightsThatReachThemTimesTheDiffuseColour) {
    v3d_CUtilPtr<v3d_CUtilMemStack> stack(new v3d_CUtilMemStackStd);
    v3d_CUtilMemStackFrame frame(*stack);
    v3d_CDrvGfxLight lights[2];
    lights[0].position = {0, 0, 0};
    lights[0].colour = {1, 0.5f, 0};
    lights[0].range = 2;
    lights[1].position = {10, 0, 0};
    lights[1].colour = {0, 0, 2};
    lights[1].range = 0;  // unlimited
    const v3d_CUtilVec3<float> points[] = {{1, 0, 0}, {0, 3, 0}};
    v3d_CEngUtilMaterial material;
    material.diffuse = {0.5f, 1, 0.25f};
    material.emission = {0.1f, 0.2f, 0.3f};

    const std::span<v3d_CUtilVec4<float>> colours = EngUtil_LightPoints(*stack, lights, points, &material, 0.75f);
    ASSERT_EQ(colours.size(), 2u);
    // Inside the first light's range: 0.1 + 0.5, 0.2 + 0.5, 0.3 + 0.5 (the second light's 2 x 0.25).
    EXPECT_EQ(colours[0], (v3d_CUtilVec4<float>{0.6f, 0.7f, 0.8f, 0.75f}));
    // Three units from the first light: the second alone.
    EXPECT_EQ(colours[1], (v3d_CUtilVec4<float>{0.1f, 0.2f, 0.8f, 0.75f}));

    material.enabled = false;
    EXPECT_TRUE(EngUtil_LightPoints(*stack, lights, points, &material, 1).empty());
    EXPECT_TRUE(EngUtil_LightPoints(*stack, lights, points, nullptr, 1).empty());
}

TEST_F(LightTest, TheFactoryMakesItsTypesAndSkipsWhatCannotBeMade) {
    // A paint light forwards to its light child: its bound, its method bit, its graphics side.
    const auto paintLight = lit.MakeDef("paintlight", R"(method_mask 8 cap_exp_paint "feature:bump" key_group 25000
        method_paint 16 child_type "eng_shader_std.shaderfactory|light" child_param { range 3. })");
    ASSERT_TRUE(paintLight);
    v3d_CUtilVec3<float> centre{9, 9, 9};
    v3d_CUtilVec3<float> half;
    paintLight->GetBound(centre, half, {}, nullptr, true);
    EXPECT_EQ(half, (v3d_CUtilVec3<float>{3, 3, 3}));
    EXPECT_EQ(centre, (v3d_CUtilVec3<float>{}));
    EXPECT_EQ(paintLight->GetMethodMask({}, nullptr, true), 0x300000u) << "a light, and it paints";
    v3d_CUtilPtr<v3d_CEngShaderGfx> made;
    paintLight->CreateGfx(made, nullptr, lit.scene.env.Get());
    EXPECT_TRUE(made && made->IsValid());
    EXPECT_TRUE(msgs.errors.empty());

    // A child that cannot be made is reported and skipped: nothing to bound, enlist or draw.
    const auto orphan =
        lit.MakeDef("paintlight", R"(child_type "eng_shader_std.shaderfactory|nosuch" child_param { })");
    ASSERT_TRUE(orphan);
    EXPECT_EQ(Codes(), std::vector<std::string>{"eng/interf/eng_shader.unknown_shader"});
    orphan->GetBound(centre, half, {}, nullptr, true);
    EXPECT_EQ(half, (v3d_CUtilVec3<float>{}));
    EXPECT_EQ(orphan->GetMethodMask({}, nullptr, true), 0u);
    orphan->CreateGfx(made, nullptr, lit.scene.env.Get());
    EXPECT_FALSE(made);
    lit.AddInst("orphan", {0, 0, 5}, orphan.Get());

    // Basic without passes: reported; its graphics side is invalid and its instances draw nothing.
    msgs.errors.clear();
    const auto empty = lit.MakeDef("basic", "sort_by_model 1");
    ASSERT_TRUE(empty);
    EXPECT_EQ(Codes(), std::vector<std::string>{"util/quilm/util_qlm_extract.field_not_found"});
    empty->CreateGfx(made, nullptr, lit.scene.env.Get());
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->IsValid());
    EXPECT_EQ(empty->GetMethodMask({}, nullptr, true), 0x100000u);
    lit.AddInst("empty", {0, 0, 0}, empty.Get(), wall);
    gfx->calls.clear();
    lit.Render();
    EXPECT_TRUE(gfx->CallsStartingWith("Paint(").empty());

    // A range too large for a float would make an endless bound: no light at all.
    msgs.errors.clear();
    const auto endless = lit.MakeDef("light", "range 1e39");
    ASSERT_TRUE(endless);
    endless->GetBound(centre, half, {}, nullptr, true);
    EXPECT_EQ(half, (v3d_CUtilVec3<float>{}));
    EXPECT_TRUE(msgs.errors.empty()) << "the file's number reads as infinity";

    // An unknown type of the module.
    msgs.errors.clear();
    EXPECT_FALSE(lit.MakeDef("glass", ""));
    EXPECT_EQ(Codes(), std::vector<std::string>{"eng/interf/eng_shader.unknown_shader"});
    EXPECT_EQ(msgs.errors[0].msg.GetArg(1), "glass");
}

/// What a game shader built on "basic" looks like: one key of its own, and a perform that draws the
/// pass twice.
class TwiceBasicInst final : public v3d_CEngShaderStdBasicInst {
public:
    using v3d_CEngShaderStdBasicInst::v3d_CEngShaderStdBasicInst;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override {
        return DrawPass(entry, DrawPass(entry, value));
    }
};

class TwiceBasicGfx final : public v3d_CEngShaderStdBasicGfx {
public:
    using v3d_CEngShaderStdBasicGfx::v3d_CEngShaderStdBasicGfx;

protected:
    v3d_CUtilPtr<v3d_CEngShaderInst> MakeInst(int) override { return new TwiceBasicInst(this); }
};

class TwiceBasicDef final : public v3d_CEngShaderStdBasicDef {
public:
    TwiceBasicDef(v3d_CEngShaderEnv* env, const v3d_CUtilQlmChunk* params) : v3d_CEngShaderStdBasicDef(env) {
        v3d_CUtilQlmExtract fields(env->GetMsgHandler(), const_cast<v3d_CUtilQlmChunk*>(params));
        ReadKeys("twice", fields);
        tint = fields.ExtractFloat("tint", true, 0);
        fields.Finish();
    }
    float tint = 0;

protected:
    v3d_CUtilPtr<v3d_CEngShaderStdBasicGfx> MakeGfx(v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv) override {
        return new TwiceBasicGfx(this, changes, gfxEnv);
    }
};

TEST_F(LightTest, AShaderBuiltOnBasicReadsItsOwnKeysAndDrawsThroughItsPasses) {
    const v3d_CUtilQlmChunkPtr params = SceneChunk(R"(passes { key_group 2 samplers attr_channels }
        sort_by_model 1 tint 0.5 stray 1)");
    const v3d_CUtilPtr<TwiceBasicDef> def = new TwiceBasicDef(lit.env.Get(), params.Get());
    EXPECT_EQ(def->tint, 0.5f);
    EXPECT_TRUE(def->SortsByModel());
    EXPECT_EQ(Codes(), std::vector<std::string>{"util/quilm/util_qlm_extract.field_unknown"}) << "only \"stray\"";
    lit.AddInst("wall", {0, 0, 0}, def.Get(), wall);
    gfx->calls.clear();
    lit.Render();
    EXPECT_EQ(gfx->CallsStartingWith("Paint(").size(), 2u);
}

TEST(BasicShaderTest, EntriesGoByDistanceOrByModelWhenAsked) {
    // The nearer wall has the later model: by distance it draws first, by model the earlier one does.
    for (const bool byModel : {false, true}) {
        MsgRecorder msgs;
        const v3d_CUtilPtr<GfxRecorder> gfx(new GfxRecorder);
        LitScene lit(gfx.Get(), msgs.Handler());
        v3d_CEngModel* far = lit.AddModel("far.smr", WallSource(-4, -3, 4, 3, 0));
        ModelSource nearSource = WallSource(-1, -1, 1, 1, 0);
        nearSource.name = "near";
        v3d_CEngModel* nearer = lit.AddModel("near.smr", nearSource);
        const auto def = lit.MakeDef("basic", std::string("passes { key_group 2 samplers attr_channels } ") +
                                                  (byModel ? "sort_by_model 1" : ""));
        lit.AddInst("far", {0, 0, 10}, def.Get(), far);
        lit.AddInst("near", {0, 0, 5}, def.Get(), nearer);
        lit.Render();
        EXPECT_TRUE(msgs.errors.empty());
        const std::vector<std::string> draws = gfx->CallsStartingWith("Paint(");
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_NE(draws[0].find(byModel ? "name=wall" : "name=near"), std::string::npos) << draws[0];
    }
}

}  // namespace
