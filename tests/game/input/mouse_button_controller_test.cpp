/*
 * Checks how left-button states, wheel notches and pointer movements become commands for a target
 * actor. Press and release go out at once, whereas single click and hold depend on time, which
 * passes through Action(). Tests set the button with Left(), let time pass with Frames() and read
 * the result with Sent(), which empties the log so that each check sees what came since the last
 * one.
 */
#include "game/input/mouse_button_controller.h"

#include "game/input/input_fixture.h"

namespace {

using Calls = std::vector<std::string>;

class MouseButtonTest : public InputTest {
protected:
    MouseButtonTest() {
        // Value 1 lets the mouse through and 0 silences it, as the pad test shows.
        base::Globals().prefs.controller = 1;
        buttons = MakeAs<input::MouseButtonController>("mod_action_zantor.mousebuttonctrl",
                                                       "name \"mousebuttons\" cmdtarget \"target\"", "mousebuttons");
        CallLog().clear();
    }
    void Left(int state) { buttons->callInt("input", nullptr, "ctrl_mouse_left", state); }
    void Frames(int count, float frameTime = 0.04f) {
        for (int i = 0; i < count; ++i) buttons->Action(frameTime);
    }
    /// What the target received, "slot cmd value".
    Calls Sent() {
        Calls sent;
        for (const std::string& line : CallLog()) {
            // Cuts the target's name and the info word out of a line: "target callInt input
            // some_cmd 1" becomes "callInt some_cmd 1". The second part keeps its leading space,
            // which separates slot from command.
            const std::string prefix = "target ";
            const std::size_t slotEnd = line.find(' ', prefix.size());
            const std::size_t infoEnd = line.find(' ', slotEnd + 1);
            sent.push_back(line.substr(prefix.size(), slotEnd - prefix.size()) + line.substr(infoEnd));
        }
        CallLog().clear();
        return sent;
    }

    v3d_CUtilPtr<input::MouseButtonController> buttons;
};

const Calls kPress = {"callInt mousebutton_left_press 1"};
// The press value returns to 0 only with the release, so it stays at 1 while the button is down.
const Calls kRelease = {"callInt mousebutton_left_release 1", "callInt mousebutton_left_release 0",
                        "callInt mousebutton_left_press 0"};

TEST_F(MouseButtonTest, AClickWithoutASecondPressBecomesOneSingleClickAfterTheClickDelay) {
    ASSERT_TRUE(buttons->IsActive());
    Left(1);
    EXPECT_EQ(Sent(), kPress);
    Frames(4);
    Left(0);
    EXPECT_EQ(Sent(), kRelease);
    Frames(3);
    EXPECT_EQ(Sent(), Calls{}) << "0.12 s is within the delay";
    // The fourth frame brings the time since the release to 0.16 s and passes the delay.
    Frames(1);
    EXPECT_EQ(Sent(), Calls{"call mousebutton_left_single"});
    Frames(20);
    EXPECT_EQ(Sent(), Calls{});
}

TEST_F(MouseButtonTest, ASecondPressWithinTheClickDelayPulsesADoubleClickAndNoSingle) {
    Left(1);
    Left(0);
    Frames(2);
    Sent();
    Left(1);
    EXPECT_EQ(Sent(), (Calls{"callInt mousebutton_left_press 1", "callInt mousebutton_left_double 1",
                             "callInt mousebutton_left_double 0"}));
    Left(0);
    Sent();
    Frames(2);
    // This third press comes 0.08 s after the release, soon enough for a double, yet gives a plain
    // press; held for 0.8 s it then becomes a hold.
    Left(1);
    EXPECT_EQ(Sent(), kPress) << "the second click of a double starts no double of its own";
    Frames(20);
    EXPECT_EQ(Sent(), Calls{"call mousebutton_left_hold"});
}

TEST_F(MouseButtonTest, AHeldButtonGivesOneHoldAndItsReleaseStartsNoClick) {
    Left(1);
    Sent();
    Frames(12);
    EXPECT_EQ(Sent(), Calls{}) << "0.48 s is within the hold delay";
    Frames(1);
    EXPECT_EQ(Sent(), Calls{"call mousebutton_left_hold"});
    Frames(12);
    Left(0);
    EXPECT_EQ(Sent(), kRelease);
    Frames(20);
    EXPECT_EQ(Sent(), Calls{});
}

TEST_F(MouseButtonTest, TheWheelStepsOnceItsSumPassesOneAndThePointerIsScaledBySensitivity) {
    // Three notches of 0.4 add up to 1.2 and give one step up; the five opposite ones pass -1 once
    // and give one step down.
    for (const float notch : {0.4f, 0.4f, 0.4f, -0.4f, -0.4f, -0.4f, -0.4f, -0.4f})
        buttons->callFloat("input", nullptr, "move_cursor_z", notch);
    EXPECT_EQ(Sent(), (Calls{"call mousewheel_up", "call mousewheel_down"}));
    base::Globals().prefs.mouseSensitivity = 0.5f;
    base::Globals().prefs.cursorSensitivity = 1.5f;
    // Each movement goes out twice, scaled on its own: with these settings 2 stays 2 for
    // move_cursor_x and becomes 4 for cur_move_cursor_x.
    buttons->callFloat("input", nullptr, "pre_move_cursor_x", 2.0f);
    buttons->callFloat("input", nullptr, "pre_move_cursor_y", -1.0f);
    EXPECT_EQ(Sent(), (Calls{"callFloat move_cursor_x 2", "callFloat cur_move_cursor_x 4", "callFloat move_cursor_y -1",
                             "callFloat cur_move_cursor_y -2"}));
}

TEST_F(MouseButtonTest, WithThePadSchemeTheMouseDoesNothing) {
    base::Globals().prefs.controller = 0;
    Left(1);
    Frames(20);
    Left(0);
    // The four notches add up to 3.6, enough for a step if the wheel were live. Had the sum been
    // kept, the 0.9 sent after the switch would step.
    for (int i = 0; i < 4; ++i) buttons->callFloat("input", nullptr, "move_cursor_z", 0.9f);
    buttons->callFloat("input", nullptr, "pre_move_cursor_x", 1.0f);
    Frames(20);
    EXPECT_EQ(Sent(), Calls{});
    base::Globals().prefs.controller = 1;
    buttons->callFloat("input", nullptr, "move_cursor_z", 0.9f);
    EXPECT_EQ(Sent(), Calls{}) << "the wheel's sum started again from 0";
}

TEST_F(MouseButtonTest, WithoutItsTargetTheControllerStaysInactiveAndDestroyEndsIt) {
    const auto lonely = MakeAs<input::MouseButtonController>("mod_action_zantor.mousebuttonctrl",
                                                             "name \"lonely\" cmdtarget \"nobody\"", "lonely");
    EXPECT_FALSE(lonely->IsActive());
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    EXPECT_EQ(scope->FindActor("lonely"), nullptr);
    buttons->call("t", nullptr, "destroy");
    EXPECT_EQ(buttons->GetActorState(), v3d_FrmActorState::Destroy);
}

}  // namespace
