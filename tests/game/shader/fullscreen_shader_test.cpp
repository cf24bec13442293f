// The full-screen effect over hand-made render jobs on the recording driver: its idle test, the two
// entries it enlists, the begin object that draws the scene into a target, and the passes of the
// composition.
#include "game/shader/fullscreen_shader.h"
#include "frm/eng/render/render_ctx_std.h"
#include "game/base/globals.h"
#include "game/render/gui_gfx.h"
#include "game/shader/render_target.h"
#include "game/shader/shader_fixture.h"

namespace {

// A complete definition with the smallest passes that parse. Its numbers come back in the checks:
// key group 9 in the top bits of an entry's key, 8 and 16 as the two methods, and method mask 1,
// which shuts out selector 2.
constexpr std::string_view kPasses = R"(method_mask 1 key_group 9 glow_method_paint 8 distort_method_paint 16
    glow_pass { key_group 0 samplers attr_channels } streak_pass { key_group 0 samplers attr_channels }
    distort_pass { key_group 0 samplers attr_channels }
    passes { key_group 0 samplers attr_channels } { key_group 0 samplers attr_channels }
    { key_group 0 samplers attr_channels })";

class FullscreenShaderTest : public ShaderFixture {
protected:
    // Connects the job context to a frame with a list of begin objects, which Perform adds to, and
    // to a real render context, which can tell whose begin is active. RenderTarget_CreateAll is
    // given no driver, so the graphics environment is set before it.
    FullscreenShaderTest() {
        frame.beginList = &begins;
        jobCtx.frame = &frame;
        jobCtx.renderCtx = renderCtx.Get();
        render::GuiGfx_Set(gfxEnv.Get());
        shader::RenderTarget_CreateAll();
    }
    // The targets are held by the module, so they are let go here and not carried into the next
    // test.
    ~FullscreenShaderTest() override { shader::RenderTarget_Forget(); }

    // Making an instance puts the global effect values back to their defaults, except the screen
    // level, so a test has to set effects after this call and not before. Null means that there
    // was no instance or no job of this type.
    ShaderZantorFullscreenJob* Make(std::string_view keys = kPasses) {
        def = Def("fullscreen", keys);
        inst = Inst(def.Get());
        return inst ? dynamic_cast<ShaderZantorFullscreenJob*>(inst->CreateJob(&job)) : nullptr;
    }
    /// The user ids of the entries of one collection.
    std::vector<int> Entries(ShaderZantorFullscreenJob* fx, std::uint32_t method, std::uint32_t selector = 1) {
        std::vector<int> ids;
        for (const v3d_CEngRenderPass& pass : Enlist(fx, method, selector))
            ids.push_back(static_cast<int>(pass.key & 0xFFFF));
        return ids;
    }

    // A reference to the global values that the shader itself reads: a write here takes effect at
    // once and outlasts the test.
    base::ScreenEffectParams& effects = base::Globals().effects;
    v3d_CEngRenderFrame frame;
    v3d_CUtilMemStackArray<v3d_CEngRenderBegin*> begins;
    v3d_CUtilPtr<v3d_CEngUtilStdRenderCtx> renderCtx = new v3d_CEngUtilStdRenderCtx(msgs.Handler(), "main");
    v3d_CUtilPtr<v3d_CEngShaderDef> def;
    v3d_CUtilPtr<v3d_CEngShaderInst> inst;
};

TEST_F(FullscreenShaderTest, ANewInstanceStartsTheEffectFromItsDefaultsButTheScreenLevel) {
    // Values set before Make, to show which of them survive it.
    effects.glowLevel = 3;
    effects.saturationColor[1] = 0;
    effects.screenLevel = 0.25f;
    ASSERT_NE(Make(), nullptr);
    EXPECT_TRUE(msgs.errors.empty()) << ErrorLines(msgs)[0];
    EXPECT_EQ(effects.glowLevel, 0);
    EXPECT_EQ(effects.saturationColor[1], 1);
    EXPECT_EQ(effects.screenLevel, 0.25f);
    EXPECT_EQ(shader::FullscreenFx_GetGlowMethod(), 8) << "the collector takes the data's methods with a job";
    EXPECT_EQ(shader::FullscreenFx_GetDistortMethod(), 16);
    // 0xa0000 is 0x20000 for the entry that begins the scene plus 0x80000 for the composition.
    EXPECT_EQ(def->GetMethodMask({}, nullptr, true), 0xa0000u);
    msgs.errors.clear();
    Def("fullscreen", "");
    EXPECT_EQ(ErrorLines(msgs).size(), 7u) << "the seven required keys";
}

TEST_F(FullscreenShaderTest, AtItsDefaultsTheEffectIsIdleAndEmptiesTheTables) {
    ShaderZantorFullscreenJob* fx = Make();
    // Leaves one job in the glow table, so that the check below shows the idle effect removing it.
    shader::FullscreenFx_AddJob(8, 1, nullptr, &job);
    EXPECT_TRUE(Entries(fx, 0x20000).empty());
    EXPECT_TRUE(Entries(fx, 0x80000).empty());
    EXPECT_FALSE(fx->IsActive());
    EXPECT_TRUE(shader::FullscreenFx_GlowJobs().empty());
    struct Case {
        // A pointer to member, so that one loop can change a different level in each case.
        float base::ScreenEffectParams::*value;
        float set;
        bool active;
    };
    const Case cases[] = {
        {&base::ScreenEffectParams::glowLevel, 0.0005f, false},
        {&base::ScreenEffectParams::glowLevel, 0.0011f, true},
        {&base::ScreenEffectParams::streakLevel, 0.002f, true},
        {&base::ScreenEffectParams::distortionLevel, 0.5f, true},
        {&base::ScreenEffectParams::contrastLevel, 0.5009f, false},
        {&base::ScreenEffectParams::saturationLevel, 0.0f, true},
    };
    for (const Case& c : cases) {
        // The whole set goes back to its defaults first, so a single level differs from them in
        // each case.
        effects = base::ScreenEffectParams{};
        effects.*c.value = c.set;
        // A level counts as changed from about 0.001 away from its default: glow 0.0005 is idle
        // and 0.0011 is not, and contrast 0.5009 is still within reach of 0.5. The begin entry has
        // user id 0 and the composition id 1.
        EXPECT_EQ(Entries(fx, 0x20000), c.active ? std::vector<int>{0} : std::vector<int>{}) << c.set;
        EXPECT_EQ(Entries(fx, 0x80000), c.active ? std::vector<int>{1} : std::vector<int>{}) << c.set;
    }
    EXPECT_TRUE(Entries(fx, 0x100000).empty()) << "no entry for the paint method";
    EXPECT_TRUE(Entries(fx, 0x80000, 2).empty()) << "nor for a selector outside the method mask";
    // The last case left the saturation changed, and the two empty collections above do not make
    // the effect inactive.
    EXPECT_TRUE(fx->IsActive());
    view.recursionLevel = 1;
    EXPECT_TRUE(Entries(fx, 0x80000).empty()) << "nothing in a mirror's view";
    EXPECT_FALSE(fx->IsActive());
}

TEST_F(FullscreenShaderTest, IterationsAreTruncatedAndNegativeOnesRunNothing) {
    ShaderZantorFullscreenJob* fx = Make();
    // Without one changed level the effect would be idle and would enlist nothing.
    effects.glowLevel = 1;
    effects.glowIterations = 2.9f;
    effects.streakIterations = -3;
    Entries(fx, 0x80000);
    EXPECT_EQ(fx->GetGlowIterations(), 2);
    EXPECT_EQ(fx->GetStreakIterations(), 0);
}

TEST_F(FullscreenShaderTest, TheBeginObjectGoesFirstAndDrawsTheSceneIntoItsTarget) {
    ShaderZantorFullscreenJob* fx = Make();
    effects.glowLevel = 1;
    const v3d_CEngRenderList list = Enlist(fx, 0x20000);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0].key >> 48, 9u) << "the data's key group";
    // Performing the entry draws nothing into the target yet: it puts the begin object into the
    // frame's list, and the target is begun when Begin is called.
    fx->Perform(list[0], nullptr);
    ASSERT_EQ(begins.GetCount(), 1);
    EXPECT_TRUE(renderCtx->IsActiveBegin(&frame, fx));
    gfx->calls.clear();
    begins[0]->Begin();
    const int scene = shader::RenderTarget_Get(0)->GetFixedTexId();
    EXPECT_EQ(gfx->CallsStartingWith("BeginTarget(").size(), 1u);
    EXPECT_NE(gfx->CallsStartingWith("BeginTarget(")[0].find(std::to_string(scene)), std::string::npos);
    EXPECT_EQ(gfx->CallsStartingWith("Clear(").back(), "Clear((-1024 0 0 0), 1, 0)") << "colour kept";
    // With distortion the scene goes into the third target.
    effects.distortionLevel = 0.5f;
    gfx->calls.clear();
    begins[0]->Begin();
    EXPECT_NE(
        gfx->CallsStartingWith("BeginTarget(")[0].find(std::to_string(shader::RenderTarget_Get(2)->GetFixedTexId())),
        std::string::npos);
}

TEST_F(FullscreenShaderTest, TheCompositionRunsOnlyBehindItsOwnBeginAndPaintsEachStage) {
    ShaderZantorFullscreenJob* fx = Make();
    effects.glowLevel = 1;
    effects.streakLevel = 1;
    effects.glowIterations = 3;
    effects.streakIterations = 1;
    const v3d_CEngRenderList list = Enlist(fx, 0x80000);
    ASSERT_EQ(list.GetCount(), 1);
    gfx->calls.clear();
    // No begin entry has been performed yet, so the composition finds no begin of its own and must
    // paint nothing.
    fx->Perform(list[0], nullptr);
    EXPECT_TRUE(gfx->CallsStartingWith("Paint(").empty()) << "another begin stands first";

    // The temporary list lives until the end of the statement, so the entry stays valid throughout
    // Perform.
    fx->Perform(Enlist(fx, 0x20000)[0], nullptr);
    Enlist(fx, 0x80000);
    gfx->calls.clear();
    // 17 paints are expected in all. Each glow iteration costs one paint, and the single streak
    // iteration costs four, so changing the two counts above changes the sum.
    fx->Perform(list[0], nullptr);
    // The device reset before the glow sources (the unit quad), extraction 2, seeds 1 + 4, blur: glow
    // in three iterations and four streak taps in the first, the streak merge, the composite.
    EXPECT_EQ(gfx->CallsStartingWith("Paint(").size(), 1u + 2u + 5u + 3u + 4u + 1u + 1u);
    EXPECT_EQ(gfx->CallsStartingWith("EndTargetAlt(").size(), 1u) << "the scene ended";
    EXPECT_EQ(gfx->CallsStartingWith("UpdateClientSize(0)").size(), 1u) << "the composite goes to the screen";
    EXPECT_TRUE(jobCtx.frameTextures.IsEmpty()) << "every pushed texture is taken off again";
    EXPECT_EQ(job.params.vectors.GetCount(), 3) << "the composite's constants";
    // The contrast level travels in the w component of the second constant.
    EXPECT_EQ(job.params.vectors[1].w, effects.contrastLevel);
    EXPECT_TRUE(shader::FullscreenFx_GlowJobs().empty());
}

}  // namespace
