/*
 * Exercises the interface's widget tree: corners and hit tests, focus and navigation, box layout,
 * and the painting of screens. The tests build small trees, drive them with named inputs, focus
 * calls or a moved test pointer, and read the outcome from the widgets, the recorded pointer warps
 * or the quads that Drawn() returns. Focus is one value for the whole process, mirrored in flags
 * and child links along the windows above the focused widget, so many checks look at both. A
 * screen paints nothing until it is opened, and sizers place their children when Arrange runs, so
 * those calls come before the checks that depend on them.
 */
#include "game/gui/widget.h"

#include "game/gui/button.h"
#include "game/gui/window.h"
#include "widget_fixture.h"

namespace {

using gui::Vec2;

/// A widget that counts its layouts.
class CountingWidget : public gui::Widget {
public:
    void Layout() override {
        ++layouts;
        gui::Widget::Layout();
    }
    int layouts = 0;
};

class CountingScreen final : public gui::Screen {
public:
    void Layout() override {
        ++layouts;
        // The base call carries the layout on to the children; without it the child's own count
        // would stay at 0.
        gui::Screen::Layout();
    }
    int layouts = 0;
};

/// A window that hands navigation on to its first child, as option windows do.
class DelegatingSizer final : public gui::BoxSizer {
public:
    DelegatingSizer() : gui::BoxSizer(kVertical) {}
    // Moves the focus itself and answers false, so the focus stays on the child and does not come
    // back to this sizer. It needs at least one child, since front() on an empty list is
    // undefined.
    bool FocusDefault() override {
        gui::SetFocus(m_children.front().Get());
        return false;
    }
};

class RecordingSound final : public gui::NavSound {
public:
    void Play(float position) override { plays.push_back(position); }
    std::vector<float> plays;
};

class CommandTarget final : public gui::Widget {
public:
    // Copies the command, because the view need not outlive the call, and answers true to mark it
    // as handled.
    bool OnCommand(std::string_view command, int value) override {
        received.emplace_back(std::string(command), value);
        return true;
    }
    std::vector<std::pair<std::string, int>> received;
};

// The default alignment 9 is left plus top, so pos is the box's top-left corner unless a test asks
// otherwise.
v3d_CUtilPtr<gui::Widget> Box(Vec2 pos, Vec2 size, int align = 9) {
    v3d_CUtilPtr<gui::Widget> w = new gui::Widget;
    w->SetPos(pos);
    w->SetSize(size);
    w->SetAlign(align);
    return w;
}

using WidgetBaseTest = WidgetTest;

TEST_F(WidgetBaseTest, TheScreenCornerFollowsAlignmentAndTheParentsCorner) {
    // Bits 1, 2 and 4 stand for left, centre and right, bits 0x08, 0x10 and 0x40 for top, centre
    // and bottom. The position is the anchor: centring takes off half the size, right and bottom
    // the whole size, so 0x12 gives 320 - 50 and 240 - 25. With no bits set the corner is the
    // position.
    const struct {
        int align;
        Vec2 corner;
    } cases[] = {
        {0x09, {320, 240}}, {0x12, {270, 215}}, {0x44, {220, 190}}, {0x0c, {220, 240}},
        {0x0a, {270, 240}}, {0x41, {320, 190}}, {0x00, {320, 240}}, {0x03, {320, 240}},  // left wins over centre
    };
    for (const auto& c : cases) {
        const auto w = Box({320, 240}, {100, 50}, c.align);
        EXPECT_EQ(w->GetScreenRect(), c.corner) << c.align;
    }
    v3d_CUtilPtr<gui::Window> parent = new gui::Window;
    parent->SetPos({320, 240});
    parent->SetAlign(0x12);
    parent->SetSize({200, 100});
    const auto child = Box({10, 5}, {20, 20}, 0x44);
    parent->AddChild(child.Get());
    // The centred parent's corner is (320 - 100, 240 - 50) = (220, 190). The child's position
    // counts from there, and its right and bottom alignment takes off its own 20 by 20, which
    // gives (210, 175).
    EXPECT_EQ(child->GetScreenRect(), (Vec2{220 + 10 - 20, 190 + 5 - 20}));
}

TEST_F(WidgetBaseTest, MarginsLimitsAndMinimumWidth) {
    gui::Widget w;
    // The mask 15 names the four sides. Margins are 2 on the left and right and 1.5 at the top and
    // bottom, and the answer sums them per axis.
    EXPECT_EQ(w.GetMargins(15), (Vec2{4.0f, 3.0f}));
    EXPECT_EQ(w.GetMargins(gui::Side::kLeft | gui::Side::kTop), (Vec2{2.0f, 1.5f}));
    w.SetMarginSides(gui::Side::kBottom);
    // A side counts when it is both asked for and switched on, so just the bottom's 1.5 is left.
    EXPECT_EQ(w.GetMargins(15), (Vec2{0.0f, 1.5f}));
    // One side in common with the mask is enough.
    EXPECT_TRUE(w.HasMarginSide(gui::Side::kBottom | gui::Side::kTop));
    EXPECT_FALSE(w.HasMarginSide(gui::Side::kTop));

    w.SetSize({37, 10});
    // Without a minimum of its own, a widget answers its present width.
    EXPECT_EQ(w.GetMinWidth(), 37.0f);
    w.SetMinSize({50, 20});
    w.SetMaxSize({40, 0});  // a maximum wins; 0 means none
    // The width goes from 37 up to the minimum of 50 and then down to the maximum of 40, so the
    // order of the two limits matters. The height goes from 10 to 20 and has no maximum.
    w.ClampSize();
    EXPECT_EQ(w.GetSize(), (Vec2{40, 20}));
}

TEST_F(WidgetBaseTest, HitTestIncludesEdgesAndSkipsHiddenOrDisabledWidgets) {
    const auto w = Box({10, 20}, {30, 40});
    // (40, 60) is the far corner, 10 + 30 and 20 + 40, and still counts as inside.
    EXPECT_EQ(w->HitTest({40, 60}), w.Get());
    EXPECT_EQ(w->HitTest({10, 20}), w.Get());
    EXPECT_EQ(w->HitTest({40.01f, 60}), nullptr);
    w->SetEnabled(false);
    EXPECT_EQ(w->HitTest({20, 30}), nullptr);
    w->SetEnabled(true);
    w->SetVisible(false);
    EXPECT_EQ(w->HitTest({20, 30}), nullptr);
}

TEST_F(WidgetBaseTest, ClampToScreenAppliesBothCorrectionsFromTheOldCorner) {
    // Both overhangs are measured before either is applied. In the first case the left edge is 20
    // outside and the right edge, at 680, is 40 over, so x becomes -20 + 20 - 40 = -40. Correcting
    // the left edge first and then measuring again would give -60.
    const struct {
        Vec2 pos, size, expected;
    } cases[] = {
        {{-20, 0}, {700, 10}, {-40, 0}},  // +20 for the left edge and -60 for the right one
        {{-10, -5}, {20, 20}, {0, 0}},
        {{630, 470}, {20, 20}, {620, 460}},
        {{100, 100}, {20, 20}, {100, 100}},
    };
    for (const auto& c : cases) {
        const auto w = Box(c.pos, c.size);
        w->ClampToScreen();
        EXPECT_EQ(w->GetPos(), c.expected) << c.pos.x << "," << c.pos.y;
    }
}

TEST_F(WidgetBaseTest, NeighbourLinksGoBothWaysAndReadEmptyOnceTheNeighbourDies) {
    const auto a = Box({}, {});
    auto b = Box({}, {});
    // The last argument asks for the link back as well, so b points to a in the four directions
    // too.
    a->SetNeighbour(gui::kAllDirections, b.Get(), true);
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(a->GetNeighbour(d), b.Get());
        EXPECT_EQ(b->GetNeighbour(d), a.Get());
    }
    const auto c = Box({}, {});
    a->SetNeighbour(gui::kUpward, c.Get(), true);
    // The link back uses the opposite direction: what is above a has a below it.
    EXPECT_EQ(c->GetNeighbour(gui::kDownward), a.Get());
    EXPECT_EQ(c->GetNeighbour(gui::kUpward), nullptr);
    a->SetNeighbour(7, c.Get(), true);  // no such direction
    EXPECT_EQ(a->GetNeighbour(gui::kLeftward), b.Get());
    // This drops the last reference. Links do not keep a neighbour alive, and a link to a dead one
    // reads as null and does not dangle.
    b.Reset();
    EXPECT_EQ(a->GetNeighbour(gui::kLeftward), nullptr);
}

TEST_F(WidgetBaseTest, NavigationFocusesAnEnabledNeighbourWarpsToItAndPlaysTheLeavingSound) {
    v3d_CUtilPtr<gui::Screen> screen = new gui::Screen;
    const auto a = Box({0, 0}, {100, 40});
    const auto b = Box({0, 240}, {320, 120});
    screen->AddChild(a.Get());
    screen->AddChild(b.Get());
    screen->Open();
    a->SetNeighbour(gui::kDownward, b.Get(), true);
    RecordingSound sound;
    a->SetNavSound(&sound);
    gui::SetFocus(a.Get());
    // Cleared so that the check below proves navigation set it.
    cursor.hiddenByNavigation = false;

    // Negative y means down: the input goes to the screen, which passes it to the focused widget's
    // links.
    EXPECT_TRUE(screen->OnInput("frontend_vel_neg_y"));
    EXPECT_EQ(gui::GetFocus(), b.Get());
    EXPECT_TRUE(b->HasFocus());
    EXPECT_FALSE(a->HasFocus());
    EXPECT_TRUE(cursor.hiddenByNavigation);
    EXPECT_EQ(sound.plays, std::vector<float>{0.0f});
    // b's centre (160, 300) in a 640 by 480 client area.
    ASSERT_EQ(pointer.warps.size(), 1u);
    EXPECT_EQ(pointer.warps[0], (std::pair{160, 300}));

    b->SetNeighbour(gui::kUpward, a.Get(), false);
    a->SetEnabled(false);
    // The only way up leads to a disabled widget, so the focus stays where it is, yet the input
    // still counts as handled.
    EXPECT_TRUE(screen->OnInput("frontend_vel_pos_y"));
    EXPECT_EQ(gui::GetFocus(), b.Get());
    EXPECT_FALSE(screen->OnInput("frontend_select"));
}

TEST_F(WidgetBaseTest, FocusChangesMoveTheFlagsAndLinksAlongTheWindowsAbove) {
    v3d_CUtilPtr<gui::Screen> screen = new gui::Screen;
    v3d_CUtilPtr<gui::BoxSizer> left = new gui::BoxSizer(1);
    v3d_CUtilPtr<gui::BoxSizer> right = new gui::BoxSizer(1);
    const auto a = Box({}, {10, 10});
    const auto b = Box({}, {10, 10});
    screen->AddChild(left.Get());
    screen->AddChild(right.Get());
    left->AddChild(a.Get());
    right->AddChild(b.Get());

    gui::SetFocus(a.Get());
    EXPECT_TRUE(a->HasFocus() && left->HasFocus());
    EXPECT_EQ(screen->GetFocusedChild(), left.Get());
    EXPECT_EQ(left->GetFocusedChild(), a.Get());

    gui::SetFocus(b.Get());
    EXPECT_TRUE(b->HasFocus() && right->HasFocus());
    // The flags are taken off the old branch and set on the new one, and the screen's link
    // switches from the left sizer to the right one.
    EXPECT_FALSE(a->HasFocus() || left->HasFocus());
    EXPECT_EQ(left->GetFocusedChild(), nullptr);
    EXPECT_EQ(screen->GetFocusedChild(), right.Get());

    const auto hidden = Box({}, {10, 10});
    hidden->SetVisible(false);
    left->AddChild(hidden.Get());
    // A hidden widget cannot take the focus; the request is dropped and the current focus is kept.
    gui::SetFocus(hidden.Get());
    EXPECT_EQ(gui::GetFocus(), b.Get());

    // Clearing the focus undoes the flags and child links all the way up to the screen.
    gui::SetFocus(nullptr);
    EXPECT_EQ(gui::GetFocus(), nullptr);
    EXPECT_FALSE(b->HasFocus() || right->HasFocus() || screen->HasFocus());
    EXPECT_EQ(right->GetFocusedChild(), nullptr);
    EXPECT_EQ(screen->GetFocusedChild(), nullptr);

    // A dead focus reads as none.
    gui::SetFocus(a.Get());
    left->RemoveChild(a.Get());
    EXPECT_EQ(gui::GetFocus(), a.Get());  // removing leaves the focus to the owner
    // The parent link also survives removal, so a removed widget still names its former parent.
    EXPECT_EQ(a->GetParent(), left.Get());
}

TEST_F(WidgetBaseTest, KeysMoveTheFocusThroughNestedSizersAndAClickReachesItsTarget) {
    // A screen with two columns; the left one's buttons link to each other, the columns to each other.
    v3d_CUtilPtr<gui::Screen> screen = new gui::Screen;
    v3d_CUtilPtr<gui::BoxSizer> columns = new gui::BoxSizer(2);
    v3d_CUtilPtr<gui::BoxSizer> left = new gui::BoxSizer(1);
    v3d_CUtilPtr<DelegatingSizer> right = new DelegatingSizer;
    v3d_CUtilPtr<gui::GfxButton> top = new gui::GfxButton;
    v3d_CUtilPtr<gui::GfxButton> bottom = new gui::GfxButton;
    v3d_CUtilPtr<gui::GfxButton> other = new gui::GfxButton;
    for (gui::GfxButton* b : {top.Get(), bottom.Get(), other.Get()}) b->SetSize({80, 20});
    screen->AddChild(columns.Get());
    columns->AddChild(left.Get());
    columns->AddChild(right.Get());
    left->AddChild(top.Get());
    left->AddChild(bottom.Get());
    right->AddChild(other.Get());
    // Two separate levels of links: the buttons in the left column know each other, and the
    // columns know each other, but no button links across.
    top->SetNeighbour(gui::kDownward, bottom.Get(), true);
    left->SetNeighbour(gui::kRightward, right.Get(), true);
    v3d_CUtilPtr<CommandTarget> target = new CommandTarget;
    other->command = "open_options";
    other->commandValue = 3;
    other->target = target.Get();
    screen->Open();
    gui::SetFocus(top.Get());

    screen->OnInput("frontend_vel_neg_y");
    EXPECT_EQ(gui::GetFocus(), bottom.Get());
    // The bottom button has a link upwards only: its column's links decide, and the right column
    // gives the focus to its child.
    bottom->SetNeighbour(gui::kUpward, top.Get(), false);
    screen->OnInput("frontend_vel_pos_x");
    EXPECT_EQ(gui::GetFocus(), bottom.Get());  // a link of its own exists, so the column is not asked
    // A null neighbour for the four directions removes the links. With none left, the input climbs
    // to the left column, whose link leads to the right one, and DelegatingSizer passes the focus
    // to its button.
    bottom->SetNeighbour(gui::kAllDirections, nullptr, false);
    screen->OnInput("frontend_vel_pos_x");
    EXPECT_EQ(gui::GetFocus(), other.Get());
    EXPECT_TRUE(right->HasFocus() && columns->HasFocus());
    EXPECT_FALSE(left->HasFocus());

    // The click reaches the focused button through the screen, and the button sends its command
    // and value to its target, not up the tree.
    EXPECT_TRUE(screen->OnInput("frontend_click"));
    ASSERT_EQ(target->received.size(), 1u);
    EXPECT_EQ(target->received[0], (std::pair<std::string, int>{"open_options", 3}));
}

TEST_F(WidgetBaseTest, TheLivePointerFocusesTheWidgetUnderItAndOnlyThen) {
    v3d_CUtilPtr<gui::Screen> screen = new gui::Screen;
    v3d_CUtilPtr<gui::BoxSizer> column = new gui::BoxSizer(1);
    column->SetPos({320, 240});
    column->SetAlign(0x12);
    const auto a = Box({}, {200, 40});
    const auto b = Box({}, {200, 40});
    column->AddChild(a.Get());
    column->AddChild(b.Get());
    screen->AddChild(column.Get());
    screen->Open();
    // Gives the column its size and the boxes their places; the hit tests below depend on both.
    gui::BoxSizer::Arrange(0, column.Get());
    // The column is 204 by 89.5 around the centre; b lies in its lower half.
    pointer.x = 320;
    pointer.y = 262;
    // The pointer already lies over b, but a cursor that is not visible must not move the focus.
    cursor.visible = false;
    screen->PaintScreen(0.016f);
    EXPECT_EQ(gui::GetFocus(), nullptr);
    cursor.visible = true;
    screen->PaintScreen(0.016f);
    EXPECT_EQ(gui::GetFocus(), b.Get());
    EXPECT_TRUE(column->HasFocus());
    pointer.y = 200;  // a's slot
    screen->PaintScreen(0.016f);
    EXPECT_EQ(gui::GetFocus(), a.Get());
    pointer.x = 10;  // beside the column: the screen itself
    screen->PaintScreen(0.016f);
    // No child is under the pointer, so the hit test ends at the screen, which takes the focus
    // itself.
    EXPECT_EQ(gui::GetFocus(), screen.Get());
}

TEST_F(WidgetBaseTest, ASizerStacksVisibleChildrenWithTheirMarginsAndCentresThemInTheirSlots) {
    v3d_CUtilPtr<gui::BoxSizer> column = new gui::BoxSizer(0);
    // An orientation of 0 becomes 1, a column. Unlike a plain window, a sizer starts out shown.
    EXPECT_EQ(column->GetOrientation(), 1);
    EXPECT_TRUE(column->IsShown());
    const auto a = Box({}, {100, 20}, 0x01);
    const auto b = Box({}, {60, 30}, 0x04);
    const auto hidden = Box({7, 7}, {500, 500});
    hidden->SetVisible(false);
    column->AddChild(a.Get());
    column->AddChild(hidden.Get());
    column->AddChild(b.Get());
    gui::BoxSizer::Arrange(0, column.Get());
    // A slot is a child plus its margins: 104 by 23 for a and 64 by 33 for b. The column is as
    // wide as the wider slot, and its height is 23 + 33 and 3 more.
    EXPECT_EQ(column->GetSize(), (Vec2{104, 59}));
    // Left-aligned, a sits 2 from the edge, its margin; vertically it is anchored at the middle of
    // its slot, 23 / 2 = 11.5.
    EXPECT_EQ(a->GetPos(), (Vec2{2, 11.5f}));
    // Right-aligned, b is anchored 2 in from the column's width of 104. Its slot starts at 23, so
    // the middle is 23 + 16.5 = 39.5.
    EXPECT_EQ(b->GetPos(), (Vec2{104 - 2, 39.5f}));
    // Along the stacking axis the sizer writes centre alignment into the child (0x10 here) and
    // keeps the other axis, so arranging changes what GetAlign answers.
    EXPECT_EQ(a->GetAlign(), 0x11);
    EXPECT_EQ(b->GetAlign(), 0x14);
    EXPECT_EQ(hidden->GetPos(), (Vec2{7, 7}));

    // The same children in a row: widths add up, the tallest sets the height.
    a->SetAlign(0x08);
    b->SetAlign(0x50);  // centre wins over bottom
    gui::BoxSizer::Arrange(2, column.Get());
    EXPECT_EQ(column->GetSize(), (Vec2{4 + 104 + 64, 33}));
    // In a row the centring is horizontal: a's slot is 104 wide, so its anchor is at 52, and top
    // alignment leaves 1.5 above it.
    EXPECT_EQ(a->GetPos(), (Vec2{52, 1.5f}));
    // b's slot starts at 104 and is 64 wide, so its middle is 136; vertically it is centred in the
    // row's height of 33.
    EXPECT_EQ(b->GetPos(), (Vec2{104 + 32, 16.5f}));
    EXPECT_EQ(a->GetAlign(), 0x0a);
    EXPECT_EQ(b->GetAlign(), 0x52);
}

TEST_F(WidgetBaseTest, WindowsShowHitAndPassAlphaAndStylesToTheirChildren) {
    v3d_CUtilPtr<gui::Window> window = new gui::Window;
    // A new window covers the whole virtual screen and is not shown. The hit tests below work all
    // the same, because being shown and being visible are separate states.
    EXPECT_EQ(window->GetSize(), (Vec2{640, 480}));
    EXPECT_FALSE(window->IsShown());
    const auto under = Box({100, 100}, {100, 100});
    const auto over = Box({150, 150}, {100, 100});
    window->AddChild(under.Get());
    window->AddChild(over.Get());
    window->AddChild(over.Get());  // listed twice
    EXPECT_EQ(window->GetChildren().size(), 3u);
    // Both boxes cover this point, and the one added later wins.
    EXPECT_EQ(window->HitTest({160, 160}), over.Get());
    EXPECT_EQ(window->HitTest({110, 110}), under.Get());
    EXPECT_EQ(window->HitTest({10, 10}), window.Get());
    EXPECT_EQ(window->HitTest({641, 10}), nullptr);
    window->RemoveChild(over.Get());
    // Removal takes out one entry, not both, so the box added twice is still listed once.
    EXPECT_EQ(window->GetChildren().size(), 2u);
    EXPECT_EQ(over->GetParent(), window.Get());

    window->SetAlpha(0.5f);
    EXPECT_EQ(under->GetAlpha(), 0.5f);
    // A window accepts the navigation commands itself but leaves other ones, such as "open",
    // unhandled.
    EXPECT_TRUE(window->OnCommand("frontend_vel_pos_x", 0));
    EXPECT_FALSE(window->OnCommand("open", 0));
    EXPECT_TRUE(window->OnChildCommand("frontend_vel_neg_y", 0.7f));

    v3d_CUtilPtr<gui::Window> inner = new gui::Window;
    window->AddChild(inner.Get());
    window->Show(true);
    // Show reaches the child windows in both directions, so a nested window need not be shown on
    // its own.
    EXPECT_TRUE(inner->IsShown());
    window->Show(false);
    EXPECT_FALSE(inner->IsShown());
}

TEST_F(WidgetBaseTest, AScreenLaysOutAgainWhenEitherDisplaySideChanges) {
    v3d_CUtilPtr<CountingScreen> screen = new CountingScreen;
    v3d_CUtilPtr<CountingWidget> child = new CountingWidget;
    screen->AddChild(child.Get());
    screen->PaintScreen(0);  // hidden: nothing
    EXPECT_EQ(screen->layouts, 0);
    screen->Open();
    // Repeated sizes must not lay out again. From 1280x1024 to 1280x960 only the height changes,
    // and from there to 1600x960 only the width, so comparing a single side would miss one of the
    // two.
    const struct {
        int width, height, layouts;
    } steps[] = {{1024, 768, 1}, {1024, 768, 1}, {1280, 1024, 2}, {1280, 960, 3}, {1600, 960, 4}, {1600, 960, 4}};
    for (const auto& s : steps) {
        painter.width = s.width;
        painter.height = s.height;
        screen->PaintScreen(0);
        EXPECT_EQ(screen->layouts, s.layouts) << s.width << "x" << s.height;
    }
    // Six paints, four layouts: the child is laid out exactly as often as its screen.
    EXPECT_EQ(child->layouts, 4);
}

TEST_F(WidgetBaseTest, AScreenPaintsAtItsPriorityInTheVirtualScreenAndRestoresThePriority) {
    v3d_CUtilPtr<gui::Screen> screen = new gui::Screen;
    screen->SetDrawPriority(39006);
    v3d_CUtilPtr<gui::Tex> panel = new gui::Tex({64, 48}, nullptr, {320, 240});
    screen->AddChild(panel.Get());
    gui::GuiState().drawPriority = 1234;
    // With this width left in force, x0 could not come out as 64 / 640 = 0.1, so the check below
    // holds only if painting sets the virtual screen itself.
    gui::GuiState().refWidth = 1;
    screen->PaintScreen(0);
    EXPECT_TRUE(Drawn().empty());
    screen->Open();
    screen->PaintScreen(0);
    EXPECT_EQ(gui::GuiState().drawPriority, 1234);
    const std::vector<DrawnRect> q = Drawn();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].priority, 39006);
    EXPECT_FLOAT_EQ(q[0].x0, 0.1f);
    // The panel starts at 48 and is 240 high, so its bottom edge is 288 / 480 = 0.6.
    EXPECT_FLOAT_EQ(q[0].y1, 0.6f);
}

TEST_F(WidgetBaseTest, TheValueTableGrowsOnDemandAndAnswersMinusOneOutside) {
    gui::Screen screen;
    screen.SetValue(0, 4);
    screen.SetValue(1, 9);
    screen.SetDefaultIndex(2);
    // Index -1 stands for the default index. That is 2 here, while the table still has two
    // entries, so the default itself lies outside.
    EXPECT_EQ(screen.GetValue(-1), -1);
    // Writing at 5 grows the table from two entries to six and fills the gap with zeros, which
    // brings the default index 2 into range.
    screen.SetValue(5, 7);
    EXPECT_EQ(screen.GetValueCount(), 6);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(screen.GetValue(i), 0);
    EXPECT_EQ(screen.GetValue(-1), 0);
    EXPECT_EQ(screen.GetValue(5), 7);
    EXPECT_EQ(screen.GetValue(6), -1);
    // Just -1 means the default; other negative indices are outside the table, and writing to one
    // is ignored.
    EXPECT_EQ(screen.GetValue(-2), -1);
    screen.SetValue(-3, 1);
    EXPECT_EQ(screen.GetValueCount(), 6);
}

TEST_F(WidgetBaseTest, EqualMinimumSizesTakeTheLargestLaidOutSizePlusPadding) {
    const auto a = Box({}, {40, 10});
    const auto b = Box({}, {25, 30});
    a->SetMinSize({300, 300});
    // Width and height are taken separately: 40 from a and 30 from b, plus the padding, give 44 by
    // 32. The minimum of 300 set above is replaced and does not feed into the result.
    gui::EqualizeMinSize({a.Get(), b.Get()}, 4, 2);
    EXPECT_EQ(a->GetMinSize(), (Vec2{44, 32}));
    EXPECT_EQ(b->GetMinSize(), (Vec2{44, 32}));
    EXPECT_EQ(b->GetSize(), (Vec2{25, 30}));  // not laid out again
}

}  // namespace
