// A conversation played through the real radial menu and front end: the menu manager fills the radial
// menu through a router, the front end opens it, the player points the stick at an option by its
// keyword and clicks, and the choice comes back as the menu manager's result. Keyword unlock, the
// exhausted and circular records, goto and quit, with one push and one pop of "cinematic".
#include "conversation_fixture.h"
#include "game/base/globals.h"
#include "game/frontend/front_end.h"
#include "game/gui/radial_menu.h"
#include "game/gui/window.h"
#include "game/world/game_state.h"

namespace {

// "ask" (circular over two records that each set a bool and come back), "door" (once only: unlocks
// "leave" and comes back) and "leave" (needs its keyword; quits).
constexpr const char* kGate = R"(id 100700 choicelists
  { id 100710 choices
    { id 100711 keyword_enabled -1 keyword 100801 preview 100802 actionselect "circular"
      actions
        { action_enabled -1 enable_keywords goto_choicelist 100710 firstline 100803
          cutscene { canskip 0 actions { actiontype 4 variable 100950 value 1 } { actiontype 5 delay 0.5 } } }
        { action_enabled -1 enable_keywords goto_choicelist 100710 firstline 100804
          cutscene { canskip 0 actions { actiontype 4 variable 100951 value 1 } } } }
    { id 100712 keyword_enabled 100903 condition "if Keyword" keyword 100805 preview -1
      actions { action_enabled -1 enable_keywords quit 1 goto_choicelist -1 firstline -1
                cutscene { canskip 0 actions { actiontype 4 variable 100952 value 1 } } } }
    { id 100713 keyword_enabled -1 keyword 100806 preview -1
      actions { action_enabled 100904 exhaust 1 enable_keywords 100903 goto_choicelist 100710 firstline 100807
                cutscene { canskip 0 actions { actiontype 4 variable 100953 value 1 } } } } })";

/// Sends the radial commands on to the radial menu and leaves the radial menu's "set_menu_choice" in
/// the game string that the menu manager reads, as the game's dispatcher routes them.
class Router final : public v3d_CFrmActor {
public:
    void call(V3D_FRM_SLOT_PARAMS()) override {
        if (radial) radial->call(info, sender, cmd);
    }
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override {
        if (cmd == "set_menu_choice") {
            world::GameState::Get()->vars.SetString(v3d_CUtilStr(story::MenuManager::kChoiceVariable), param);
            ++choices;
        } else if (radial) {
            radial->callStr(info, sender, cmd, param);
        }
    }
    v3d_FrmActorPtr radial;
    int choices = 0;
    v3d_CFrmAdminEntry entry;
};

class RadialConversationTest : public ConversationTest {
protected:
    RadialConversationTest() {
        gui::ResetFocus();
        router->SetEnv(env.Get());
        scope->Register("test", router->entry, "router", router.Get());
        frontEndActor = Make("frontend", "name \"frontend\" start_action \"goto_main_menu\"");
        frontEnd = dynamic_cast<frontend::FrontEnd*>(frontEndActor.Get());
        router->radial = Make("radialmenu",
                              "name \"radialmenu\" radial_font \"verdana\" radial_fontsize 18 "
                              "dispatcher \"router\"");
        radial = dynamic_cast<gui::RadialActor*>(router->radial.Get());
        menuActor = Make("menumanager", "name \"menumanager\" dispatcher \"router\"");
        client->children["menumanager"] = menuActor;
        base::Globals().prefs.controller = 0;
    }
    ~RadialConversationTest() override {
        router->radial = nullptr;
        gui::ResetFocus();
    }

    /// One frame: the world (and the conversation), then the front end with its screens.
    void Frame() {
        Manager()->Action(0.1f);
        frontEnd->Action(0.1f);
    }
    bool RadialOpen() const { return frontEnd->IsOnStack(frontend::ScreenId::kRadial); }
    /// The keywords on the shown buttons.
    std::vector<std::string> Shown() {
        std::vector<std::string> keywords;
        gui::RadialScreen& screen = *radial->GetScreen();
        for (int i = 0; i < gui::RadialScreen::kButtonCount; ++i)
            if (screen.GetButton(i).IsVisible()) keywords.push_back(screen.GetButton(i).GetLabel().GetText());
        return keywords;
    }
    /// Points the stick at the option with the keyword, clicks, lets the stick go; then runs frames
    /// until the conversation waits for the menu again or ends.
    void Choose(const std::string& keyword) {
        gui::RadialScreen& screen = *radial->GetScreen();
        const gui::RadialMenuOption* option = nullptr;
        for (const gui::RadialMenuOption& o : screen.GetOptions())
            if (o.keyword == keyword) option = &o;
        ASSERT_NE(option, nullptr) << keyword << " is not offered";
        // The pad's vertical axis is negative upwards, as the ring's y is.
        frontEnd->callFloat("t", nullptr, "frontend_vel_pos_x", option->x * 2.0f);
        frontEnd->callFloat("t", nullptr, "frontend_vel_pos_y", option->y * 2.0f);
        frontEnd->Action(0.1f);
        frontEnd->call("t", nullptr, "frontend_click");
        frontEnd->callFloat("t", nullptr, "frontend_vel_pos_x", 0.0f);
        frontEnd->callFloat("t", nullptr, "frontend_vel_pos_y", 0.0f);
        for (int frame = 0; frame < 50; ++frame) {
            Frame();
            if (!talk->IsBusy() || (talk->IsWaitingForMenu() && RadialOpen())) return;
        }
        ADD_FAILURE() << "the conversation did not settle after " << keyword;
    }

    v3d_CUtilPtr<Router> router = new Router;
    v3d_FrmActorPtr frontEndActor;
    frontend::FrontEnd* frontEnd = nullptr;
    gui::RadialActor* radial = nullptr;
    v3d_FrmActorPtr menuActor;
    story::Conversation* talk = nullptr;
};

TEST_F(RadialConversationTest, AConversationRunsThroughTheRealRadialMenu) {
    ASSERT_NE(frontEnd, nullptr);
    ASSERT_NE(radial, nullptr);
    Manager()->Start();
    frontEnd->Action(0.1f);
    world::GameState::Get()->vars.SetBool(100904, true);
    talk = AddConversation(kGate);
    ASSERT_NE(talk, nullptr);
    ASSERT_EQ(rec.ErrorCount(), 0) << Errors()[0];

    talk->Start(world::kNoIdentity);
    Frame();
    EXPECT_EQ(PlayState(), "cinematic");
    ASSERT_TRUE(RadialOpen());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"t100801", "t100806"})) << "the locked keyword is not offered";

    // The once-only record unlocks "leave" and is used up.
    Choose("t100806");
    EXPECT_TRUE(StoryBool(100953));
    EXPECT_TRUE(StoryBool(100903));
    ASSERT_TRUE(RadialOpen());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"t100801", "t100805"}));

    // "ask" plays its records in turn, coming back to the list each time.
    const int expectedBool[] = {100950, 100951, 100950};
    for (int turn = 0; turn < 3; ++turn) {
        world::GameState::Get()->vars.EraseBool(100950);
        world::GameState::Get()->vars.EraseBool(100951);
        Choose("t100801");
        EXPECT_TRUE(StoryBool(expectedBool[turn])) << turn;
        EXPECT_TRUE(RadialOpen()) << turn;
        EXPECT_EQ(Shown(), (std::vector<std::string>{"t100801", "t100805"})) << turn;
    }
    EXPECT_EQ(PlayState(), "cinematic");

    Choose("t100805");
    EXPECT_TRUE(StoryBool(100952));
    EXPECT_FALSE(talk->IsBusy());
    Frame();
    EXPECT_FALSE(RadialOpen()) << "the menu closed with the conversation";
    EXPECT_TRUE(frontEnd->GetStack().empty());
    EXPECT_EQ(PlayState(), "normal");
    EXPECT_EQ(router->choices, 5) << "one choice sent per click";
    EXPECT_EQ(dispatch->Count("client_play_push_state cinematic"), 1);
    EXPECT_EQ(dispatch->Count("client_play_pop_state cinematic"), 1);
    EXPECT_EQ(rec.ErrorCount(), 0) << Errors()[0];
}

}  // namespace
