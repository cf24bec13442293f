// The front end's screen stack driven by requests as the game posts them, the start of a new game
// behind the fade, the message box and its answers, the in-game and credit screens, and the texts
// used as formats.
#include <limits>

#include "front_end_fixture.h"
#include "game/base/singletons.h"
#include "game/frontend/credit_screen.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/ingame_screen.h"
#include "game/frontend/main_menu_screen.h"
#include "game/frontend/message_screen.h"
#include "game/frontend/screen_support.h"
#include "game/gui/frame.h"
#include "game/gui/radial_menu.h"
#include "game/world/game_state.h"

namespace {

namespace Code = frontend::FrontEndRequestCode;

TEST_F(FrontEndTest, TheStackFollowsTheRequestsAndSwitchesTheMenuStateAtItsEnds) {
    MakeFrontEnd();
    EXPECT_TRUE(base::Globals().frontEnd.frontEndExists);
    ASSERT_NE(gui::CurrentTutorView().Get(), nullptr) << "the scripts' hints reach the front end's tutorial view";
    EXPECT_EQ(gui::CurrentTutorView().Get(), frontend::FrontEndShared().tutorView.Get());
    Frame();
    // The first request goes to the main-menu location, which leaves no screen open.
    EXPECT_EQ(Log("levelmgr"), (std::vector<std::string>{"levelmgr goto_main_menu_location"}));
    EXPECT_EQ(Log("set_state"), (std::vector<std::string>{"set_state off"}));
    WorldLog().clear();

    const struct {
        int code;
        std::vector<int> stack;
        std::vector<std::string> machine;
    } steps[] = {
        {Code::kOpenIngame, {frontend::ScreenId::kIngame}, {"set_state on"}},
        {Code::kOpenLoad, {frontend::ScreenId::kIngame, frontend::ScreenId::kLoad}, {}},
        {Code::kOpenIngame, {frontend::ScreenId::kIngame, frontend::ScreenId::kLoad}, {}},  // already open
        {Code::kOpenDebugMenu, {frontend::ScreenId::kIngame, frontend::ScreenId::kLoad}, {}},
        {Code::kOpenSpare, {frontend::ScreenId::kIngame, frontend::ScreenId::kLoad}, {}},
        {Code::kCloseTop, {frontend::ScreenId::kIngame}, {}},
        {Code::kCloseTop, {}, {"set_state off"}},
        {Code::kCloseTop, {}, {}},  // nothing open: nothing sent
        {Code::kShowMainMenu, {frontend::ScreenId::kMainMenu}, {"set_state off", "set_state on"}},
        {Code::kCloseTop, {frontend::ScreenId::kMainMenu}, {}},  // never closes the main menu
        {Code::kOpenOptions, {frontend::ScreenId::kMainMenu, frontend::ScreenId::kOptions}, {}},
        {Code::kCloseAll, {}, {"set_state off"}},
    };
    for (const auto& step : steps) {
        WorldLog().clear();
        Request(step.code);
        EXPECT_EQ(Stack(), step.stack) << "request " << step.code;
        EXPECT_EQ(Log("set_state"), step.machine) << "request " << step.code;
        EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kNone);
    }

    // Opening a screen hides the one below; closing shows it again.
    Request(Code::kOpenIngame);
    EXPECT_TRUE(base::Globals().pause.FrontEndPause);
    Request(Code::kOpenSave);
    EXPECT_FALSE(frontEnd->GetScreen(frontend::ScreenId::kIngame)->IsShown());
    EXPECT_TRUE(frontEnd->GetScreen(frontend::ScreenId::kSave)->IsShown());
    Request(Code::kCloseTop);
    EXPECT_TRUE(frontEnd->GetScreen(frontend::ScreenId::kIngame)->IsShown());
    Request(Code::kCloseAll);
    EXPECT_FALSE(base::Globals().pause.FrontEndPause);
    EXPECT_FALSE(frontEnd->GetScreen(frontend::ScreenId::kIngame)->IsShown());

    // The area a screen keeps the pointer in goes with the last screen, however it closes.
    for (const int close : {Code::kCloseTop, Code::kCloseAll}) {
        Request(Code::kOpenIngame);
        cursor.area.left = 200.0f;
        cursor.area.bottom = 300.0f;
        Request(close);
        EXPECT_TRUE(Stack().empty());
        EXPECT_EQ(cursor.area.left, 0.0f) << "request " << close;
        EXPECT_EQ(cursor.area.bottom, 480.0f) << "request " << close;
        EXPECT_EQ(cursor.area.mode, 0) << "request " << close;
    }

    // Commands: "callback" posts its value; others post what their row says.
    frontEnd->callInt("t", nullptr, "callback", Code::kOpenMobile);
    EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kOpenMobile);
    base::Globals().menuLevel = true;
    frontend::PostFrontEndRequest(Code::kNone);
    frontEnd->call("t", nullptr, "frontend_goto_ingame_menu");
    EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kNone);
    frontEnd->call("t", nullptr, "frontend_open_ingamemenu");
    EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kOpenIngame);
    // The in-game screen refuses to open on the main-menu level.
    WorldLog().clear();
    Frame();
    EXPECT_TRUE(Stack().empty());
    EXPECT_TRUE(Log("set_state").empty());
    frontEnd->call("t", nullptr, "frontend_load_game");
    EXPECT_TRUE(base::Globals().pause.FrontEndPause);
    EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kOpenLoad);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// The shell releases the game's singletons before the tree: the records that serve the front end's
// ports leave them as they go, so that a radial menu set up later (another start in the process, or a
// test) does not reach a record already freed.
TEST_F(FrontEndTest, ThePortsItServesAreLeftWhenTheirRecordsGoBeforeIt) {
    MakeFrontEnd();
    EXPECT_TRUE(base::GamePort<base::FrontEndScreensPort>::IsSet());
    EXPECT_TRUE(base::GamePort<gui::RadialStickPort>::IsSet());
    base::ReleaseGameSingletons();
    EXPECT_FALSE(base::GamePort<base::FrontEndScreensPort>::IsSet());
    EXPECT_FALSE(base::GamePort<gui::RadialStickPort>::IsSet());
    EXPECT_FALSE(base::GamePort<gui::RadialStickPort>::Get().MakeStick("pad_move_axis_x", "pad_move_axis_y"));
}

TEST_F(FrontEndTest, TheMainMenuLocationSetsTheMenuVariablesFirstOnlyOnce) {
    MakeFrontEnd();
    world::GameState* state = world::GameState::Get();
    state->vars.SetBool(world::Identity(100700), true);
    Frame();
    bool value = false;
    EXPECT_FALSE(state->GetBool(world::Identity(100700), value));
    ASSERT_TRUE(state->GetBool(world::Identity(176366313), value));
    EXPECT_TRUE(value);
    ASSERT_TRUE(state->GetBool(world::Identity(1805325867), value));
    EXPECT_FALSE(value);
    Request(Code::kGotoMainMenuLocation);
    ASSERT_TRUE(state->GetBool(world::Identity(176366313), value));
    EXPECT_FALSE(value);
}

TEST_F(FrontEndTest, ANewGameWaitsUntilTheScreenIsBlack) {
    MakeFrontEnd("start_new_game");
    Frame();
    EXPECT_TRUE(Log("levelmgr").empty());
    EXPECT_EQ(base::Globals().ScreenFader.speed, 2.0f);
    EXPECT_EQ(sound::GetSoundEngState().masterFadeRate, -2.0f);
    // A request that does not wait runs at once, the new game stays deferred.
    base::Globals().menuLevel = false;
    Request(Code::kOpenIngame);
    EXPECT_EQ(Stack(), std::vector<int>{frontend::ScreenId::kIngame});
    base::Globals().ScreenFader.level = 0.99f;
    Frame();
    EXPECT_TRUE(Log("levelmgr").empty());
    base::Globals().ScreenFader.level = 1.0f;
    Frame();
    EXPECT_EQ(Log("levelmgr"), (std::vector<std::string>{"levelmgr goto_first_location"}));
    EXPECT_TRUE(Stack().empty());
    // The first start writes the preferences' message.
    EXPECT_EQ(saves->GetLabelText(), "#30");
}

TEST_F(FrontEndTest, TheMessageBoxShowsItsButtonsAndHandsTheAnswerOn) {
    MakeFrontEnd();
    Frame();
    std::vector<int> answers;
    frontend::MessageScreen::Setup("Really?", "Yes", {}, "No", [&](int n) { answers.push_back(n); });
    base::Globals().ScreenFader.level = 0.6f;
    Request(Code::kOpenMessage);
    auto& box = ScreenOf<frontend::MessageScreen>(frontend::ScreenId::kMessage);
    EXPECT_EQ(box.GetMessage().GetText(), "Really?");
    EXPECT_TRUE(box.GetButton(1).IsVisible());
    EXPECT_FALSE(box.GetButton(2).IsVisible());
    EXPECT_TRUE(box.GetButton(3).IsVisible());
    EXPECT_EQ(box.GetButton(3).GetNeighbour(gui::kLeftward), &box.GetButton(1));
    EXPECT_EQ(box.GetButton(1).GetNeighbour(gui::kRightward), &box.GetButton(3));
    EXPECT_EQ(gui::GetFocus(), &box.GetButton(1));
    Frame();
    // The box is never hidden behind a fade.
    EXPECT_EQ(base::Globals().ScreenFader.level, 0.0f);
    frontEnd->callInt("t", nullptr, "button", 3);
    EXPECT_EQ(answers, std::vector<int>{3});
    EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kCloseTop);
    Frame();
    EXPECT_TRUE(Stack().empty());
    EXPECT_TRUE(box.GetMessage().GetText().empty());

    // Only the third label: one button, focused, without neighbours.
    frontend::MessageScreen::Setup("Alone", {}, {}, "OK", nullptr);
    Request(Code::kOpenMessage);
    EXPECT_FALSE(box.GetButton(1).IsVisible());
    EXPECT_EQ(box.GetButton(3).GetNeighbour(gui::kLeftward), nullptr);
    EXPECT_EQ(gui::GetFocus(), &box.GetButton(3));
    frontEnd->callInt("t", nullptr, "button", 3);  // no answer: only closes
    Frame();
    EXPECT_TRUE(Stack().empty());

    // The save-game manager's reports come through its port: heading and middle button.
    int closed = 0;
    static int* s_closed = nullptr;
    s_closed = &closed;
    base::GamePort<world::MessageScreenPort>::Get().Prepare("Heading", "Back", 0, [] { ++*s_closed; });
    Request(Code::kOpenMessage);
    EXPECT_EQ(box.GetMessage().GetText(), "Heading");
    EXPECT_TRUE(box.GetButton(2).IsVisible());
    EXPECT_FALSE(box.GetButton(1).IsVisible());
    frontEnd->callInt("t", nullptr, "button", 2);
    EXPECT_EQ(closed, 1);
}

TEST_F(FrontEndTest, TheInGameScreenGreysSavingOutsideFreePlay) {
    Hold(
        "mod_action_zantor.fsm_def",
        R"(name "play_modes" default "walk" states { name "walk" next "conversation" } { name "conversation" next "walk" })");
    const v3d_FrmActorPtr machine = Make("mod_action_zantor.fsm", "name \"play_fsm\" def_actor \"play_modes\"");
    client->children["play_fsm"] = machine;
    MakeFrontEnd();
    Frame();
    base::Globals().menuLevel = false;
    Request(Code::kOpenIngame);
    auto& ingame = ScreenOf<frontend::IngameScreen>(frontend::ScreenId::kIngame);
    EXPECT_TRUE(ingame.IsSavingAllowed());
    EXPECT_TRUE(ingame.GetButton(1).IsClickable());
    Request(Code::kCloseTop);

    machine->callStr("t", nullptr, "set_state", "conversation");
    Request(Code::kOpenIngame);
    EXPECT_FALSE(ingame.IsSavingAllowed());
    EXPECT_FALSE(ingame.GetButton(1).IsClickable());
    EXPECT_EQ(ingame.GetButton(1).GetAlpha(), 0.6f);
    // Up and down skip the save button.
    EXPECT_EQ(ingame.GetButton(2).GetNeighbour(gui::kUpward), &ingame.GetButton(0));
    EXPECT_EQ(ingame.GetButton(0).GetNeighbour(gui::kDownward), &ingame.GetButton(2));
    // The quit question offers no save.
    frontEnd->callInt("t", nullptr, "button", 5);
    EXPECT_TRUE(frontend::FrontEndShared().message.labels[0].empty());
    EXPECT_EQ(frontend::FrontEndShared().message.labels[1], "#165");
    EXPECT_EQ(frontend::FrontEndShared().message.text, "#180 #172");
    Frame();
    EXPECT_EQ(Stack(), (std::vector<int>{frontend::ScreenId::kIngame, frontend::ScreenId::kMessage}));
    // Quitting without saving.
    frontEnd->callInt("t", nullptr, "button", 2);
    EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kQuit);
    WorldLog().clear();
    Frame();
    EXPECT_EQ(Log("dispatch_input"), (std::vector<std::string>{"dispatch_input quit"}));
}

TEST_F(FrontEndTest, TheEndCreditsRunOnceOverBlackAndCloseThemselves) {
    MakeFrontEnd();
    Frame();
    base::Globals().frontEnd.CreditsFromScript = true;
    Request(Code::kOpenCredits);
    auto& credits = ScreenOf<frontend::CreditScreen>(frontend::ScreenId::kCredits);
    EXPECT_TRUE(base::Globals().frontEnd.CreditsRunning);
    EXPECT_EQ(credits.GetText().GetText(), "#18");
    // Long frames never carry the text past its target.
    for (int i = 0; i < 3; ++i) {
        Frame(2.0f);
        EXPECT_GE(credits.GetText().GetPos().y, credits.GetTarget().y);
    }
    int frames = 0;
    while (!Stack().empty() && frames < 1000) {
        Frame(0.1f);
        ++frames;
    }
    EXPECT_TRUE(Stack().empty());
    // (480 + 5 + the text's height) units at 18 a second, less the 6 s above.
    const float expected = (485.0f + credits.GetText().GetSize().y) / 18.0f - 6.0f;
    EXPECT_NEAR(frames * 0.1f, expected, 0.25f);
    EXPECT_FALSE(base::Globals().frontEnd.CreditsFromScript);
    EXPECT_FALSE(base::Globals().frontEnd.CreditsRunning);
}

TEST_F(FrontEndTest, TheMainMenuClosesAfterAMinuteWithoutInput) {
    MakeFrontEnd();
    Frame();
    Request(Code::kShowMainMenu);
    auto& menu = ScreenOf<frontend::MainMenuScreen>(frontend::ScreenId::kMainMenu);
    EXPECT_TRUE(menu.IsPromptShown());
    frontEnd->callInt("t", nullptr, "start", 1);
    Frame();
    EXPECT_FALSE(menu.IsPromptShown());
    EXPECT_TRUE(frontend::FrontEndShared().startPromptPassed);
    // Without a save to load, the focus starts at the new game.
    EXPECT_FALSE(menu.GetButton(0).IsVisible());
    EXPECT_EQ(gui::GetFocus(), &menu.GetButton(1));
    // ... which starts without a question.
    frontEnd->callInt("t", nullptr, "button", 1);
    EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kStartNewGame);
    frontend::PostFrontEndRequest(Code::kNone);
    base::Globals().pause.DeviceLostPause = true;
    for (int i = 0; i < 700; ++i) Frame(0.1f);
    EXPECT_EQ(Stack(), std::vector<int>{frontend::ScreenId::kMainMenu});
    base::Globals().pause.DeviceLostPause = false;
    for (int i = 0; i < 620 && !Stack().empty(); ++i) Frame(0.1f);
    EXPECT_TRUE(Stack().empty());
    bool idle = false;
    ASSERT_TRUE(world::GameState::Get()->GetBool(world::Identity(frontend::MainMenuScreen::kIdleVariable), idle));
    EXPECT_TRUE(idle);
}

TEST(GuiTextFormat, ReplacesOnlyTheFirstConversionAndCopiesStraySigns) {
    const struct {
        const char* format;
        const char* expected;
    } texts[] = {
        {"Key %s", "Key Space"},           {"%s and %s", "Space and %s"}, {"100%% sure %s", "100% sure Space"},
        {"%d %s %n %x", "%d Space %n %x"}, {"trailing %", "trailing %"},  {"", ""},
    };
    for (const auto& t : texts) EXPECT_EQ(frontend::FormatGuiText(t.format, "Space"), t.expected) << t.format;
    const struct {
        const char* format;
        const char* expected;
    } numbers[] = {
        {"Mode %d of %d", "Mode 3 of %d"},
        {"%s %d%%", "%s 3%"},
        {"%%d", "%d"},
        {"%", "%"},
    };
    for (const auto& t : numbers) EXPECT_EQ(frontend::FormatGuiNumber(t.format, 3), t.expected) << t.format;
    EXPECT_EQ(frontend::FormatGuiText("%s", std::string(400, 'x'), 255).size(), 255u);
}

}  // namespace
