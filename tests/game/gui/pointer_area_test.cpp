// The pointer is kept inside the area that the screens give it each time it is painted: a rectangle
// clamps each axis, an ellipse brings the offset from its centre back onto itself.
#include "game/base/globals.h"
#include "game/gui/gui_render.h"
#include "game/input/mouse_cursor.h"
#include "widget_fixture.h"

namespace {

class PointerAreaTest : public WidgetTest {
protected:
    /// Puts the pointer at the client pixel, paints it and answers where it was moved; (-1, -1) when it
    /// stayed.
    std::pair<int, int> PaintAt(int x, int y) {
        pointer.x = x;
        pointer.y = y;
        pointer.warps.clear();
        base::Globals().cursorRequest = true;
        gui::GUIRender_Paint();
        return pointer.warps.empty() ? std::pair{-1, -1} : pointer.warps.back();
    }
};

TEST_F(PointerAreaTest, ThePointerStaysInsideTheRectangleOrEllipseOfItsScreen) {
    input::MouseCursor::PointerArea& area = cursor.area;
    area.mode = 0;
    area.left = 100;
    area.top = 100;
    area.right = 300;
    area.bottom = 200;
    const struct {
        int x, y;
        std::pair<int, int> expected;
    } rectangle[] = {
        {600, 50, {300, 100}}, {10, 300, {100, 200}},  {150, 150, {-1, -1}},
        {300, 200, {-1, -1}},  {200, 479, {200, 200}},
    };
    for (const auto& c : rectangle) EXPECT_EQ(PaintAt(c.x, c.y), c.expected) << c.x << ", " << c.y;

    area.mode = 1;
    area.centreX = 320;
    area.centreY = 240;
    area.halfWidth = 100;
    area.halfHeight = 50;
    const struct {
        int x, y;
        std::pair<int, int> expected;
    } ellipse[] = {
        {620, 240, {420, 240}},
        {320, 0, {320, 190}},
        {0, 240, {220, 240}},
        {350, 250, {-1, -1}},
    };
    for (const auto& c : ellipse) EXPECT_EQ(PaintAt(c.x, c.y), c.expected) << c.x << ", " << c.y;
    // Along a diagonal the offset keeps its direction: (80, 40) from the centre, then scaled by 1/sqrt(1.28).
    const auto [x, y] = PaintAt(400, 280);
    EXPECT_NEAR(x - 320, 80 / std::sqrt(1.28), 1.0);
    EXPECT_NEAR(y - 240, 40 / std::sqrt(1.28), 1.0);

    // A pointer that is not painted is not moved.
    pointer.warps.clear();
    pointer.x = 0;
    base::Globals().cursorRequest = false;
    gui::GUIRender_Paint();
    EXPECT_TRUE(pointer.warps.empty());
}

}  // namespace
