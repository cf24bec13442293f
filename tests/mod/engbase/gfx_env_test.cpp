// The graphics environment actor and the render statistics actor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "mod/engbase/factory_fixture.h"
#include "mod/engbase/gfx_env_actor.h"
#include "mod/engbase/render_stat_actor.h"

namespace {

// The tree is read through dotted paths such as "view.texscale". The value 2 for texcompress shows
// that the entry is taken as a switch and not compared with 1, and renderstat 0 makes the
// statistics start switched off.
constexpr const char* kSettings = R"(view { gfxmodepat "*720x480*" texscale 0.5 texcompress 2 user { detail 3 } }
    info { renderstat 0 })";

// Offers a recording driver in the scope under the name "gfxeng", which the configurations below
// give as their gfxeng. A test that wants no driver passes an empty name instead.
class GfxEnvActorTest : public FactoryTest {
protected:
    GfxEnvActorTest() {
        // The capability "vs2" is what the expression "cap:vs2" of the feature "both" asks for, so
        // it has to be in place before the actor is made.
        driver->caps = {"vs2"};
        AddSource("gfxeng", "get_gfxengobj", driver.Get());
    }

    // Gives null when the actor has no environment, which is how the test without a driver
    // recognises that case.
    v3d_CEngGfxEnv* EnvOf(const v3d_FrmActorPtr& actor) { return ObjOf<v3d_CEngGfxEnv>(actor.Get(), "get_gfxenvobj"); }

    v3d_CUtilPtr<GfxRecorder> driver{new GfxRecorder};
};

// Eight feature chunks give seven entries, since "wide" occurs twice. "both" can refer to "bump"
// because that chunk stands before it, while "ahead" refers to "later" too early and becomes
// false, although "later" itself ends up true.
TEST_F(GfxEnvActorTest, FeaturesAreEvaluatedInOrderAgainstTheDriverAndTheModeText) {
    Config(kSettings);
    const v3d_FrmActorPtr actor = Make("mod_engbase.gfxenv", R"(name "gfxenv" gfxeng "gfxeng"
        feature_array { feature "bump" cap_exp "tmucount:2" } { feature "wide" cap_exp "samplerct:8" }
                      { feature "any" cap_exp "" } { feature "both" cap_exp "feature:bump & cap:vs2" }
                      { feature "wide" cap_exp "stencilbits:8" } { feature "mode" cap_exp "gfxmode:720x480x32" }
                      { feature "ahead" cap_exp "feature:later" } { feature "later" cap_exp "" }
        extconfig_actor "cfg" extconfig_entry_gfxmodepat "view.gfxmodepat" extconfig_entry_texscale "view.texscale"
        extconfig_entry_texcompress "view.texcompress")");
    v3d_CEngGfxEnv* env = EnvOf(actor);
    ASSERT_NE(env, nullptr);
    // The comparator std::less<> belongs to the map's type, and two maps can be compared with ==
    // only if their types agree.
    const std::map<std::string, bool, std::less<>> expected = {{"ahead", false}, {"any", true},   {"both", true},
                                                               {"bump", true},   {"later", true}, {"mode", true},
                                                               {"wide", true}};
    EXPECT_EQ(env->GetFeatures(), expected) << "the later \"wide\" replaces the earlier";
    // This has to be an ASSERT, because the next check reads the first error and needs one to
    // exist.
    ASSERT_EQ(ErrorsWithFirstArg(), (std::vector<std::string>{"eng/util/eng_util_renderutil.unknown_feature "
                                                              "feature:later"}))
        << "a feature is known only after its own chunk";
    // The chunk of "ahead" stands on the fifth line of the configuration text above. The ten
    // characters compared cover the file name and that line number and leave the column out.
    EXPECT_EQ(ErrorPlaces()[0].substr(0, 10), "cfg.qlm|5,") << "reported at the expression";
    EXPECT_EQ(actor->GetActorState(), v3d_FrmActorState::Deactive);
}

// The userparam entry is given here but left out in the test before, which reports nothing about
// it, so it is optional. The feature_array without chunks is valid too and leaves the feature map
// empty.
TEST_F(GfxEnvActorTest, TheSettingsComeFromTheExternalConfigurationActor) {
    Config(kSettings);
    const v3d_FrmActorPtr actor = Make("mod_engbase.gfxenv", R"(name "gfxenv" gfxeng "gfxeng" feature_array
        extconfig_actor "cfg" extconfig_entry_gfxmodepat "view.gfxmodepat" extconfig_entry_texscale "view.texscale"
        extconfig_entry_texcompress "view.texcompress" extconfig_entry_userparam "view.user")");
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];
    v3d_CEngGfxEnv* env = EnvOf(actor);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->gfxEng.Get(), driver.Get());
    EXPECT_EQ(env->msgHandler.Get(), rec.Handler());
    EXPECT_EQ(env->gfxModePattern, "*720x480*");
    // The value 0.5 has an exact binary form, so comparing for equality is reliable here.
    EXPECT_EQ(env->texScale, 0.5F);
    EXPECT_TRUE(env->texCompress) << "any value but 0 is on";
    EXPECT_EQ(env->nameScope.Get(), scope.Get());
    ASSERT_NE(env->userParams.Get(), nullptr);
    // The user chunk arrives as a tree and not as a single value, so its entry has to be extracted
    // from it.
    EXPECT_EQ(v3d_CUtilQlmExtract(rec.Handler(), env->userParams).ExtractInt("detail", true, 0), 3);
    EXPECT_TRUE(env->GetFeatures().empty());
}

TEST_F(GfxEnvActorTest, WithoutConfigurationActorTheDefaultsStandAndWithoutDriverThereIsNoEnvironment) {
    // The paths "a", "b" and "c" lead nowhere, but with an empty extconfig_actor this causes no
    // report, and the fields keep their defaults.
    const v3d_FrmActorPtr plain = Make("mod_engbase.gfxenv", R"(name "plain" gfxeng "gfxeng" feature_array
        extconfig_actor "" extconfig_entry_gfxmodepat "a" extconfig_entry_texscale "b" extconfig_entry_texcompress "c")");
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];
    v3d_CEngGfxEnv* env = EnvOf(plain);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->gfxModePattern, "");
    EXPECT_EQ(env->texScale, 0.0F);
    EXPECT_FALSE(env->texCompress);
    EXPECT_EQ(env->userParams.Get(), nullptr);

    // The feature asks for a driver property, yet without a driver this gives no report, and the
    // whole environment is absent.
    const v3d_FrmActorPtr blind = Make("mod_engbase.gfxenv", R"(name "blind" gfxeng "" feature_array
        { feature "bump" cap_exp "tmucount:2" } extconfig_actor "" extconfig_entry_gfxmodepat "a"
        extconfig_entry_texscale "b" extconfig_entry_texcompress "c")");
    EXPECT_EQ(EnvOf(blind), nullptr);
    EXPECT_TRUE(rec.errors.empty()) << "an empty path names no actor, silently";
}

TEST_F(GfxEnvActorTest, ATextureScaleWithoutFiniteValueIsReportedAndScalesNothing) {
    // The largest float is about 3.4e38, so 1e39 has no finite value in single precision.
    Config("view { texscale 1e39 }");
    const v3d_FrmActorPtr actor = Make("mod_engbase.gfxenv", R"(name "gfxenv" gfxeng "gfxeng" feature_array
        extconfig_actor "cfg" extconfig_entry_gfxmodepat "" extconfig_entry_texscale "view.texscale"
        extconfig_entry_texcompress "")");
    v3d_CEngGfxEnv* env = EnvOf(actor);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->texScale, 0.0F);
    const std::vector<std::string> codes = Codes();
    // The code is searched for instead of comparing the full list, so the test does not depend on
    // whether other reports come with it.
    EXPECT_NE(std::find(codes.begin(), codes.end(), "mod/engbase/mod_engbase_gfxenv.texscale_not_finite"), codes.end());
}

// ---- render statistics

class RenderStatActorTest : public FactoryTest {
protected:
    // Puts both actors that MakeStat names into the scope first: "cfg" with the switch entry and
    // "info" with the text the statistics are written to.
    RenderStatActorTest() {
        Config(kSettings);
        collect = Make("mod_io.infocollect", R"(name "info")");
    }

    // An empty infocollect gives a statistics actor without a collector, while the configuration
    // entry for the switch stays the same.
    v3d_CUtilPtr<v3d_CModEngBaseRenderStat> MakeStat(const char* infocollect = "info") {
        return MakeAs<v3d_CModEngBaseRenderStat>(
            "mod_engbase.renderstat", std::string("name \"stat\" infocollect \"") + infocollect +
                                          R"(" extconfig_actor "cfg" extconfig_entry_info "info.renderstat")");
    }
    // Copies the collected text and then empties it, so each call returns only what was written
    // since the call before. The order matters, because text refers to the collector's own buffer.
    std::string TakeText() {
        v3d_CUtilStrBuf& text = ObjOf<v3d_CFrmInfoCollect>(collect.Get(), "get_infocollectobj")->m_Text;
        std::string out(text.View());
        text.Truncate(0);
        return out;
    }

    v3d_FrmActorPtr collect;
};

TEST_F(RenderStatActorTest, UpdateWritesTwoLinesWhileTheSwitchIsOnAndAlwaysClears) {
    const auto stat = MakeStat();
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];
    EXPECT_FALSE(stat->IsInfoOn()) << "the entry holds 0";
    auto* counters = ObjOf<v3d_CEngRenderStat>(stat.Get(), "get_renderstatobj");
    ASSERT_NE(counters, nullptr);
    // The values are assigned in the order in which the counters are declared, so a change to that
    // order changes the meaning of this line.
    counters->counters = {1, 0, 0, 12, 2, 3, 36, 36, 5};
    stat->call("test", nullptr, "update");
    EXPECT_EQ(TakeText(), "");
    EXPECT_EQ(counters->counters.visexamine, 0) << "cleared although nothing was written";

    stat->call("test", nullptr, "set_info_on");
    counters->counters = {1, 0, 0, 12, 2, 3, 36, 36, 5};
    stat->call("test", nullptr, "update");
    // Triangles are indices divided by 3, so 36 indices give 12, which makes 12 / 2 = 6 per
    // instance and 12 / 3 = 4 per family. The visibility counters are padded with zeros, to three
    // digits and for visexamine to five.
    EXPECT_EQ(TakeText(),
              " visct=001 visavail=000 visfail=000 visexamine=00012\n"
              " inst=2 vtx=36 fam=3 tri=12 tri/inst=6 tri/fam=4 effect=5\n");

    // The update before has cleared the counters, so only the two set here differ from 0. Seven
    // indices give 7 / 3 = 2 whole triangles, and 2^32 + 7 keeps just 7 in its low 32 bits.
    counters->counters.indices = 7;
    counters->counters.visexamine = (std::int64_t{1} << 32) + 7;
    stat->call("test", nullptr, "update");
    EXPECT_EQ(TakeText(),
              " visct=000 visavail=000 visfail=000 visexamine=00007\n"
              " inst=0 vtx=0 fam=0 tri=2 tri/inst=0 tri/fam=0 effect=0\n")
        << "the low 32 bits; no instances and no families give quotients of 0";
    stat->call("test", nullptr, "set_info_off");
    stat->call("test", nullptr, "update");
    EXPECT_EQ(TakeText(), "");
}

TEST_F(RenderStatActorTest, WithoutCollectorUpdateOnlyClears) {
    const auto stat = MakeStat("");
    // The switch is turned on so that the missing collector is the only reason why nothing is
    // written.
    stat->call("test", nullptr, "set_info_on");
    auto* counters = ObjOf<v3d_CEngRenderStat>(stat.Get(), "get_renderstatobj");
    counters->counters.inst = 4;
    stat->call("test", nullptr, "update");
    EXPECT_EQ(counters->counters.inst, 0);
    // The collector of the fixture exists but is not named by this actor, so its text has to stay
    // empty.
    EXPECT_EQ(TakeText(), "");
    EXPECT_TRUE(rec.errors.empty());
}

}  // namespace
