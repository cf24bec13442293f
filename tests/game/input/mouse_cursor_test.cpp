/*
 * Checks when the mouse pointer is drawn. A "show_mouse" request counts for one Action() and has
 * to be repeated each frame, while the pad scheme and navigation override it. Frame() runs one
 * such step and reports whether the pointer was drawn.
 */
#include "game/input/mouse_cursor.h"

#include "game/input/input_fixture.h"

using input::MouseCursor;

namespace {

class MouseCursorTest : public InputTest {
protected:
    MouseCursorTest() {
        base::Globals().prefs.controller = 1;
        cursor = MakeAs<MouseCursor>("mod_engobj_zantor.mousecursor", "name \"mousecursor\"", "mousecursor");
    }
    /// One frame of the pointer actor: whether it drew the pointer, the paint request taken.
    bool Frame() {
        // Cleared first, so that a request left from an earlier frame cannot pass for this one's.
        base::Globals().cursorRequest = false;
        cursor->Action(0.02f);
        EXPECT_EQ(base::Globals().cursorRequest, cursor->visible);
        return cursor->visible;
    }

    v3d_CUtilPtr<MouseCursor> cursor;
};

TEST_F(MouseCursorTest, APointerAskedForOnceIsShownForOneFrame) {
    EXPECT_EQ(MouseCursor::Current(), cursor.Get());
    EXPECT_FALSE(Frame());
    cursor->call("menu", nullptr, "show_mouse");
    EXPECT_TRUE(Frame());
    EXPECT_FALSE(Frame());
    cursor->call("menu", nullptr, "show_mouse");
    // A hide in the same frame cancels the show before Action() runs.
    cursor->call("menu", nullptr, "hide_mouse");
    EXPECT_FALSE(Frame());
}

TEST_F(MouseCursorTest, ThePadSchemeNeverShowsThePointer) {
    base::Globals().prefs.controller = 0;
    for (int frame = 0; frame < 3; ++frame) {
        cursor->call("menu", nullptr, "show_mouse");
        EXPECT_FALSE(Frame());
    }
}

TEST_F(MouseCursorTest, NavigationHidesThePointerUntilTheMouseMoves) {
    cursor->hiddenByNavigation = true;
    for (int frame = 0; frame < 3; ++frame) {
        cursor->call("menu", nullptr, "show_mouse");
        EXPECT_FALSE(Frame());
    }
    // Even a movement of 0.01 ends the hiding. The pointer still has to be asked for again, as the
    // frames above used up their requests.
    cursor->callFloat("input", nullptr, "move_cursor_y", 0.01f);
    cursor->call("menu", nullptr, "show_mouse");
    EXPECT_TRUE(Frame());
}

TEST_F(MouseCursorTest, TheFirstPointerActorIsTheProcessWideOneUntilItGoes) {
    const MouseCursor::PointerArea area = cursor->area;
    EXPECT_EQ(area.mode, 0);
    EXPECT_EQ(area.right, 640.0f);
    EXPECT_EQ(area.bottom, 480.0f);
    EXPECT_EQ(area.centreX, 320.0f);
    EXPECT_EQ(area.halfHeight, 240.0f);
    {
        // A second pointer actor does not take over Current() while the first one lives.
        const v3d_CUtilPtr<MouseCursor> second = new MouseCursor;
        EXPECT_EQ(MouseCursor::Current(), cursor.Get());
    }
    cursor = nullptr;
    EXPECT_EQ(MouseCursor::Current(), nullptr);
}

}  // namespace
