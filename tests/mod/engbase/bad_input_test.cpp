// Every factory, state and graphics environment actor of the module, given bad configuration: each
// fault is reported with the position of the chunk or field at fault, and the actor then survives
// steps, commands and tear-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "drv/support/gfx_recorder.h"
#include "mod/engbase/factory_fixture.h"

namespace {

/// One actor: its component, a good configuration in which "@" stands for the actor one key names
/// ("" when the actor names none), and the same configuration with one key of the wrong type.
struct BadInputCase {
    const char* component;
    const char* config;
    const char* wrongTyped;
    /// What naming an actor that is not there, and one that answers the wrong class, reports.
    const char* missingCode = "frm/actor/frm_admin.name_not_found";
    const char* wrongCode = "frm/actor/frm_actor_util.call_obj_assert_type";
    /// What stands for "@" in the two cases.
    const char* missingRef = "nobody";
    const char* wrongRef = "stranger";
};

constexpr const char* kTexKeys = R"( prefix_special "@@" patexp_anim "" patexp_mipmap "" patexp_compress ""
    patexp_dynamic "" patexp_signed "" patexp_comp1 "" patexp_comp2 "" patexp_comp3 "" patexp_comp4 "" patexp_cube ""
    ext_cube_negx "" ext_cube_posx "" ext_cube_negy "" ext_cube_posy "" ext_cube_negz "" ext_cube_posz "")";

const std::string kTexConfig = std::string(R"(name "t" bitmapparser "@")") + kTexKeys;
const std::string kTexWrong = std::string(R"(name "t" bitmapparser "" patexp_rect 4)") + kTexKeys;

const BadInputCase kCases[] = {
    {"shadermgr", R"(name "a" shaderfactory "@")", R"(name "a" shaderfactory 1)"},
    {"stdshaderfactory", R"(name "a" bitmapparser "" texfactory "@" shaderprogfactory "" gfxbatchmgr "")",
     R"(name "a" bitmapparser "" texfactory "" shaderprogfactory 2.5 gfxbatchmgr "")"},
    {"stdshaderprogfactory", R"(name "a")", R"(name 3)"},
    {"stdgfxbatchmgr", R"(name "a")", R"(name { })"},
    {"stdobjfactory", R"(name "a")", R"(name "a" exclude_pattern 7)"},
    {"stdtexfactory", kTexConfig.c_str(), kTexWrong.c_str()},
    {"texpoolfactory", R"(name "a" child_texfactory "@")", R"(name "a" child_texfactory 0)"},
    {"videotexfactory", R"(name "a" child_texfactory "" videoparser "@" prefix "v:")",
     R"(name "a" child_texfactory "" videoparser "" prefix 1)"},
    {"stdwavefactory", R"(name "a" waveparser "@")", R"(name "a" waveparser 1)"},
    {"physfactory", R"(name "a" enable 1 type "" param { })", R"(name "a" enable 1 type "" param "p")"},
    {"engfactory", R"(name "a" factory_type "@")", R"(name "a" factory_type 9)",
     "comp/core/comp_obj.factory.unknown_type", "comp/core/comp_obj.factory.wrong_type", "ebtest.nothing",
     "mod_engbase.physfactory"},
    {"statefactory",
     R"(name "a" engfactory "@" modelfactory "" posgenfactory "" physfactory "" shaderfactory "" texfactory ""
        wavefactory "")",
     R"(name "a" engfactory "" modelfactory "" posgenfactory "" physfactory "" shaderfactory "" texfactory 2
        wavefactory "")"},
    {"state", R"(name "a" statefactory_actor "@" statefactory_cmd "create_stateobj")",
     R"(name "a" statefactory_actor "" statefactory_cmd "create_stateobj" ref_res 5)"},
    {"gfxenv",
     R"(name "a" gfxeng "@" feature_array { feature "f" cap_exp "" } extconfig_actor "" extconfig_entry_gfxmodepat ""
        extconfig_entry_texscale "" extconfig_entry_texcompress "")",
     R"(name "a" gfxeng "" feature_array { feature "f" cap_exp "" } extconfig_actor "" extconfig_entry_gfxmodepat ""
        extconfig_entry_texscale 0.5 extconfig_entry_texcompress "")"},
    {"renderstat", R"(name "a" infocollect "@" extconfig_actor "" extconfig_entry_info "")",
     R"(name "a" infocollect "" extconfig_actor "" extconfig_entry_info 0)"},
};

class BadInputTest : public FactoryTest {
protected:
    BadInputTest() {
        AddSource("good", "unused", nullptr)->anyAnswer = driver.Get();
        AddSource("stranger", "unused", nullptr)->anyAnswer = new Stranger;
    }

    static std::string With(const char* config, const char* ref) {
        std::string text = config;
        const std::size_t at = text.find("\"@\"");
        if (at != std::string::npos) text.replace(at + 1, 1, ref);
        return text;
    }
    static bool NamesAnActor(const BadInputCase& c) { return std::string(c.config).find("\"@\"") != std::string::npos; }

    /// Sets the actor up as a tree builds it (named by the position of its type field), checks that
    /// every report says where, then drives it through a step, its commands and tear-down.
    void Exercise(const BadInputCase& c, const std::string& config, const char* label) {
        rec.errors.clear();
        const std::string type = std::string("mod_engbase.") + c.component;
        // As in a tree file, the parameters are a chunk inside another, with a position of their own.
        const v3d_CUtilQlmChunkPtr outer = Chunk("param { " + config + " }");
        const v3d_CUtilQlmChunkPtr param = v3d_CUtilQlmExtract(nullptr, outer).ExtractChunk("param", true);
        v3d_FrmActorPtr actor = v3d_FrmCreateActor(env.Get(), "tree.qlm|4,7", type.c_str(), scope.Get(), param.Get());
        ASSERT_NE(actor.Get(), nullptr) << c.component << " " << label;
        EXPECT_FALSE(rec.errors.empty()) << c.component << " " << label << ": nothing reported";
        for (const std::string& place : ErrorPlaces()) {
            EXPECT_TRUE(place.starts_with("cfg.qlm|") || place.starts_with("tree.qlm|"))
                << c.component << " " << label << ": reported at \"" << place << "\"";
        }
        actor->Action(0.1F);
        for (const char* cmd : {"update", "set_info_on", "set_info_off", "paint", "unknown"})
            actor->call("test", nullptr, cmd);
        for (const char* cmd : {"get_shaderfactoryobj", "get_texfactoryobj", "get_objfactoryobj", "get_stateobj",
                                "get_respobj", "get_treemgrobj", "get_gfxenvobj", "get_renderstatobj",
                                "create_stateobj", "get_engfactoryobj", "get_physfactoryobj", "get_wavefactoryobj"})
            actor->objCall("test", nullptr, cmd);
        actor->intCall("test", nullptr, "get_answer_to_ultimate_question");
        actor->callStr("test", nullptr, "store_ref_into_file", v3d_CUtilStr(refPath.c_str()));
        actor->DoneActor();
        actor = nullptr;
    }
    std::vector<std::string> CodesNow() const { return Codes(); }

    v3d_CUtilPtr<GfxRecorder> driver{new GfxRecorder};
    std::string refPath = std::string(::testing::TempDir()) + "bad_input_ref" + std::to_string(::getpid());
};

TEST_F(BadInputTest, EveryActorReportsWhereAndSurvives) {
    for (const BadInputCase& c : kCases) {
        SCOPED_TRACE(c.component);
        scope = NewScope("level");
        for (const char* name : {"good", "stranger"}) {
            v3d_CUtilPtr<ObjSource> source = MakeAs<ObjSource>("ebtest.source", std::string("name \"") + name + "\"");
            source->anyAnswer = name == std::string("good") ? v3d_FrmObjPtr(driver.Get()) : new Stranger;
            sources.push_back(source);
        }

        Exercise(c, "", "empty chunk");
        EXPECT_EQ(Codes()[0], "util/quilm/util_qlm_extract.field_not_found");
        Exercise(c, c.wrongTyped, "wrong-typed key");
        if (!NamesAnActor(c)) continue;
        Exercise(c, With(c.config, c.missingRef), "missing actor");
        EXPECT_NE(std::find(Codes().begin(), Codes().end(), c.missingCode), Codes().end());
        Exercise(c, With(c.config, c.wrongRef), "wrong actor");
        const std::vector<std::string> codes = Codes();
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.wrongCode), codes.end()) << codes[0];
    }
    std::remove(refPath.c_str());
}

}  // namespace
