/*
 * Shows the pause menu and turns its numbered buttons into front-end requests. Open decides
 * whether saving is possible and sets the pause flag, and Show and Tick handle layout and focus
 * while the menu is up. Leaving for the main menu or quitting first raises a question through Ask,
 * whose answer goes to one of the static Confirm functions. A choice to save first is kept as a
 * pending screen in the global front-end requests, which showing this menu clears again.
 */
#include "game/frontend/ingame_screen.h"

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "game/action/fsm_actors.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/message_screen.h"
#include "game/frontend/screen_support.h"
#include "game/gui/font_mgr.h"

namespace frontend {

namespace {

namespace Code = FrontEndRequestCode;

// The position is the button's number, which is also the command value handled in OnCommand.
// Changing the order here means changing the switch there and kSaveButton as well.
constexpr int kButtonTexts[IngameScreen::kButtonCount] = {14, 15, 3, 4, 16, 23, 17, 22};
constexpr int kSaveButton = 1;
constexpr float kGreyedAlpha = 0.6f;

// Puts one space between the two texts and cuts the result to 255 chars, losing the end of the
// second text first.
std::string JoinTexts(std::string_view first, std::string_view second) {
    std::string text;
    text.append(first).append(" ").append(second);
    if (text.size() > 255) text.resize(255);
    return text;
}

}  // namespace

// All the buttons share the command "button" and differ in commandValue, so one handler in this
// screen serves them.
IngameScreen::IngameScreen() : m_frame(new gui::Frame()), m_column(new gui::BoxSizer(gui::BoxSizer::kVertical)) {
    SetPos({320.0f, 240.0f});
    SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
    SetDrawPriority(39006);
    m_frame->SetStyle(1);
    AddChild(m_frame.Get());
    AddChild(m_column.Get());
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new gui::LabelButton(gui::GetFontOfType(3), {10.0f, 10.0f}, {400.0f, 300.0f});
        button->SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
        button->SetStyle(4);
        button->command = "button";
        button->commandValue = i;
        button->target = this;
        m_buttons[i] = button;
        m_column->AddChild(button);
    }
    LinkRing();
    SetNeighbour(gui::kAllDirections, m_buttons[0].Get(), false);
    m_column->SetNeighbour(gui::kAllDirections, m_buttons[0].Get(), false);
    // These two buttons exist and have commands, but start hidden. They are still members of the
    // ring that LinkRing builds.
    m_buttons[6]->SetVisible(false);
    m_buttons[7]->SetVisible(false);
    RefreshTexts();
}

// Links each button upward to the one before it and the first to the last, closing the ring. Open
// calls it again to undo the detour around a greyed save button.
void IngameScreen::LinkRing() {
    for (int i = 1; i < kButtonCount; ++i) m_buttons[i]->SetNeighbour(gui::kUpward, m_buttons[i - 1].Get(), true);
    m_buttons[0]->SetNeighbour(gui::kUpward, m_buttons[kButtonCount - 1].Get(), true);
}

void IngameScreen::RefreshTexts() {
    for (int i = 0; i < kButtonCount; ++i) m_buttons[i]->SetText(GuiText(kButtonTexts[i]));
    Screen::RefreshTexts();
}

// Works through a chain of refusals. Without a front end or a state machine at the path the answer
// is no, while a missing main character does not stand in the way.
bool IngameScreen::SavingAllowed() const {
    const FrontEnd* frontEnd = FrontEnd::Current();
    auto* machine =
        frontEnd != nullptr
            ? dynamic_cast<zt_CModFSM*>(Actor_FindByPath(base::GameActorPath::kPlayFsm, frontEnd->GetScope()))
            : nullptr;
    if (machine == nullptr) return false;
    const v3d_CUtilStr state = machine->GetFSM().GetCurrentName();
    if (state == "combat" || state == "cinematic" || state == "conversation") return false;
    if (base::MainCharacter().GetMainCharacter() != nullptr && !base::MainCharacter().IsMainCharacterFree())
        return false;
    return true;
}

// Refuses on the menu level before changing anything. The save decision is made here once and kept
// in m_savingNotAllowed, so the button and the later questions agree for as long as the menu is
// open.
bool IngameScreen::Open() {
    if (base::Globals().menuLevel) return false;
    m_savingNotAllowed = !SavingAllowed();
    gui::LabelButton& save = *m_buttons[kSaveButton];
    if (m_savingNotAllowed) {
        // Upward from button 2 now leads to button 0, passing over the greyed save button 1.
        m_buttons[2]->SetNeighbour(gui::kUpward, m_buttons[0].Get(), true);
        save.SetClickable(false);
        save.SetAlpha(kGreyedAlpha);
    } else {
        LinkRing();
        save.SetClickable(true);
        save.SetAlpha(1.0f);
    }
    base::Globals().pause.FrontEndPause = true;
    Show(true);
    return true;
}

void IngameScreen::Show(bool shown) {
    if (shown) {
        // Drops a pending main-menu or quit step, so coming back to this menu after choosing to
        // save first cancels the leaving.
        base::Globals().frontEnd.FrontEndPendingScreen = base::FrontEndCode::None;
        // Laid out before the cursor is warped, because the warp depends on where the focused
        // button now lies.
        gui::BoxSizer::Arrange(gui::BoxSizer::kVertical, m_column.Get());
        // Returns to the widget that Tick last saw focused; the first time, or when that widget is
        // gone, the resume button is used.
        gui::Widget* focus = m_lastFocus.Get() != nullptr ? m_lastFocus.Get() : m_buttons[0].Get();
        gui::SetFocus(focus);
        focus->WarpCursor();
    }
    Screen::Show(shown);
}

// Records the focus for the next Show, then arranges the column before copying its size, so the
// screen and the frame fit the current button texts.
void IngameScreen::Tick(float /*frameTime*/) {
    ShowPointer();
    LimitPointerTo(*this);
    m_lastFocus = gui::GetFocus();
    gui::BoxSizer::Arrange(gui::BoxSizer::kVertical, m_column.Get());
    SetSize(m_column->GetSize());
    m_frame->SetSize(m_column->GetSize());
}

// Cancel asks for this screen to be closed. Other input passes through gui::ClickAsPointer on its
// way to the base screen.
bool IngameScreen::OnInput(std::string_view command) {
    static constexpr v3d_FrmNamedRow<IngameScreen, bool> kRows[] = {
        {"frontend_cancel",
         [](IngameScreen&) {
             PostFrontEndRequest(Code::kCloseTop);
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return Screen::OnInput(gui::ClickAsPointer(command));
}

// Sets up the question before requesting the message screen that shows it. When saving is not
// allowed, the text for the save answer is empty. The answer function is a plain pointer, which is
// why the Confirm functions are static.
void IngameScreen::Ask(int messageText, void (*answer)(int)) {
    MessageScreen::Setup(JoinTexts(GuiText(messageText), GuiText(172)), m_savingNotAllowed ? "" : GuiText(171),
                         GuiText(165), GuiText(8), answer);
    PostFrontEndRequest(Code::kOpenMessage);
}

bool IngameScreen::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<IngameScreen, bool, int> kRows[] = {
        {"button",
         [](IngameScreen& self, int button) {
             // The cases follow kButtonTexts. Leaving and quitting ask first, the others post
             // their request directly. A number outside 0 to 7 does nothing but still counts as
             // handled.
             switch (button) {
                 case 0: PostFrontEndRequest(Code::kCloseTop); break;
                 case 1: PostFrontEndRequest(Code::kOpenSave); break;
                 case 2: PostFrontEndRequest(Code::kOpenLoad); break;
                 case 3: PostFrontEndRequest(Code::kOpenOptions); break;
                 case 4: self.Ask(179, &IngameScreen::ConfirmMainMenu); break;
                 case 5: self.Ask(180, &IngameScreen::ConfirmQuit); break;
                 case 6: PostFrontEndRequest(Code::kOpenDebugMenu); break;
                 case 7: PostFrontEndRequest(Code::kOpenSpare); break;
                 default: break;
             }
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, value)) return handled;
    return Screen::OnCommand(command, value);
}

// Answer 1 opens the save screen and notes the main menu as the step to follow, answer 2 goes
// there without saving, and any other answer clears the pending step and stays.
void IngameScreen::ConfirmMainMenu(int answer) {
    base::FrontEndRequests& requests = base::Globals().frontEnd;
    if (answer == 1) {
        PostFrontEndRequest(Code::kOpenSave);
        requests.FrontEndPendingScreen = base::FrontEndCode::GotoMainMenuLocation;
    } else if (answer == 2) {
        PostFrontEndRequest(Code::kGotoMainMenuLocation);
    } else {
        requests.FrontEndPendingScreen = base::FrontEndCode::None;
    }
}

void IngameScreen::ConfirmQuit(int answer) {
    base::FrontEndRequests& requests = base::Globals().frontEnd;
    if (answer == 1) {
        PostFrontEndRequest(Code::kOpenSave);
        // The pending field has the type base::FrontEndCode, so the request code for quitting is
        // cast to fit it.
        requests.FrontEndPendingScreen = static_cast<base::FrontEndCode>(Code::kQuit);
    } else if (answer == 2) {
        PostFrontEndRequest(Code::kQuit);
    } else {
        requests.FrontEndPendingScreen = base::FrontEndCode::None;
    }
}

}  // namespace frontend
