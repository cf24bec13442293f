// How texts show inputs: the converter's bindings of the moment, shown by key name, interface text or
// icon as the table of the controller in use says.
#include "game/frontend/input_display.h"

#include <gtest/gtest.h>

#include "game/input/input_fixture.h"

namespace {

// Asks a ConverterInputDisplay which inputs an action has and how a given input is drawn, against
// a converter built from a small inline configuration. Binding lookups read that converter, so the
// constructor makes it before a test queries the display. The form an input takes depends on the
// controller preference in the globals, which each test sets before it calls GetItem.
class InputDisplayTest : public InputTest {
protected:
    InputDisplayTest() {
        MakeConverter(R"(states { name "walk" active 1 }
            command_mapping { row "interaction" "key_use" "e" row "interaction" "key_use_alt" ""
                              row "interaction" "key_use_pad" "ctrl_action_1" row "run" "key_run" "Space" }
            config)");
    }

    std::string Bound(const char* action, int index) {
        // "-" stands for a false return, so a failed lookup can't be mistaken for a binding with
        // empty text.
        v3d_CUtilStr input;
        return display.GetBoundInput(action, index, input) ? std::string(input.View()) : "-";
    }

    frontend::ConverterInputDisplay display;
};

TEST_F(InputDisplayTest, AnActionShowsTheInputsBoundToItNowInTheirOrder) {
    EXPECT_EQ(Bound("interaction", 0), "e");
    EXPECT_EQ(Bound("interaction", 1), "ctrl_action_1") << "the unbound entry is skipped";
    EXPECT_EQ(Bound("interaction", 2), "-");
    EXPECT_EQ(Bound("interaction", -1), "-");
    EXPECT_EQ(Bound("no_such_action", 0), "-");
    EXPECT_EQ(Bound("attack1", 0), "-") << "an action without entries";

    // A rebinding shows at once.
    converter->BeginCapture(converter->FindCommandEntry("key_use"), 0, false);
    // The capture started above takes this input as the new binding of key_use. The same display
    // object then answers "f", so it may not cache bindings between calls.
    converter->callInt("input", nullptr, "f", 1);
    EXPECT_EQ(Bound("interaction", 0), "f");
}

TEST_F(InputDisplayTest, AnInputShowsAsTheTableOfTheControllerInUseSays) {
    base::Globals().prefs.controller = 1;
    gui::InputDisplayItem item = display.GetItem("e");
    EXPECT_EQ(item.kind, gui::InputDisplayItem::Kind::KeyName);
    EXPECT_EQ(item.keyName, "E") << "letters show upper case";
    item = display.GetItem("Space");
    EXPECT_EQ(item.kind, gui::InputDisplayItem::Kind::GuiText);
    EXPECT_EQ(item.guiText, 37);
    EXPECT_EQ(display.GetItem("ctrl_action_1").kind, gui::InputDisplayItem::Kind::None) << "not a keyboard input";

    // Preference 1 shows keyboard inputs and 0 shows pad inputs; an input of the other kind yields
    // None.
    base::Globals().prefs.controller = 0;
    item = display.GetItem("ctrl_action_1");
    EXPECT_EQ(item.kind, gui::InputDisplayItem::Kind::Icon);
    EXPECT_EQ(item.uv.u0, 0.5f);
    EXPECT_EQ(item.uv.u1, 0.75f);
    EXPECT_EQ(display.GetItem("e").kind, gui::InputDisplayItem::Kind::None) << "not a pad input";

    base::Globals().prefs.controller = 2;
    EXPECT_EQ(display.GetItem("e").kind, gui::InputDisplayItem::Kind::None);
}

}  // namespace
