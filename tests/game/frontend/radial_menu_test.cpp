// The radial menu through the real front end: options filled by commands, opened by request 14 on the
// stack, chosen by stick, keys or pointer and sent to the dispatcher; more than eight options; the
// sectors the stick selects with their hysteresis; the subtitle of the focused option; the pointer kept
// inside the menu's ellipse; and broken configuration.
#include <cmath>
#include <limits>

#include "front_end_fixture.h"
#include "game/gui/radial_menu.h"
#include "game/gui/subtitle.h"
#include "support/config_reports.h"

namespace {

namespace Code = frontend::FrontEndRequestCode;

/// A system pointer that the test places; warps move it.
class PlacedPointer final : public gui::SystemPointer {
public:
    // Reports a 640 by 480 client area, the same size the fixture gives guiGfx, so pointer pixels
    // and menu coordinates agree without scaling and the centre is (320, 240).
    bool GetClientPos(int& px, int& py, int& w, int& h) override {
        px = x, py = y, w = 640, h = 480;
        return true;
    }
    // Moves the stored position as well as logging it, so a later GetClientPos sees the warp.
    // Tests can check either where the pointer ended up or whether it was warped.
    void WarpClient(int px, int py) override {
        x = px, y = py;
        warps.emplace_back(px, py);
    }
    void SetShown(bool) override {}

    int x = 320, y = 240;
    std::vector<std::pair<int, int>> warps;
};

constexpr const char* kRadialConfig =
    "name \"radialmenu\" radial_font \"verdana\" radial_fontsize 18 dispatcher \"dispatch\"";

class RadialTest : public FrontEndTest {
protected:
    RadialTest() {
        guiGfx->screenWidth = 640;
        guiGfx->screenHeight = 480;
        // The port is handed the address of a fixture member, which is why the destructor has to
        // clear it before that member is destroyed.
        base::GamePort<gui::SystemPointer>::Set(&pointer);
        base::Globals().prefs.hardwareMouse = true;
        MakeFrontEnd();
        Frame();
        // The dispatcher has to exist before the menu is made, because the configuration refers to
        // it by name. An unknown name is reported as name_not_found, as the "ghost" case below
        // shows.
        Hold("saves.builder", "name \"dispatch\"");
        radialActor = Make("mod_engobj_zantor.radialmenu", kRadialConfig, "radial");
        // A borrowed pointer, kept usable by radialActor. It is null if the factory made some
        // other type, so the first test asserts it before use.
        radial = dynamic_cast<gui::RadialActor*>(radialActor.Get());
    }
    ~RadialTest() override {
        radialActor = nullptr;
        base::GamePort<gui::SystemPointer>::Clear(&pointer);
    }

    /// Fills n options "k<i>" with texts "text <i>", command "pick" and parameter "<100100 + i>".
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            const std::string index = std::to_string(i);
            // The keyword has to come first, since it starts a new option and the text, command
            // and parameter that follow belong to it.
            radial->callStr("t", nullptr, "radial_addkeyword", v3d_CUtilStr(("k" + index).c_str()));
            radial->callStr("t", nullptr, "radial_addtext", v3d_CUtilStr(("text " + index).c_str()));
            radial->callStr("t", nullptr, "radial_addcmd", v3d_CUtilStr("pick"));
            radial->callStr("t", nullptr, "radial_addparam", v3d_CUtilStr(std::to_string(100100 + i).c_str()));
        }
    }
    /// Fills and opens the menu through the front end.
    gui::RadialScreen& OpenWith(int n) {
        // Options are filled before enabling because a shown menu ignores them. The frame is
        // needed too: enabling only asks for the screen, and the front end puts it on the stack
        // during the next frame.
        Fill(n);
        radial->call("t", nullptr, "radial_enable");
        Frame();
        return *radial->GetScreen();
    }
    // Picks add up until WorldLog() is cleared, so a test that makes several choices clears the
    // log between them.
    std::vector<std::string> Picks() { return Log("pick"); }

    PlacedPointer pointer;
    v3d_FrmActorPtr radialActor;
    gui::RadialActor* radial = nullptr;
};

// Runs three rounds on one menu, each with a different input. The first two end with
// radial_disable and a frame, because the next round can only fill a closed menu.
TEST_F(RadialTest, AChoiceByStickKeysOrPointerReachesTheDispatcher) {
    ASSERT_NE(radial, nullptr);
    ASSERT_EQ(frontEnd->GetScreen(frontend::ScreenId::kRadial), radial->GetScreen()) << "entered as screen 7";

    // Stick: pushed to the right selects option 1 of four (90 degrees); the click sends it.
    base::Globals().prefs.controller = 0;
    gui::RadialScreen& screen = OpenWith(4);
    EXPECT_EQ(Stack(), std::vector<int>{frontend::ScreenId::kRadial});
    // Screen y grows downwards. Option 0 sits 96 pixels above the centre and option 1 sits 160 to
    // its right, so the ring is wider than it is high.
    EXPECT_EQ(screen.GetButton(0).GetPos(), (gui::Vec2{320.0f, 144.0f}));
    EXPECT_EQ(screen.GetButton(1).GetPos(), (gui::Vec2{480.0f, 240.0f}));
    frontEnd->callFloat("t", nullptr, "frontend_vel_pos_x", 1.0f);
    Frame();
    EXPECT_EQ(gui::GetFocus(), &screen.GetButton(1));
    EXPECT_TRUE(screen.GetStick().IsVisible()) << "the pad is in use";
    frontEnd->call("t", nullptr, "frontend_click");
    EXPECT_EQ(Picks(), std::vector<std::string>{"pick 100101"});
    EXPECT_EQ(Stack(), std::vector<int>{frontend::ScreenId::kRadial}) << "closing is the dispatcher's";
    radial->call("t", nullptr, "radial_disable");
    Frame();
    EXPECT_TRUE(Stack().empty());
    // Closing empties the options. Without that, the next OpenWith would add to the old four
    // instead of starting again at option 0.
    EXPECT_TRUE(screen.GetOptions().empty());

    // Keys: from no focus, "down" follows the screen's own link to option 2, "left" from there to 3.
    WorldLog().clear();
    OpenWith(4);
    // The earlier push of the stick to the right does not carry over into the reopened menu, so
    // the keys start from no focus.
    EXPECT_EQ(gui::GetFocus(), nullptr);
    for (const char* key : {"frontend_vel_neg_y", "frontend_vel_neg_x"}) frontEnd->call("t", nullptr, key);
    Frame();
    EXPECT_EQ(gui::GetFocus(), &screen.GetButton(3));
    frontEnd->call("t", nullptr, "frontend_click");
    EXPECT_EQ(Picks(), std::vector<std::string>{"pick 100103"});
    radial->call("t", nullptr, "radial_disable");
    Frame();

    // Pointer: the live pointer over option 2 of three focuses it; the release clicks it.
    WorldLog().clear();
    base::Globals().prefs.controller = 1;
    cursor.visible = true;
    OpenWith(3);
    EXPECT_FALSE(screen.GetStick().IsVisible());
    EXPECT_EQ(pointer.warps.back(), (std::pair<int, int>{320, 240})) << "opened with the pointer on the stick";
    // The screen position plus half the size is the middle of the button. The casts below drop
    // less than a pixel, which keeps the pointer over it.
    const gui::Vec2 centre = screen.GetButton(2).GetScreenRect() + screen.GetButton(2).GetSize() * 0.5f;
    pointer.x = static_cast<int>(centre.x);
    pointer.y = static_cast<int>(centre.y);
    // This frame has to come between the move and the release, so that the button under the new
    // position has the focus when the release clicks.
    Frame();
    EXPECT_EQ(gui::GetFocus(), &screen.GetButton(2));
    frontEnd->call("t", nullptr, "lmb_release");
    EXPECT_EQ(Picks(), std::vector<std::string>{"pick 100102"});
}

TEST_F(RadialTest, MoreThanEightOptionsUseTheFirstEightLaidOutAsEight) {
    base::Globals().prefs.controller = 0;
    gui::RadialScreen& screen = OpenWith(11);
    ASSERT_EQ(screen.GetOptions().size(), 11u);
    // Offsets from the centre, clockwise from the top with y downwards. The diagonals are 0.35 by
    // 0.25, so the points do not lie on a circle. The comparison below is exact.
    const gui::Vec2 ring[8] = {{0, -0.5f}, {0.35f, -0.25f}, {0.5f, 0},     {0.35f, 0.25f},
                               {0, 0.5f},  {-0.35f, 0.25f}, {-0.5f, 0.0f}, {-0.35f, -0.25f}};
    for (int i = 0; i < 8; ++i) {
        const gui::RadialMenuOption& option = screen.GetOptions()[static_cast<std::size_t>(i)];
        EXPECT_EQ((gui::Vec2{option.x, option.y}), ring[i]) << i;
        EXPECT_TRUE(screen.GetButton(i).IsVisible()) << i;
        // The button shows the keyword. The option's text goes to the subtitle instead.
        EXPECT_EQ(screen.GetButton(i).GetLabel().GetText(), "k" + std::to_string(i));
        EXPECT_EQ(screen.GetButton(i).commandValue, i);
    }
    // Options past the eighth stay in the list but keep the zero offset and get no sector.
    for (std::size_t i = 8; i < 11; ++i) {
        EXPECT_EQ(screen.GetOptions()[i].x, 0.0f);
        EXPECT_EQ(screen.GetOptions()[i].y, 0.0f);
    }
    ASSERT_EQ(screen.GetMapper().Sectors().size(), 8u);
    for (const gui::SectorCfg& sector : screen.GetMapper().Sectors()) {
        EXPECT_TRUE(std::isfinite(sector.centre));
        EXPECT_EQ(sector.width, 40.0f);
    }
    // Focus wraps within the eight.
    screen.FocusOption(-1);
    EXPECT_EQ(gui::GetFocus(), &screen.GetButton(7));
    screen.FocusOption(8);
    EXPECT_EQ(gui::GetFocus(), &screen.GetButton(0));
    // Up and to the left picks the eighth (the pad's vertical axis is negative upwards).
    frontEnd->callFloat("t", nullptr, "frontend_vel_pos_x", -0.7f);
    // The push (-0.7, -0.5) is twice option 7's offset (-0.35, -0.25), so it points straight at
    // that option.
    frontEnd->callFloat("t", nullptr, "frontend_vel_pos_y", -0.5f);
    Frame();
    EXPECT_EQ(gui::GetFocus(), &screen.GetButton(7));
    frontEnd->call("t", nullptr, "frontend_click");
    EXPECT_EQ(Picks(), std::vector<std::string>{"pick 100107"});
}

TEST_F(RadialTest, TheStickSelectsSectorsWithHysteresisAndGaps) {
    gui::RadialScreen& screen = *radial->GetScreen();
    gui::SectorMapper& mapper = screen.GetMapper();
    // Clearing first keeps the options of one layout from adding to the next. The menu is never
    // opened in this test, so the layout is requested directly.
    const auto layout = [&](int n) {
        screen.Clear();
        Fill(n);
        screen.LayoutOptions();
    };
    layout(4);
    // The steps share one mapper, so their order matters: x = 0.3 selects nothing at first, but
    // keeps option 1 once 0.5 has selected it. An option of -1 means none.
    const struct {
        float x, y;
        int state, option;
    } path[] = {
        {0.3f, 0.0f, 0, -1},  // between the dead zone and its band: still the start state
        {0.5f, 0.0f, 2, 1},   // 90 degrees: option 1 (50 to 130)
        {0.3f, 0.0f, 2, 1},   // back into the band: kept
        {0.1f, 0.0f, 1, -1},  // inside the dead zone
    };
    for (const auto& step : path) {
        mapper.Update(step.x, step.y);
        EXPECT_EQ(mapper.GetState(), step.state) << step.x;
        EXPECT_EQ(mapper.GetSelectedOption(), step.option) << step.x;
    }
    EXPECT_EQ(mapper.FindSector(135.0f), -1) << "the gap between options 1 and 2";
    // Even a lone option does not own the whole circle: 200 and 0 degrees find it, but 170 finds
    // nothing.
    layout(1);
    EXPECT_EQ(mapper.FindSector(170.0f), -1);
    EXPECT_EQ(mapper.FindSector(200.0f), 0);
    EXPECT_EQ(mapper.FindSector(0.0f), 0);
    layout(5);
    EXPECT_EQ(mapper.FindSector(110.0f), 1) << "overlapping ranges: the first wins";
    EXPECT_EQ(mapper.FindSector(150.0f), 2);
}

TEST_F(RadialTest, TheFocusedOptionShowsItsTextAsSubtitleAndFillingWaitsForTheClose) {
    const v3d_FrmActorPtr subtitleActor = Make("mod_engobj_zantor.subtitle", "name \"subtitle\" max_width 544.0");
    auto* subtitle = dynamic_cast<gui::Subtitle*>(subtitleActor.Get());
    ASSERT_NE(subtitle, nullptr);
    // A text before any keyword changes nothing.
    radial->callStr("t", nullptr, "radial_addtext", v3d_CUtilStr("lost"));
    radial->callStr("t", nullptr, "addcmd", v3d_CUtilStr("lost"));
    gui::RadialScreen& screen = OpenWith(3);
    // Exactly three options, the first reading "text 0", show that the early "lost" strings
    // neither made an option nor leaked into one.
    ASSERT_EQ(screen.GetOptions().size(), 3u);
    EXPECT_EQ(screen.GetOptions()[0].text, "text 0");
    // Filling while shown is ignored.
    radial->callStr("t", nullptr, "radial_addkeyword", v3d_CUtilStr("late"));
    radial->callStr("t", nullptr, "radial_addtext", v3d_CUtilStr("late"));
    EXPECT_EQ(screen.GetOptions().size(), 3u);
    EXPECT_EQ(screen.GetOptions()[2].text, "text 2");

    screen.FocusOption(2);
    Frame();
    EXPECT_TRUE(subtitle->GetLabel()->IsVisible());
    EXPECT_EQ(subtitle->GetLabel()->GetText(), "text 2");
    gui::SetFocus(nullptr);
    Frame();
    EXPECT_FALSE(subtitle->GetLabel()->IsVisible()) << "focusing away hides its own subtitle";
    // A newer subtitle is left alone.
    screen.FocusOption(1);
    Frame();
    // Replaces the menu's own "text 1" while option 1 still has the focus. When the focus goes,
    // the menu must notice that the subtitle shown is no longer its own.
    gui::Subtitle_Show(subtitle, "someone speaks", 5.0f);
    gui::SetFocus(nullptr);
    Frame();
    EXPECT_TRUE(subtitle->GetLabel()->IsVisible());
    EXPECT_EQ(subtitle->GetLabel()->GetText(), "someone speaks");
    // An option without a command does nothing; the front end's pause flag stays clear.
    radial->call("t", nullptr, "radial_clear");
    Frame();
    // A keyword alone is enough to make an option, so it can take the focus and be clicked with
    // nothing to send.
    radial->callStr("t", nullptr, "radial_addkeyword", v3d_CUtilStr("mute"));
    radial->call("t", nullptr, "radial_enable");
    Frame();
    screen.FocusOption(0);
    frontEnd->call("t", nullptr, "frontend_click");
    EXPECT_TRUE(Picks().empty());
    EXPECT_FALSE(base::Globals().pause.FrontEndPause);
    subtitleActor->DoneActor();
}

TEST_F(RadialTest, ThePointerPushedOutsideTheEllipseStaysInside) {
    base::Globals().prefs.controller = 1;
    OpenWith(4);
    const input::MouseCursor::PointerArea& area = cursor.area;
    EXPECT_EQ(area.mode, 1);
    for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{{639, 0}, {0, 240}, {320, 479}, {600, 400}}) {
        pointer.x = x;
        pointer.y = y;
        Frame();
        base::Globals().cursorRequest = true;
        gui::GUIRender_Paint();
        // The ellipse has half-axes of 192 and 144 pixels around (320, 240), so u * u + v * v is 1
        // on its edge. A pointer pushed to (0, 240) and moved to (128, 240) gives u = -1 and v =
        // 0.
        const float u = (static_cast<float>(pointer.x) - 320.0f) / 192.0f;
        const float v = (static_cast<float>(pointer.y) - 240.0f) / 144.0f;
        // The tolerance allows for whole pixels: at the edge, one pixel changes the sum by about 2
        // / 144, or 0.014.
        EXPECT_NEAR(u * u + v * v, 1.0f, 0.02f) << x << ", " << y << " moved to " << pointer.x << ", " << pointer.y;
        // The ellipse equation alone would also accept the opposite side. A positive dot product
        // of the two offsets from the centre rules that out.
        EXPECT_GT((pointer.x - 320) * (x - 320) + (pointer.y - 240) * (y - 240), 0) << "towards where it was pushed";
    }
    // Inside, it stays where it is.
    pointer.x = 400;
    pointer.y = 250;
    // Drops the warps logged by the pushes above. (400, 250) gives a sum of about 0.18, well
    // inside, so no new warp may appear, not even one to the same spot.
    pointer.warps.clear();
    Frame();
    base::Globals().cursorRequest = true;
    gui::GUIRender_Paint();
    EXPECT_TRUE(pointer.warps.empty());
}

TEST_F(RadialTest, BrokenConfigurationIsReportedAtItsPlaceAndTheMenuSurvives) {
    const struct {
        const char* config;
        std::string_view code;
    } cases[] = {
        {"", "util/quilm/util_qlm_extract.field_not_found"},
        {"name \"r\" radial_font 3 radial_fontsize \"big\" dispatcher \"dispatch\"", "util/quilm/util_qlm_access."},
        {"name \"r\" radial_font \"v\" radial_fontsize 18 dispatcher \"ghost\"", "frm/actor/frm_admin.name_not_found"},
        {"name \"r\" radial_font \"v\" radial_fontsize 18 dispatcher \"dispatch\" colour 4", "util/quilm/"},
    };
    for (const auto& c : cases) {
        // Leaves only this case's reports for the check below, without those of the case before.
        rec.errors.clear();
        const v3d_FrmActorPtr actor = Make("mod_engobj_zantor.radialmenu", c.config, "made");
        // A broken configuration still yields an actor, and the commands below are sent through
        // it.
        ASSERT_TRUE(actor) << c.config;
        ExpectConfigReports(rec, c.code, c.config);
        // The second round sends the same commands to whatever state the first left behind.
        // Nothing is asserted inside; getting through is the test.
        for (int round = 0; round < 2; ++round) {
            for (const char* cmd : {"radial_addtext", "radial_addkeyword", "addparam", "radial_addcmd", "nosuch"})
                actor->callStr("t", nullptr, cmd, v3d_CUtilStr("x"));
            for (const char* cmd : {"radial_enable", "frontend_click", "lmb_release", "frontend_vel_pos_x",
                                    "frontend_goto_debug_menu", "", "radial_clear", "nosuch"}) {
                // Each command gets its own frame, so a request it makes is handled before the
                // next command arrives.
                actor->call("t", nullptr, cmd);
                Frame();
            }
            // Every ordered comparison with NaN is false, so a range check can let it through.
            // Infinity covers the unbounded case on the other axis.
            frontEnd->callFloat("t", nullptr, "frontend_vel_pos_x", std::numeric_limits<float>::quiet_NaN());
            frontEnd->callFloat("t", nullptr, "frontend_vel_pos_y", std::numeric_limits<float>::infinity());
            Frame();
        }
        // The close is requested and given a frame while the actor still exists, so the next case
        // does not begin with this one's menu open.
        actor->call("t", nullptr, "radial_disable");
        Frame();
        actor->DoneActor();
    }
}

}  // namespace
