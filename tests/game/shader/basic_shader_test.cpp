// The game's basic shader over hand-made render jobs on the recording driver: its keys, the entries it
// enlists by opacity and special method, and the lighting blocks it hands the passes.
#include <cmath>

#include "game/base/lighting_port.h"
#include "game/shader/basic_shader.h"
#include "game/shader/shader_fixture.h"
#include "game/world/position_base.h"

using shader::FullscreenFx_GlowJobs;

namespace {

using Vec3 = v3d_CUtilVec3<float>;

// A concrete PositionBase whose InitActor does nothing: the tests need just an owner with an alpha
// that can be registered for an instance id.
class Shown final : public world::PositionBase {
public:
    void InitActor(v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
};

class BasicShaderTest : public ShaderFixture {
protected:
    // The instance map is static, so an owner registered for id 5 in one test would otherwise
    // still be there in the next.
    ~BasicShaderTest() override { world::PositionBase::ResetInstanceMap(); }

    // Builds a definition from the three standard passes plus the given keys, and an instance of
    // it. The fixture's def and inst own the result, so a returned pointer may be used until the
    // next Make replaces them. A wrong type is a non-fatal failure and gives null.
    ShaderZantorBasicInst* Make(std::string_view keys) {
        def = Def("basic", std::string(kThreePasses) + " " + std::string(keys));
        inst = Inst(def.Get());
        auto* basic = dynamic_cast<ShaderZantorBasicInst*>(inst.Get());
        EXPECT_NE(basic, nullptr);
        return basic;
    }
    /// The user ids of the entries enlisted for the paint method.
    std::vector<int> Passes(ShaderZantorBasicInst* basic) {
        std::vector<int> ids;
        // The job is asked for anew on every call, so a change of alpha or of recursion level
        // between two calls shows in the result.
        const v3d_CEngRenderList list = Enlist(basic->CreateJob(&job));
        // The low 16 bits of a key hold the user id, which is the index of the pass; the key group
        // sits in the top 16 bits and is read with a shift by 48.
        for (const v3d_CEngRenderPass& pass : list) ids.push_back(static_cast<int>(pass.key & 0xFFFF));
        return ids;
    }
    // The pass is written by hand with key 0, which means user id 0, so this performs the first
    // pass without enlisting anything.
    void Draw(ShaderZantorBasicInst* basic) { basic->Perform({0, &job, basic}, nullptr); }
    /// The instance stands at the point (camera at the origin, no turn).
    void StandAt(const Vec3& p) { job.transf = {p, {0, 0, 0, 1}}; }

    v3d_CUtilPtr<v3d_CEngShaderDef> def;
    v3d_CUtilPtr<v3d_CEngShaderInst> inst;
};

TEST_F(BasicShaderTest, KeysAreReadInOrderWithTheirDefaults) {
    def = Def("basic", kThreePasses);
    const ShaderZantorBasicData& d = dynamic_cast<ShaderZantorBasicDef&>(*def).GetData();
    EXPECT_EQ(d.info, "test.sdr|1,1");
    EXPECT_FALSE(d.useOpacity || d.entireEffects || d.sortByModel || d.useBlitz || d.useBink || d.blitzDefault ||
                 d.blitzBox || d.noFixedFog);
    EXPECT_EQ(d.methodEffects, 1);
    EXPECT_EQ(d.specialMethod, 0);
    EXPECT_EQ(d.blitzOffset, 0.0f);
    EXPECT_TRUE(d.defaultPassArray.empty() && d.opacityPassArray.empty());
    // The reference d may point into the first definition, so its checks have to come before def
    // is replaced here.
    def = Def("basic", std::string(kThreePasses) +
                           " use_opacity 1 default_pass_array 0 2 opacity_pass_array 1 special_method 8"
                           " blitz_offset 0.5 blitz_box 1");
    const ShaderZantorBasicData& e = dynamic_cast<ShaderZantorBasicDef&>(*def).GetData();
    EXPECT_EQ(e.defaultPassArray, (std::vector<int>{0, 2}));
    EXPECT_EQ(e.opacityPassArray, (std::vector<int>{1}));
    EXPECT_EQ(e.specialMethod, 8);
    EXPECT_EQ(e.blitzOffset, 0.5f);
    EXPECT_TRUE(e.useOpacity && e.blitzBox);
    // The streamed text is evaluated only when the check fails, so indexing the first line does no
    // harm when there are no errors.
    EXPECT_TRUE(msgs.errors.empty()) << ErrorLines(msgs)[0];
    EXPECT_EQ(def->GetMethodMask({}, nullptr, true), 0x100000u) << "exactly the paint method without a model";
}

TEST_F(BasicShaderTest, EveryPassWithTheSelectorsBitsIsEnlistedForThePaintMethodOnly) {
    ShaderZantorBasicInst* basic = Make("");
    // Pass 2 of the three has no part in selector bit 1, which leaves 0 and 1. With no arrays
    // given and use_opacity off, the passes are not filtered further.
    EXPECT_EQ(Passes(basic), (std::vector<int>{0, 1}));
    const v3d_CEngRenderList list = Enlist(basic, 0x100000, 1);
    EXPECT_EQ(list[1].key >> 48, 4u) << "the pass's key group";
    EXPECT_TRUE(Enlist(basic, 0x40000, 1).IsEmpty());
    EXPECT_TRUE(Enlist(basic, 0x100000, 4).IsEmpty()) << "no pass takes part in selector bit 4";
}

TEST_F(BasicShaderTest, OpacityChoosesThePassArray) {
    ShaderZantorBasicInst* basic = Make("use_opacity 1 default_pass_array 0 opacity_pass_array 1 2");
    EXPECT_EQ(Passes(basic), (std::vector<int>{0})) << "no bound object counts as opaque";
    job.instId = 5;
    v3d_CUtilPtr<Shown> shown = new Shown;
    // The shader finds its alpha through the job's instance id, so the id set above and the one
    // registered here must agree.
    world::PositionBase::RegisterInstanceOwner(5, shown.Get());
    struct Case {
        float alpha;
        std::vector<int> passes;
    };
    // Pass 2 is in the array but takes no part in selector bit 1.
    for (const Case& c : {Case{1.0f, {0}}, Case{0.999f, {1}}, Case{0.0f, {1}}}) {
        // Only an alpha of exactly 1 is opaque: 0.999 already takes the opacity array, and 0 still
        // enlists its pass instead of dropping the object.
        shown->SetAlpha(c.alpha);
        EXPECT_EQ(Passes(basic), c.passes) << c.alpha;
        EXPECT_EQ(basic->GetOpacity(), c.alpha);
    }
    // Without use_opacity, empty arrays stand for every pass with the selector's bits. With it, an
    // empty array is taken literally.
    basic = Make("use_opacity 1 opacity_pass_array 1");
    shown->SetAlpha(1.0f);
    EXPECT_TRUE(Passes(basic).empty()) << "an empty array for the opacity draws nothing";
}

TEST_F(BasicShaderTest, ASpecialMethodHandsTheJobToTheFullScreenEffectOnlyInTheOutermostView) {
    // The first number is the glow method and the second the distortion method, so special_method
    // 8 below sends its job to the glow table.
    shader::FullscreenFx_SetMethods(8, 16);
    ShaderZantorBasicInst* basic = Make("special_method 8");
    EXPECT_TRUE(Passes(basic).empty());
    ASSERT_EQ(FullscreenFx_GlowJobs().size(), 1u);
    EXPECT_EQ(FullscreenFx_GlowJobs()[0].passCount, 3);
    EXPECT_EQ(FullscreenFx_GlowJobs()[0].job, basic);
    EXPECT_EQ(FullscreenFx_GlowJobs()[0].renderJob, &job);
    // The table is not emptied in between, so a size that stays at 1 means that nothing was added.
    view.recursionLevel = 1;
    EXPECT_TRUE(Passes(basic).empty());
    EXPECT_EQ(FullscreenFx_GlowJobs().size(), 1u) << "not from a mirror's view";
    // Opacity passes are enlisted with a special method too, and nothing is handed over then.
    view.recursionLevel = 0;
    // The entry left in the table names the instance that this Make replaces, so from here on only
    // the size is read.
    basic = Make("special_method 8 use_opacity 1 default_pass_array 1");
    EXPECT_EQ(Passes(basic), (std::vector<int>{1}));
    EXPECT_EQ(FullscreenFx_GlowJobs().size(), 1u);
}

TEST_F(BasicShaderTest, TheLightingFollowsTheLightsAndBlendsUnlessTheObjectJumps) {
    ShaderZantorBasicInst* basic = Make("use_blitz 1");
    StandAt({0, 0, 10});
    AddLight({0, -4, 10}, {1, 1, 1});    // the main light, above the object
    AddLight({2, 0, 10}, {1, 0, 0}, 8);  // a red one beside it
    Draw(basic);
    // A reference to the live block: each later Draw changes the values seen through it. Four
    // floats make a vector: ambientA fills vectors 0 to 7, directional is vector 8 with the
    // opacity in its w, the w of vectors 9 to 11 hold the main light's position, and ambientB
    // starts at vector 12, float 48.
    const auto& block = basic->GetPlainBlock();
    // What the lighting model gives for the same lights, written as the block holds it.
    base::LightingPort model;
    model.Evaluate({0, 0, 10});
    // The model takes the colour before the position, the reverse of the fixture's AddLight.
    model.AddLight({1, 0, 0}, {2, 0, 10}, 8);
    // The direction runs from the light to the object, here (0, 4, 0), and is applied after the
    // other lights have been added.
    model.ApplyDirection(Vec3{0, 0, 10} - Vec3{0, -4, 10});
    const base::LightingResult& r = model.GetResult();
    EXPECT_FLOAT_EQ(block[0], r.ambientA[0].x) << "snapped: the object came from the origin";
    EXPECT_FLOAT_EQ(block[4 * 3 + 1], r.ambientA[3].y);
    EXPECT_FLOAT_EQ(block[32], r.directional.x);
    EXPECT_FLOAT_EQ(block[48 + 4], r.ambientB[1].x);
    EXPECT_EQ(block[35], 1.0f) << "the opacity";
    EXPECT_EQ(std::vector<float>({block[39], block[43], block[47]}), std::vector<float>({0, -4, 10}))
        << "the main light's world position";
    // 8 vectors of ambientA, 1 of directional, 3 more rows and 8 of ambientB.
    ASSERT_EQ(job.params.vectors.GetCount(), 20);
    EXPECT_EQ(job.params.vectors[8].x, block[32]) << "the passes read the block as parameter vectors";

    // A red light facing the object's side makes the ambient redder than green there.
    const float redAt = block[4 * 1];
    const float greenAt = block[4 * 1 + 1];
    EXPECT_GT(redAt, greenAt);

    // Half a unit further, with the red light gone: a quarter of the way to the new values.
    const float before = block[4];
    // Cutting the list to one entry drops the red light and keeps the main light, which was added
    // first.
    job.lights.Resize(*stack, 1);
    StandAt({0.5f, 0, 10});
    Draw(basic);
    base::LightingPort alone;
    alone.Evaluate({0.5f, 0, 10});
    alone.ApplyDirection(Vec3{0.5f, 0, 10} - Vec3{0, -4, 10});
    EXPECT_FLOAT_EQ(block[4], 0.75f * before + 0.25f * alone.GetResult().ambientA[1].x);
    // A jump of 1.5 units takes the new values at once.
    StandAt({2, 0, 10});
    Draw(basic);
    // The same model is evaluated again for the new point, and its value has to appear whole, with
    // no share of the block's previous one.
    alone.Evaluate({2, 0, 10});
    alone.ApplyDirection(Vec3{2, 0, 10} - Vec3{0, -4, 10});
    EXPECT_FLOAT_EQ(block[4], alone.GetResult().ambientA[1].x);
}

TEST_F(BasicShaderTest, LightsAtTheLightingPointAndAZeroDirectionLeaveTheBlocksFinite) {
    for (const char* keys : {"use_blitz 1", "use_blitz 1 blitz_box 1"}) {
        ShaderZantorBasicInst* basic = Make(keys);
        // The lights stay in the job from one set of keys to the next, so they are removed before
        // the two are added again.
        job.lights.Resize(*stack, 0);
        StandAt({1, 2, 3});
        AddLight({1, 2, 3}, {1, 1, 1});  // the main light exactly at the object: no direction
        AddLight({1, 2, 3}, {1, 0, 0});  // another one there too
        Draw(basic);
        // The first draw is a jump from the origin and takes the values at once; the second, from
        // the same place, goes through the blend with the stored ones.
        Draw(basic);
        for (float v : basic->GetPlainBlock()) ASSERT_TRUE(std::isfinite(v)) << keys;
        if (const float* box = basic->GetBoxBlock()) {
            for (int i = 0; i < 4 * ShaderZantorBasicInst::kBoxVectors; ++i) ASSERT_TRUE(std::isfinite(box[i])) << i;
            // 7 header vectors and 8 corner records of 8 vectors each: 7 + 64 = 71.
            EXPECT_EQ(job.params.vectors.GetCount(), 71);
        }
    }
}

TEST_F(BasicShaderTest, TheBlocksStartFromTheDefaultLightingWhateverTheKeys) {
    // Nothing is drawn in this test: the blocks must be filled as soon as the instance exists,
    // although use_blitz is not set.
    ShaderZantorBasicInst* basic = Make("special_method 8 blitz_box 1");
    const base::LightingResult& d = base::LightingPort::GetDefault();
    EXPECT_EQ(basic->GetOpacity(), 1.0f);
    EXPECT_EQ(basic->GetPlainBlock()[0], d.ambientA[0].x);
    EXPECT_EQ(basic->GetPlainBlock()[32], d.directional.x);
    const float* box = basic->GetBoxBlock();
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 28; ++i) EXPECT_EQ(box[i], 0.0f) << i;
    // 28 header floats, seven records of 32 floats, then the third vector of the eighth record:
    // index 260.
    EXPECT_EQ(box[28 + 32 * 7 + 8], d.ambientB[2].x) << "every corner record holds the default ambient";
    // This Make replaces the instance that box belongs to, so it comes last.
    EXPECT_EQ(Make("")->GetBoxBlock(), nullptr);
}

TEST_F(BasicShaderTest, TheBoxHeaderHoldsTheObjectsBox) {
    ShaderZantorBasicInst* basic = Make("use_blitz 1 blitz_box 1");
    StandAt({0, 0, 10});
    AddLight({0, -4, 10}, {1, 1, 1});
    Draw(basic);
    const float* box = basic->GetBoxBlock();
    // Without a model: a cube of half-size 0.1 around the object.
    EXPECT_NEAR(box[20], -0.1f, 1e-6f);
    // The near side is 10 - 0.1. The tolerance is wider than for x because neighbouring floats
    // near 10 already lie about 1e-6 apart.
    EXPECT_NEAR(box[22], 9.9f, 1e-5f);
    // The size is the full edge, twice the half-size of 0.1.
    EXPECT_NEAR(box[24], 0.2f, 1e-6f);
    EXPECT_EQ(box[23], 1.0f);
    // Floats 11, 15 and 19 are the w components of the three rotation rows, so x is read here and
    // z, which is 10, below.
    EXPECT_EQ(box[11], 0.0f);
    EXPECT_EQ(box[19], 10.0f) << "the rotation rows carry the position";
    EXPECT_EQ(box[5], -4.0f) << "the main light";
}

TEST_F(BasicShaderTest, NoFixedFogSwitchesTheDriversFogOffAroundThePass) {
    ShaderZantorBasicInst* basic = Make("no_fixed_fog 1");
    // Calls made while the shader was being built are dropped, so that the log holds the draw
    // alone.
    gfx->calls.clear();
    Draw(basic);
    const std::vector<std::string> fog = gfx->CallsStartingWith("EnableFog(");
    EXPECT_EQ(fog, (std::vector<std::string>{"EnableFog(false)", "EnableFog(true)"}));
    EXPECT_EQ(gfx->calls.back(), "EnableFog(true)");
    basic = Make("");
    gfx->calls.clear();
    Draw(basic);
    EXPECT_TRUE(gfx->CallsStartingWith("EnableFog(").empty());
}

TEST_F(BasicShaderTest, BadDefinitionsAreReportedAtTheirPositionAndTheirInstancesDoNothing) {
    struct Case {
        const char* type;
        const char* params;
        // The expected message code; an empty one accepts whichever code is reported.
        const char* key;
    };
    const Case cases[] = {
        {"basic", "", "util/quilm/util_qlm_extract.field_not_found"},
        {"rect", "", "util/quilm/util_qlm_extract.field_not_found"},
        {"basic", "passes 3", ""},
        {"basic", "use_opacity \"yes\"", ""},
        {"rect", "size_reference 1.5 passes { method_mask 1 samplers attr_channels }", ""},
        {"basic", "glow 1", ""},
        {"rect", "x_offset { }", ""},
        {"fullscreen", "", "util/quilm/util_qlm_extract.field_not_found"},
        {"fullscreen", "key_group \"near\" glow_method_paint 8 distort_method_paint 16", ""},
        {"underwater", "", "util/quilm/util_qlm_extract.field_not_found"},
        {"underwater", "water_parameters \"yes\" vertex_projection { }", ""},
        {"optics_tex_size", "", "util/quilm/util_qlm_extract.field_not_found"},
        {"optics_tex_size", "key_group 1 child_type 3 child_param { } max_recursion 1 coeff \"flat\" method_paint 1",
         ""},
    };
    for (const Case& c : cases) {
        // Cleared before the definition is made, so that the errors checked belong to this case.
        msgs.errors.clear();
        def = Def(c.type, c.params);
        ASSERT_NE(def, nullptr) << c.params << ": the definition is still made";
        ASSERT_FALSE(msgs.errors.empty()) << c.params;
        if (*c.key != 0) {
            EXPECT_EQ(msgs.LastCode(), c.key) << c.params;
        }
        const std::vector<std::string> lines = ErrorLines(msgs);
        EXPECT_NE(lines[0].find("pass.sdr"), std::string::npos) << "the file position: " << lines[0];
        inst = Inst(def.Get());
        ASSERT_TRUE(inst) << c.params;
        // The instance of a bad definition is taken through the calls a frame would make, in
        // order, and has to survive each of them.
        inst->UpdateIdle(&job);
        inst->SetQueryResult(&job);
        v3d_CEngShaderJob* shaderJob = inst->CreateJob(&job);
        const v3d_CEngRenderList list = Enlist(shaderJob);
        if (shaderJob != nullptr) shaderJob->Perform({0, &job, shaderJob}, nullptr);
        // A definition that names passes may still have one to enlist, so the empty list is
        // required of the others only.
        if (std::string_view(c.params).find("passes") == std::string_view::npos) {
            EXPECT_TRUE(list.IsEmpty()) << c.params;
        }
        inst->SetModelInst(nullptr);
    }
    EXPECT_FALSE(gfxs[0]->IsValid()) << "no passes, no valid device side";
    EXPECT_TRUE(gfx->CallsStartingWith("Paint(").empty());
}

}  // namespace
