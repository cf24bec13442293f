// The stencil passes as the driver receives them, through a whole render with the recording driver: the
// program-extruded ("quick") mark and unmark send the specified states and the two program vectors, the
// processor-built mark counts by depth failure, and a job context whose stencil state forbids marking,
// or a stencil too small for the base, draws no pass at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "eng/shvol/shvol_passes.h"
#include "eng/shvol/shvol_scene.h"

namespace {

using R = GfxRecorder;

class ShadowPassTest : public ::testing::Test {
protected:
    ShadowPassTest() : gfx(new GfxRecorder), scene(gfx.Get()) {}

    /// A cube occluder whose child paints nothing here, and a light at (4, 1, 6); the cube's model also
    /// serves the quick shadows (usage 0x4) and has a closed seal.
    void Build(const std::string& occluderFields, int unmark = 8, const std::string& lightFields = "") {
        const std::string child =
            "child_type \"test|paint\" child_param { passes { method_mask 64 key_group 10 samplers attr_channels } } ";
        scene.Add(
            "cube", scene.Box("cube", {-1, -1, 0}, {1, 1, 2}, "usage 5\n", "seal 1 1"),
            scene.Shader("eng_shader_shvol|occluder", child +
                                                          "pos_param_slot 0 length_param_slot 2 method_mask_mark 4 "
                                                          "method_mask_unmark 8 " +
                                                          occluderFields),
            {0, 0, 0});
        scene.Add("lamp", scene.Box("bulb", {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}),
                  scene.Shader("eng_shader_shvol|light",
                               "child_type \"test|light\" child_param { range 100.0 } method_mask 1 cap_exp_paint "
                               "\"\" cap_exp_shvol \"\" key_group 20 max_abs_length 50.0 max_rel_length 100.0 "
                               "method_mark 4 method_unmark " +
                                   std::to_string(unmark) + " method_paint 16 " + lightFields),
                  {4, 1, 6});
    }
    /// The stencil, culling, program vectors and draws of one render, in order.
    std::vector<std::string> Passes(const v3d_CEngViewRec& view) {
        gfx->calls.clear();
        scene.Render(view, 1);
        std::vector<std::string> out;
        for (const std::string& c : gfx->calls) {
            for (const char* op : {"SetStencil(", "SetCullMode(", "SetProgParam(", "Paint("}) {
                if (!c.starts_with(op)) continue;
                if (c.starts_with("Paint(")) {
                    const std::size_t prog = c.find("prog=");
                    out.push_back("Paint " + c.substr(prog, c.find(' ', prog) - prog));
                } else {
                    out.push_back(c);
                }
            }
        }
        return out;
    }
    static std::string Stencil(int mask, int ref, int cmp, int write, int depthFailCw, int passCw, int depthFailCcw,
                               int passCcw) {
        return "SetStencil(" + std::to_string(mask) + ", " + std::to_string(ref) + ", " + std::to_string(cmp) + ", " +
               std::to_string(cmp) + ", " + std::to_string(write) + ", 0, " + std::to_string(depthFailCw) + ", " +
               std::to_string(passCw) + ", 0, " + std::to_string(depthFailCcw) + ", " + std::to_string(passCcw) + ")";
    }
    static std::string Params(float sign) {
        // The light (4, 1, 6) seen from (0, 0, 20) looking down; length min(50, sqrt 3 x 100); gap 0.25.
        return "SetProgParam([" + R::Text(v3d_CUtilVec4<float>{4, -1, 14, 1}) + " " +
               R::Text(v3d_CUtilVec4<float>{50, 0.25f, sign, 0}) + "])";
    }
    /// The passes without the given call (the job context's own stencil, set whenever it is switched to).
    static std::vector<std::string> Without(std::vector<std::string> passes, const std::string& call) {
        std::erase(passes, call);
        return passes;
    }

    v3d_CUtilPtr<GfxRecorder> gfx;
    ShadowScene scene;
};

TEST_F(ShadowPassTest, QuickMarkAndUnmarkSendTheStatesAndVectors) {
    Build("quick 1 gap 0.25 shaderprog \"prog7\"");
    const std::vector<std::string> passes =
        Without(Passes(TopView({0, 0, 20}, 0.5f, 1)), Stencil(0, 0, 7, 0, 0, 0, 0, 0));
    const std::vector<std::string> expected = {
        // Mark: one side counts up where it lies behind the scene, the other down.
        Stencil(-1, 0, 7, -1, 6, 0, 6, 0), "SetCullMode(2)", Params(1), "Paint prog=7",
        Stencil(-1, 0, 7, -1, 7, 0, 7, 0), "SetCullMode(1)", Params(1), "Paint prog=7",
        // Unmark: the seal box puts the base back, then counts the other side down.
        Stencil(-1, 0, 2, -1, 2, 0, 2, 0), "SetCullMode(2)", Params(1), "Paint prog=7",
        Stencil(-1, 0, 2, -1, 5, 0, 5, 0), "SetCullMode(1)", Params(1), "Paint prog=7"};
    EXPECT_EQ(passes, expected);
    EXPECT_TRUE(scene.msgs.errors.empty()) << scene.msgs.LastCode().View();
}

TEST_F(ShadowPassTest, QuickMarkSwapsCullingForMirrorAndBackfaceAndUsesTwoSidedStencilAtBaseZero) {
    Build("quick 1 gap 0.25 backface 1 shaderprog \"prog7\"");
    v3d_CEngViewRec view = TopView({0, 0, 20}, 0.5f, 1);
    std::vector<std::string> passes = Passes(view);
    // Back faces with sign -1: the culling of each draw is swapped.
    auto at = std::find(passes.begin(), passes.end(), Stencil(-1, 0, 7, -1, 6, 0, 6, 0));
    ASSERT_NE(at, passes.end());
    EXPECT_EQ(*(at + 1), "SetCullMode(1)");
    EXPECT_EQ(*(at + 2), Params(-1));

    gfx->capFlags = v3d_DrvGfxCap::TwoSidedStencil;
    scene.ctx = nullptr;
    passes = Passes(view);
    // Both sides at once, culling off; backface differs from the mirror flag, so the operations swap.
    at = std::find(passes.begin(), passes.end(), "SetCullMode(0)");
    ASSERT_NE(at, passes.end());
    EXPECT_EQ(*(at + 1), "SetStencil(0, 0, 7, 7, -1, 0, 7, 0, 0, 6, 0)");
    EXPECT_EQ(*(at + 2), Params(-1));
    EXPECT_EQ(*(at + 3), "Paint prog=7");
}

TEST_F(ShadowPassTest, BuiltVolumesMarkByDepthFailure) {
    Build("");
    const std::vector<std::string> passes = Passes(TopView({0, 0, 20}, 0.5f, 1));
    const auto at = std::find(passes.begin(), passes.end(), "SetCullMode(2)");
    ASSERT_NE(at, passes.end());
    const std::vector<std::string> mark(at, at + 7);
    const std::vector<std::string> expected = {
        "SetCullMode(2)", Stencil(-1, 0, 3, -1, 4, 0, 4, 0), "SetProgParam([])", "Paint prog=0",
        "SetCullMode(1)", Stencil(-1, 0, 2, -1, 5, 0, 5, 0), "Paint prog=0"};
    EXPECT_EQ(mark, expected);
    // The unmark box after the lit paint: replace where above the base.
    EXPECT_NE(std::find(at, passes.end(), Stencil(-1, 0, 2, -1, 2, 0, 2, 0)), passes.end());
}

TEST_F(ShadowPassTest, AStencilThatForbidsMarkingDrawsNoPass) {
    struct Case {
        const char* what;
        int func;
        int ref;
        int mask;
        int bits;
    };
    const Case cases[] = {
        {"painting tests for equality", 1, 0, -1, 8},
        {"always, but with a reference above 0", 7, 1, -1, 8},
        {"less-or-equal with a partial read mask", 3, 0, 0xF, 8},
        {"base + 2 beyond one stencil bit", 7, 0, -1, 0},
        {"base + 2 beyond the stencil range", 3, 255, -1, 8},
    };
    for (const Case& c : cases) {
        gfx->stencilBits = c.bits;
        v3d_CEngRenderJobCtx jobCtx;
        jobCtx.gfx = gfx.Get();
        jobCtx.stencilFunc = c.func;
        jobCtx.stencilRef = c.ref;
        jobCtx.stencilMask = c.mask;
        EXPECT_EQ(ShVol_GetStencilBase(jobCtx), -1) << c.what;
    }
    gfx->stencilBits = 8;
    v3d_CEngRenderJobCtx jobCtx;
    jobCtx.gfx = gfx.Get();
    jobCtx.stencilFunc = 3;
    jobCtx.stencilRef = 254;
    jobCtx.stencilMask = -1;
    EXPECT_EQ(ShVol_GetStencilBase(jobCtx), 254) << "254 + 2 still fits 8 bits";

    // Through a render: the occluders mark and unmark nothing.
    Build("");
    v3d_CEngViewRec view = TopView({0, 0, 20}, 0.5f, 1);
    view.stencilFunc = 1;
    for (const std::string& call : Passes(view)) EXPECT_FALSE(call.starts_with("Paint")) << call;
}

TEST_F(ShadowPassTest, WithoutStencilBitsTheLightPaintsWhatItReachesUnshadowed) {
    gfx->stencilBits = 0;
    scene.Add("floor", scene.Box("floor", {-10, -10, -1}, {10, 10, 0}),
              scene.Shader("test|paint",
                           "passes { method_mask 16 key_group 10 shaderprog \"prog3\" samplers "
                           "attr_channels }"),
              {0, 0, 0});
    Build("");
    const std::vector<std::string> passes = Passes(TopView({0, 0, 20}, 0.5f, 1));
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "Paint prog=3"), 1) << "the floor's lit pass";
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "Paint prog=0"), 0) << "no volume";
    for (const std::string& call : passes) {
        if (call.starts_with("SetStencil(")) {
            EXPECT_TRUE(call.ends_with("0, 0, 0, 0, 0, 0)")) << call;
        }
    }
}

TEST_F(ShadowPassTest, ALightThatItsOwnPassesReachAgainDoesNotRecurse) {
    // The pre-pass method shares the light's own method bit, so the light enlists itself into it.
    Build("", 8, "method_pre 1");
    const std::vector<std::string> passes = Passes(TopView({0, 0, 20}, 0.5f, 1));
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "Paint prog=0"), 3) << "one mark (two sides), one unmark";
}

}  // namespace
