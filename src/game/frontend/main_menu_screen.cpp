/*
 * Runs the start prompt and, once it is passed, the button menu; startPromptPassed in the shared
 * front-end values decides which of the two Open brings up. Presses come in through OnCommand:
 * "start" goes through PassPrompt to ShowMenu, "button" carries the button's index to
 * ButtonAction, which posts a front-end request or calls the "mainmenu" callback. Tick drives the
 * fade, the logo and the idle countdown, which OnInput and OnCommand restart through m_inputSeen.
 * The focus is rebuilt by LinkFocusRing whenever the set of visible widgets changes, and Tick
 * remembers it for the next Show.
 */
#include "game/frontend/main_menu_screen.h"

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/message_screen.h"
#include "game/frontend/screen_support.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"
#include "game/input/cmd_converter.h"
#include "game/input/mouse_cursor.h"
#include "game/world/game_state.h"
#include "game/world/save_game_manager.h"

namespace frontend {

namespace {

namespace Code = FrontEndRequestCode;

constexpr const char* kLogoTexture = "art/gui/textures/gui_logo.png";
/// The converter's action that passes the prompt.
constexpr int kStartAction = 28;

/// The interface texts of the nine buttons; 0 for none.
constexpr int kButtonTexts[MainMenuScreen::kButtonCount] = {21, 2, 3, 4, 5, 6, 0, 0, 7};
/// Which buttons are shown once the prompt is passed (button 0 only with a save to load).
constexpr bool kButtonShown[MainMenuScreen::kButtonCount] = {true, true, true, true, true, false, false, false, true};

// The value given here comes back as the argument of OnCommand. For the menu buttons it is the
// index, so kButtonTexts, kButtonShown and the cases of ButtonAction must keep the same order.
gui::LabelButton* MakeMenuButton(gui::Widget* target, const char* command, int value, gui::Vec2 maxSize) {
    auto* button = new gui::LabelButton(gui::GetFontOfType(3), {10.0f, 10.0f}, maxSize);
    button->SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
    button->SetStyle(4);
    button->command = command;
    button->commandValue = value;
    button->target = target;
    return button;
}

}  // namespace

// The logo is not added as a child, so Tick has to paint it itself. RefreshTexts comes last
// because it writes to the prompt, the text line and the buttons and then lays them out, so they
// must exist by then.
MainMenuScreen::MainMenuScreen(FrontEnd* frontEnd)
    : m_frontEnd(frontEnd),
      m_logo(new gui::Tex({320.0f, 96.0f}, nullptr, {640.0f, 480.0f})),
      m_frame(new gui::Frame()),
      m_prompt(MakeMenuButton(this, "start", 0, {500.0f, 300.0f})),
      m_textLine(new gui::Label({0.0f, 300.0f}, gui::GetFontOfType(3), gui::Align::kLeft)),
      m_column(new gui::BoxSizer(gui::BoxSizer::kVertical)) {
    m_logo->SetSize({600.0f, 150.0f});
    m_logo->SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
    m_frame->SetEnabled(false);
    m_frame->SetVisible(false);
    AddChild(m_frame.Get());
    AddChild(m_prompt.Get());
    m_column->SetVisible(false);
    AddChild(m_column.Get());
    for (int i = 0; i < kButtonCount; ++i) {
        m_buttons[i] = MakeMenuButton(this, "button", i, {300.0f, 300.0f});
        m_buttons[i]->SetVisible(kButtonShown[i]);
        m_column->AddChild(m_buttons[i].Get());
    }
    m_textLine->SetAlign(gui::Align::kCentreX | gui::Align::kTop);
    m_textLine->SetEnabled(false);
    m_textLine->SetVisible(false);
    AddChild(m_textLine.Get());
    RefreshTexts();
}

// Null when the front end is gone, when nothing is found at the path or when the actor there is of
// another type. Callers must test the result.
world::SaveGameManager* MainMenuScreen::FindSaves() const {
    const FrontEnd* frontEnd = m_frontEnd.Get();
    if (frontEnd == nullptr) return nullptr;
    return dynamic_cast<world::SaveGameManager*>(
        Actor_FindByPath(base::GameActorPath::kSaveGameManager, frontEnd->GetScope()));
}

void MainMenuScreen::SendLevelManager(const char* command) {
    if (FrontEnd* frontEnd = m_frontEnd.Get()) frontEnd->SendTo(base::GameActorPath::kLevelDispatch, command);
}

bool MainMenuScreen::OnInput(std::string_view command) {
    static constexpr v3d_FrmNamedRow<MainMenuScreen, bool> kRows[] = {
        {"back",
         [](MainMenuScreen& self) {
             if (FrontEnd* frontEnd = self.m_frontEnd.Get())
                 frontEnd->callInt("mainmenu", nullptr, "callback", self.GetValue(1));
             return true;
         }},
    };
    // Set before the input is looked up, so even an input that nothing handles restarts the idle
    // countdown in the next Tick.
    m_inputSeen = true;
    const std::string_view input = gui::ClickAsPointer(command);
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, input, handled)) return handled;
    return Screen::OnInput(input);
}

// "start" ignores its value: the prompt button sends 0 and Tick sends 1 for the converter's
// action, with the same effect.
bool MainMenuScreen::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<MainMenuScreen, bool, int> kRows[] = {
        {"start",
         [](MainMenuScreen& self, int) {
             self.PassPrompt();
             return true;
         }},
        {"button",
         [](MainMenuScreen& self, int button) {
             self.ButtonAction(button);
             return true;
         }},
    };
    m_inputSeen = true;
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, value)) return handled;
    return Screen::OnCommand(command, value);
}

void MainMenuScreen::PassPrompt() {
    // The need starts at 3, or 2 when the preferences are present, and drops by one when a newest
    // save is found. With preferences and a save it is 1, with neither it is 3.
    int needed = base::Globals().prefs.present ? 2 : 3;
    world::SaveGameManager* saves = FindSaves();
    world::SaveSlot newest;
    if (saves != nullptr && saves->GetNewestSave(newest)) --needed;
    // Without a save manager there is no space check and the prompt counts as passed normally. Too
    // little space changes the request posted, but the menu is shown either way.
    const bool short_ = saves != nullptr && !saves->HasFreeDiskSpace(needed);
    PostFrontEndRequest(short_ ? Code::kOpenFreeSpace : Code::kCloseTop);
    ShowMenu();
}

// Indices without a case, such as 5, do nothing. Cases 6 and 7 have actions although kButtonShown
// starts their buttons hidden.
void MainMenuScreen::ButtonAction(int n) {
    FrontEnd* frontEnd = m_frontEnd.Get();
    const auto callback = [frontEnd](int code) {
        if (frontEnd != nullptr) frontEnd->callInt("mainmenu", nullptr, "callback", code);
    };
    switch (n) {
        case 0: return PostFrontEndRequest(Code::kLoadNewest);
        case 1: {
            world::SaveGameManager* saves = FindSaves();
            // The question is asked only when a last save exists; otherwise the new game starts at
            // once through the callback.
            if (saves != nullptr && saves->HasLastSave()) {
                MessageScreen::Setup(GuiText(181), GuiText(21), {}, GuiText(8), &MainMenuScreen::ConfirmNewGame);
                return PostFrontEndRequest(Code::kOpenMessage);
            }
            return callback(Code::kStartNewGame);
        }
        case 2: return callback(Code::kOpenLoad);
        case 3: return PostFrontEndRequest(Code::kOpenOptions);
        case 4: return callback(Code::kOpenCredits);
        case 6: return callback(Code::kOpenDebugMenu);
        case 7: return PostFrontEndRequest(Code::kOpenSpare);
        case 8:
            MessageScreen::Setup(GuiText(169), GuiText(165), GuiText(8), {}, &MainMenuScreen::ConfirmQuit);
            return PostFrontEndRequest(Code::kOpenMessage);
        default: return;
    }
}

// Reaches the front end through FrontEnd::Current because it uses no member of the screen. The
// message screen is closed first whatever the answer, and only answer 1 starts the game.
void MainMenuScreen::ConfirmNewGame(int answer) {
    if (FrontEnd* frontEnd = FrontEnd::Current()) frontEnd->CloseScreen(ScreenId::kMessage);
    PostFrontEndRequest(answer == 1 ? Code::kStartNewGame : Code::kCloseTop);
}

void MainMenuScreen::ConfirmQuit(int answer) {
    if (answer == 1) PostFrontEndRequest(Code::kQuit);
}

void MainMenuScreen::StartGame() {
    if (FrontEnd* frontEnd = m_frontEnd.Get()) frontEnd->CloseScreen(ScreenId::kMainMenu);
    // The variables are cleared before the command goes out, so those of the previous game are
    // gone when the first location is requested.
    if (world::GameState* state = world::GameState::Get()) state->vars.Clear();
    SendLevelManager("goto_first_location");
}

bool MainMenuScreen::Open() {
    if (FrontEndShared().startPromptPassed) {
        ShowMenu();
        Show(true);
        return true;
    }
    m_fadeTimer = kFadeInTime;
    m_inputSeen = true;
    // Must precede Show, which gives the focus back to m_lastFocus after linking the ring; an
    // older value would take the focus from the prompt.
    m_lastFocus = m_prompt.Get();
    m_prompt->SetVisible(true);
    m_frame->SetVisible(false);
    m_column->SetVisible(false);
    m_logo->SetAlpha(0.0f);
    m_prompt->SetAlpha(0.0f);
    world::SaveSlot newest;
    world::SaveGameManager* saves = FindSaves();
    m_buttons[0]->SetVisible(saves != nullptr && saves->GetNewestSave(newest));
    LimitPointer(0.0f, 0.0f, 640.0f, 480.0f);
    LinkFocusRing();
    Show(true);
    return true;
}

void MainMenuScreen::SetTextLine() {
    // Set when the texts change and the menu shows, so that a frame takes no memory.
    std::string line = GuiText(13);
    if (line.size() > 199) line.resize(199);
    m_textLine->SetText(line);
}

// Reached from PassPrompt and from Open when the prompt was passed earlier. Alpha and timer are
// reset together, so the menu fades in from nothing both times.
void MainMenuScreen::ShowMenu() {
    FrontEndShared().startPromptPassed = true;
    m_prompt->SetVisible(false);
    m_frame->SetVisible(true);
    m_column->SetVisible(true);
    m_textLine->SetVisible(true);
    SetTextLine();
    gui::BoxSizer::Arrange(gui::BoxSizer::kVertical, m_column.Get());
    SetAlpha(0.0f);
    m_fadeTimer = kFadeInTime;
    LinkFocusRing();
}

// Links each visible button up to the one before it and the last one down to the first. With 1, 2,
// 3, 4 and 8 visible, 2 leads up to 1, 8 leads up to 4, and 8 leads down to 1. Hidden buttons are
// skipped, so this must run again after a visibility change.
void MainMenuScreen::LinkFocusRing() {
    gui::LabelButton* first = nullptr;
    gui::LabelButton* previous = nullptr;
    for (const auto& button : m_buttons) {
        if (!button->IsVisible()) continue;
        if (previous != nullptr) button->SetNeighbour(gui::kUpward, previous, true);
        if (first == nullptr) first = button.Get();
        previous = button.Get();
    }
    if (previous != nullptr && first != nullptr) previous->SetNeighbour(gui::kDownward, first, true);
    gui::Widget* focus = m_prompt->IsVisible()       ? static_cast<gui::Widget*>(m_prompt.Get())
                         : m_buttons[0]->IsVisible() ? static_cast<gui::Widget*>(m_buttons[0].Get())
                                                     : static_cast<gui::Widget*>(m_buttons[1].Get());
    gui::SetFocus(focus);
    focus->WarpCursor();
    // The screen and the column lead to the chosen widget in every direction, so navigation
    // starting from either of them lands on it.
    SetNeighbour(gui::kAllDirections, focus, false);
    m_column->SetNeighbour(gui::kAllDirections, focus, false);
}

// The column is arranged first because the other sizes derive from it. A column of 200 by 180
// gives a frame of the same size, the prompt at (100, 195) and a screen of 200 by 210.
void MainMenuScreen::PlaceWidgets() {
    gui::BoxSizer::Arrange(gui::BoxSizer::kVertical, m_column.Get());
    SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
    SetPos({320.0f, 278.4f});
    const gui::Vec2 size = m_column->GetSize();
    m_frame->SetSize(size);
    m_prompt->SetPos({size.x * 0.5f, size.y + 15.0f});
    SetSize({size.x, size.y + 30.0f});
}

void MainMenuScreen::Show(bool shown) {
    if (shown) {
        PlaceWidgets();
        LinkFocusRing();
        // Has to follow LinkFocusRing, which moves the focus to its own default. With no
        // remembered widget that default stays.
        if (gui::Widget* last = m_lastFocus.Get()) {
            gui::SetFocus(last);
            last->WarpCursor();
        }
        m_logo->texture = gui::GUIRender_LoadTexture(v3d_CUtilStr(kLogoTexture));
        m_frame->SetStyle(3);
    } else {
        m_logo->texture = nullptr;
        m_frame->SetStyle(14);
        m_textLine->SetText({});
    }
    Screen::Show(shown);
}

void MainMenuScreen::RefreshTexts() {
    m_prompt->SetText(GuiText(35));
    SetTextLine();
    for (int i = 0; i < kButtonCount; ++i) {
        // Buttons with text number 0 keep the text they have.
        if (kButtonTexts[i] != 0) m_buttons[i]->SetText(GuiText(kButtonTexts[i]));
    }
    PlaceWidgets();
}

void MainMenuScreen::Tick(float frameTime) {
    FrontEndValues& values = FrontEndShared();
    m_textLine->SetPos({m_frame->GetSize().x * 0.5f, m_frame->GetSize().y + 35.0f});
    LimitPointerTo(m_prompt->IsVisible() ? static_cast<gui::Widget&>(*m_prompt) : *m_frame);
    if (m_prompt->IsVisible()) {
        const input::CmdConverter* converter = base::GameSingleton<input::CmdConverter>::Find();
        // Passing the prompt hides it, so an action that stays on does not trigger this again in
        // the next frame.
        if (converter != nullptr && converter->IsActionOn(kStartAction)) OnCommand("start", 1);
    }
    // The first tick counts as zero time, so a long first frame takes nothing from the fade or the
    // idle time. The flag is in the shared values, so a screen created later does not repeat this.
    if (!values.mainMenuTicked) {
        values.mainMenuTicked = true;
        frameTime = 0.0f;
    }
    float alpha = 1.0f;
    if (m_fadeTimer > 0.0f) {
        // Taken before the timer is reduced, so the first frame of a fade has alpha 0; with a
        // quarter of the time left it is 0.75. Once the timer is at or below zero, alpha stays 1.
        alpha = (kFadeInTime - m_fadeTimer) / kFadeInTime;
        m_fadeTimer -= frameTime;
    }
    ShowPointer();
    SetAlpha(alpha);
    // A logo that has reached full alpha stays there when ShowMenu restarts the fade. If the
    // prompt is passed while the logo is still fading in, it starts again from 0 with the menu.
    if (m_logo->GetAlpha() < 1.0f) m_logo->SetAlpha(alpha);
    m_logo->Paint(frameTime);
    if (m_inputSeen) {
        m_idleTimer = kIdleTime;
        m_idleCounting = true;
        m_idleExpired = false;
        m_inputSeen = false;
    }
    // The countdown stands still while the device is lost.
    if (!base::Globals().pause.DeviceLostPause && m_idleCounting) {
        m_idleTimer -= frameTime;
        if (m_idleTimer <= 0.0f) m_idleExpired = true;
    }
    if (m_idleExpired) {
        // The timer is refilled on expiry, so the request is posted once per idle period and not
        // in every following frame.
        m_idleTimer = kIdleTime;
        m_idleExpired = false;
        if (world::GameState* state = world::GameState::Get())
            state->vars.SetBool(world::Identity(kIdleVariable), true);
        PostFrontEndRequest(Code::kCloseAll);
    }
    m_lastFocus = gui::GetFocus();
}

}  // namespace frontend
