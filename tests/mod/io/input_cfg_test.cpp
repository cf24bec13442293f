/*
 * Tests the actor that binds input events to commands by configured rows of mode, device pattern,
 * event and command. The rows are read when the actor is made; "configure_dev" with a device then
 * replays the rows whose pattern matches as a series of "select_" calls to the input actor, closed
 * by "register_soft". Probes named "input" and "target" mostly take the neighbours' places and log
 * their calls as text, so order and arguments can be compared. They are made before the actor,
 * which looks them up at set-up.
 */
#include "mod/io/input_cfg.h"

#include "mod/io/input.h"
#include "mod/io/io_fixture.h"

namespace {

constexpr const char* kCfgActor =
    "name \"inputcfg\" input \"input\" target \"target\" extconfig_actor \"config\" "
    "extconfig_entry_mapping \"mapping\"";

class InputCfgTest : public IoTest {
protected:
    v3d_CUtilPtr<v3d_CModIoInputCfg> MakeCfg(std::string_view mapping) {
        // The configuration has to be in place before the actor is made. The prefix "mapping { "
        // takes ten characters, so the first row starts at column 11 in reported positions.
        Config("mapping { " + std::string(mapping) + " }");
        return MakeAs<v3d_CModIoInputCfg>("mod_io.inputcfg", kCfgActor, "inputcfg");
    }
};

TEST_F(InputCfgTest, ConfiguringADeviceRegistersEveryMatchingRowInOrder) {
    AddProbe("input");
    AddProbe("target");
    const auto cfg = MakeCfg(R"(button "Keyboard" "Escape" "Escape"
        trigger "*Pad*" "Button 0" "ctrl_action_1"
        position "Mouse" "X Axis" "set_cursor_x")");
    ASSERT_EQ(cfg->GetRows().GetCount(), 3);
    // The name matches "*Pad*" but neither "Keyboard" nor "Mouse", so only the second of the three
    // rows is replayed.
    v3d_CUtilPtr<FakeDevice> pad = new FakeDevice("dev0:Game Pad", {"Button 0"});
    cfg->callObj("t", nullptr, "configure_dev", pad.Get());
    // "register_soft" carries no arguments and works on what was selected before it, so it has to
    // come last.
    const std::vector<std::string> calls = {
        "input callStr inputcfg select_info cfg.qlm|2,9",
        "input callStr inputcfg select_dev dev0:Game Pad",
        "input callStr inputcfg select_mode trigger",
        "input callStr inputcfg select_evt Button 0",
        "input callStr inputcfg select_cmd ctrl_action_1",
        "input callActor inputcfg select_target ptr",
        "input call inputcfg register_soft",
    };
    EXPECT_EQ(CallLog(), calls);
    EXPECT_EQ(Infos(), std::vector<std::string>{
                           "Input device \"dev0:Game Pad\": Binding mode \"trigger\" event \"Button 0\" to command "
                           "\"ctrl_action_1\"."});
    EXPECT_EQ(rec.ErrorCount(), 0);

    CallLog().clear();
    // Passes the actor itself, a valid object of another kind, to show that the type is checked
    // before any row is replayed.
    cfg->callObj("t", nullptr, "configure_dev", cfg.Get());
    EXPECT_TRUE(CallLog().empty()) << "an object that is no device is ignored";
}

TEST_F(InputCfgTest, ARowWithoutThreeStringsStopsTheSetUpThereAndThen) {
    AddProbe("input");
    AddProbe("target");
    // One string too few and one too many: exactly three are accepted.
    for (const char* bad : {R"(button "Keyboard" "Escape")", R"(button "Keyboard" "Escape" "a" "b")"}) {
        // The valid first row ends so that the bad one starts at column 34, as the message states.
        // "trigger 5" would be faulty as well, but the exception leaves before it is reached.
        Config(std::string("mapping { button \"Mouse\" \"X\" \"x\" ") + bad + " trigger 5 }");
        try {
            Make("mod_io.inputcfg", kCfgActor, "inputcfg");
            // Reached only if the set-up did not throw.
            ADD_FAILURE() << bad;
        } catch (const v3d_CUtilMsg& msg) {
            EXPECT_EQ(msg.m_Code, "mod/io/mod_io_inputcfg.wrong_syntax");
            EXPECT_EQ(msg.FormatText(),
                      "cfg.qlm|1,34: Field \"button\" must be \"button|motion|position|trigger <device> <event> "
                      "<command>\"");
        }
        EXPECT_EQ(rec.ErrorCount(), 0) << "thrown, not reported; the later field is never read";
    }
}

TEST_F(InputCfgTest, AnUnknownModeIsReportedKeptAndRefusedByTheInputActor) {
    // Mode names are case-sensitive: "Button" at column 11 is unknown, while "button" is accepted.
    Config(
        "mapping { Button \"Pad\" \"Fire\" \"shoot\" button \"Pad\" \"Fire\" \"fire\" }\n"
        "input { driverlist { ctx_pattern \"*\" type \"iotest.inputmgr\" param { } } }");
    AddProbe("target");
    // Each looks the other up at set-up, so the input actor announces through a dispatcher made first.
    const v3d_FrmActorPtr toCfg =
        Make("mod_core.dispatch", "name \"to_cfg\" entries { cmds \"configure_dev\" targets \"inputcfg\" }", "to_cfg");
    const auto input = MakeAs<v3d_CModIoInput>(
        "mod_io.input",
        "name \"input\" ctx \"\" extconfig_actor \"config\" extconfig_entry_driverlist \"input.driverlist\" "
        "found_target \"to_cfg\" found_cmd \"configure_dev\" lost_target \"\" lost_cmd \"\" char_target \"\" "
        "char_cmd \"\"",
        "input");
    const auto cfg = MakeAs<v3d_CModIoInputCfg>("mod_io.inputcfg", kCfgActor, "inputcfg");
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod/io/mod_io_inputcfg.wrong_syntax"});
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "cfg.qlm|1,11: Unexpected field name \"Button\" in Input configuration. Must be \"button\", \"motion\", "
              "\"trigger\" or \"position\".");
    ASSERT_EQ(cfg->GetRows().GetCount(), 2);
    // The bad row stays in the list with an empty mode, so the remaining rows keep their places.
    // It is the input actor that refuses it later.
    EXPECT_TRUE(cfg->GetRows()[0].mode.IsEmpty());

    // Drops the set-up error, so that the codes checked below stem from the update alone.
    rec.errors.clear();
    FakeInputMgr::Pending().emplace_back(new FakeDevice("Pad", {"Fire"}));
    // The update finds the pending device and announces it through "to_cfg" as "configure_dev".
    // The mapping actor then replays both rows: the input actor refuses the first for its empty
    // mode and binds the second, whose command reaches the target with the value 0.
    input->call("t", nullptr, "update");
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod/io/mod_io_input.unknown_mode"});
    EXPECT_EQ(CallLog(), std::vector<std::string>{"target callInt input fire 0"}) << "the good row is bound";
}

TEST_F(InputCfgTest, ARowMatchingTwoDevicesIsBoundForEachAndAGoneTargetIsSelectedAsNone) {
    AddProbe("input");
    v3d_CUtilPtr<Probe> target = MakeAs<Probe>("test.probe", "name \"target\"", "target");
    // The "?" stands for one character and "*" for the rest, so both "dev0:One" and "dev1:Two"
    // match the same row.
    const auto cfg = MakeCfg(R"(button "dev?:*" "Fire" "shoot")");
    v3d_CUtilPtr<FakeDevice> one = new FakeDevice("dev0:One", {});
    v3d_CUtilPtr<FakeDevice> two = new FakeDevice("dev1:Two", {});
    cfg->callObj("t", nullptr, "configure_dev", one.Get());
    // The mapping actor does not keep its target alive. After this release the second device is
    // configured with a null target instead of a dangling one.
    target = nullptr;
    cfg->callObj("t", nullptr, "configure_dev", two.Get());
    std::vector<std::string> selections;
    // Only the device and target selections matter here; the other calls of each replay are
    // skipped.
    for (const std::string& call : CallLog()) {
        if (call.find("select_dev") != std::string::npos || call.find("select_target") != std::string::npos)
            selections.push_back(call);
    }
    const std::vector<std::string> expected = {
        "input callStr inputcfg select_dev dev0:One", "input callActor inputcfg select_target ptr",
        "input callStr inputcfg select_dev dev1:Two", "input callActor inputcfg select_target null"};
    EXPECT_EQ(selections, expected);
}

TEST_F(InputCfgTest, WithoutAConfigurationThereAreNoRowsAndAFaultyPatternMatchesNothing) {
    AddProbe("input");
    AddProbe("target");
    const auto bare = MakeAs<v3d_CModIoInputCfg>(
        "mod_io.inputcfg", "name \"a\" input \"input\" target \"\" extconfig_actor \"\" extconfig_entry_mapping \"\"",
        "a");
    EXPECT_EQ(bare->GetRows().GetCount(), 0);
    v3d_CUtilPtr<FakeDevice> pad = new FakeDevice("Pad", {});
    bare->callObj("t", nullptr, "configure_dev", pad.Get());
    // Without rows nothing is sent, although the input link itself is valid.
    EXPECT_TRUE(CallLog().empty());

    // The bracket is never closed, so the pattern is faulty. That is reported once, and the row
    // counts as not matching, even for a device called "Pad".
    const auto cfg = MakeCfg(R"(button "[Pad" "Fire" "shoot")");
    cfg->callObj("t", nullptr, "configure_dev", pad.Get());
    EXPECT_EQ(Codes(), std::vector<std::string>{"util/pattern/util_wildcard.syntax"});
    EXPECT_TRUE(CallLog().empty());
}

}  // namespace
