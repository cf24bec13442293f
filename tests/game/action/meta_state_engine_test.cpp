/*
 * Drives the meta state engine over one small tree of groups and states and checks which leaf
 * states are active after commands, direct calls and loads, damaged ones included. The fixture
 * builds engines from config text; ActiveLeaves reads them back through the engine's own save
 * function, Dump through its report lines. A group in the active part of the tree has one active
 * state, so results are compared as whole lists of leaves in tree order. The dump width is shared
 * by the whole process and is reset before each test.
 */
#include "game/action/meta_state_engine.h"

#include "game/action/action_fixture.h"
#include "game/world/save_game.h"
#include "support/mutation.h"

namespace {

// root
//   {stance}: relaxed (default), armed with {guard}: high, low (default)
//   {mood}: calm with {face}: smile, frown; angry          (no default: the first)
//   {body}: {legs}: stand (default), walk; {arms}: idle, relaxed (a second "relaxed")
// and a group "broken" that lists both groups and states, which is dropped with its contents.
constexpr const char* kTree = R"(
name "metastates"
notify_update { anything 1 }
root_state_groups
    { group_name "stance" states
        { state_name "relaxed" default 1 }
        { state_name "armed" groups { group_name "guard" states
            { state_name "high" } { state_name "low" default 1 } } } }
    { group_name "mood" states
        { state_name "calm" groups { group_name "face" states { state_name "smile" } { state_name "frown" } } }
        { state_name "angry" } }
    { group_name "broken" states { state_name "lost" } groups { group_name "gone" } }
    { group_name "body" groups
        { group_name "legs" states { state_name "stand" default 1 } { state_name "walk" } }
        { group_name "arms" states { state_name "idle" } { state_name "relaxed" } } }

)";

// The two static helpers return std::string copies, so a result stays valid after the chunk or the
// line list it was read from is gone.
class MetaStateTest : public ActionTest {
protected:
    // The width remembers the longest line printed so far. Without the reset, the blanks expected
    // in the dump test would depend on which tests ran earlier in the process.
    MetaStateTest() { zt_CModMetaStateEngine::ResetDumpWidth(); }

    v3d_CUtilPtr<zt_CModMetaStateEngine> Engine(const char* config = kTree) {
        return Init<zt_CModMetaStateEngine>(config, "metastates");
    }

    // Going through SaveActiveStates means that a comparison of leaves also checks what a save
    // would hold. A state with an active state below it is left out: while high is active, armed
    // does not appear, and loading high brings armed back.
    static std::vector<std::string> ActiveLeaves(const zt_CModMetaStateEngine& engine) {
        const v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
        engine.SaveActiveStates(*chunk);
        std::vector<std::string> names;
        for (const v3d_CUtilStr& name : chunk->FindField("activestates")->m_Strs) names.emplace_back(name.View());
        return names;
    }

    // A dump starts with an empty line. The lines after it each hold the path from root to one
    // active leaf, with group names in braces and state names bare.
    static std::vector<std::string> Dump(zt_CModMetaStateEngine& engine) {
        v3d_FrmLines lines;
        engine.DumpInfo(lines);
        std::vector<std::string> out;
        for (const v3d_CUtilStr& line : lines) out.emplace_back(line.View());
        return out;
    }
};

// Groups and states share one numbering, depth first from root at 0: stance 1, its relaxed 2,
// armed 3, guard 4, high 5, low 6, then mood 7. The dropped group takes no numbers, so body (13)
// directly follows angry (12). Lookup respects case and gives -1 for a name it does not find.
TEST_F(MetaStateTest, IndicesFollowTheDefinitionAndDefaultsStartActive) {
    const auto engine = Engine();
    ASSERT_EQ(rec.ErrorCount(), 0);
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"root", 0},    {"stance", 1}, {"armed", 3}, {"guard", 4},    {"low", 6},   {"mood", 7},  {"face", 9},
        {"frown", 11},  {"angry", 12}, {"body", 13}, {"legs", 14},    {"arms", 17}, {"idle", 18}, {"relaxed", 19},
        {"broken", -1}, {"lost", -1},  {"gone", -1}, {"Relaxed", -1}, {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(engine->FindState(c.name), c.index) << c.name;
    EXPECT_EQ(engine->GetStateCount(), 20);
    EXPECT_TRUE(engine->IsActive());
    EXPECT_TRUE(engine->IsStateActiveIndex(2)) << "the first \"relaxed\", reached only through the tree";
    EXPECT_FALSE(engine->IsStateActive("relaxed")) << "the name finds the later one";
    // The first relaxed and stand are active through their default marks, smile and idle because
    // they come first in groups without one.
    EXPECT_EQ(ActiveLeaves(*engine), (std::vector<std::string>{"relaxed", "smile", "stand", "idle"}));
}

// Activating a state also activates the states above it and switches off its sibling. A group
// can't be left without a state, so deactivating the active one falls back to the default or,
// without a default, to the first.
TEST_F(MetaStateTest, StateChangesKeepOneActiveStatePerActiveGroup) {
    // Activating a state that is already active resets nothing: high then armed keeps high, while
    // armed alone picks the default low. Leaving and coming back does reset: after frown, angry,
    // calm the group face starts again at smile.
    const struct {
        std::vector<std::pair<const char*, const char*>> cmds;
        // Deactivating something inactive, or a group, changes nothing. By name relaxed means
        // index 19 under arms, so deactivating it while idle is active leaves both idle and the
        // relaxed of stance as they were.
        std::vector<std::string> leaves;
    } cases[] = {
        {{{"set_state_active", "high"}}, {"high", "smile", "stand", "idle"}},
        {{{"set_state_active", "armed"}}, {"low", "smile", "stand", "idle"}},
        {{{"set_state_active", "high"}, {"set_state_active", "armed"}}, {"high", "smile", "stand", "idle"}},
        {{{"set_state_active", "frown"}, {"set_state_active", "angry"}, {"set_state_active", "calm"}},
         {"relaxed", "smile", "stand", "idle"}},
        {{{"set_state_active", "high"}, {"set_state_inactive", "armed"}}, {"relaxed", "smile", "stand", "idle"}},
        {{{"set_state_active", "walk"}, {"set_state_inactive_if_exist", "walk"}},
         {"relaxed", "smile", "stand", "idle"}},
        // The first state of a group without a default comes back with its sub-groups reset.
        {{{"set_state_active", "frown"}, {"set_state_inactive", "calm"}}, {"relaxed", "smile", "stand", "idle"}},
        {{{"set_state_active", "angry"}, {"set_state_inactive", "angry"}}, {"relaxed", "smile", "stand", "idle"}},
        {{{"set_state_active", "high"}, {"set_state_inactive", "low"}, {"set_state_inactive", "guard"}},
         {"high", "smile", "stand", "idle"}},
        {{{"set_state_inactive", "relaxed"}}, {"relaxed", "smile", "stand", "idle"}},
        {{{"set_state_active", "relaxed"}}, {"relaxed", "smile", "stand", "relaxed"}},
        {{{"set_state_active", "root"}, {"set_state_active", "nosuch"}, {"set_state_inactive", "nosuch"}},
         {"relaxed", "smile", "stand", "idle"}},
    };
    for (const auto& c : cases) {
        // A new engine for each case keeps the commands of one case from reaching the next.
        const auto engine = Engine();
        for (const auto& [cmd, name] : c.cmds) engine->callStr("test", nullptr, cmd, name);
        EXPECT_EQ(ActiveLeaves(*engine), c.leaves) << c.cmds.back().first << " " << c.cmds.back().second;
    }
    EXPECT_EQ(rec.ErrorCount(), 0) << "unknown names are no error";
}

// The valid indices here are 0 to 19, so -1 and 20 are the nearest wrong ones on either side.
TEST_F(MetaStateTest, DirectOperationsCheckIndicesAndNames) {
    const auto engine = Engine();
    EXPECT_FALSE(engine->SetStateActive(-1));
    EXPECT_FALSE(engine->SetStateActive(20));
    EXPECT_FALSE(engine->SetStateInactive(20));
    EXPECT_FALSE(engine->SetStateActiveByName("nosuch"));
    EXPECT_TRUE(engine->SetStateInactive(7)) << "a group answers true and stays";
    EXPECT_TRUE(engine->IsStateActive("mood"));
    EXPECT_EQ(engine->GetState("nosuch"), nullptr);
    ASSERT_NE(engine->GetState("low"), nullptr);
    EXPECT_TRUE(engine->GetState("low")->isDefault);

    // The bad index 99 is passed over and does not end the list: frown, which stands after it,
    // still takes effect.
    const int list[] = {engine->FindState("walk"), 99, engine->FindState("frown")};
    engine->SetStatesActive(list);
    EXPECT_EQ(ActiveLeaves(*engine), (std::vector<std::string>{"relaxed", "frown", "walk", "idle"}));

    // set_query_state picks the state that later query_state_is_active calls answer for. Walk
    // gives 1 because the list above activated it, angry gives 0 because frown keeps calm active.
    EXPECT_EQ(engine->intCall("test", nullptr, "query_state_is_active"), 0) << "no query state yet";
    engine->callStr("test", nullptr, "set_query_state", "walk");
    EXPECT_EQ(engine->intCall("test", nullptr, "query_state_is_active"), 1);
    engine->callStr("test", nullptr, "set_query_state", "angry");
    EXPECT_EQ(engine->intCall("test", nullptr, "query_state_is_active"), 0);

    // There is one parameter slot: the float replaces the int set before it, and flushing leaves a
    // null pointer.
    engine->callInt("test", nullptr, "init_evt_set_param", 4);
    ASSERT_NE(engine->GetInitEventParam(), nullptr);
    EXPECT_EQ(engine->GetInitEventParam()->GetValueText(), "4");
    engine->callFloat("test", nullptr, "init_evt_set_param", 0.5f);
    EXPECT_EQ(engine->GetInitEventParam()->GetType(), zt_UtilTypeConvType::Float);
    engine->call("test", nullptr, "init_evt_flush_param");
    EXPECT_EQ(engine->GetInitEventParam(), nullptr);
    // Unlike an unknown state name, an unknown command is reported as an error.
    engine->call("test", nullptr, "blink");
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_.unknown_cmd");
}

TEST_F(MetaStateTest, ParseStateListSkipsUnknownNamesAndRoot) {
    const auto engine = Engine();
    zt_CModMetaStateEngine::IndexList indices;
    indices.PushBack(5);
    // Only blanks separate words, so root, the tab and the first angry form one unknown word. What
    // remains is walk (16), the second angry (12) and frown (11); the lone root is dropped.
    engine->ParseStateList("  walk  nosuch root\tangry angry   root frown", indices);
    const std::vector<int> got(indices.begin(), indices.end());
    EXPECT_EQ(got, (std::vector<int>{5, 16, 12, 11})) << "appended; a tab stays inside a word";
    // The indices are applied in list order. Angry first switches calm off, then frown brings calm
    // back, so the later of two rivals wins; high comes from the 5 that was in the list before
    // parsing.
    engine->SetStatesActive(indices);
    EXPECT_EQ(ActiveLeaves(*engine), (std::vector<std::string>{"high", "frown", "walk", "idle"}));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// The parts {root}, {stance}, armed, {guard} and high have 6, 8, 5, 7 and 4 characters, together
// 30. The other lines have 27, 23 and 22, which leaves 3, 7 and 8 blanks.
TEST_F(MetaStateTest, DumpPadsToTheLongestLineOfTheProcess) {
    const auto engine = Engine();
    engine->callStr("test", nullptr, "set_state_active", "high");
    // The first line, 30 long, sets the width; the shorter ones are padded to it.
    const auto pad = [](std::string text, std::size_t blanks) { return text + std::string(blanks, ' '); };
    EXPECT_EQ(Dump(*engine),
              (std::vector<std::string>{"", "{root}{stance}armed{guard}high", pad("{root}{mood}calm{face}smile", 3),
                                        pad("{root}{body}{legs}stand", 7), pad("{root}{body}{arms}idle", 8)}));

    // An engine without groups still reports root: 6 characters and 24 blanks. In the string form
    // each line, the empty first one included, ends with a carriage return and a line feed.
    const auto bare = Engine("name \"bare\" root_state_groups");
    EXPECT_EQ(bare->strCall("test", nullptr, "get_dump_string"), "\r\n{root}" + std::string(24, ' ') + "\r\n")
        << "padded to the other engine's longest line";
}

// The last name saved, relaxed, is the state under arms and has to resolve to that same state on
// loading. Comparing dumps as well as leaves shows the full paths, which tell the two states of
// that name apart.
TEST_F(MetaStateTest, SavedStatesLoadIntoAFreshEngineAsTheyWere) {
    const auto saved = Engine();
    for (const char* name : {"high", "frown", "walk", "relaxed"}) saved->SetStateActiveByName(name);
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    saved->callObj("test", nullptr, "save", save.Get());
    // Storing to bytes and reading them back puts the file form between the engines, not just a
    // chunk shared in memory.
    const v3d_CUtilQlmChunkPtr read = Loaded(Stored(save->GetChunk()));
    ASSERT_TRUE(read);

    std::string renamed = kTree;
    // The first match is the value of the name line, and 10 is the length of that word. The tree
    // stays the same, so the saved state names are found in the second engine.
    renamed.replace(renamed.find("metastates"), 10, "fresh");
    const auto fresh = Engine(renamed.c_str());
    const v3d_CUtilPtr<world::SaveGame> load = new world::SaveGame(read, 1);
    fresh->callObj("test", nullptr, "load", load.Get());
    EXPECT_EQ(Dump(*fresh), Dump(*saved));
    EXPECT_EQ(ActiveLeaves(*fresh), (std::vector<std::string>{"high", "frown", "walk", "relaxed"}));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(MetaStateTest, LoadSkipsUnknownNamesAndKeepsWhatItDoesNotName) {
    const auto engine = Engine();
    // Walk is set before the load and not named by the chunk. It has to survive, which shows that
    // loading applies names on top of the current states and doesn't reset the tree first.
    engine->SetStateActiveByName("walk");
    const v3d_CUtilQlmChunkPtr chunk = Chunk("activestates \"nosuch\" \"angry\" other 3");
    engine->LoadActiveStates(*chunk);
    EXPECT_EQ(ActiveLeaves(*engine), (std::vector<std::string>{"relaxed", "angry", "walk", "idle"}));
    // Numbers in place of strings, and a chunk without the field, leave the states as the previous
    // load made them.
    engine->LoadActiveStates(*Chunk("activestates 3 4.5"));
    engine->LoadActiveStates(*Chunk("nothing 1"));
    EXPECT_EQ(ActiveLeaves(*engine), (std::vector<std::string>{"relaxed", "angry", "walk", "idle"}));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(MetaStateTest, DamagedSavedStatesAreSurvived) {
    const auto saved = Engine();
    for (const char* name : {"high", "angry", "walk"}) saved->SetStateActiveByName(name);
    const v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    saved->SaveActiveStates(*chunk);
    const std::vector<std::uint8_t> image = Stored(chunk.Get());

    // One engine takes the damaged loads in turn, so each load starts from the states the one
    // before it left behind.
    const auto engine = Engine();
    const auto load = [&](std::span<const std::uint8_t> bytes) {
        const v3d_CUtilQlmChunkPtr read = Loaded(bytes);
        // Damaged bytes may give no chunk at all; then nothing is loaded, and the check below
        // still has to hold.
        if (read) engine->LoadActiveStates(*read);
        const int calm = engine->FindState("calm");
        // Comparing the two flags for inequality fails both when calm and angry are active
        // together and when neither is.
        EXPECT_NE(engine->IsStateActiveIndex(calm), engine->IsStateActive("angry")) << "one mood at a time";
    };
    MutationReport report = RunMutations(image, 15, 1500, load);
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    report = RunTruncations(image, load);
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

}  // namespace
