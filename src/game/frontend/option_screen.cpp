/*
 * Shows the options as a row of seven tabs over six windows and settles on leaving whether changes
 * are kept. Open loads the settings into the windows, shows the current window and lays out the
 * screen. A tab sends its command to OnCommand, which switches windows or, for the last tab, calls
 * Leave. When the globals' optionsChanged flag is set, Leave may put up a question, and
 * OnLeaveAnswer then requests a save or has the windows revert.
 */
#include "game/frontend/option_screen.h"

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/gameplay_window.h"
#include "game/frontend/key_windows.h"
#include "game/frontend/message_screen.h"
#include "game/frontend/pad_window.h"
#include "game/frontend/screen_support.h"
#include "game/frontend/sound_window.h"
#include "game/frontend/video_window.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"
#include "game/input/mouse_cursor.h"
#include "game/prefs/preference.h"
#include "game/world/save_game_manager.h"

namespace frontend {

namespace {

namespace Code = FrontEndRequestCode;

constexpr int kPriority = 39006;
constexpr int kTabFontType = 1;
constexpr int kTabAlign = gui::Align::kLeft | gui::Align::kTop;
constexpr int kTabStyle = 5;

struct TabRow {
    const char* command;
    int text;
};
// A row's index is also its tab's number and, for the first six, the index in m_windows, so these
// orders must agree. The last row has no window.
constexpr TabRow kTabRows[OptionScreen::kTabCount] = {
    {"sound", 82}, {"gameplay", 106}, {"video", 153}, {"keyboard", 114}, {"mouse", 119}, {"pad", 134}, {"exit", 7},
};

/// The leave question: its message and its two buttons.
constexpr int kLeaveQuestion = 59;
constexpr int kKeepText = 66;
constexpr int kRevertText = 67;
/// The save-game manager's text after the preferences were kept.
constexpr int kKeptText = 30;
/// Room asked for on leaving: one save.
constexpr int kSavesOfRoom = 1;
/// After closing, the pointer stays within this rectangle.
constexpr float kClosedRight = 648.0f;
constexpr float kSeparatorHeight = 8.0f;

// Gives null without a front end, without an actor at the path or for an actor of another type, so
// callers must test the result.
world::SaveGameManager* FindSaves(const FrontEnd* frontEnd) {
    if (frontEnd == nullptr) return nullptr;
    return dynamic_cast<world::SaveGameManager*>(
        Actor_FindByPath(base::GameActorPath::kSaveGameManager, frontEnd->GetScope()));
}

}  // namespace

OptionScreen::OptionScreen(FrontEnd* frontEnd)
    : m_frontEnd(frontEnd),
      m_frame(new gui::Frame()),
      m_column(new gui::BoxSizer(gui::BoxSizer::kVertical)),
      m_tabRow(new gui::BoxSizer(gui::BoxSizer::kHorizontal)),
      m_separator(new gui::Tex({0.0f, 0.0f}, gui::GetSharedTex(gui::SharedTex::kBar), {640.0f, 480.0f})) {
    SetDrawPriority(kPriority);
    AddChild(m_frame.Get());
    AddChild(m_column.Get());
    m_tabRow->SetMarginSides(gui::Side::kLeft | gui::Side::kRight);
    m_column->AddChild(m_tabRow.Get());
    for (int i = 0; i < kTabCount; ++i) {
        auto* tab = new gui::LabelButton(gui::GetFontOfType(kTabFontType), {10.0f, 10.0f}, {300.0f, 300.0f});
        tab->SetMarginSides(gui::Side::kLeft | gui::Side::kRight);
        tab->SetAlign(kTabAlign);
        tab->SetStyle(kTabStyle);
        tab->pulseOff = 1;
        m_tabs[static_cast<std::size_t>(i)] = tab;
        m_tabRow->AddChild(tab);
    }
    m_separator->SetMinSize({332.8f, 1.0f});
    m_separator->SetMarginSides(0);
    m_column->AddChild(m_separator.Get());
    // The order must match the window numbers: the typed getters below cast without a check and
    // would treat a swapped window as the wrong class.
    m_windows = {new SoundWindow(),    new GameplayWindow(), new VideoWindow(),
                 new KeyboardWindow(), new MouseWindow(),    new PadWindow()};
    for (const auto& window : m_windows) m_column->AddChild(window.Get());
    for (int i = 0; i < kTabCount; ++i) {
        gui::LabelButton& tab = GetTab(i);
        tab.command = kTabRows[i].command;
        tab.commandValue = 0;
        tab.target = this;
    }
    SetNeighbour(gui::kAllDirections, &GetTab(kExit), false);
    SetStyle(1);
    for (int i = 0; i < kTabCount; ++i) {
        gui::LabelButton& tab = GetTab(i);
        // Set again after SetStyle(1), so that the tabs end with their own alignment and style
        // whatever that call changed.
        tab.SetAlign(kTabAlign);
        if (i + 1 < kTabCount) tab.SetNeighbour(gui::kRightward, &GetTab(i + 1), true);
        tab.SetStyle(kTabStyle);
    }
    RefreshTexts();
}

OptionScreen::~OptionScreen() = default;

SoundWindow& OptionScreen::GetSoundWindow() noexcept {
    return static_cast<SoundWindow&>(GetWindow(kSound));
}
GameplayWindow& OptionScreen::GetGameplayWindow() noexcept {
    return static_cast<GameplayWindow&>(GetWindow(kGameplay));
}
VideoWindow& OptionScreen::GetVideoWindow() noexcept {
    return static_cast<VideoWindow&>(GetWindow(kVideo));
}
KeyboardWindow& OptionScreen::GetKeyboardWindow() noexcept {
    return static_cast<KeyboardWindow&>(GetWindow(kKeyboard));
}
MouseWindow& OptionScreen::GetMouseWindow() noexcept {
    return static_cast<MouseWindow&>(GetWindow(kMouse));
}
PadWindow& OptionScreen::GetPadWindow() noexcept {
    return static_cast<PadWindow&>(GetWindow(kPad));
}

void OptionScreen::Layout() {
    // A common minimum size lets the area measured with one window fit the other five.
    gui::EqualizeMinSize({m_windows[0].Get(), m_windows[1].Get(), m_windows[2].Get(), m_windows[3].Get(),
                          m_windows[4].Get(), m_windows[5].Get()},
                         0.0f, 0.0f);
    // Arranging places only visible children: one visible window reserves the area.
    OptionWindow& gameplay = GetWindow(kGameplay);
    const bool gameplayVisible = gameplay.IsVisible();
    gameplay.SetVisible(true);
    // The column's width is known only after arranging, so the separator is stretched to it
    // further down.
    m_separator->SetSize({0.0f, kSeparatorHeight});
    gui::BoxSizer::Arrange(gui::BoxSizer::kVertical, m_column.Get());
    if (!gameplayVisible) gameplay.SetVisible(false);
    const gui::Vec2 size = m_column->GetSize();
    SetSize(size);
    SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
    SetPos({320.0f, 240.0f});
    m_frame->SetSize(size);
    m_separator->SetSize({size.x, kSeparatorHeight});
    Window::Layout();
}

void OptionScreen::Create() {
    // Loads the hidden windows too, so that each holds its settings before the player switches to
    // it.
    for (const auto& window : m_windows) window->LoadSettings();
}

bool OptionScreen::Open() {
    Show(true);
    Create();
    // The first opening starts with the sound window; later ones return to the window shown last.
    if (!m_current) m_current = m_windows[kSound].Get();
    ShowWindow(m_current.Get());
    Layout();
    gui::BoxSizer::Arrange(gui::BoxSizer::kHorizontal, m_tabRow.Get());
    options::FocusAndWarp(&GetTab(kExit));
    return true;
}

void OptionScreen::ShowWindow(OptionWindow* window) {
    if (window == nullptr) return;
    // Hiding all six first leaves just the chosen one visible. The focus links are then renewed,
    // so that moving down from a tab leads to this window and not to the previous one.
    for (const auto& each : m_windows) each->SetVisible(false);
    window->SetVisible(true);
    window->SetNeighbour(gui::kUpward, this, true);
    for (const auto& tab : m_tabs) tab->SetNeighbour(gui::kDownward, window, false);
    m_current = window;
}

bool OptionScreen::FocusDefault() {
    // Tick records the tab that last had the focus. When there is none, or it is hidden, the exit
    // tab takes its place and is remembered instead.
    auto* remembered = dynamic_cast<gui::LabelButton*>(m_rememberedTab.Get());
    if (remembered == nullptr || !remembered->IsVisible()) {
        remembered = &GetTab(kExit);
        m_rememberedTab = remembered;
    }
    return options::FocusAndWarp(remembered);
}

void OptionScreen::Tick(float /*frameTime*/) {
    const gui::Vec2 size = m_column->GetSize();
    SetSize(size);
    m_frame->SetSize(size);
    m_separator->SetSize({size.x, kSeparatorHeight});
    gui::Widget* focus = gui::GetFocus();
    // The parent test leaves out label buttons inside the windows. With no focus the cast gives
    // null and the parent is not asked for.
    if (dynamic_cast<gui::LabelButton*>(focus) != nullptr && focus->GetParent() == m_tabRow.Get())
        m_rememberedTab = focus;
}

void OptionScreen::Paint(float frameTime) {
    // The pointer is shown and limited on each call, even while the screen is hidden, because the
    // test for that comes after.
    ShowPointer();
    LimitPointerTo(*this);
    if (!IsShown()) return;
    gui::GuiRenderState& gs = gui::GuiState();
    gs.refWidth = 640.0f;
    gs.refHeight = 480.0f;
    PaintChildren(frameTime);
}

void OptionScreen::Close() {
    // Replaces the limit to the screen's own rectangle that Paint keeps setting.
    LimitPointer(0.0f, 0.0f, kClosedRight, 480.0f);
    Show(false);
}

void OptionScreen::Show(bool shown) {
    // Being hidden outranks the menu level: 14 when hidden, otherwise 3 with menuLevel set and 1
    // without.
    m_frame->SetStyle(!shown ? 14 : base::Globals().menuLevel ? 3 : 1);
    Window::Show(shown);
}

void OptionScreen::RefreshTexts() {
    options::ForgetTexts();
    for (int i = 0; i < kTabCount; ++i) GetTab(i).SetText(GuiText(kTabRows[i].text));
    Window::RefreshTexts();
}

bool OptionScreen::OnCommand(std::string_view command, int value) {
    // Stops before the exit row, which has no entry in m_windows.
    for (int i = 0; i < kWindowCount; ++i) {
        if (command == kTabRows[i].command) {
            ShowWindow(m_windows[static_cast<std::size_t>(i)].Get());
            return true;
        }
    }
    if (command == kTabRows[kExit].command) {
        Leave();
        return true;
    }
    return Window::OnCommand(command, value);
}

bool OptionScreen::OnInput(std::string_view command) {
    static constexpr v3d_FrmNamedRow<OptionScreen, bool> kRows[] = {
        {"frontend_cancel", [](OptionScreen& self) { return self.OnCommand("exit", 0); }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return Window::OnInput(gui::ClickAsPointer(command));
}

bool OptionScreen::ShouldAsk() const {
    world::SaveGameManager* saves = FindSaves(m_frontEnd.Get());
    // Asking makes sense when the answer can be stored: there is room for a save, or preferences
    // are present already. Without a save-game manager only the second counts.
    if (saves != nullptr && saves->HasFreeDiskSpace(kSavesOfRoom)) return true;
    return base::Globals().prefs.present;
}

void OptionScreen::Leave() {
    // With nothing changed or no reason to ask, the screen just closes; changed options are then
    // neither saved nor reverted here.
    if (!base::Globals().optionsChanged || !ShouldAsk()) return PostFrontEndRequest(Code::kCloseTop);
    // Being a constant, it needs no capture. The callback thus holds no pointer to this screen and
    // can be called whatever has become of it.
    constexpr int value = 0;
    MessageScreen::Setup(GuiText(kLeaveQuestion), GuiText(kKeepText), {}, GuiText(kRevertText),
                         [](int answer) { OnLeaveAnswer(answer, value); });
    PostFrontEndRequest(Code::kOpenMessage);
}

void OptionScreen::OnLeaveAnswer(int answer, int value) {
    FrontEnd* frontEnd = FrontEnd::Current();
    if (frontEnd != nullptr) {
        // Both screens close whatever the answer, the message before the options it was opened
        // over.
        frontEnd->CloseScreen(ScreenId::kMessage);
        frontEnd->CloseScreen(ScreenId::kOptions);
    }
    PostFrontEndRequest(value);
    // Only answer 1 keeps the changes: it requests the save if the preferences are found and
    // clears the flag either way. Any other answer goes on to revert.
    if (answer == 1) {
        if (prefs::Preference* prefs = options::FindPreferences()) prefs->RequestSave();
        if (world::SaveGameManager* saves = FindSaves(frontEnd)) saves->ShowMessage(kKeptText, 1.0f, 1.0f);
        base::Globals().optionsChanged = false;
        return;
    }
    // The screen is looked up after it was closed, so this relies on the front end still returning
    // it by its id; null skips the revert.
    auto* screen = frontEnd != nullptr ? dynamic_cast<OptionScreen*>(frontEnd->GetScreen(ScreenId::kOptions)) : nullptr;
    if (screen != nullptr) screen->RevertAll();
}

void OptionScreen::RevertAll() {
    // Covers all six windows, not just the visible one, since changes may have been made in
    // several before leaving.
    for (const auto& window : m_windows) window->Revert();
    base::Globals().optionsChanged = false;
}

}  // namespace frontend
