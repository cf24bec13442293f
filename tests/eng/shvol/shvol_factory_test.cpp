// The module, its factory and the four types' configurations: names compared byte for byte, the
// reports of missing keys and non-positive lengths, the method masks and bounds the definitions give,
// the defaults of "simple", and a light that gives way to its child without paint or shadows.
#include <gtest/gtest.h>

#include "comp/core/module.h"
#include "drv/support/gfx_recorder.h"
#include "eng/shvol/module.h"
#include "eng/shvol/shvol_region.h"
#include "eng/shvol/shvol_scene.h"
#include "eng/shvol/shvol_simple.h"

namespace {

// Turns parameter texts into shader definitions through the scene's factory, then judges them by
// what they answer and by the error codes recorded on the way. The scene belongs to one test, and
// its error list grows with every definition made in that test, so a check of exact codes needs a
// list that is empty or has just been cleared. The shared texts here are fragments to be joined:
// the child fragments end in a space so that further keys can follow.
constexpr const char* kPaintChild =
    "child_type \"test|paint\" child_param { passes { method_mask 1 key_group 10 samplers attr_channels } } ";
constexpr const char* kLightChild = "child_type \"test|light\" child_param { range 7.0 } ";
// A complete set of light keys apart from the child, so it has to be joined to a child fragment.
// Both capability expressions are empty here, unlike in the test where the light gives way.
constexpr const char* kLightKeys =
    "method_mask 1 cap_exp_paint \"\" cap_exp_shvol \"\" key_group 20 max_abs_length 50.0 max_rel_length 2.0 "
    "method_mark 4 method_unmark 8 method_paint 16";

// Gives each test its own recorder, factory and message list, so reports from one test cannot
// reach another.
class ShadowFactoryTest : public ::testing::Test {
protected:
    ShadowFactoryTest() : gfx(new GfxRecorder), scene(gfx.Get()) {}

    // Returns an empty pointer when the factory makes nothing. The parsed parameters are a
    // temporary that lives until the CreateDef call has ended. The scene's own factory is passed
    // along as an argument as well.
    v3d_CUtilPtr<v3d_CEngShaderDef> Make(const std::string& type, const std::string& params) {
        v3d_CUtilPtr<v3d_CEngShaderDef> def;
        scene.factory->CreateDef(def, "test.sdr", "", v3d_CUtilStr(type), scene.factory.Get(), ParseQlm(params).Get());
        return def;
    }
    // Copies the codes as strings in the order they were reported, so the result stays valid after
    // the error list is cleared.
    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const auto& e : scene.msgs.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    // Has to stay above the scene: members are constructed in this order and the scene's
    // constructor takes this pointer. Destruction runs the other way, so the recorder is still
    // there while the scene goes.
    v3d_CUtilPtr<GfxRecorder> gfx;
    ShadowScene scene;
};

TEST_F(ShadowFactoryTest, TheModuleMakesTheFactoryByItsName) {
    // The entry is handed out only for the matching build tag; another string gets null.
    EXPECT_EQ(v3d_EngShaderShVolEntry("other"), nullptr);
    v3d_CCompModuleEntry* entry = v3d_EngShaderShVolEntry(v3d_CompBuildTag);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(dynamic_cast<v3d_CCompTableModule*>(entry), nullptr);
    EXPECT_EQ(entry->GetModuleName(), "eng_shader_shvol");
    const v3d_CUtilPtr<v3d_CCompFactory> comps = entry->CreateFactory(scene.msgs.Handler(), "here", nullptr, 0);
    ASSERT_TRUE(comps);
    EXPECT_NE(dynamic_cast<v3d_CCompTableFactory*>(comps.Get()), nullptr);
    const v3d_CUtilPtr<v3d_CCompObj> made =
        comps->Create(scene.msgs.Handler(), "here", "shaderfactory", v3d_CompBuildKey);
    EXPECT_NE(dynamic_cast<v3d_CEngShaderShVolShaderFactory*>(made.Get()), nullptr);
    // An unknown name yields an empty pointer and a report, which is the last code checked next.
    EXPECT_FALSE(comps->Create(scene.msgs.Handler(), "here", "modelfactory", v3d_CompBuildKey));
    EXPECT_EQ(scene.msgs.LastCode(), "comp/core/comp_obj.factory.unknown_type");
}

TEST_F(ShadowFactoryTest, TypeNamesAreComparedExactly) {
    // Near misses of real names: a capital letter, a trailing space, a plural, and nothing at all
    // after the bar.
    for (const char* type : {"Light", "occluder ", "regions", ""}) {
        // Without this the codes of earlier names would pile up and the comparison with a single
        // code would fail from the second name on.
        scene.msgs.errors.clear();
        EXPECT_FALSE(Make(std::string("eng_shader_shvol|") + type, "")) << type;
        ASSERT_EQ(Codes(), std::vector<std::string>{"eng/interf/eng_shader.unknown_shader"}) << type;
    }
}

TEST_F(ShadowFactoryTest, LightsReportNonPositiveLengthsAndAreBuiltAllTheSame) {
    // Zero and a negative value are both used, so the limit itself is covered: 0.0 already counts
    // as not positive. Each length gets its own report, in the order absolute, relative.
    const auto def = Make("eng_shader_shvol|light", std::string(kLightChild) +
                                                        "method_mask 1 cap_exp_paint \"\" cap_exp_shvol \"\" "
                                                        "key_group 20 max_abs_length 0.0 max_rel_length -1.0 "
                                                        "method_mark 4 method_unmark 8 method_paint 16");
    ASSERT_TRUE(def);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"eng/shader/shvol/eng_shader_shvol_light.no_max_abs_length",
                                                 "eng/shader/shvol/eng_shader_shvol_light.no_max_rel_length"}));
    // Argument 0 is the position of the field.
    EXPECT_EQ(scene.msgs.errors[0].msg.GetArg(0).View().substr(0, 9), "pass.sdr|");
    // The text is compared with its "[0:]" placeholder still in it, as the argument is stored
    // separately.
    EXPECT_EQ(scene.msgs.errors[1].msg.m_Text, "[0:]Maximal relative length is not positive.");
}

TEST_F(ShadowFactoryTest, MissingRequiredKeysAreReportedAndUnknownOnesToo) {
    // The definition is made in spite of the three missing keys and the unknown one.
    EXPECT_TRUE(Make("eng_shader_shvol|occluder", std::string(kPaintChild) + "pos_param_slot 0 colour 3"));
    const std::vector<std::string> codes = Codes();
    // Counting one code at a time leaves the order of the reports open.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "util/quilm/util_qlm_extract.field_not_found"), 3)
        << "length_param_slot, method_mask_mark, method_mask_unmark";
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "util/quilm/util_qlm_extract.field_unknown"), 1) << "colour";
}

TEST_F(ShadowFactoryTest, DefinitionsGiveTheirChildsMethodsAndBounds) {
    const auto light = Make("eng_shader_shvol|light", std::string(kLightChild) + kLightKeys);
    const auto occluder = Make("eng_shader_shvol|occluder", std::string(kPaintChild) +
                                                                "pos_param_slot 0 length_param_slot 2 "
                                                                "method_mask_mark 4 method_mask_unmark 8");
    const auto region = Make("eng_shader_shvol|region",
                             "method_mask 1 key_group_mark 5 key_group_draw 0 color 0.0 0.0 1.0 alpha 0.5 "
                             "blend_mode_src \"\" blend_mode_dest \"\"");
    const auto simple =
        Make("eng_shader_shvol|simple", std::string(kPaintChild) +
                                            "method_mask 1 key_group_mark 5 key_group_draw 6 "
                                            "length 3.0 blend_mode_src \"one\" blend_mode_dest \"zero\"");
    // All four are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(light && occluder && region && simple);
    EXPECT_TRUE(scene.msgs.errors.empty()) << scene.msgs.LastCode().View();
    constexpr std::uint32_t kPaint = 0x100000;
    // The light answers one bit more than the others. The occluder's bit comes from its child, as
    // the orphan further down shows by answering 0, while the region answers the same bit with no
    // child in its text.
    EXPECT_EQ(light->GetMethodMask({}, nullptr, true), kPaint | 0x200000u);
    EXPECT_EQ(occluder->GetMethodMask({}, nullptr, true), kPaint);
    EXPECT_EQ(region->GetMethodMask({}, nullptr, true), kPaint);
    EXPECT_EQ(simple->GetMethodMask({}, nullptr, true), kPaint);

    Vec3 c;
    Vec3 h;
    light->GetBound(c, h, {}, nullptr, true);
    // The 7 is the range given in the child's parameters; the light's own max_abs_length of 50
    // does not widen the bound.
    EXPECT_EQ(h, (Vec3{7, 7, 7}));
    simple->GetBound(c, h, {}, nullptr, true);
    EXPECT_EQ(h, (Vec3{3, 3, 3})) << "the child's (nothing without a model) widened by the length";

    // "simple" without colour and alpha paints white and opaque; empty blend keywords take the defaults.
    const auto& simpleData = dynamic_cast<v3d_CEngShaderShVolSimpleDef&>(*simple).GetData();
    EXPECT_EQ(simpleData.colour, (v3d_CUtilVec4<float>{1, 1, 1, 1}));
    // A cast to a reference throws if the definition is of another type, so the data is never read
    // through the wrong class.
    const auto& regionData = dynamic_cast<v3d_CEngShaderShVolRegionDef&>(*region).GetData();
    // The three values of "color" and the separate "alpha" end up in one vector, with alpha as the
    // fourth component.
    EXPECT_EQ(regionData.colour, (v3d_CUtilVec4<float>{0, 0, 1, 0.5f}));
    EXPECT_EQ(regionData.blendSrc, v3d_DrvGfxBlend::One);
    EXPECT_EQ(regionData.blendDest, v3d_DrvGfxBlend::Zero);

    // A child that cannot be made: the occluder answers no methods, the light only its own.
    const auto orphan = Make("eng_shader_shvol|occluder",
                             "child_type \"test|none\" child_param { } pos_param_slot 0 length_param_slot 2 "
                             "method_mask_mark 4 method_mask_unmark 8");
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->GetMethodMask({}, nullptr, true), 0u);
    // The list was empty up to the orphan, so this code can only come from its unknown child type.
    EXPECT_EQ(scene.msgs.LastCode(), "eng/interf/eng_shader.unknown_shader");
}

TEST_F(ShadowFactoryTest, ALightWithoutPaintOrShadowsGivesWayToItsChild) {
    const auto own = Make("eng_shader_shvol|light", std::string(kLightChild) + kLightKeys);
    // Differs from the first light only in its two capability expressions, which the scene's
    // environment does not meet.
    const auto neither = Make("eng_shader_shvol|light", std::string(kLightChild) +
                                                            "method_mask 1 cap_exp_paint \"stencilbits:9\" "
                                                            "cap_exp_shvol \"stencilbits:9\" key_group 20 "
                                                            "max_abs_length 50.0 max_rel_length 2.0 method_mark 4 "
                                                            "method_unmark 8 method_paint 16");
    v3d_CUtilPtr<v3d_CEngShaderGfx> ownGfx;
    // The choice between light and child falls here, when the graphics object is created; both
    // definitions were made in the same way.
    own->CreateGfx(ownGfx, nullptr, scene.scene.env.Get());
    v3d_CUtilPtr<v3d_CEngShaderGfx> childGfx;
    neither->CreateGfx(childGfx, nullptr, scene.scene.env.Get());
    // Needed before the casts: a dynamic_cast of a null pointer is null too, so the next check
    // would pass without any object.
    ASSERT_TRUE(ownGfx && childGfx);
    EXPECT_EQ(dynamic_cast<TestLightGfx*>(ownGfx.Get()), nullptr);
    EXPECT_NE(dynamic_cast<TestLightGfx*>(childGfx.Get()), nullptr);
    EXPECT_TRUE(ownGfx->IsValid());
}

}  // namespace
