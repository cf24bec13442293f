/*
 * Turns short shader texts into pass and variant definitions and compares the resulting members,
 * and the reports made on the way, with fixed values. DefFixture parses a text into a chunk and
 * hands it to the definition's constructor together with a fake environment, whose handler leads
 * to the recorder. The constructor does the reading, so members and reports can be checked as soon
 * as it returns. The fake environment also keeps the channel definitions it made, which lets tests
 * see what was created and in which order. Many expected reports contain line and column, so the
 * layout of the shader texts is part of the tests.
 */
#include "frm/eng/paint/paint_def.h"

#include <gtest/gtest.h>

#include <string>

#include "frm/eng/paint/paint_fakes.h"
#include "frm/eng/paint/paint_keywords.h"
#include "support/mutation.h"

namespace {

// A fixture serves one text at a time in the tables below, because reports and created channels
// add up in it.
struct DefFixture {
    /// The pass of a chunk text; reports go to rec.
    v3d_CUtilPtr<v3d_CEngUtilPaintPassDef> Pass(std::string_view text) {
        // The chunk reference is local and ends with this function, whereas the returned pass goes
        // on being used by the tests.
        const v3d_CUtilQlmChunkPtr chunk = ParseQlm(text);
        return new v3d_CEngUtilPaintPassDef(env.Get(), "shaders.sdr#glass", chunk.Get());
    }
    /// The variant of the "passes" field of a text.
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantDef> Variant(std::string_view text) {
        const v3d_CUtilQlmChunkPtr chunk = ParseQlm(text);
        v3d_CUtilQlmChunkArray passes;
        // The variant constructor takes the already extracted pass chunks, not the surrounding
        // text, so the "passes" field is taken apart here first. Problems with that field land in
        // the same recorder as those of the passes.
        v3d_CUtilQlmExtract(rec.Handler(), chunk).ExtractChunkArray(passes, "passes", true);
        return new v3d_CEngUtilPaintVariantDef(env.Get(), "shaders.sdr#glass", passes);
    }

    // Must stay declared before env: members are initialized in declaration order, and env's
    // initializer asks rec for its handler.
    MsgRecorder rec;
    v3d_CUtilPtr<FakeShaderEnv> env = new FakeShaderEnv(rec.Handler());
};

// Holds the three fields whose absence is reported. A list key with nothing after it counts as
// present and empty. Since the text ends with such a key, tests can append a blank and further
// fields; its length of 36 characters also fixes the columns of reports about those fields.
constexpr std::string_view kMinimal = "key_group 100 samplers attr_channels";

TEST(PaintDefTest, AMinimalPassTakesEveryDefault) {
    DefFixture f;
    const auto pass = f.Pass(kMinimal);
    // The message operand is evaluated only if the check fails, and then there is at least one
    // report to index.
    EXPECT_TRUE(f.rec.errors.empty()) << ErrorLines(f.rec)[0];
    EXPECT_EQ(pass->keyGroup, 100);
    EXPECT_EQ(pass->methodMask, 1);
    EXPECT_EQ(int(pass->fillMode), 0);
    EXPECT_EQ(pass->paintExt, 0.0f);
    // The casts are there to compare with the plain numbers of the keyword table below: 1 is
    // "back", the depth function 3 is "less_equal", the blend pair 1 and 0 is "one" and "zero",
    // and the alpha test 7 is "always".
    EXPECT_EQ(int(pass->cullMode), 1);
    EXPECT_EQ(int(pass->depthFunc), 3);
    EXPECT_TRUE(pass->depthWrite);
    EXPECT_TRUE(pass->depthTest);
    EXPECT_FALSE(pass->alphaWrite);
    EXPECT_EQ(pass->depthBias, 0);
    EXPECT_FALSE(pass->fogEnabled);
    EXPECT_FALSE(pass->fogBlack);
    EXPECT_EQ(int(pass->blendSrc), 1);
    EXPECT_EQ(int(pass->blendDest), 0);
    EXPECT_EQ(pass->alpha, 1.0f);
    EXPECT_EQ(pass->colour.x, 1.0f);
    EXPECT_EQ(pass->colour.y, 1.0f);
    EXPECT_EQ(pass->colour.z, 1.0f);
    // A slot of -1 means that no parameter is bound; 0 is already a real slot.
    EXPECT_EQ(pass->alphaParamSlot, -1);
    EXPECT_EQ(pass->colourParamSlot, -1);
    EXPECT_EQ(int(pass->alphaTestFunc), 7);
    EXPECT_EQ(pass->alphaRef, 0.0f);
    EXPECT_EQ(pass->lightParamSlot, -1);
    EXPECT_EQ(pass->material.Get(), nullptr);
    EXPECT_FALSE(pass->useVertexNormals);
    EXPECT_FALSE(pass->useVertexColours);
    EXPECT_TRUE(pass->progName.IsEmpty());
    EXPECT_TRUE(pass->progParamSlots.empty());
    EXPECT_FALSE(pass->usesParams);
    EXPECT_TRUE(pass->samplers.empty());
    EXPECT_TRUE(pass->attrChannels.empty());
    // The pass shares the environment's program factory instead of making one of its own.
    EXPECT_EQ(pass->progFactory.Get(), f.env->progs.Get());
    // The pass is the outermost chunk of its text, so its info is the bare source name without
    // line and column.
    EXPECT_EQ(pass->info, "pass.sdr");
}

TEST(PaintDefTest, EveryKeywordOfEveryTableGivesItsNumber) {
    // The numbers of the shader file format, which the driver receives unchanged.
    const struct {
        const char* key;
        const char* keyword;
        int value;
    } cases[] = {
        {"depth_test", "never", 0},
        {"depth_test", "equal", 1},
        {"depth_test", "less", 2},
        {"depth_test", "less_equal", 3},
        {"depth_test", "greater", 4},
        {"depth_test", "greater_equal", 5},
        {"depth_test", "not_equal", 6},
        {"alpha_test", "always", 7},
        {"alpha_test", "greater", 4},
        {"blend_mode_src", "zero", 0},
        {"blend_mode_src", "one", 1},
        {"blend_mode_src", "src_alpha", 2},
        {"blend_mode_src", "inv_src_alpha", 3},
        {"blend_mode_dest", "src_col", 4},
        {"blend_mode_dest", "inv_src_col", 5},
        {"blend_mode_dest", "dest_alpha", 6},
        {"blend_mode_dest", "inv_dest_alpha", 7},
        {"blend_mode_dest", "dest_col", 8},
        {"blend_mode_dest", "inv_dest_col", 9},
        {"cull_mode", "none", 0},
        {"cull_mode", "back", 1},
        {"cull_mode", "front", 2},
        {"paint_mode", "fill", 0},
        {"paint_mode", "line", 1},
        {"paint_mode", "point", 2},
    };
    for (const auto& c : cases) {
        DefFixture f;
        const auto pass = f.Pass(std::string(kMinimal) + " " + c.key + " \"" + c.keyword + "\"");
        const std::string key = c.key;
        // The last branch takes whatever key is left, which is paint_mode in this table. A row
        // with a new key needs a branch of its own here, or its value would be compared with the
        // fill mode.
        const int got = key == "depth_test"        ? int(pass->depthFunc)
                        : key == "alpha_test"      ? int(pass->alphaTestFunc)
                        : key == "blend_mode_src"  ? int(pass->blendSrc)
                        : key == "blend_mode_dest" ? int(pass->blendDest)
                        : key == "cull_mode"       ? int(pass->cullMode)
                                                   : int(pass->fillMode);
        EXPECT_EQ(got, c.value) << c.key << " " << c.keyword;
        // Needed beside the number, because some rows expect the value that is also the default.
        // "less_equal" gives 3, but so would an unknown keyword; only the missing report tells
        // them apart.
        EXPECT_TRUE(f.rec.errors.empty()) << c.keyword;
    }

    const struct {
        const char* keyword;
        int filter;
    } filters[] = {{"pick", 0},
                   {"linear", 1},
                   {"pick_mip_pick", 2},
                   {"linear_mip_pick", 3},
                   {"pick_mip_linear", 4},
                   {"linear_mip_linear", 5},
                   {"anisotropic_mip_linear", 6}};
    for (const auto& c : filters) {
        DefFixture f;
        // The same keyword goes to both filters. attr_channels stands before samplers with nothing
        // after it, so it is an empty list and the braces belong to the sampler.
        const auto pass = f.Pass(std::string("key_group 1 attr_channels samplers { tex_channel_type \"test.texchan\" "
                                             "tex_channel_param { } filter_mode_min \"") +
                                 c.keyword + "\" filter_mode_mag \"" + c.keyword +
                                 "\" wrap_mode_x \"clamp\" wrap_mode_z \"clamp\" }");
        ASSERT_EQ(pass->samplers.size(), 1u);
        const auto& sampler = *pass->samplers[0];
        EXPECT_EQ(int(sampler.minFilter), c.filter) << c.keyword;
        EXPECT_EQ(int(sampler.magFilter), c.filter) << c.keyword;
        EXPECT_EQ(int(sampler.wrap[0]), 1);
        // wrap_mode_y is left out on purpose of the indices: x and z set entries 0 and 2 to 1, and
        // the middle entry keeps its default 0, so a shifted index would show.
        EXPECT_EQ(int(sampler.wrap[1]), 0);
        EXPECT_EQ(int(sampler.wrap[2]), 1);
        EXPECT_TRUE(f.rec.errors.empty()) << c.keyword;
    }
}

TEST(PaintDefTest, AnUnknownKeywordIsReportedWithTheKeywordsTriedAndTakesTheDefault) {
    DefFixture f;
    // Three ways to miss a keyword: an unknown word, an empty string and a wrong case. The empty
    // string selects the default silently, which is why '' stands in the list of allowed values
    // and cull_mode has no report. "Less" does not match "less", so the depth function stays at
    // its default 3 instead of becoming 2.
    const auto pass = f.Pass(std::string(kMinimal) + " paint_mode \"wire\" cull_mode \"\" depth_test \"Less\"");
    EXPECT_EQ(int(pass->fillMode), 0);
    EXPECT_EQ(int(pass->cullMode), 1);
    EXPECT_EQ(int(pass->depthFunc), 3);
    // The position is that of the key, not of the value. After the 36 characters of kMinimal and a
    // blank, paint_mode starts in column 38, and depth_test follows in column 69.
    const std::vector<std::string> expected = {
        "util/quilm/util_qlm_extract.enum_unknown: pass.sdr|1,38 | wire | '' 'fill' 'line' 'point'",
        "util/quilm/util_qlm_extract.enum_unknown: pass.sdr|1,69 | Less | '' 'never' 'equal' 'less' 'less_equal' "
        "'greater' 'greater_equal' 'not_equal' 'always'",
    };
    EXPECT_EQ(ErrorLines(f.rec), expected);
    EXPECT_EQ(f.rec.errors[0].msg.FormatText(),
              "pass.sdr|1,38: Unknown enumeration value \"wire\". Allowed values are: '' 'fill' 'line' 'point'.");

    // Without a source the list is not collected.
    MsgRecorder quiet;
    // The caller's default comes back for an unknown keyword, whatever default the shader fields
    // use.
    EXPECT_EQ(EngUtil_ParseBlendMode(quiet.Handler(), {}, "twice", v3d_DrvGfxBlend::SrcAlpha),
              v3d_DrvGfxBlend::SrcAlpha);
    ASSERT_EQ(quiet.errors.size(), 1u);
    // The arguments are source, keyword and list of allowed values, so index 2 is the list.
    EXPECT_EQ(quiet.errors[0].msg.GetArg(2), "");
    // A known keyword wins over the default passed in, and the empty one below takes the default;
    // neither adds to the single report counted at the end.
    EXPECT_EQ(EngUtil_ParseWrapMode(quiet.Handler(), "x", "clamp", v3d_DrvGfxAddress::Repeat),
              v3d_DrvGfxAddress::Clamp);
    EXPECT_EQ(EngUtil_ParseFilterMode(quiet.Handler(), "x", "", v3d_DrvGfxFilter::Pick), v3d_DrvGfxFilter::Pick);
    EXPECT_EQ(quiet.errors.size(), 1u);
}

TEST(PaintDefTest, EveryFieldIsReadIntoItsMember) {
    DefFixture f;
    const auto pass = f.Pass(R"(
        method_mask 0x100002 key_group 31000 paint_mode "line" paint_ext 2.5 depth_write 0 alpha_write 1
        depth_enable 0 yuv_mode 1 depth_bias -3 fog_enable 1 fog_black 1 alpha 0.25 color 0.5 0.75 1.0
        color_param_slot 2 alpha_ref 0.5 light_param_slot 1 use_vertex_normals 1 use_vertex_colors 1
        shaderprog "prog7" prog_param_slot_array 4 5 6
        material { enable 1 ambient 0.1 0.2 0.3 diffuse 0.4 0.5 0.6 specular 0.7 0.8 0.9 emission 1.0 0.5 0.25
                   specexp 12.0 }
        samplers attr_channels)");
    EXPECT_TRUE(f.rec.errors.empty()) << ErrorLines(f.rec)[0];
    // The given mask replaces the default 1 and is not combined with it, otherwise the lowest bit
    // would be set and the result would be 0x100003.
    EXPECT_EQ(pass->methodMask, 0x100002);
    EXPECT_EQ(pass->keyGroup, 31000);
    EXPECT_EQ(int(pass->fillMode), 1);
    EXPECT_EQ(pass->paintExt, 2.5f);
    EXPECT_FALSE(pass->depthWrite);
    EXPECT_TRUE(pass->alphaWrite);
    // The shader key for this member is depth_enable; depth_test sets the comparison function
    // instead.
    EXPECT_FALSE(pass->depthTest);
    EXPECT_EQ(pass->depthBias, -3);
    EXPECT_TRUE(pass->fogEnabled);
    EXPECT_TRUE(pass->fogBlack);
    EXPECT_EQ(pass->alpha, 0.25f);
    // The middle component differs from its neighbours, so a wrong order of the three numbers
    // fails here. The material's vectors are likewise probed at varying components.
    EXPECT_EQ(pass->colour.y, 0.75f);
    EXPECT_EQ(pass->colourParamSlot, 2);
    EXPECT_EQ(pass->alphaRef, 0.5f);
    EXPECT_EQ(pass->lightParamSlot, 1);
    EXPECT_TRUE(pass->useVertexNormals);
    EXPECT_TRUE(pass->useVertexColours);
    EXPECT_EQ(pass->progName, "prog7");
    EXPECT_EQ(pass->progInfo, "pass.sdr|5,9");
    EXPECT_EQ(pass->progParamSlots, (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(pass->usesParams);
    ASSERT_NE(pass->material.Get(), nullptr);
    const v3d_CEngUtilMaterial& m = *pass->material;
    EXPECT_TRUE(m.enabled);
    // Exact comparison works as long as the reader yields the same float as the literal 0.3f, a
    // number that binary floats cannot hold exactly.
    EXPECT_EQ(m.ambient.z, 0.3f);
    EXPECT_EQ(m.diffuse.x, 0.4f);
    EXPECT_EQ(m.specular.y, 0.8f);
    EXPECT_EQ(m.emission.z, 0.25f);
    EXPECT_EQ(m.specularExp, 12.0f);
}

// A pass uses parameters as soon as its alpha or colour slot is 0 or higher, or its program slot
// array has an entry. Any negative slot counts as unbound, not just the default -1, and an array
// key without numbers adds nothing.
TEST(PaintDefTest, UsesParametersFollowsTheSlots) {
    const struct {
        const char* extra;
        bool uses;
    } cases[] = {{"alpha_param_slot 0", true},
                 {"color_param_slot 0", true},
                 {"prog_param_slot_array", false},
                 {"prog_param_slot_array 0", true},
                 {"alpha_param_slot -2", false}};
    for (const auto& c : cases) {
        DefFixture f;
        EXPECT_EQ(f.Pass(std::string(kMinimal) + " " + c.extra)->usesParams, c.uses) << c.extra;
    }
}

TEST(PaintDefTest, ADisabledMaterialIsStillAMaterial) {
    DefFixture f;
    const auto pass = f.Pass(std::string(kMinimal) + " material { enable 0 diffuse 1.0 1.0 1.0 }");
    // Whether a material exists depends on the block being there, not on its enable flag. Code
    // that wants to know if the material applies has to look at both the pointer and enabled.
    ASSERT_NE(pass->material.Get(), nullptr);
    EXPECT_FALSE(pass->material->enabled);
    EXPECT_EQ(pass->material->diffuse.x, 1.0f);
    // Starts with an object so that the null afterwards proves the pointer was cleared: reading
    // without a chunk means no material, and Read replaces what its first argument held.
    v3d_CUtilPtr<v3d_CEngUtilMaterial> none = new v3d_CEngUtilMaterial;
    v3d_CEngUtilMaterial::Read(none, nullptr, nullptr);
    EXPECT_EQ(none.Get(), nullptr);
}

TEST(PaintDefTest, TmuChannelsReplaceSamplersWhichIsThenUnknown) {
    DefFixture f;
    const auto pass = f.Pass(R"(key_group 1 attr_channels
        tmu_channels { tex_channel_type "test.texchan" tex_channel_param { id 1 } }
                     { tex_channel_type "test.texchan" tex_channel_param { id 2 } }
        samplers { tex_channel_type "test.texchan" tex_channel_param { id 3 } })");
    ASSERT_EQ(pass->samplers.size(), 2u);
    ASSERT_EQ(f.env->chans->texDefs.size(), 2u);
    EXPECT_EQ(f.env->chans->texDefs[0]->init.id, 1);
    EXPECT_EQ(f.env->chans->texDefs[1]->init.id, 2);
    EXPECT_EQ(ErrorLines(f.rec),
              std::vector<std::string>{"util/quilm/util_qlm_extract.field_unknown: pass.sdr|4,9 | samplers"});
}

TEST(PaintDefTest, ChannelsAreMadeInOrderAndReadWithTheirPositions) {
    DefFixture f;
    // Each list mixes a usable type with ones that fail: "test.nothing" is not registered, while
    // "test.other" can be created but is no channel of either kind.
    const auto pass = f.Pass(R"(key_group 1
        samplers { tex_channel_type "test.texchan" tex_channel_param { id 4 } }
                 { tex_channel_type "test.nothing" tex_channel_param { } }
                 { tex_channel_type "test.other" tex_channel_param { } }
        attr_channels { type "test.attrchan" param { id 5 } }
                      { type "test.other" param { } }
                      { type "test.attrchan" param { id 6 } })");
    // A failed channel leaves a null pointer in its place instead of shortening the list, so later
    // entries keep their index. Users of samplers and attrChannels must expect such nulls.
    ASSERT_EQ(pass->samplers.size(), 3u);
    ASSERT_NE(pass->samplers[0]->texChannel.Get(), nullptr);
    EXPECT_EQ(pass->samplers[1]->texChannel.Get(), nullptr);
    EXPECT_EQ(pass->samplers[2]->texChannel.Get(), nullptr);
    // The info of a sampler is where its brace opens, column 18, while the typeInfo below points
    // at the tex_channel_type key inside it, column 20.
    EXPECT_EQ(pass->samplers[1]->info, "pass.sdr|3,18");
    const ChanInit& tex = f.env->chans->texDefs[0]->init;
    EXPECT_EQ(tex.typeInfo, "pass.sdr|2,20");
    EXPECT_EQ(tex.defInfo, "shaders.sdr#glass");
    EXPECT_EQ(tex.id, 4);

    ASSERT_EQ(pass->attrChannels.size(), 3u);
    EXPECT_NE(pass->attrChannels[0].Get(), nullptr);
    EXPECT_EQ(pass->attrChannels[1].Get(), nullptr);
    EXPECT_NE(pass->attrChannels[2].Get(), nullptr);
    // Index 1 here belongs to the third entry of the text: the fake environment lists only the
    // channels it made, and the second entry failed.
    EXPECT_EQ(f.env->chans->attrDefs[1]->init.id, 6);
    EXPECT_EQ(f.env->chans->attrDefs[1]->init.typeInfo, "pass.sdr|7,25");

    const std::vector<std::string> expected = {
        "comp/core/comp_obj.factory.unknown_type: pass.sdr|3,20 | nothing",
        // The dispatcher adds its own report of the failed creation.
        ErrorLines(f.rec)[1],
        "comp/core/comp_obj.factory.wrong_type: pass.sdr|4,20 | test.other | (anonymous namespace)::NotAChannel | "
        "v3d_CEngTexChanDef",
        "comp/core/comp_obj.factory.wrong_type: pass.sdr|6,25 | test.other | (anonymous namespace)::NotAChannel | "
        "v3d_CEngAttrChanDef",
    };
    EXPECT_EQ(ErrorLines(f.rec), expected);
}

TEST(PaintDefTest, MissingRequiredFieldsAreReportedAndTheChunkReadsOn) {
    DefFixture f;
    const auto pass = f.Pass(R"(alpha 0.5 sampler_typo 1 samplers { filter_mode_min "pick" } attr_channels { })");
    // The missing required number leaves 0, and reading continues: alpha, which is present, still
    // arrives.
    EXPECT_EQ(pass->keyGroup, 0);
    EXPECT_EQ(pass->alpha, 0.5f);
    // The sampler is kept although it has no channel type, whereas an attribute channel is nothing
    // but its channel, so its entry is null.
    ASSERT_EQ(pass->samplers.size(), 1u);
    EXPECT_EQ(int(pass->samplers[0]->minFilter), 0);
    ASSERT_EQ(pass->attrChannels.size(), 1u);
    EXPECT_EQ(pass->attrChannels[0].Get(), nullptr);
    // The pass's own reports come first, then its sampler's, then its channel's.
    const std::vector<std::string> expected = {
        "util/quilm/util_qlm_extract.field_not_found: pass.sdr | key_group",
        "util/quilm/util_qlm_extract.field_unknown: pass.sdr|1,11 | sampler_typo",
        "util/quilm/util_qlm_extract.field_not_found: pass.sdr|1,35 | tex_channel_type",
        "util/quilm/util_qlm_extract.field_not_found: pass.sdr|1,35 | tex_channel_param",
        "util/quilm/util_qlm_extract.field_not_found: pass.sdr|1,76 | type",
        "util/quilm/util_qlm_extract.field_not_found: pass.sdr|1,76 | param",
    };
    EXPECT_EQ(ErrorLines(f.rec), expected);

    // Here the two list keys are absent, not just empty as in kMinimal, and both are reported.
    DefFixture g;
    g.Pass("key_group 1");
    EXPECT_EQ(ErrorLines(g.rec), (std::vector<std::string>{
                                     "util/quilm/util_qlm_extract.field_not_found: pass.sdr | samplers",
                                     "util/quilm/util_qlm_extract.field_not_found: pass.sdr | attr_channels",
                                 }));
}

TEST(PaintDefTest, AVariantOrsItsPassesMethodMasks) {
    DefFixture f;
    const auto variant = f.Variant(R"(passes
        { key_group 1 samplers attr_channels }
        { method_mask 0x100000 key_group 2 samplers attr_channels })");
    EXPECT_TRUE(f.rec.errors.empty());
    ASSERT_EQ(variant->passes.size(), 2u);
    // The first pass gives no mask and so contributes the default 1; 0x1 | 0x100000 is 0x100001.
    EXPECT_EQ(variant->methodMask, 0x100001);
    EXPECT_EQ(variant->passes[1]->keyGroup, 2);
    // The variant takes its handler from the environment, the only place the constructor could get
    // it from.
    EXPECT_EQ(variant->msgHandler.Get(), f.rec.Handler());
}

TEST(PaintDefTest, AThrowingHandlerEndsTheConstructionAtTheFirstReport) {
    v3d_CUtilPtr<FakeShaderEnv> env = new FakeShaderEnv(nullptr);
    const v3d_CUtilQlmChunkPtr chunk = ParseQlm("samplers attr_channels");
    // key_group is missing, and with a null handler that report is thrown as a message, so the
    // constructor never completes and no half-read pass is left behind.
    EXPECT_THROW(v3d_CEngUtilPaintPassDef(env.Get(), "x", chunk.Get()), v3d_CUtilMsg);
}

TEST(PaintDefTest, DamagedShaderTextsAreSurvived) {
    const std::string text = R"(passes
        { method_mask 0x100000 key_group 25000 paint_mode "line" cull_mode "front" depth_test "less"
          blend_mode_src "src_alpha" blend_mode_dest "inv_src_alpha" color 1 0.5 0.25 alpha_param_slot 1
          material { enable 1 diffuse 1 1 1 specexp 4 } shaderprog "prog3" prog_param_slot_array 0 1
          samplers { tex_channel_type "test.texchan" tex_channel_param { id 2 } filter_mode_min "pick" }
          attr_channels { type "test.attrchan" param { id 1 } } })";
    const std::vector<std::uint8_t> image(text.begin(), text.end());
    const MutationReport report = RunMutations(image, 11, 600, [](std::span<const std::uint8_t> bytes) {
        // A new fixture per damaged text keeps reports and channels of earlier rounds from piling
        // up.
        DefFixture f;
        const v3d_CUtilQlmChunkPtr chunk =
            ParseQlm(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        v3d_CUtilQlmChunkArray passes;
        v3d_CUtilQlmExtract(f.rec.Handler(), chunk).ExtractChunkArray(passes, "passes", false);
        const v3d_CUtilPtr<v3d_CEngUtilPaintVariantDef> variant =
            new v3d_CEngUtilPaintVariantDef(f.env.Get(), "x", passes);
        // The mask rule must hold for whatever survives the damage. If no pass is left, the loop
        // does not run and the variant's mask has to be 0. The loop also relies on the pass list
        // holding no null entries, unlike the channel lists.
        int mask = 0;
        for (const auto& pass : variant->passes) mask |= pass->methodMask;
        // The callback returns nothing, so a broken rule leaves it as an exception.
        if (mask != variant->methodMask) throw std::logic_error("method mask");
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

}  // namespace
