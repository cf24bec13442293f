/*
 * Checks how a switch turns commands into calls on its target. Each test builds a
 * "mod_core.switch" from a short config, drives it through call(), then compares the shared
 * CallLog() and the errors in rec with what it expects. Both records accumulate within a test, so
 * they are cleared wherever a later check must see only new entries.
 */
#include "mod/core/switch.h"

#include "mod/core/mod_fixture.h"

namespace {

using SwitchTest = ModTest;

constexpr const char* kLight = "name \"light\" target \"lamp\" cmd_on \"glow\" cmd_off \"dim\"";

TEST_F(SwitchTest, CommandsSendOnChangeOrAlways) {
    const struct {
        const char* config;
        std::vector<const char*> cmds;
        // Commands the lamp must receive, in order. From value 1, "refresh" repeats "glow", the
        // first "set_value_off" sends "dim", and the second sends nothing because the value is
        // already 0.
        std::vector<std::string> sent;
        int value;
    } cases[] = {
        {"", {}, {}, 0},
        {"", {"set_value_on", "set_value_on", "set_value_on_refresh"}, {"glow", "glow"}, 1},
        {"", {"toggle_value", "toggle_value"}, {"glow", "dim"}, 0},
        {"", {"set_value_off", "set_value_off_refresh", "refresh"}, {"dim", "dim"}, 0},
        {"value 1", {"refresh", "set_value_off", "set_value_off"}, {"glow", "dim"}, 0},
        {"value 1", {"set_value_on", "toggle_value"}, {"dim"}, 0},
    };
    AddProbe("lamp");
    for (const auto& c : cases) {
        // Cleared before the switch is made, so a command sent during creation would also fail the
        // case.
        CallLog().clear();
        const v3d_FrmActorPtr light = Make("mod_core.switch", std::string(kLight) + " " + c.config, "light");
        ASSERT_TRUE(light);
        for (const char* cmd : c.cmds) light->call("caller", nullptr, cmd);
        std::vector<std::string> expected;
        for (const std::string& cmd : c.sent) expected.push_back("lamp call light " + cmd);
        EXPECT_EQ(CallLog(), expected) << c.config << " " << c.cmds.size();
        EXPECT_EQ(light->intCall("caller", nullptr, "get_value"), c.value);
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(SwitchTest, EmptyCommandMissingTargetAndDeadTargetSendNothing) {
    AddProbe("lamp");
    const v3d_FrmActorPtr half = Make("mod_core.switch", "name \"a\" target \"lamp\" cmd_off \"dim\"", "half");
    ASSERT_EQ(Codes(), std::vector<std::string>{"util/quilm/util_qlm_extract.field_not_found"}) << "cmd_on is required";
    half->call("caller", nullptr, "set_value_on");
    EXPECT_TRUE(CallLog().empty());
    // The value still changes when there is no command to send for it.
    EXPECT_EQ(half->intCall("caller", nullptr, "get_value"), 1);

    // Otherwise the earlier field_not_found would still be in Codes() and break the exact
    // comparison below.
    rec.errors.clear();
    const v3d_FrmActorPtr lost = Make("mod_core.switch", "name \"b\" target \"bulb\" cmd_on \"x\" cmd_off \"y\"");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    lost->call("caller", nullptr, "toggle_value");

    const v3d_FrmActorPtr light = Make("mod_core.switch", kLight, "light");
    probes.clear();  // the lamp's last reference
    light->call("caller", nullptr, "toggle_value");
    EXPECT_TRUE(CallLog().empty());
    // The one error is the name_not_found from creating "lost"; neither toggle added another.
    EXPECT_EQ(rec.ErrorCount(), 1) << "no report at send time";

    light->call("caller", nullptr, "flip");
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_.unknown_cmd");
}

TEST_F(SwitchTest, DumpShowsValueTargetAndCommands) {
    AddProbe("lamp");
    const v3d_FrmActorPtr light = Make("mod_core.switch", std::string(kLight) + " value 1", "light");
    v3d_FrmLines lines;
    light->DumpInfo(lines);
    // Compared as a whole, so the order of the lines matters too.
    const v3d_FrmLines expected = {"Value=on.", "Target=\"lamp\".", "CmdOff=\"dim\".", "CmdOn=\"glow\"."};
    EXPECT_EQ(lines, expected);
}

TEST_F(SwitchTest, StoredSwitchComesBackWithValueTargetAndName) {
    Probe* lamp = AddProbe("lamp");
    v3d_FrmActorPtr light = Make("mod_core.switch", kLight, "light");
    light->call("caller", nullptr, "set_value_on");
    CallLog().clear();

    // The order here fixes the indices below: loaded[1] is the switch.
    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({lamp, light});
    ASSERT_EQ(rec.ErrorCount(), 0);
    probes.clear();
    light.Reset();
    ASSERT_NE(loadedScope, nullptr);
    EXPECT_EQ(loadedScope->FindActor("light"), loaded[1].Get());
    EXPECT_EQ(loaded[1]->intCall("caller", nullptr, "get_value"), 1);
    // Toggling from the restored 1 sends "dim"; a value lost in storage would give "glow".
    loaded[1]->call("caller", nullptr, "toggle_value");
    EXPECT_EQ(CallLog(), std::vector<std::string>{"lamp call light dim"}) << "the originals are gone";
}

}  // namespace
