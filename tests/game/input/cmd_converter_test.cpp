/*
 * Checks how raw keys, buttons and stick values become commands at a target actor. A test builds a
 * converter from a text configuration, feeds it inputs and reads what came out with Sent, which
 * also clears the log so that the next check sees only new calls. An input bound under
 * command_mapping drives an action, whose row is looked up in the active states from the top down;
 * an input can also have a row in its own name. Later tests rebind entries, save and load them and
 * look up icons.
 */
#include "game/input/cmd_converter.h"

#include <cmath>

#include "game/base/ports.h"
#include "game/input/input_fixture.h"
#include "game/world/save_game.h"

using input::CmdConverter;

namespace {

/// Walking, a menu above it and combat; keys, the mouse and a pad bound to a few actions.
constexpr const char* kConfig = R"(
  states { name "menu" transparent 0 } { name "combat" } { name "combat_mouse" } { name "hotkeys" active 1 }
         { name "walk" active 1 }
  command_mapping {
    row "move_up" "key_forward" "w" "move"
    row "move_up" "key_forward_2" "Up" "move"
    row "run" "key_run" "Shift" "move"
    row "interaction" "key_use" "e" "act"
    row "attack1" "key_attack" "mouse_lmb"
    row "move_axis_y" "pad_move_y" "ctrl_left_stick_y" "pad"
    row "move_axis_y" "pad_move_y_2" "ctrl_right_stick_y" "pad"
    row "nav_axis_x" "pad_nav_x" "ctrl_pov_x" "pad"
    row "nav_axis_y" "pad_nav_y" "ctrl_pov_y" "pad"
    row "move_up" "too_short"
    row "fly" "key_fly" "f"
  }
  config
    { state "walk" mapping { button "move_up" "walk_forward" trigger "interaction" "use" button "run" "walk_run"
                             motion "move_axis_y" "walk_y" position "ctrl_right_stick_x" "look_x"
                             trigger "Escape" "open_menu" button "ctrl_dir_right" "nav_right"
                             button "ctrl_dir_left" "nav_left" button "ctrl_dir_up" "nav_up"
                             button "ctrl_dir_down" "nav_down" button "say" "speak" } }
    { state "menu" mapping { button "move_up" "menu_up" trigger "Escape" "close_menu" } }
    { state "combat" mapping { button "move_up" "combat_up" } }
    { state "hotkeys" mapping { trigger "F5" "quick_save" } }
)";

using Calls = std::vector<std::string>;

// Shorthands over the fixture. The Make here hides the one with arguments that the base class has,
// so a converter with another text is built with MakeConverter or MakeAs.
class CmdConverterTest : public InputTest {
protected:
    // Replaces the converter with a fresh one at its default bindings, so entries fetched from the
    // former one must be fetched again.
    CmdConverter& Make() { return MakeConverter(kConfig); }
    CmdConverter::InputEntry& Binding(const char* command) {
        CmdConverter::InputEntry* entry = converter->FindCommandEntry(command);
        EXPECT_NE(entry, nullptr) << command;
        return *entry;
    }
    void Key(const char* input, int state) { converter->callInt("input", nullptr, input, state); }
    void Axis(const char* input, float value) { converter->callFloat("input", nullptr, input, value); }
};

TEST_F(CmdConverterTest, TheHighestActiveStateHoldsTheLiveRowAndAnOpaqueOneHidesThoseBelow) {
    struct State {
        bool active;
        bool transparent;
    };
    // Each state has a row for "a" whose command carries the state's number, and only the lowest
    // has one for "b". So liveA names the state that wins, and liveB tells whether the search
    // still reaches the bottom. In the third case s0 is opaque but inactive: it neither wins nor
    // hides, giving a1 and b3.
    const struct {
        const char* what;
        std::array<State, 4> states;
        const char* liveA;
        const char* liveB;
    } cases[] = {
        {"an opaque top wins and hides the rest",
         {{{true, false}, {true, true}, {true, true}, {true, true}}},
         "a0",
         ""},
        {"a transparent top still wins", {{{true, true}, {true, true}, {true, true}, {true, true}}}, "a0", "b3"},
        {"an inactive top gives way", {{{false, false}, {true, true}, {true, true}, {true, true}}}, "a1", "b3"},
        {"an opaque third hides the fourth", {{{false, true}, {false, true}, {true, false}, {true, true}}}, "a2", ""},
        {"nothing active", {{{false, true}, {false, true}, {false, true}, {false, true}}}, "", ""},
    };
    for (const auto& c : cases) {
        std::string config = "states";
        for (int i = 0; i < 4; ++i) {
            config += " { name \"s" + std::to_string(i) + "\" active " + (c.states[i].active ? "1" : "0") +
                      " transparent " + (c.states[i].transparent ? "1" : "0") + " }";
        }
        // With no bindings at all, "a" and "b" are raw inputs that find the rows in their own
        // name.
        config += " command_mapping { } config";
        for (int i = 0; i < 4; ++i) {
            config += " { state \"s" + std::to_string(i) + "\" mapping { button \"a\" \"a" + std::to_string(i) + "\"" +
                      (i == 3 ? " button \"b\" \"b3\"" : "") + " } }";
        }
        MakeConverter(config);
        const CmdConverter::IOConfig* a = converter->FindLiveRow("a");
        const CmdConverter::IOConfig* b = converter->FindLiveRow("b");
        EXPECT_EQ(a != nullptr ? std::string(a->command.View()) : "", c.liveA) << c.what;
        EXPECT_EQ(b != nullptr ? std::string(b->command.View()) : "", c.liveB) << c.what;
        Key("a", 1);
        EXPECT_EQ(Sent(), *c.liveA != 0 ? Calls{"callInt " + std::string(c.liveA) + " 1"} : Calls{}) << c.what;
    }
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{});
}

TEST_F(CmdConverterTest, StateCommandsSwitchLayersAndCombatTakesTheMouseLayerAlongAsThePreferenceSays) {
    Make();
    EXPECT_FALSE(converter->FindState("hotkeys").active) << "switched off at the end of set-up";
    Key("w", 1);
    converter->callStr("menu", nullptr, "activate_state", "menu");
    // The row is looked up anew for each change: the key went down as walk_forward, but with the
    // opaque menu on top its release goes to menu_up, and walk_forward gets no 0.
    Key("w", 0);
    converter->callStr("menu", nullptr, "deactivate_state", "menu");
    converter->callStr("fight", nullptr, "toggle_state", "combat");
    Key("w", 1);
    EXPECT_EQ(Sent(), (Calls{"callInt walk_forward 1", "callInt menu_up 0", "callInt combat_up 1"}));

    // Combat is on when the loop starts, so it is switched off first and the toggle turns it on
    // again. Mode 1 comes first so that combat_mouse is on when the pass with mode 0 begins and
    // has to be found off at its end.
    for (const int mode : {1, 0}) {
        base::Globals().prefs.mouseMode = mode;
        converter->callStr("fight", nullptr, "deactivate_state", "combat");
        converter->callStr("fight", nullptr, "toggle_state", "combat");
        EXPECT_TRUE(converter->FindState("combat").active);
        EXPECT_EQ(converter->FindState("combat_mouse").active, mode == 1) << mode;
    }
    converter->callStr("fight", nullptr, "toggle_state", "combat");
    EXPECT_FALSE(converter->FindState("combat_mouse").active);
}

TEST_F(CmdConverterTest, AnUnknownStateNameChangesNothingAndItsPlaceholderStaysOff) {
    Make();
    for (const char* cmd : {"activate_state", "toggle_state", "toggle_state", "toggle_state"})
        converter->callStr("t", nullptr, cmd, "no_such_state");
    // FindState returns a reference, so an unknown name has to yield some object. Both lookups
    // here give the same shared one, which is why a command with a wrong name must not switch it
    // on.
    const CmdConverter::StateCfg& placeholder = converter->FindState("no_such_state");
    EXPECT_EQ(placeholder.name, "invalid_state");
    EXPECT_FALSE(placeholder.active);
    EXPECT_TRUE(placeholder.transparent);
    EXPECT_EQ(&placeholder, &converter->FindState("another"));
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{});
}

TEST_F(CmdConverterTest, TriggerRowsFireOnPressesButtonRowsFollowTheStateAndASoftPressIsBoth) {
    Make();
    Key("e", 1);
    Key("e", 0);
    Key("w", 1);
    Key("w", 0);
    // A soft press has no release of its own: a trigger row gives one plain call, a button row a 1
    // followed by a 0.
    converter->call("input", nullptr, "e");
    converter->call("input", nullptr, "w");
    EXPECT_EQ(Sent(), (Calls{"call use", "callInt walk_forward 1", "callInt walk_forward 0", "call use",
                             "callInt walk_forward 1", "callInt walk_forward 0"}));
    // A raw input's own row: a soft press calls it whatever its kind; a state change as the kind says.
    converter->call("input", nullptr, "ctrl_dir_up");
    Key("Escape", 1);
    Key("Escape", 0);
    converter->call("input", nullptr, "Escape");
    EXPECT_EQ(Sent(), (Calls{"call nav_up", "call open_menu", "call open_menu"}));
}

TEST_F(CmdConverterTest, AnActionIsTheOrOfItsKeysAndOnlyItsChangesAreSent) {
    Make();
    Key("w", 1);
    Key("Up", 1);
    // "Up" still holds the action, so this release changes nothing. Action 1 is move_up, to which
    // both keys are bound.
    Key("w", 0);
    EXPECT_TRUE(converter->IsActionOn(1));
    EXPECT_EQ(Sent(), Calls{"callInt walk_forward 1"});
    Key("Up", 0);
    EXPECT_FALSE(converter->IsActionOn(1));
    EXPECT_EQ(Sent(), Calls{"callInt walk_forward 0"});
}

TEST_F(CmdConverterTest, AnAxisActionTakesItsLargestEntryAndRepeatsOnlyNearZero) {
    Make();
    const int moveY = CmdConverter::FindAction("move_axis_y");
    // The second 0.5 is no change and is not sent, but both 0.03 are: a value close to zero is
    // passed on even when repeated.
    Axis("ctrl_left_stick_y", 0.5f);
    Axis("ctrl_left_stick_y", 0.5f);
    Axis("ctrl_left_stick_y", 0.03f);
    Axis("ctrl_left_stick_y", 0.03f);
    EXPECT_EQ(Sent(), (Calls{"callFloat walk_y 0.5", "callFloat walk_y 0.03", "callFloat walk_y 0.03"}));
    // Flip negates the entry's value, and the largest is chosen by size without sign: 0.8 becomes
    // -0.8, which beats the 0.03 still held by the left stick and then its 0.6.
    Binding("pad_move_y_2").flip = true;
    Axis("ctrl_right_stick_y", 0.8f);
    EXPECT_FLOAT_EQ(converter->GetAction(moveY).value, -0.8f) << "the flipped entry is larger";
    Axis("ctrl_left_stick_y", 0.6f);
    EXPECT_EQ(Sent(), Calls{"callFloat walk_y -0.8"}) << "unchanged: the largest is still -0.8";
    // A raw input's own row forwards every value.
    Axis("ctrl_right_stick_x", 0.25f);
    Axis("ctrl_right_stick_x", 0.25f);
    EXPECT_EQ(Sent(), (Calls{"callFloat look_x 0.25", "callFloat look_x 0.25"}));
}

TEST_F(CmdConverterTest, TheNavigationAxesBecomeDirectionKeysWithTheStickUpNegative) {
    Make();
    // The steps run in order on one converter, since each result depends on the value before.
    // Swinging straight from 0.5 to -0.5 sends only the release of nav_right; -0.6 then adds
    // nothing, and the return to 0 sends nav_left 0. The press of nav_left is sent when the stick
    // leaves the centre, as in the step from 0.0 to -0.6.
    const struct {
        const char* axis;
        float value;
        Calls sent;
    } steps[] = {
        {"ctrl_pov_x", 0.5f, {"callInt nav_right 1"}},  {"ctrl_pov_x", 0.6f, {}},
        {"ctrl_pov_x", 0.1f, {"callInt nav_right 0"}},  {"ctrl_pov_x", 0.5f, {"callInt nav_right 1"}},
        {"ctrl_pov_x", -0.5f, {"callInt nav_right 0"}}, {"ctrl_pov_x", -0.6f, {}},
        {"ctrl_pov_x", 0.0f, {"callInt nav_left 0"}},   {"ctrl_pov_x", -0.6f, {"callInt nav_left 1"}},
        {"ctrl_pov_y", -1.0f, {"callInt nav_up 1"}},    {"ctrl_pov_y", 0.0f, {"callInt nav_up 0"}},
        {"ctrl_pov_y", 1.0f, {"callInt nav_down 1"}},
    };
    for (const auto& step : steps) {
        Axis(step.axis, step.value);
        EXPECT_EQ(Sent(), step.sent) << step.axis << " " << step.value;
    }
}

TEST_F(CmdConverterTest, TheThirtyFourActionsAlwaysExistOffAndAtZero) {
    MakeConverter("states { name \"walk\" active 1 } command_mapping { row \"pause\" \"key_pause\" \"p\" } config");
    for (int i = 0; i < CmdConverter::kActionCount; ++i) {
        const CmdConverter::CommandEntry& action = converter->GetAction(i);
        EXPECT_EQ(action.action, i);
        EXPECT_EQ(action.name.View(), CmdConverter::kActionNames[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(action.state);
        EXPECT_EQ(action.value, 0.0f);
    }
    EXPECT_EQ(converter->GetAction(31).entries.size(), 1u);
    // An index just outside the range at either end is answered with false.
    EXPECT_FALSE(converter->IsActionOn(-1));
    EXPECT_FALSE(converter->IsActionOn(CmdConverter::kActionCount));
    EXPECT_EQ(CmdConverter::FindAction("LMB"), 32);
    EXPECT_EQ(CmdConverter::FindAction("lmb"), -1);
}

TEST_F(CmdConverterTest, BindingRowsTooShortOrOfNoActionAreSkippedSilently) {
    Make();
    // Of the eleven rows in kConfig nine remain: too_short has no input, and "fly" is no action.
    EXPECT_EQ(converter->GetBindings().size(), 9u);
    EXPECT_EQ(converter->FindCommandEntry("too_short"), nullptr);
    EXPECT_EQ(converter->FindCommandEntry("key_fly"), nullptr);
    const CmdConverter::InputEntry& forward = Binding("key_forward");
    EXPECT_EQ(forward.input, "w");
    EXPECT_EQ(forward.defaultInput, "w");
    EXPECT_EQ(forward.groups, std::vector<v3d_CUtilStr>{"move"});
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{});
}

TEST_F(CmdConverterTest, RowsOfAnUnknownKindOrStateAreReportedAndDropped) {
    MakeConverter(R"(states { name "walk" active 1 } command_mapping { }
                     config { state "walk" mapping { trigger "a" "fire" bogus "b" "not_a_trigger" } }
                            { state "nowhere" mapping { button "c" "lost" } })");
    EXPECT_EQ(converter->FindLiveRow("b"), nullptr);
    EXPECT_EQ(converter->FindLiveRow("c"), nullptr);
    Key("b", 1);
    Key("c", 1);
    EXPECT_EQ(Sent(), Calls{});
    // The first two codes come from the set-up, one for the kind "bogus" and one for the state
    // "nowhere". The other two come from the presses of "b" and "c", which have neither a binding
    // nor a row left.
    const std::vector<std::string> codes = {"mod_cmdconverter.wrong_syntax", "mod_cmdconverter.unknown_state",
                                            "mod_cmdconverter.unknown_cmd", "mod_cmdconverter.unknown_cmd"};
    EXPECT_EQ(TakeCodes(), codes);
}

TEST_F(CmdConverterTest, AMappingRowWithoutTwoStringsEndsTheSetUp) {
    // One string, three strings, and a number where the second string belongs. Unlike an unknown
    // kind, which is dropped with a report, these throw out of MakeConverter, so no converter
    // results.
    for (const char* row : {"button \"a\"", "button \"a\" \"b\" \"c\"", "button \"a\" 3"}) {
        const std::string config =
            std::string("states { name \"walk\" } command_mapping { } config { state \"walk\" mapping { ") + row +
            " } }";
        try {
            MakeConverter(config);
            ADD_FAILURE() << row;
        } catch (const v3d_CUtilMsg& msg) {
            EXPECT_EQ(msg.m_Code, "cmd_converter.wrong_syntax") << row;
            EXPECT_EQ(msg.m_Args[1], "button");
        }
    }
}

TEST_F(CmdConverterTest, AMissingConfigurationOrTargetIsReportedAndTheRestWorks) {
    converter = MakeAs<CmdConverter>("mod_engobj_zantor.cmdconverter",
                                     "name \"cmdconverter\" config \"absent\" target \"gone\"", "cmdconverter");
    // One report for the configuration and one for the target. After that the converter has no
    // bindings and no one to send to, and the inputs below must simply fall through.
    EXPECT_EQ(TakeCodes(),
              (std::vector<std::string>{"frm/actor/frm_admin.name_not_found", "frm/actor/frm_admin.name_not_found"}));
    Key("w", 1);
    converter->call("t", nullptr, "w");
    Axis("ctrl_pov_x", 1.0f);
    EXPECT_FALSE(converter->IsActionOn(1));
    EXPECT_EQ(CallLog(), std::vector<std::string>{});
}

// Rebinding

TEST_F(CmdConverterTest, AKeyCaptureTakesTheNextCapturableKeyAndEscapeLeavesTheEntry) {
    Make();
    CmdConverter::InputEntry& use = Binding("key_use");
    // The second argument picks the device, 0 for the keyboard and 1 for the pad; the third asks
    // for an axis rather than a button.
    converter->BeginCapture(&use, 0, false);
    for (const char* ignored : {"Return", "Up", "mouse_lmb", "F1"}) {
        Key(ignored, 1);
        EXPECT_TRUE(converter->IsCapturing()) << ignored;
    }
    // Escape ends the capture without being bound, and its own open_menu row stays quiet, as the
    // later check of Sent confirms.
    Key("Escape", 1);
    EXPECT_FALSE(converter->IsCapturing());
    EXPECT_EQ(use.input, "e");

    converter->BeginCapture(&use, 0, false);
    converter->call("input", nullptr, "Keypad 7");
    EXPECT_FALSE(converter->IsCapturing());
    EXPECT_EQ(use.input, "Keypad 7");
    EXPECT_FALSE(use.flip);
    EXPECT_EQ(Sent(), Calls{}) << "nothing reaches the target during a capture";
    Key("Keypad 7", 1);
    EXPECT_EQ(Sent(), Calls{"call use"});
    Key("e", 1);
    EXPECT_EQ(Sent(), Calls{});
}

TEST_F(CmdConverterTest, ACapturedKeyLeavesOtherEntriesUnlessTheirGroupsAreDisjoint) {
    // The other entry keeps "x" only when both have groups and share none. "move" "menu" against
    // "menu" share one, so its input is cleared to an empty string; an entry without groups counts
    // as clashing.
    const struct {
        const char* otherGroups;
        const char* capturedGroups;
        bool otherKeeps;
    } cases[] = {
        {"\"move\"", "\"act\"", true},
        {"\"move\" \"menu\"", "\"menu\"", false},
        {"", "\"act\"", false},
        {"\"move\"", "", false},
    };
    for (const auto& c : cases) {
        MakeConverter(std::string("states { name \"walk\" active 1 } command_mapping { row \"run\" \"other\" \"x\" ") +
                      c.otherGroups + " row \"sneak\" \"captured\" \"c\" " + c.capturedGroups +
                      " } config { state \"walk\" mapping { button \"run\" \"running\" } }");
        CmdConverter::InputEntry& captured = Binding("captured");
        converter->BeginCapture(&captured, 0, false);
        Key("x", 1);
        EXPECT_EQ(captured.input, "x") << c.otherGroups << " / " << c.capturedGroups;
        EXPECT_EQ(Binding("other").input, c.otherKeeps ? "x" : "") << c.otherGroups << " / " << c.capturedGroups;
        // The capture swallowed the first press, so the key is released and pressed again to see
        // which action it drives. Action 5 is "run", that of the other entry.
        Key("x", 0);
        Key("x", 1);
        EXPECT_EQ(converter->IsActionOn(5), c.otherKeeps);
    }
}

TEST_F(CmdConverterTest, AnAxisCaptureTakesAStickHeldPastSevenTenthsForTwoSeconds) {
    // The flip is chosen so that the held direction comes out negative: 0.8 binds with flip and
    // reads -0.8, while -0.8 binds as it is. Where the hold is too short or too weak, the entry
    // keeps ctrl_left_stick_y and 0. When the left stick reports 0.75 twice, it wins over a single
    // 0.9, yet the value stored is one 0.75 negated.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, float>> moves;
        float heldFor;
        const char* bound;
        bool flip;
        float value;
    } cases[] = {
        {"held forward", {{"ctrl_left_stick_x", 0.8f}}, 2.1f, "ctrl_left_stick_x", true, -0.8f},
        {"held back", {{"ctrl_left_stick_x", -0.8f}}, 2.1f, "ctrl_left_stick_x", false, -0.8f},
        {"not long enough", {{"ctrl_left_stick_x", 0.8f}}, 1.9f, "ctrl_left_stick_y", false, 0.0f},
        {"too little", {{"ctrl_left_stick_x", 0.6f}}, 3.0f, "ctrl_left_stick_y", false, 0.0f},
        {"the stronger one",
         {{"ctrl_left_stick_x", 0.75f}, {"ctrl_right_stick_x", -0.9f}},
         2.1f,
         "ctrl_right_stick_x",
         false,
         -0.9f},
        {"held on adds up",
         {{"ctrl_left_stick_x", 0.75f}, {"ctrl_right_stick_x", -0.9f}, {"ctrl_left_stick_x", 0.75f}},
         2.1f,
         "ctrl_left_stick_x",
         true,
         -0.75f},
        {"no pad button", {{"ctrl_action_1", 1.0f}}, 3.0f, "ctrl_left_stick_y", false, 0.0f},
        {"a raw pad axis", {{"Pad Slider", 0.9f}}, 2.1f, "Pad Slider", true, -0.9f},
    };
    for (const auto& c : cases) {
        Make();
        CmdConverter::InputEntry& entry = Binding("pad_move_y");
        converter->BeginCapture(&entry, 1, true);
        for (const auto& [input, value] : c.moves) Axis(input, value);
        // Steps of 0.1 s, with half a step of slack against rounding: 2.1 gives 21 steps, just
        // past the two seconds, and 1.9 gives 19, just short of them.
        for (float t = 0.0f; t + 0.05f < c.heldFor; t += 0.1f) converter->Action(0.1f);
        EXPECT_EQ(entry.input, c.bound) << c.what;
        EXPECT_EQ(entry.flip, c.flip) << c.what;
        EXPECT_FLOAT_EQ(entry.value, c.value) << c.what;
        EXPECT_EQ(Sent(), Calls{}) << c.what;
    }
}

TEST_F(CmdConverterTest, ACaptureWhoseEntryWentEndsAndAButtonCaptureOnThePadTakesPadButtons) {
    Make();
    CmdConverter::InputEntry& use = Binding("key_use");
    converter->BeginCapture(&use, 1, false);
    Key("e", 1);
    Key("ctrl_pov_x_left", 1);
    EXPECT_TRUE(converter->IsCapturing());
    Key("ctrl_trigger_L1", 1);
    EXPECT_EQ(use.input, "ctrl_trigger_L1");
    {
        // This entry belongs to no converter and goes when the block ends. The capture must
        // neither keep it alive nor go on pointing at it: IsCapturing turns false once the entry
        // is gone.
        v3d_CUtilPtr<CmdConverter::InputEntry> loose = new CmdConverter::InputEntry;
        converter->BeginCapture(loose.Get(), 0, false);
        EXPECT_TRUE(converter->IsCapturing());
    }
    EXPECT_FALSE(converter->IsCapturing());
    converter->Action(3.0f);
}

// Saved bindings

TEST_F(CmdConverterTest, SavingWritesOnlyWhatDiffersFromTheDefaults) {
    Make();
    world::SaveGame untouched(0);
    converter->Save(untouched);
    EXPECT_EQ(untouched.FindField("entries")->m_Chunks.GetCount(), 0);

    Binding("key_use").input = v3d_CUtilStr("q");
    Binding("pad_move_y").flip = true;
    world::SaveGame changed(0);
    converter->Save(changed);
    const v3d_CUtilQlmField* entries = changed.FindField("entries");
    ASSERT_EQ(entries->m_Chunks.GetCount(), 2);
    v3d_CUtilStr command, input;
    int flip = 0;
    EXPECT_TRUE(world::QlmReadStr(entries->m_Chunks[0].Get(), "command", command) && command == "key_use");
    EXPECT_TRUE(world::QlmReadStr(entries->m_Chunks[0].Get(), "input", input) && input == "q");
    // An unflipped entry has no flip field at all, which matters because Load goes by its
    // presence.
    EXPECT_EQ(entries->m_Chunks[0]->FindField("flip"), nullptr);
    // The input is written although only the flip differs, since a record without input leaves its
    // entry at the default on loading.
    EXPECT_TRUE(world::QlmReadStr(entries->m_Chunks[1].Get(), "input", input) && input == "ctrl_left_stick_y");
    EXPECT_TRUE(world::QlmReadInt(entries->m_Chunks[1].Get(), "flip", flip) && flip == 1);
}

TEST_F(CmdConverterTest, LoadingResetsToTheDefaultsAndTakesEitherFormSkippingWhatIsAbsentOrShort) {
    // The flip field counts by being there: flip 0 on key_run still loads as flipped. The older
    // form is a flat list of command and input pairs, which takes precedence over entries; in the
    // odd list key_use gets "r" and the unpaired key_forward stays at "w".
    const struct {
        const char* what;
        const char* record;
        const char* use;
        const char* forward;
        bool runFlip;
    } cases[] = {
        {"entries", "entries { command \"key_use\" input \"q\" } { command \"key_run\" input \"Shift\" flip 0 }", "q",
         "w", true},
        {"the older list wins",
         "list \"key_use\" \"r\" \"key_forward\" \"i\" entries { command \"key_use\" input \"q\" }", "r", "i", false},
        {"an odd list", "list \"key_use\" \"r\" \"key_forward\"", "r", "w", false},
        {"an empty list counts as absent", "list entries { command \"key_use\" input \"q\" }", "q", "w", false},
        {"a chunk without input keeps the default", "entries { command \"key_use\" } { input \"z\" }", "e", "w", false},
        {"unknown keys", "entries { command \"nothing\" input \"q\" } list \"nothing\" \"q\" \"x\"", "e", "w", false},
        {"a damaged field", "entries 5 \"text\"", "e", "w", false},
    };
    for (const auto& c : cases) {
        Make();
        // Both bindings are spoiled first, so that finding "e" and "w" proves a reset and not
        // merely an untouched entry.
        Binding("key_use").input = v3d_CUtilStr("u");
        Binding("key_forward").input = v3d_CUtilStr("");
        // Leaves the navigation at right before the load. Without a reset the 0.8 below would be
        // no change and send nothing.
        Axis("ctrl_pov_x", 0.9f);
        converter->Load(world::SaveGame(Chunk(c.record), 0));
        EXPECT_EQ(Binding("key_use").input, c.use) << c.what;
        EXPECT_EQ(Binding("key_forward").input, c.forward) << c.what;
        EXPECT_EQ(Binding("key_run").flip, c.runFlip) << c.what;
        Sent();
        Axis("ctrl_pov_x", 0.8f);
        EXPECT_EQ(Sent(), Calls{"callInt nav_right 1"}) << c.what << ": the navigation starts from 0 again";
        Key(c.use, 1);
        EXPECT_EQ(Sent(), Calls{"call use"}) << c.what << ": the loaded input drives the action";
    }
}

/// The preferences file, as a record of bindings that the converter reads during its set-up.
class StoredBindings final : public base::PreferencesPort {
public:
    // Runs while the converter is being set up, so GetInstance must already give the new converter
    // at that point. With no record yet the bindings stay as configured.
    void Load() override {
        ++loads;
        if (record) CmdConverter::GetInstance()->Load(world::SaveGame(record, 0));
    }
    v3d_CUtilQlmChunkPtr record;
    int loads = 0;
};

TEST_F(CmdConverterTest, ARebindingSurvivesARestartThroughThePreferencesFile) {
    StoredBindings file;
    base::GamePort<base::PreferencesPort>::Set(&file);
    MakeConverter(kConfig);
    EXPECT_EQ(file.loads, 1);
    converter->BeginCapture(&Binding("key_use"), 0, false);
    Key("f", 1);
    world::SaveGame saved(0);
    converter->Save(saved);
    file.record = saved.GetChunkPtr();

    // A second converter built from the same text has "e" as its default, so "f" can only come
    // from the record.
    Make();
    EXPECT_EQ(Binding("key_use").input, "f");
    Key("f", 1);
    EXPECT_EQ(Sent(), Calls{"call use"});
    // The port holds a pointer to the local object, which would dangle past the end of the test.
    base::GamePort<base::PreferencesPort>::Set(nullptr);
}

// Icons

TEST_F(CmdConverterTest, IconsComeFromTheTableOfTheControlSchemeInUse) {
    Make();
    EXPECT_EQ(CmdConverter::KeyboardIcons().size(), 73u);
    EXPECT_EQ(CmdConverter::PadButtonIcons().size(), 12u);
    EXPECT_EQ(CmdConverter::PadAxisIcons().size(), 8u);
    // Controller 1 reads the keyboard table and 0 the pad tables; with 2 a key finds nothing. With
    // raw set, the name is an input itself and has just column 0; otherwise it is an action and
    // the column picks among its bindings, so move_up gives "Up" in column 1 and nothing in column
    // 2.
    const struct {
        int controller;
        bool raw;
        const char* name;
        int column;
        const char* icon;
    } cases[] = {
        {1, false, "move_up", 1, "Up"},
        {1, false, "move_up", 2, nullptr},
        {1, true, "Space", 0, "Space"},
        {1, true, "Space", 1, nullptr},
        {0, true, "ctrl_action_2", 0, "ctrl_action_2"},
        {0, false, "move_axis_y", 0, "ctrl_left_stick_y"},
        {0, true, "Space", 0, nullptr},
        {2, true, "Space", 0, nullptr},
        {1, false, "no_action", 0, nullptr},
    };
    for (const auto& c : cases) {
        base::Globals().prefs.controller = c.controller;
        const CmdConverter::InputIcon* icon = converter->GetInputIcon(c.raw, c.name, c.column);
        EXPECT_EQ(icon != nullptr ? icon->name : "none", std::string(c.icon != nullptr ? c.icon : "none"))
            << c.name << " " << c.column;
    }
    base::Globals().prefs.controller = 1;
    EXPECT_EQ(converter->GetInputIcon(true, "Pause", 0)->iconNumber, 43);
    base::Globals().prefs.controller = 0;
    const CmdConverter::InputIcon* stick = converter->GetInputIcon(true, "ctrl_right_stick_y", 0);
    EXPECT_EQ(stick->u0, 0.5f);
    EXPECT_STREQ(stick->sheet, "art/gui/textures/xbox_buttons2.png");
}

}  // namespace
