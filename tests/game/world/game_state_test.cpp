/*
 * Drives the game state and the variable initialisers through string commands, the way other
 * actors would, then checks the outcome in the shared variable set. The fixture admits a small
 * component module and makes the game state from it, so factory lookup, command dispatch and
 * storage run together. Commands either work on a name selected beforehand or carry name and value
 * in one text split at a bar. Saving and loading go through a save object passed as a command
 * argument. Errors arrive in the fixture's recorder, and the tests compare its codes or its count.
 */
#include "game/world/game_state.h"

#include "game/base/hooks.h"
#include "game/world/variable_init.h"
#include "world_fixture.h"

namespace {

// The game state has an instance entry, so making "state.gamestate" yields the existing object
// that GameState::Get() returns. A variable initialiser has an ordinary entry, and the tests make
// several of them.
constexpr v3d_CompTableEntry kStateComponents[] = {
    v3d_CompInstanceEntry<world::GameState>("gamestate"),
    v3d_CompEntry<world::VariableInit>("variableinit"),
};

// The table module is a function-local static: the first call builds it, and later calls answer
// through the same object with the build tag they are given.
v3d_CCompModuleEntry* StateModule(const char* buildTag) {
    static v3d_CCompTableModule module("state", kStateComponents);
    return module.Admit(buildTag);
}

class GameStateTest : public WorldTest {
protected:
    GameStateTest() {
        // Admitting comes before Make, because the "state" in "state.gamestate" is the module name
        // registered here.
        disp->Admit(rec.Handler(), "shell", "state", StateModule, nullptr);
        state = Make("state.gamestate", "name \"gamestate\"", "gamestate");
    }
    world::VariableSet& Vars() { return world::GameState::Get()->vars; }

    v3d_FrmActorPtr state;
};

TEST_F(GameStateTest, TheSelectedNameAddressesOneVariablePerTable) {
    ASSERT_EQ(state.Get(), world::GameState::Get()) << "the factory answers the one game state";
    EXPECT_EQ(state->actorCall("t", nullptr, "gamestate_get_ptr").Get(), state.Get());
    EXPECT_EQ(state->strCall("t", nullptr, "gamestate_get"), "");
    EXPECT_EQ(state->intCall("t", nullptr, "gamestate_get"), 0);
    EXPECT_EQ(state->floatCall("t", nullptr, "gamestate_get"), 0.0f);

    // One selected name addresses a separate slot per type: the three sets below leave 3, 0.5 and
    // "ajar" side by side, and the type of the call picks the slot to read.
    state->callStr("t", nullptr, "gamestate_select", "door_open-gstest");
    state->callInt("t", nullptr, "gamestate_set", 3);
    state->callFloat("t", nullptr, "gamestate_set", 0.5f);
    state->callStr("t", nullptr, "gamestate_set", "ajar");
    EXPECT_EQ(state->strCall("t", nullptr, "gamestate_select"), "door_open-gstest");
    EXPECT_EQ(state->intCall("t", nullptr, "gamestate_get"), 3);
    EXPECT_EQ(*Vars().ints.FindValue(world::Identity::FromName("door_open-gstest")), 3);
    EXPECT_EQ(state->floatCall("t", nullptr, "gamestate_get"), 0.5f);
    EXPECT_EQ(state->strCall("t", nullptr, "gamestate_get"), "ajar");

    // These two commands are accepted without an error. The misspelt "gamestate_sat" after them
    // shows that an unknown command would have been recorded.
    state->callInt("t", nullptr, "save_game", 1);
    state->callInt("t", nullptr, "load_game", 1);
    EXPECT_EQ(rec.ErrorCount(), 0);
    state->callInt("t", nullptr, "gamestate_sat", 1);
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"});
}

TEST_F(GameStateTest, PairCommandsSetOnlyWhenBothPartsArePresent) {
    const world::Identity count = world::Identity::FromName("count-gstest");
    const world::Identity flag = world::Identity::FromName("flag-gstest");
    const struct {
        const char* cmd;
        const char* text;
        bool sets;
    } cases[] = {
        {"setint", "count-gstest|12", true}, {"setint", "count-gstest|", false}, {"setint", "|12", false},
        {"setint", "count-gstest", false},   {"setbool", "flag-gstest|7", true}, {"setstr", "hero|Ada|Lovelace", true},
        {"setfloat", "speed|0x10", true},    {"setfloat", "gain|1.5e1", true},
    };
    // The order of the cases matters: "count-gstest|12" runs first, so the incomplete texts after
    // it would show up as a changed 12 or as an additional int.
    for (const auto& c : cases) state->callStr("t", nullptr, c.cmd, c.text);
    EXPECT_EQ(*Vars().ints.FindValue(count), 12);
    // A count of 1 shows that "|12" did not create a variable with an empty name.
    EXPECT_EQ(Vars().ints.GetCount(), 1);
    EXPECT_TRUE(*Vars().bools.FindValue(flag));
    state->callStr("t", nullptr, "setbool", "flag-gstest|0");
    EXPECT_FALSE(*Vars().bools.FindValue(flag));
    EXPECT_EQ(*Vars().strings.FindValue("hero"), "Ada|Lovelace") << "split at the first bar";
    // Reading "0x10" as decimal stops at the x and leaves 0, whereas the exponent in "1.5e1" is
    // understood and gives 15.
    EXPECT_EQ(*Vars().floats.FindValue("speed"), 0.0f) << "decimal only";
    EXPECT_EQ(*Vars().floats.FindValue("gain"), 15.0f);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(GameStateTest, SaveAndLoadCarryTheVariablesAndTellTheAfterLoadHooks) {
    int told = 0;
    base::AfterLoadHooks().Add([&] { ++told; });
    Vars().SetBool(100001, true);
    Vars().SetString("hero", "Ada");
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(12);
    state->callObj("mgr", nullptr, "save", save.Get());
    // Clearing and then adding 100002 makes the load prove two things: saved variables come back,
    // and those set after the save are dropped rather than merged.
    Vars().Clear();
    Vars().SetInt(100002, 5);
    state->callObj("mgr", nullptr, "load", save.Get());
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(Vars().HasBool(100001));
    EXPECT_FALSE(Vars().ints.Contains(100002));
    v3d_CUtilStr hero;
    // TakeString hands out the value and removes the variable, so the same call fails the second
    // time.
    EXPECT_TRUE(world::GameState::Get()->TakeString("hero", hero));
    EXPECT_EQ(hero, "Ada");
    EXPECT_FALSE(world::GameState::Get()->TakeString("hero", hero));

    const v3d_CUtilPtr<v3d_CCompObj> other = new v3d_CCompObj;
    state->callObj("mgr", nullptr, "load", other.Get());
    EXPECT_EQ(told, 1) << "anything but a saved game is ignored";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(GameStateTest, InitialisersSetOnlyMissingVariablesAndAskToBeReleased) {
    // These two values are set before the initialisers run and differ from what those would write
    // (false against 1, 9 against 4), so an overwrite would be visible.
    Vars().SetBool(100002, false);
    Vars().SetInt(100012, 9);
    // One initialiser covers a list of ids. Without a type it writes bools; without a
    // variable_value, as in the third one, an int becomes 0.
    const v3d_FrmActorPtr bools = Make("state.variableinit", "id 100001 100002 variable_value 1");
    const v3d_FrmActorPtr ints = Make("state.variableinit", "id 100011 100012 type \"int\" variable_value 4");
    const v3d_FrmActorPtr zero = Make("state.variableinit", "id 100013 type \"int\"");
    EXPECT_TRUE(*Vars().bools.FindValue(100001));
    EXPECT_FALSE(*Vars().bools.FindValue(100002)) << "an existing value stays";
    EXPECT_EQ(*Vars().ints.FindValue(100011), 4);
    EXPECT_EQ(*Vars().ints.FindValue(100012), 9);
    EXPECT_EQ(*Vars().ints.FindValue(100013), 0);
    EXPECT_EQ(bools->GetActorState(), v3d_FrmActorState::Destroy);
    EXPECT_EQ(rec.ErrorCount(), 0);

    Make("state.variableinit", "id 100021 type \"float\" variable_value 1");
    Make("state.variableinit", "variable_value 1");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"util/quilm/util_qlm_extract.field_unknown",
                                                 "util/quilm/util_qlm_extract.field_not_found"}));
    // The unknown type "float" does not fall back to the default bool: nothing is stored under the
    // id.
    EXPECT_FALSE(Vars().HasBool(100021));
}

}  // namespace
