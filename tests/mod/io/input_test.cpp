/*
 * Drives the input actor through its string commands and checks what comes out in three logs:
 * calls made on probe actors, driver calls, and reports caught by the recorder. A test queues fake
 * devices, sends "update" so that the actor picks them up, binds events through the select
 * commands followed by "register", pushes events into a device and sends "update" again to have
 * them delivered. The selection lives in the input actor between calls, so each command works on
 * what earlier ones left there. The logs are shared and keep growing, which is why a test clears
 * them right before the step whose calls it compares.
 */
#include "mod/io/input.h"

#include "mod/io/io_fixture.h"

namespace {

constexpr const char* kInputConfig = R"(
    context { type "iotest.ctx" param { } }
    input { driverlist
        { ctx_pattern "application" type "iotest.inputmgr" param { tag "not_this_one" } }
        { ctx_pattern "fa*" type "iotest.inputmgr" param { tag "in_param" } }
    }
)";

// The target names here are those of probes made in the fixture's constructor. There is no
// catch-all by default; a test that wants one passes unknown_input_actor as the extra text of
// MakeInput.
constexpr const char* kInputActor =
    "name \"input\" ctx \"ctx\" extconfig_actor \"config\" extconfig_entry_driverlist \"input.driverlist\" "
    "found_target \"found\" found_cmd \"configure_dev\" lost_target \"lost\" lost_cmd \"forget_dev\" "
    "char_target \"chars\" char_cmd \"typed\"";

class InputTest : public IoTest {
protected:
    // The probes exist before any input actor does, so the names in its parameters can be found.
    // The first three serve the actor's own notifications, "target" and "other" receive bindings,
    // and "catchall" stays idle unless a test names it.
    InputTest() {
        for (const char* name : {"found", "lost", "chars", "target", "other", "catchall"}) AddProbe(name);
    }

    // The configuration and the context have to exist first, since the input actor's parameters
    // refer to both by name. Clearing the driver log after the context is made leaves just the
    // entries that creating the input actor causes. Devices plugged before or after this call show
    // up with the next "update".
    v3d_CUtilPtr<v3d_CModIoInput> MakeInput(const std::string& extra = "", const char* driverConfig = kInputConfig) {
        Config(driverConfig);
        ctx = Make(
            "mod_io.ctx",
            "name \"ctx\" src_actor \"\" src_cmd \"\" extconfig_actor \"config\" extconfig_entry_param \"context\"");
        DriverLog().clear();
        return MakeAs<v3d_CModIoInput>("mod_io.input", std::string(kInputActor) + " " + extra, "input");
    }

    // The queue and the caller each hold a reference to the same object, so a test can go on
    // pushing events or mark the device lost after the manager has taken it out of the queue.
    v3d_CUtilPtr<FakeDevice> Plug(FakeDevice* device) {
        FakeInputMgr::Pending().emplace_back(device);
        return device;
    }
    /// A pad with two buttons, one motion control and one position control.
    v3d_CUtilPtr<FakeDevice> PlugPad(const char* name = "dev0:Pad One") {
        return Plug(new FakeDevice(name, {"Fire", "Jump"}, {"Wheel"}, {"X Axis"}));
    }

    // The info goes first, so that an error raised by a later select command, such as an unknown
    // mode, already carries it. The default empty info also overwrites one left by an earlier
    // selection. Nothing is bound until "register" is sent.
    void Select(v3d_CModIoInput& input, const char* mode, const char* device, const char* evt, const char* cmd,
                v3d_CFrmActor* target, const char* info = "") {
        input.callStr("cfg", nullptr, "select_info", info);
        input.callStr("cfg", nullptr, "select_dev", device);
        input.callStr("cfg", nullptr, "select_mode", mode);
        input.callStr("cfg", nullptr, "select_evt", evt);
        input.callStr("cfg", nullptr, "select_cmd", cmd);
        input.callActor("cfg", nullptr, "select_target", target);
    }
    // The target is looked up by name at the time of the call, so an actor made during the test,
    // such as "doomed", can be bound as well.
    void Bind(v3d_CModIoInput& input, const char* mode, const char* device, const char* evt, const char* cmd,
              const char* target = "target") {
        Select(input, mode, device, evt, cmd, scope->FindActor(target));
        input.call("cfg", nullptr, "register");
    }
    // An empty string marks the end of the list. Reading takes the results out one at a time, so
    // the loop ends with nothing left to fetch.
    std::vector<std::string> Results(v3d_CModIoInput& input) {
        std::vector<std::string> results;
        for (;;) {
            const v3d_CUtilStr next = input.strCall("t", nullptr, "get_next_result");
            if (next.IsEmpty()) return results;
            results.emplace_back(next.View());
        }
    }

    // Holds the context actor for the length of the test; the input actor's parameters refer to it
    // by name alone.
    v3d_FrmActorPtr ctx;
};

TEST_F(InputTest, OnlyDriversWhoseContextPatternMatchesAreMadeAndDevicesComeWithTheFirstUpdate) {
    const auto input = MakeInput();
    ASSERT_EQ(input->GetDriverCount(), 1);
    // The position is that of the matching entry's type key in kInputConfig, and the tag proves
    // which of the two entries was used.
    EXPECT_EQ(DriverLog(), std::vector<std::string>{"input Init cfg.qlm|5,29 scope=level param=in_param ctx=yes"});
    PlugPad();
    // The driver exists by now, but a plugged device stays in its queue until "update" asks for
    // it.
    EXPECT_EQ(input->GetDeviceCount(), 0);
    input->call("t", nullptr, "update");
    ASSERT_EQ(input->GetDeviceCount(), 1);
    // Controls are reported as motions, then positions, then buttons, although the fake device
    // lists its buttons first.
    const std::vector<std::string> infos = {
        "Found input device \"dev0:Pad One\".",
        "Input device \"dev0:Pad One\": Found motion control \"Wheel\".",
        "Input device \"dev0:Pad One\": Found position control \"X Axis\".",
        "Input device \"dev0:Pad One\": Found button \"Fire\".",
        "Input device \"dev0:Pad One\": Found button \"Jump\".",
    };
    EXPECT_EQ(Infos(), infos);
    EXPECT_EQ(CallLog(), std::vector<std::string>{"found callObj input configure_dev ptr"});
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(InputTest, AnyContextPatternMatchesEvenWithoutAContext) {
    // The text is a single line, and its type key stands in column 38, hence "1,38" in the log
    // below. Without a tag the fake driver logs "untagged".
    Config("input { driverlist { ctx_pattern \"*\" type \"iotest.inputmgr\" param { } } }");
    const auto input = MakeAs<v3d_CModIoInput>(
        "mod_io.input",
        "name \"input\" ctx \"\" extconfig_actor \"config\" extconfig_entry_driverlist \"input.driverlist\" "
        "found_target \"\" found_cmd \"\" lost_target \"\" lost_cmd \"\" char_target \"\" char_cmd \"\"",
        "input");
    EXPECT_EQ(input->GetDriverCount(), 1);
    EXPECT_EQ(DriverLog(), std::vector<std::string>{"input Init cfg.qlm|1,38 scope=level param=untagged ctx=none"});
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(InputTest, EachModeCallsItsTargetTheWayItSays) {
    const auto input = MakeInput();
    const auto pad = PlugPad();
    input->call("t", nullptr, "update");
    // Drops the found notification, so the log starts with what the bindings send.
    CallLog().clear();
    Bind(*input, "button", "dev0:Pad One", "Fire", "shoot");
    Bind(*input, "trigger", "dev0:Pad One", "Jump", "hop");
    Bind(*input, "motion", "dev0:Pad One", "Wheel", "zoom");
    Bind(*input, "position", "dev0:Pad One", "X Axis", "steer");
    // Four bindings give two calls: a trigger and a motion have no resting value, so registering
    // them sends nothing.
    const std::vector<std::string> atOnce = {"target callInt input shoot 0", "target callFloat input steer 0"};
    EXPECT_EQ(CallLog(), atOnce) << "a new button or position starts at 0";

    CallLog().clear();
    using K = v3d_DrvInputKind;
    // The index counts within one kind, so Button 1 is "Jump" while Motion 0 is "Wheel". Buttons
    // carry their state in the integer, motions and positions their value in the float.
    pad->Push(K::Button, 0, 1);
    pad->Push(K::Button, 1, 1);
    pad->Push(K::Button, 1, 0);
    pad->Push(K::Motion, 0, 0, -0.25f);
    pad->Push(K::Position, 0, 0, 0.5f);
    pad->Push(K::Button, 0, 0);
    input->call("t", nullptr, "update");
    // Six events give five calls, in the order they were pushed, because the trigger on "Jump"
    // fires on the press and ignores the release.
    const std::vector<std::string> expected = {
        "target callInt input shoot 1",     "target call input hop",        "target callFloat input zoom -0.25",
        "target callFloat input steer 0.5", "target callInt input shoot 0",
    };
    EXPECT_EQ(CallLog(), expected);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(InputTest, BindingsOfOneEventRunInRegistrationOrderAndTwiceMeansTwice) {
    const auto input = MakeInput();
    const auto pad = PlugPad();
    input->call("t", nullptr, "update");
    Bind(*input, "trigger", "dev0:Pad One", "Jump", "first", "other");
    Bind(*input, "trigger", "dev0:Pad One", "Jump", "second");
    Bind(*input, "trigger", "dev0:Pad One", "Jump", "second");
    // A binding on another button of the same device, which must stay silent when "Jump" is
    // pressed.
    Bind(*input, "trigger", "dev0:Pad One", "Fire", "elsewhere");
    CallLog().clear();
    pad->Push(v3d_DrvInputKind::Button, 1, 1);
    input->call("t", nullptr, "update");
    // The order is that of registration, not of target or command, and the repeated registration
    // is kept as a second binding.
    const std::vector<std::string> expected = {"other call input first", "target call input second",
                                               "target call input second"};
    EXPECT_EQ(CallLog(), expected);
}

TEST_F(InputTest, UnboundEventsReachTheCatchAllUnderTheirComposedNames) {
    const auto input = MakeInput("unknown_input_actor \"catchall\"");
    const auto keyboard = Plug(new FakeDevice("Keyboard", {"Space"}));
    const auto mouse = Plug(new FakeDevice("Mouse", {"Left Button"}, {"X Axis"}));
    const auto pad = PlugPad();
    // Long enough to be cut: a composed name holds at most 199 characters, so after the four of
    // "Pad " there is room for 195 of these 250.
    const std::string longName(250, 'b');
    const auto odd = Plug(new FakeDevice("Gadget", {longName}));
    input->call("t", nullptr, "update");
    CallLog().clear();
    keyboard->Push(v3d_DrvInputKind::Button, 0, 1);
    mouse->Push(v3d_DrvInputKind::Motion, 0, 0, 2.0f);
    pad->Push(v3d_DrvInputKind::Button, 0, 1);
    pad->Push(v3d_DrvInputKind::Position, 0, 0, -1.0f);
    odd->Push(v3d_DrvInputKind::Button, 0, 1);
    input->call("t", nullptr, "update");
    // Keyboard and mouse keep their own names as the prefix. Other devices become "Pad" whatever
    // they are called, as both "dev0:Pad One" and "Gadget" show. The composed name serves as the
    // command, with the value as its parameter.
    const std::vector<std::string> expected = {
        "catchall callInt input Keyboard Space 1",
        "catchall callFloat input Mouse X Axis 2",
        "catchall callInt input Pad Fire 1",
        "catchall callFloat input Pad X Axis -1",
        "catchall callInt input Pad " + longName.substr(0, 199 - 4) + " 1",
    };
    EXPECT_EQ(CallLog(), expected);
}

TEST_F(InputTest, AnEventWhoseTargetHasDiedIsDroppedNotPassedToTheCatchAll) {
    const auto input = MakeInput("unknown_input_actor \"catchall\"");
    const auto pad = PlugPad();
    input->call("t", nullptr, "update");
    v3d_CUtilPtr<Probe> doomed = MakeAs<Probe>("test.probe", "name \"doomed\"", "doomed");
    Bind(*input, "trigger", "dev0:Pad One", "Fire", "shoot", "doomed");
    // The actor dies while its binding is still registered, since nobody sends "unregister". The
    // event therefore still counts as bound, which keeps it from the catch-all.
    doomed = nullptr;
    CallLog().clear();
    pad->Push(v3d_DrvInputKind::Button, 0, 1);
    input->call("t", nullptr, "update");
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(InputTest, CharactersGoOnlyToTheCharacterTarget) {
    const auto input = MakeInput("unknown_input_actor \"catchall\"");
    const auto keyboard = Plug(new FakeDevice("Keyboard", {"a"}));
    input->call("t", nullptr, "update");
    CallLog().clear();
    keyboard->Push(v3d_DrvInputKind::Char, 0, 'a');
    input->call("t", nullptr, "update");
    input->callActor("t", nullptr, "set_char_target", scope->FindActor("other"));
    // 0x263A is 9786, so a character beyond one byte arrives whole. The command stays "typed" when
    // the target is replaced.
    keyboard->Push(v3d_DrvInputKind::Char, 0, 0x263A);
    input->call("t", nullptr, "update");
    // With no character target the 'b' is dropped; the catch-all set above does not get it either.
    input->callActor("t", nullptr, "set_char_target", nullptr);
    keyboard->Push(v3d_DrvInputKind::Char, 0, 'b');
    input->call("t", nullptr, "update");
    const std::vector<std::string> expected = {"chars callInt input typed 97", "other callInt input typed 9786"};
    EXPECT_EQ(CallLog(), expected);
}

TEST_F(InputTest, ALostDeviceIsDroppedWithItsBindingsAndComesBackAsANewOne) {
    const auto input = MakeInput();
    const auto pad = PlugPad();
    input->call("t", nullptr, "update");
    Bind(*input, "trigger", "dev0:Pad One", "Fire", "shoot");
    CallLog().clear();
    rec.infos.clear();
    pad->lost = true;
    // Pushed after the device is marked lost, so this press must not reach "shoot" even though it
    // is queued before the update.
    pad->Push(v3d_DrvInputKind::Button, 0, 1);
    input->call("t", nullptr, "update");
    EXPECT_EQ(input->GetDeviceCount(), 0);
    EXPECT_EQ(Infos(), std::vector<std::string>{"Lost input device \"dev0:Pad One\"."});
    EXPECT_EQ(CallLog(), std::vector<std::string>{"lost callObj input forget_dev ptr"});

    CallLog().clear();
    // The same name on a new object. Bindings belong to the entry that was dropped and are not
    // carried over by name.
    const auto again = PlugPad();
    input->call("t", nullptr, "update");
    EXPECT_EQ(CallLog(), std::vector<std::string>{"found callObj input configure_dev ptr"});
    again->Push(v3d_DrvInputKind::Button, 0, 1);
    input->call("t", nullptr, "update");
    // The log was not cleared after the found notification, so the one entry is that call and the
    // press has added nothing.
    EXPECT_EQ(CallLog().size(), 1u) << "the new entry has no bindings";
}

TEST_F(InputTest, ALostDevicesHeldButtonsAndPositionsGoBackToRestAsItIsDropped) {
    const auto input = MakeInput();
    const auto pad = PlugPad();
    input->call("t", nullptr, "update");
    Bind(*input, "button", "dev0:Pad One", "Fire", "shoot");
    Bind(*input, "trigger", "dev0:Pad One", "Jump", "hop");
    Bind(*input, "motion", "dev0:Pad One", "Wheel", "zoom");
    Bind(*input, "position", "dev0:Pad One", "X Axis", "steer");
    using K = v3d_DrvInputKind;
    pad->Push(K::Button, 0, 1);
    pad->Push(K::Position, 0, 0, -1.0f);
    input->call("t", nullptr, "update");
    // Drops the starting zeros and the values just sent, so zeros seen below come from losing the
    // device.
    CallLog().clear();

    // Pulled out with its button held and its stick pushed fully: what they last sent would stay.
    pad->lost = true;
    input->call("t", nullptr, "update");
    // The lost target is told first, and then the resets follow. They do not keep the order of
    // registration: the button was bound first, yet the position comes back to 0 before it.
    const std::vector<std::string> expected = {"lost callObj input forget_dev ptr", "target callFloat input steer 0",
                                               "target callInt input shoot 0"};
    EXPECT_EQ(CallLog(), expected) << "triggers and motions hold nothing";
    EXPECT_EQ(input->GetDeviceCount(), 0);
    CallLog().clear();
    input->call("t", nullptr, "update");
    EXPECT_TRUE(CallLog().empty()) << "once";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(InputTest, RegistrationRefusesWhatTheDeviceDoesNotOffer) {
    const auto input = MakeInput();
    PlugPad();
    input->call("t", nullptr, "update");
    v3d_CFrmActor* target = scope->FindActor("target");
    const struct {
        const char* mode;
        const char* device;
        const char* evt;
        const char* cmd;
        // Chooses "register_soft", which reports a missing device as information instead of as an
        // error.
        bool soft;
        // The one error expected from selecting and registering together; null means that neither
        // may report any.
        const char* error;
        const char* info;
    } cases[] = {
        {"button", "dev0:pad one", "Fire", "x", false,
         "cfg.qlm|3,1: No input device matching pattern \"dev0:pad one\" found.", nullptr},
        {"button", "nothing", "Fire", "x", true, nullptr,
         "cfg.qlm|3,1: No input device matching pattern \"nothing\" found."},
        {"Button", "dev0:Pad One", "Fire", "x", false, "cfg.qlm|3,1: Unknown argument \"Button\" for 'select_mode'.",
         nullptr},
        {"motion", "dev0:Pad One", "Fire", "x", false,
         "cfg.qlm|3,1: Device \"dev0:Pad One\" has no \"motion\" input event \"Fire\".", nullptr},
        {"button", "dev0:Pad One", "fire", "x", false,
         "cfg.qlm|3,1: Device \"dev0:Pad One\" has no \"button\" input event \"fire\".", nullptr},
        {"button", "dev0:Pad One", "Fire", "", false, nullptr, nullptr},
    };
    // The cases share one input actor, so the recorder and the log are emptied for each. The rows
    // show that device patterns and event names respect case, that a refused mode gives one error
    // and none more from "register", and that an empty command makes no binding and no report.
    for (const auto& c : cases) {
        rec.errors.clear();
        rec.infos.clear();
        CallLog().clear();
        Select(*input, c.mode, c.device, c.evt, c.cmd, target, "cfg.qlm|3,1");
        input->call("cfg", nullptr, c.soft ? "register_soft" : "register");
        std::vector<std::string> errors, infos;
        for (const auto& e : rec.errors) errors.emplace_back(e.msg.FormatText().View());
        const std::vector<std::string> expectedErrors =
            c.error != nullptr ? std::vector<std::string>{c.error} : std::vector<std::string>{};
        EXPECT_EQ(errors, expectedErrors);
        // Rows without an expected text leave the information reports unchecked.
        if (c.info != nullptr) {
            EXPECT_EQ(Infos(), std::vector<std::string>{c.info});
        }
        // A button binding sends 0 as soon as it is made, so for the button rows an empty log
        // shows that none came into being.
        EXPECT_TRUE(CallLog().empty()) << c.mode << " " << c.evt;
    }
    Select(*input, "button", "dev0:Pad One", "Fire", "x", nullptr);
    input->call("cfg", nullptr, "register");
    EXPECT_TRUE(CallLog().empty()) << "no target, no binding";

    Select(*input, "button", "nobody", "Fire", "x", target);
    // The info selected is empty here, so the message begins with the name of the sending actor
    // instead of a position in a file.
    input->call("cfg", scope->FindActor("other"), "register");
    EXPECT_EQ(rec.errors.back().msg.FormatText(), "other: No input device matching pattern \"nobody\" found.")
        << "without a selected info the sender names the registration";
}

TEST_F(InputTest, UnregisterRemovesTheSelectedTargetsBindingsEverywhereAndResetsItsButtons) {
    const auto input = MakeInput();
    const auto pad = PlugPad();
    const auto other = PlugPad("dev1:Pad Two");
    input->call("t", nullptr, "update");
    Bind(*input, "button", "dev0:Pad One", "Fire", "shoot");
    Bind(*input, "trigger", "dev0:Pad One", "Jump", "hop");
    Bind(*input, "motion", "dev0:Pad One", "Wheel", "zoom");
    Bind(*input, "position", "dev1:Pad Two", "X Axis", "steer");
    Bind(*input, "button", "dev1:Pad Two", "Fire", "keep", "other");
    CallLog().clear();
    // The last Bind left "other" selected, so the target must be chosen again. Mode, device, event
    // and command still hold that binding's values, and the result shows that "unregister" pays no
    // heed to them.
    input->callActor("t", nullptr, "select_target", scope->FindActor("target"));
    input->call("t", nullptr, "unregister");
    // Two resets for four removed bindings, the first from one pad and the second from the other;
    // the trigger and the motion have nothing to take back.
    const std::vector<std::string> resets = {"target callInt input shoot 0", "target callFloat input steer 0"};
    EXPECT_EQ(CallLog(), resets);

    CallLog().clear();
    // Presses and moves every control on both pads, so a binding left behind by mistake would show
    // in the log.
    for (FakeDevice* device : {pad.Get(), other.Get()}) {
        device->Push(v3d_DrvInputKind::Button, 0, 1);
        device->Push(v3d_DrvInputKind::Button, 1, 1);
        device->Push(v3d_DrvInputKind::Motion, 0, 0, 1.0f);
        device->Push(v3d_DrvInputKind::Position, 0, 0, 1.0f);
    }
    input->call("t", nullptr, "update");
    EXPECT_EQ(CallLog(), std::vector<std::string>{"other callInt input keep 1"});
}

TEST_F(InputTest, UnregisterWithoutASelectionDropsOnlyTheBindingsOfDeadTargets) {
    const auto input = MakeInput();
    const auto pad = PlugPad();
    input->call("t", nullptr, "update");
    v3d_CUtilPtr<Probe> doomed = MakeAs<Probe>("test.probe", "name \"doomed\"", "doomed");
    Bind(*input, "button", "dev0:Pad One", "Fire", "dead", "doomed");
    Bind(*input, "button", "dev0:Pad One", "Fire", "alive");
    // Must come before "unregister", which with no target selected drops bindings by whether their
    // target still lives.
    doomed = nullptr;
    input->callActor("t", nullptr, "select_target", nullptr);
    CallLog().clear();
    input->call("t", nullptr, "unregister");
    // The living target gets no reset, because its binding on the same button stays.
    EXPECT_TRUE(CallLog().empty());
    pad->Push(v3d_DrvInputKind::Button, 0, 1);
    input->call("t", nullptr, "update");
    EXPECT_EQ(CallLog(), std::vector<std::string>{"target callInt input alive 1"});
}

TEST_F(InputTest, EnumerationFillsTheResultsThatAreHandedOutOneByOne) {
    const auto input = MakeInput();
    PlugPad();
    Plug(new FakeDevice("Keyboard", {"a", "b"}));
    input->call("t", nullptr, "update");
    input->call("t", nullptr, "enum_dev");
    EXPECT_EQ(Results(*input), (std::vector<std::string>{"dev0:Pad One", "Keyboard"}));
    input->callStr("t", nullptr, "enum_button_evt", "dev0:Pad One");
    EXPECT_EQ(Results(*input), (std::vector<std::string>{"Fire", "Jump"}));
    input->callStr("t", nullptr, "enum_motion_evt", "dev0:Pad One");
    // The motion results were not read, and "Wheel" must not appear in front of "X Axis".
    input->callStr("t", nullptr, "enum_pos_evt", "dev0:Pad One");
    EXPECT_EQ(Results(*input), std::vector<std::string>{"X Axis"}) << "each enumeration replaces the results";
    input->callStr("t", nullptr, "enum_button_evt", "Keyboard");
    // The name differs in case and matches no device. This still empties the list, so the keys
    // found just before are not handed out, and no error is reported.
    input->callStr("t", nullptr, "enum_button_evt", "keyboard");
    EXPECT_TRUE(Results(*input).empty());
    EXPECT_EQ(rec.ErrorCount(), 0);

    DriverLog().clear();
    input->callStr("t", nullptr, "userfunc_all", "rumble");
    EXPECT_EQ(DriverLog(), (std::vector<std::string>{"dev0:Pad One UserFunc rumble", "Keyboard UserFunc rumble"}));
}

/// Rebinds while it is called: on each press it drops its own bindings and binds the other button.
class Rebinder final : public v3d_CFrmActor {
public:
    // Logs before it rebinds, so the calls that rebinding causes appear after the press that led
    // to them. Just the event and the command are selected anew; the mode and the device remain as
    // the test left them, and another selection in between would change what gets bound.
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override {
        v3d_FrmUnused(info, sender);
        CallLog().push_back("rebinder " + std::string(cmd.GetChars()) + " " + std::to_string(param));
        // Unregistering sends this actor a 0 for the old binding and registering sends a 0 for the
        // new one, both while the press is still being handled. Without this return each of them
        // would start another rebinding.
        if (param == 0 || input == nullptr) return;
        input->callActor("re", this, "select_target", this);
        input->call("re", this, "unregister");
        input->callStr("re", this, "select_evt", cmd == "fire" ? "Jump" : "Fire");
        input->callStr("re", this, "select_cmd", cmd == "fire" ? "jump" : "fire");
        input->call("re", this, "register");
    }

    // Not owned; the test sets it before binding. While it is null, calls are logged and nothing
    // else happens.
    v3d_CFrmActor* input = nullptr;
};

TEST_F(InputTest, TargetsMayRebindWhileTheyAreCalled) {
    const auto input = MakeInput();
    const auto pad = PlugPad();
    input->call("t", nullptr, "update");
    v3d_CUtilPtr<Rebinder> rebinder = new Rebinder;
    // The actor is made with new instead of through its module, so it gets its environment by
    // hand. It has no name in the scope either, which is why it is passed to Select directly.
    rebinder->SetEnv(env.Get());
    rebinder->input = input.Get();
    Select(*input, "button", "dev0:Pad One", "Fire", "fire", rebinder.Get());
    // The selection survives "register", so sending it three times makes three equal bindings.
    for (int i = 0; i < 3; ++i) input->call("cfg", nullptr, "register");
    Bind(*input, "button", "dev0:Pad One", "Fire", "after");
    CallLog().clear();
    pad->Push(v3d_DrvInputKind::Button, 0, 1);
    pad->Push(v3d_DrvInputKind::Button, 1, 1);
    input->call("t", nullptr, "update");
    // Fire goes to the four bindings it had when it came, though the first call already moved the
    // rebinder's binding to Jump (its old ones reset to 0, the new one starting at 0); Jump then finds
    // only the last binding made.
    const std::vector<std::string> expected = {
        "rebinder fire 1", "rebinder fire 0", "rebinder fire 0", "rebinder fire 0",
        "rebinder jump 0", "rebinder fire 1", "rebinder jump 0", "rebinder jump 0",
        "rebinder fire 1", "rebinder jump 0", "rebinder jump 0", "target callInt input after 1",
        "rebinder jump 1", "rebinder jump 0", "rebinder fire 0",
    };
    EXPECT_EQ(CallLog(), expected);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
