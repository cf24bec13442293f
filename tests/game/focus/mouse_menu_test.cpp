// The mouse interaction menu over a real focus field, interaction table and world interaction menu:
// the icons of the filled slots, the direction inputs and clicks that run them, the round buttons' hit
// test, a single filled slot run at once (also beyond the menu's four places), the pointer kept in the
// circle, the menu's state machine switched on and off, and where the menu does not open.
#include <cmath>
#include <utility>

#include "focus_fixture.h"
#include "game/focus/interaction_menu.h"
#include "game/focus/interaction_table.h"
#include "game/frontend/mouse_interaction_menu.h"
#include "game/gui/window.h"
#include "game/input/mouse_cursor.h"

namespace {

/// The main character, free to act unless told otherwise.
class FreeHero final : public base::MainCharacterPort {
public:
    v3d_CFrmActor* GetMainCharacter() override { return character; }
    bool IsMainCharacterFree() override { return free; }
    v3d_CFrmActor* character = nullptr;
    bool free = true;
};

/// "/client": its child "mouseinteractionmenu_fsm" records the states it is set to.
class ClientNode final : public v3d_CFrmActor {
public:
    class Machine final : public v3d_CFrmActor {
    public:
        void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override {
            v3d_FrmUnused(info, sender);
            states.push_back(std::string(cmd.GetChars()) + " " + std::string(param.View()));
        }
        std::vector<std::string> states;
    };
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override {
        return name == "mouseinteractionmenu_fsm" ? machine.Get() : nullptr;
    }
    v3d_CUtilPtr<Machine> machine = new Machine;
    v3d_CFrmAdminEntry entry;
};

constexpr const char* kTwoWays = R"(interactiontable
    { actionscript 100401 actiondesc 100900 visualres "art/gui/textures/actionicons/icon_open.png" category "use" }
    { actionscript 100402 actiondesc 100900 visualres "art/gui/textures/actionicons/icon_talk.png" category "talk" })";

class MouseMenuTest : public FocusTest {
protected:
    MouseMenuTest() {
        gui::ResetFocus();
        for (const int id : {100401, 100402}) MakeScript(id);
        story.actions = {{100401, true}, {100402, true}};
        MakeField();
        MakeCharacter();
        hero.character = character.Get();
        base::GamePort<base::MainCharacterPort>::Set(&hero);
        Make("mod_engobj_zantor.interactionmanager",
             "name \"interactions\" dispatcher \"imenu\" focusfield \"focusfield\"");
        client->SetEnv(frm.Get());
        scope->Register("fixture", client->entry, "client", client.Get());
    }
    ~MouseMenuTest() override {
        menu = nullptr;
        base::GamePort<base::MainCharacterPort>::Clear(&hero);
        gui::ResetFocus();
    }

    /// The world menu with the slots' categories, an item in focus with the table, and the mouse menu.
    void Build(const char* slots, const char* table = kTwoWays) {
        Make("mod_engobj_zantor.interactionmenu",
             std::string("name \"imenu\" dispatcher \"interactions\" categorylist \"talk\" \"use\" slots ") + slots);
        world = dynamic_cast<focus::InteractionMenu*>(made.back().Get());
        ASSERT_NE(world, nullptr);
        PutTable("door.it", table);
        focus::FocusBase* item = MakeItem(100301, {0, 3, 1}, "door.it");
        Update();
        ASSERT_EQ(field->GetFocus(), item);
        focus::InteractionTable& interactions = *field->GetFocusedInteractionTable();
        focus::InteractionTable::VerifyShow(*world::ObjectManager::Get(), interactions, *item);
        for (const focus::InteractionEntry& e : interactions.GetEntries()) {
            world->callInt("t", nullptr, "imenu_new", e.id);
            world->callStr("t", nullptr, "imenu_category", e.category);
            world->callStr("t", nullptr, "imenu_icon", e.visualRes);
        }
        world->call("t", nullptr, "imenu_enable");
        world->Action(0.1f);
        menu = new frontend::MouseInteractionMenu(scope.Get(), nullptr);
    }
    std::vector<bool> IconsShown() {
        std::vector<bool> shown;
        for (int slot = 0; slot < frontend::MouseInteractionMenu::kSlotCount; ++slot)
            shown.push_back(menu->GetIcon(slot).IsVisible());
        return shown;
    }

    std::vector<std::string> States() { return std::exchange(client->machine->states, {}); }

    FreeHero hero;
    v3d_CUtilPtr<ClientNode> client = new ClientNode;
    focus::InteractionMenu* world = nullptr;
    v3d_CUtilPtr<frontend::MouseInteractionMenu> menu;
    input::MouseCursor cursor;
};

TEST_F(MouseMenuTest, TwoFilledSlotsShowTheirIconsAndRunByDirectionOrClick) {
    Build("{ categories \"talk\" } { categories \"use\" } { } { }");
    ASSERT_TRUE(frontend::MouseInteractionMenu::FocusHasInteractions());
    ASSERT_TRUE(menu->Open());
    EXPECT_TRUE(menu->IsShown());
    menu->Tick(0.1f);
    EXPECT_EQ(IconsShown(), (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(menu->GetButton(0).IsVisible());
    EXPECT_FALSE(menu->GetButton(2).IsVisible());
    EXPECT_EQ(menu->GetIcon(0).texture.Get(), world->GetActionIcon(0).GetIcon().texture.Get());
    // The pointer is kept in the circle: 0.44 of the menu's size round its centre.
    const gui::Vec2 centre = menu->GetBackground().GetScreenRect() + menu->GetBackground().GetSize() * 0.5f;
    EXPECT_EQ(cursor.area.mode, 1);
    EXPECT_EQ((gui::Vec2{cursor.area.centreX, cursor.area.centreY}), centre);
    EXPECT_FLOAT_EQ(cursor.area.halfWidth, 115.5f * 0.44f);

    // Above and below are empty: nothing runs, the input is taken.
    EXPECT_TRUE(menu->OnInput("frontend_vel_pos_y"));
    EXPECT_TRUE(menu->OnInput("frontend_vel_pos_x"));
    EXPECT_TRUE(story.started.empty());
    EXPECT_TRUE(menu->IsShown());
    // Left is slot 1, "use": the menu hides and the interaction runs.
    EXPECT_TRUE(menu->OnInput("frontend_vel_neg_x"));
    EXPECT_FALSE(menu->IsShown());
    EXPECT_EQ(story.started, std::vector<int>{100401});

    // A click between the buttons hides the menu and runs nothing; a click on a button runs it.
    ASSERT_TRUE(menu->Open());
    menu->Tick(0.1f);
    EXPECT_EQ(gui::GetFocus(), &menu->GetBackground());
    EXPECT_TRUE(menu->OnInput("lmb_release"));
    EXPECT_FALSE(menu->IsShown());
    EXPECT_EQ(story.started.size(), 1u);
    ASSERT_TRUE(menu->Open());
    menu->Tick(0.1f);
    gui::SetFocus(&menu->GetButton(0));
    EXPECT_TRUE(menu->OnInput("frontend_click"));
    EXPECT_EQ(story.started, (std::vector<int>{100401, 100402}));
}

TEST_F(MouseMenuTest, TheRoundButtonsAreHitInsideTheirCircleOnly) {
    Build("{ categories \"talk\" } { categories \"use\" } { } { }");
    ASSERT_TRUE(menu->Open());
    menu->Tick(0.1f);
    frontend::CircleButton& button = menu->GetButton(0);
    const gui::Vec2 corner = button.GetScreenRect();
    const struct {
        float dx, dy;
        bool hit;
    } cases[] = {
        {28, 28, true},  {0, 28, true},   {56, 28, true}, {28, 0, true},   {2, 2, false},
        {54, 54, false}, {48, 48, false}, {47, 28, true}, {-1, 28, false}, {28, 57, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(button.HitTest(corner + gui::Vec2{c.dx, c.dy}) != nullptr, c.hit) << c.dx << ", " << c.dy;
    button.SetVisible(false);
    EXPECT_EQ(button.HitTest(corner + gui::Vec2{28, 28}), nullptr);
}

TEST_F(MouseMenuTest, ASingleFilledSlotRunsAtOnceAlsoBeyondTheFourPlaces) {
    const char* one = R"(interactiontable
        { actionscript 100402 actiondesc 100900 visualres "art/gui/textures/actionicons/icon_talk.png" category "talk" })";
    Build("{ categories \"use\" } { } { } { } { categories \"talk\" }", one);
    ASSERT_TRUE(menu->Open());
    menu->Tick(0.1f);
    EXPECT_EQ(story.started, std::vector<int>{100402}) << "the fifth slot's interaction runs directly";
    EXPECT_EQ(States(), (std::vector<std::string>{"set_state on", "set_state off"})) << "on and off in one step";
    EXPECT_FALSE(menu->IsShown());
    EXPECT_EQ(IconsShown(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(MouseMenuTest, TheMenuDoesNotOpenWhileTheHeroIsBusyOrNothingIsOffered) {
    Build("{ categories \"talk\" } { categories \"use\" } { } { }");
    hero.free = false;
    EXPECT_FALSE(menu->Open());
    EXPECT_FALSE(menu->IsShown());
    EXPECT_EQ(States(), std::vector<std::string>{"set_state off"});
    hero.free = true;
    ASSERT_TRUE(menu->Open());
    // The object leaves the focus: the menu hides itself at its next step.
    field->call("t", nullptr, "disable");
    Update();
    ASSERT_FALSE(frontend::MouseInteractionMenu::FocusHasInteractions());
    menu->Tick(0.1f);
    EXPECT_FALSE(menu->IsShown());
    EXPECT_FALSE(menu->Open());
    EXPECT_TRUE(story.started.empty());
}

}  // namespace
