// Every actor type of the engine object module stored and loaded again: it keeps its name and the
// actors it links to, and the loaded actor steps and tears down cleanly.
#include <string>
#include <vector>

#include "mod/engobj/inform_fixture.h"

namespace {

struct Row {
    const char* component;
    const char* config;
};

class SerializeAllTest : public EngObjInformTest, public ::testing::WithParamInterface<Row> {
protected:
    /// The actors the configurations link to.
    void AddScene() {
        AddWorld();
        for (const char* name : {"pool", "spot", "home", "door", "label", "x"}) AddRec(name);
    }
};

// Each configuration names the actor "it" and links it to the recorders the fixture adds.
constexpr Row kRows[] = {
    {"transf", R"(name "it")"},
    {"producetransf", R"(name "it" producer "pool" transf_actor "spot")"},
    {"produceactor", R"(name "it" producer "pool" cmd "set_home" param_actor "home")"},
    {"mode", R"(name "it" state "world")"},
    {"pos", R"(name "it" state "world")"},
    {"inst", R"(name "it" state "world")"},
    {"selectinst", R"(name "it" state "world" inst_actor "world" inst_name "i")"},
    {"selectpos", R"(name "it" state "world" pos_actor "world" pos_name "p")"},
    {"createinst", R"(name "it" state "world")"},
    {"createpos", R"(name "it" state "world")"},
    {"posmode", R"(name "it" state "world")"},
    {"posparent", R"(name "it" state "world")"},
    {"instproxy", R"(name "it" state "world")"},
    {"instanimmode", R"(name "it" state "world")"},
    {"instanimpos", R"(name "it" state "world")"},
    {"insttexmode", R"(name "it" state "world")"},
    {"texchange", R"(name "it" state "world")"},
    {"resp", R"(name "it" state "world" pos_actor "world" pos_names "p" kinds "touch" target "door")"},
    {"notifyvol", R"(name "it" state "world")"},
    {"notifyinst", R"(name "it" state "world")"},
    {"waker", R"(name "it" state "world" transf_actor "spot" enum_range 2.0 enum_prec 0.1)"},
    {"activectrl", R"(name "it" state "world" inst_actor "world" inst_name "i" wait 2.0 target "door"
        cmd_activate "on" cmd_deactivate "off")"},
    {"sound", R"(name "it" state "world")"},
    {"loadtree", R"(name "it" state "world")"},
    {"preload", R"(name "it" state "world" tex_names "a.dds" wave_names "w.wav" shader_names "")"},
    {"box", R"(name "it" state "world")"},
    {"boneskel", R"(name "it" state "world")"},
    {"boneattach", R"(name "it" state "world")"},
    {"boneanim", R"(name "it" state "world")"},
    {"bonectrl", R"(name "it" state "world")"},
    {"posiddisp", R"(name "it" state "world")"},
    {"informmgr", R"(name "it" deleg_name "current" inform "label" notify_actor "" notify_cmd_pre ""
        notify_cmd_post "" fetch_actor "" fetch_cmd "")"},
    {"informanswer", R"(name "it" answer_cmd "add_result" answer_actor "x")"},
    {"oninform", R"(name "it" cmd "ping")"},
    {"oninformstr", R"(name "it" cmd "set_text" param "A")"},
    {"oninformint", R"(name "it" cmd "set_count" param 5)"},
    {"oninformstate", R"(name "it" state "world")"},
    {"oninformposid", R"(name "it" cmd "pos_id" state "world" pos_actor "world" pos_name "p")"},
    {"oninformmodeid", R"(name "it" cmd "mode_id" state "world" mode "world")"},
    {"oninformswitch", R"(name "it" deleg_name "sw_now" entries { cmd "go" target "x" } { cmd "off" })"},
    {"fetch", R"(name "it" enum_target "" enum_cmd "" produce_target "pool" produce_cmd "make")"},
};

std::vector<std::string> Dump(v3d_CFrmActor* actor) {
    v3d_FrmLines lines;
    actor->DumpInfo(lines);
    std::vector<std::string> out;
    for (const v3d_CUtilStr& l : lines) out.emplace_back(l.View());
    return out;
}

TEST_P(SerializeAllTest, TypeComesBackWithItsNameAndLinks) {
    const Row& row = GetParam();
    AddScene();
    const v3d_FrmActorPtr it = Obj(row.component, row.config, "it");
    ASSERT_TRUE(it);
    // Some configurations are partial; what matters here is that the store and load stay silent.
    rec.errors.clear();
    const std::vector<std::string> before = Dump(it.Get());
    const std::vector<v3d_FrmActorPtr> all(held.begin(), held.end());
    const std::vector<v3d_FrmActorPtr> loaded = RoundTrip(all);
    ASSERT_EQ(loaded.size(), all.size());
    EXPECT_EQ(Codes(), std::vector<std::string>{}) << "stored and loaded without a report";
    v3d_CFrmActor* back = loaded.back().Get();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTypeName(), it->GetTypeName());
    EXPECT_EQ(Text(v3d_FrmGetActorName(back)), "it");
    EXPECT_EQ(Dump(back), before) << "the links and settings it shows";
    back->Action(0.02F);
    for (const v3d_FrmActorPtr& a : loaded)
        if (a) a->DoneActor();
}

INSTANTIATE_TEST_SUITE_P(EngObj, SerializeAllTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.component); });

}  // namespace
