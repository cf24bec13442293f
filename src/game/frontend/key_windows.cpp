/*
 * Lets the player rebind keys and tune the mouse, in two windows that write to the command
 * converter and the global preferences. A key row starts a capture in the converter and then polls
 * it from Paint until it ends, showing the prompt in a hint label that all the rows share. Both
 * windows take a snapshot in LoadSettings, which has to come before Revert. The labels for keys
 * and mouse mode are derived from the live values while painting, so a reset or revert needs no
 * widget updates.
 */
#include "game/frontend/key_windows.h"

#include "frm/actor/cmd_table.h"
#include "game/base/globals.h"
#include "game/frontend/screen_support.h"
#include "game/gui/font_mgr.h"
#include "game/input/key_names.h"

using input::CmdConverter;

namespace frontend {

namespace {

/// The capture's prompt: a format with one "%s", the action's name.
constexpr int kCapturePrompt = 136;
constexpr std::size_t kPromptLimit = 199;
constexpr int kKeyboardDevice = 0;
constexpr int kResetText = 140;
constexpr int kRevertText = 98;

// Pairs the command whose binding a row edits with the text number of its caption.
struct KeyRow {
    const char* command;
    int caption;
};
// The order is the order on screen: the first kLeftRows entries fill the left column and the rest
// fill the right one.
constexpr KeyRow kKeyRows[KeyboardWindow::kRowCount] = {
    {"up_key", 125},         {"down_key", 122},       {"left_key", 123},        {"right_key", 124},
    {"run_key", 155},        {"sneak_key", 141},      {"interaction_key", 111}, {"attack1_key", 115},
    {"attack2_key", 109},    {"block_key2", 91},      {"toggle_inv_key", 112},  {"toggle_mob_key2", 118},
    {"focus_next_key", 129}, {"focus_prev_key", 137}, {"pause_key", 135},
};

/// The mouse window's captions: the mode's, then the five sensitivities'.
constexpr int kMouseCaptions[MouseWindow::kSliderCount + 1] = {120, 121, 99, 100, 105, 95};
// Indexed by mouse mode: 126 for mode 0 and 92 for mode 1.
constexpr int kModeTexts[] = {126, 92};
constexpr gui::Vec2 kSliderSize{150.0f, 20.0f};

}  // namespace

// ---- Key set-up row ---------------------------------------------------------------------------------

KeySetup::KeySetup(const char* command, int caption, gui::Label* hint)
    : gui::BoxSizer(kHorizontal),
      m_button(new gui::LabelButton(gui::GetFontOfType(1), {90.0f, 0.0f}, {300.0f, 300.0f})),
      m_caption(caption),
      m_keyLabel(options::MakeLabel(gui::Align::kCentreX | gui::Align::kCentreY)),
      m_hint(hint) {
    SetMarginSides(0);
    m_button->command = "button";
    m_button->target = this;
    AddChild(m_button.Get());
    AddChild(m_keyLabel.Get());
    // The lookup may find nothing, so the methods test the entry before using it. It has to
    // precede UpdateKeyLabel, which reads the binding.
    m_entry = CmdConverter::GetInstance()->FindCommandEntry(v3d_CUtilStr(command));
    RefreshTexts();
    UpdateKeyLabel();
}

KeySetup::~KeySetup() = default;

// Starts a capture for this row's entry and shows the prompt with the row's own caption in it. The
// options count as changed from this point, even if the capture ends without a new key.
bool KeySetup::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<KeySetup, bool, int> kRows[] = {
        {"button",
         [](KeySetup& self, int) {
             // A row the converter has no binding for has nothing to capture.
             CmdConverter::InputEntry* entry = self.m_entry.Get();
             if (entry == nullptr) return true;
             base::Globals().optionsChanged = true;
             self.m_capturing = true;
             CmdConverter::GetInstance()->BeginCapture(entry, kKeyboardDevice, false);
             if (gui::Label* hint = self.m_hint.Get())
                 hint->SetText(
                     FormatGuiText(GuiText(kCapturePrompt), self.m_button->GetLabel().GetText(), kPromptLimit));
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, value)) return handled;
    return Window::OnCommand(command, value);
}

// Watches for the end of a capture, since the converter is polled here and does not call back. The
// key label is updated after that check, so a newly captured key appears in the same frame.
void KeySetup::Paint(float frameTime) {
    if (m_capturing) {
        // Applied again on each frame of the capture, keeping the pointer within this row while
        // the converter waits for a key.
        LimitPointerTo(*this);
        m_button->GetLabel().SetColor(options::kCaptureColor);
        if (!CmdConverter::GetInstance()->IsCapturing()) {
            m_capturing = false;
            if (gui::Label* hint = m_hint.Get()) hint->SetText({});
        }
    } else {
        m_button->GetLabel().SetColor(options::kWhite);
    }
    UpdateKeyLabel();
    gui::BoxSizer::Arrange(kHorizontal, this);
    PaintChildren(frameTime);
}

// Shows the bound input, or the text for an unbound key in the hint colour when there is no entry
// or its input is empty.
void KeySetup::UpdateKeyLabel() {
    const CmdConverter::InputEntry* entry = m_entry.Get();
    if (entry == nullptr || entry->input.IsEmpty()) {
        m_keyLabel->SetColor(options::kHintColor);
        m_keyLabel->SetText(options::Text(options::kUnboundText));
        // Forgetting the shown input makes the next binding look new, even if it is the same key
        // as before.
        m_shownInput = v3d_CUtilStr();
        return;
    }
    m_keyLabel->SetColor(options::kWhite);
    // Looked up again only when the binding changed.
    if (entry->input == m_shownInput && !m_keyLabel->GetText().empty()) return;
    m_shownInput = entry->input;
    const std::string_view input = entry->input.View();
    // An input of one char is shown by its name from the key name table; a longer one is shown as
    // it is.
    m_keyLabel->SetText(input.size() == 1 ? input::KeyNames_GetDisplayName(input).View() : input);
}

// Goes through the converter instead of writing the entry directly, and passes the entry's own
// flip value back so that it stays the same.
void KeySetup::ResetToDefault() {
    CmdConverter::InputEntry* entry = m_entry.Get();
    if (entry == nullptr) return;
    base::Globals().optionsChanged = true;
    CmdConverter::GetInstance()->SetEntryInput(entry, entry->defaultInput, entry->flip);
}

// Restores the input saved by KeepInput. If nothing was saved, that input is empty.
void KeySetup::Revert() {
    CmdConverter::InputEntry* entry = m_entry.Get();
    if (entry == nullptr) return;
    base::Globals().optionsChanged = true;
    CmdConverter::GetInstance()->SetEntryInput(entry, m_revertInput, entry->flip);
}

// Copies the binding of this moment. ResetToDefault does not touch the copy, so a reset can still
// be reverted.
void KeySetup::KeepInput() {
    if (const CmdConverter::InputEntry* entry = m_entry.Get()) m_revertInput = entry->input;
}

void KeySetup::RefreshTexts() {
    m_button->SetText(GuiText(m_caption));
    Window::RefreshTexts();
}

// Hiding clears the key label. The empty text is also what makes UpdateKeyLabel fill it again
// although the binding is the same.
void KeySetup::Show(bool shown) {
    if (shown)
        UpdateKeyLabel();
    else
        m_keyLabel->ClearText();
    Window::Show(shown);
}

bool KeySetup::FocusDefault() {
    return options::FocusAndWarp(m_button.Get());
}

// ---- Keyboard window --------------------------------------------------------------------------------

KeyboardWindow::KeyboardWindow()
    : m_hint(options::MakeLabel()),
      m_reset(options::MakeButton(this, "reset")),
      m_revert(options::MakeButton(this, "revert")) {
    m_hint->SetMinSize({10.0f, 20.0f});
    m_hint->SetColor(options::kHintColor);
    // The hint label has to exist by now, because each row receives a pointer to it for its
    // prompt.
    for (int i = 0; i < kRowCount; ++i)
        m_rows[static_cast<std::size_t>(i)] = new KeySetup(kKeyRows[i].command, kKeyRows[i].caption, m_hint.Get());
    auto* inner = new gui::BoxSizer(kVertical);
    auto* columns = new gui::BoxSizer(kHorizontal);
    auto* left = new gui::BoxSizer(kVertical);
    auto* right = new gui::BoxSizer(kVertical);
    for (int i = 0; i < kLeftRows; ++i) left->AddChild(m_rows[static_cast<std::size_t>(i)].Get());
    left->AddChild(options::MakeSpacer(20.0f, 25.0f));
    left->AddChild(m_reset.Get());
    left->AddChild(m_revert.Get());
    for (int i = kLeftRows; i < kRowCount; ++i) right->AddChild(m_rows[static_cast<std::size_t>(i)].Get());
    columns->AddChild(left);
    columns->AddChild(options::MakeSpacer(30.0f, 0.0f));
    columns->AddChild(right);
    inner->AddChild(columns);
    inner->AddChild(m_hint.Get());
    AddChild(inner);
    // Listed from the inside out. LoadSettings arranges them in this order, so each sizer knows
    // the size of its contents before its parent is laid out.
    m_sizers = {left, right, columns, inner};
    const auto button = [this](int i) { return &GetRow(i).GetButton(); };
    for (int i = 0; i + 1 < kLeftRows; ++i) button(i)->SetNeighbour(gui::kDownward, button(i + 1), true);
    for (int i = kLeftRows; i + 1 < kRowCount; ++i) button(i)->SetNeighbour(gui::kDownward, button(i + 1), true);
    // The two buttons continue the left column's downward path after its last key row.
    button(kLeftRows - 1)->SetNeighbour(gui::kDownward, m_reset.Get(), true);
    m_reset->SetNeighbour(gui::kDownward, m_revert.Get(), true);
    // Row i on the left leads to row i + kLeftRows on the right, so kRowCount must be at least
    // twice kLeftRows for the index to stay in range.
    for (int i = 0; i < kLeftRows; ++i) button(i)->SetNeighbour(gui::kRightward, button(i + kLeftRows), true);
    // Reset and revert have no counterpart on the right, so both lead to the last row there.
    m_reset->SetNeighbour(gui::kRightward, button(kRowCount - 1), true);
    m_revert->SetNeighbour(gui::kRightward, button(kRowCount - 1), false);
    RefreshTexts();
}

KeyboardWindow::~KeyboardWindow() = default;

// Saves every binding for Revert, then lays out the nested sizers before the window around them,
// and leaves the window hidden.
void KeyboardWindow::LoadSettings() {
    for (const auto& row : m_rows) row->KeepInput();
    for (const auto& sizer : m_sizers) gui::BoxSizer::Arrange(sizer->GetOrientation(), sizer.Get());
    gui::BoxSizer::Arrange(kVertical, this);
    SetVisible(false);
}

// Both commands run over all the rows. Reset loads the defaults, and revert loads the inputs saved
// by the last LoadSettings, whatever was captured or reset since then.
bool KeyboardWindow::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<KeyboardWindow, bool> kRows[] = {
        {"reset",
         [](KeyboardWindow& self) {
             for (const auto& row : self.m_rows) row->ResetToDefault();
             return true;
         }},
        {"revert",
         [](KeyboardWindow& self) {
             for (const auto& row : self.m_rows) row->Revert();
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return Window::OnCommand(command, value);
}

void KeyboardWindow::Paint(float frameTime) {
    gui::BoxSizer::Arrange(kVertical, this);
    PaintChildren(frameTime);
}

void KeyboardWindow::RefreshTexts() {
    m_reset->SetText(GuiText(kResetText));
    m_revert->SetText(GuiText(kRevertText));
    Window::RefreshTexts();
}

// Both columns have a topmost row, so the focus is tested against row 0 and row kLeftRows. The
// handler returns false even after navigating, so the base window receives the input as well.
bool KeyboardWindow::OnInput(std::string_view command) {
    // A row that does not take its input hands it on to the window.
    static constexpr v3d_FrmNamedRow<KeyboardWindow, bool, std::string_view> kRows[] = {
        {"frontend_vel_pos_y",
         [](KeyboardWindow& self, std::string_view input) {
             if (options::FocusIsOneOf({&self.GetRow(0).GetButton(), &self.GetRow(kLeftRows).GetButton()}))
                 self.Navigate(input);
             return false;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, command) && handled) return true;
    return Window::OnInput(command);
}

bool KeyboardWindow::FocusDefault() {
    return options::FocusAndWarp(&GetRow(0).GetButton());
}

// ---- Mouse window -----------------------------------------------------------------------------------

MouseWindow::MouseWindow() : m_mode(options::MakeButton(this, "mousemode")) {
    m_mode->SetAlign(gui::Align::kCentreX);
    // Row 0 holds the mode button and the later rows hold sliders, so a slider's index is one less
    // than its row. Row 3 gets caption text 100 and slider 2.
    for (int row = 0; row <= kSliderCount; ++row) {
        const auto at = static_cast<std::size_t>(row);
        m_captions[at] = options::MakeLabel();
        gui::Widget* control = m_mode.Get();
        if (row > 0) {
            auto* slider = new gui::MouseSensSlider(row - 1);
            slider->SetStyle(gui::Slider::kOptionStyle);
            slider->SetSize(kSliderSize);
            m_sliders[at - 1] = slider;
            control = slider;
        }
        m_rows[at] = options::MakeRow({m_captions[at].Get(), control});
        AddChild(m_rows[at].Get());
    }
    m_mode->SetNeighbour(gui::kDownward, m_sliders[0].Get(), true);
    m_mode->SetNeighbour(gui::kUpward, this, false);
    for (int i = 0; i + 1 < kSliderCount; ++i)
        m_sliders[static_cast<std::size_t>(i)]->SetNeighbour(gui::kDownward,
                                                             m_sliders[static_cast<std::size_t>(i + 1)].Get(), true);
    RefreshTexts();
}

MouseWindow::~MouseWindow() = default;

// The rows are arranged first because the column's layout depends on their sizes.
void MouseWindow::ArrangeRows() {
    for (const auto& row : m_rows) gui::BoxSizer::Arrange(kHorizontal, row.Get());
    gui::BoxSizer::Arrange(kVertical, this);
}

// Records the slider values and the mouse mode for Revert, and leaves the window arranged and
// hidden.
void MouseWindow::LoadSettings() {
    ArrangeRows();
    SetVisible(false);
    for (const auto& slider : m_sliders) slider->SaveValue();
    m_revertMode = base::Globals().prefs.mouseMode;
}

void MouseWindow::Revert() {
    // There are two modes, so a recorded value of 2 or more falls back to 0.
    base::Globals().prefs.mouseMode = m_revertMode >= 2 ? 0 : m_revertMode;
    for (const auto& slider : m_sliders) slider->RevertValue();
}

bool MouseWindow::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<MouseWindow, bool> kRows[] = {
        {"mousemode",
         [](MouseWindow&) {
             int& mode = base::Globals().prefs.mouseMode;
             // Steps through the modes and wraps: 0 becomes 1, and 1 becomes 0 because 1 + 1
             // reaches 2.
             mode = mode + 1 >= 2 ? 0 : mode + 1;
             base::Globals().optionsChanged = true;
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return Window::OnCommand(command, value);
}

// Takes the mode text from the preference, so neither the command nor Revert has to update the
// button. A mode other than 1 shows the first text.
void MouseWindow::Paint(float frameTime) {
    const int mode = base::Globals().prefs.mouseMode;
    m_mode->SetText(options::Text(kModeTexts[mode == 1 ? 1 : 0]));
    // The cursor row is hidden while the hardware mouse is on. This comes before the arranging
    // below, so the layout works with the row's current visibility.
    m_rows[kCursorRow]->SetVisible(!base::Globals().prefs.hardwareMouse);
    gui::BoxSizer::Arrange(kVertical, this);
    PaintChildren(frameTime);
}

void MouseWindow::RefreshTexts() {
    for (int row = 0; row <= kSliderCount; ++row)
        m_captions[static_cast<std::size_t>(row)]->SetText(GuiText(kMouseCaptions[row]));
    // Needs the new caption texts, and the rows are arranged afterwards to take up the common
    // width. The captions are listed by hand, so a change of kSliderCount has to be made here too.
    gui::EqualizeMinSize({m_captions[0].Get(), m_captions[1].Get(), m_captions[2].Get(), m_captions[3].Get(),
                          m_captions[4].Get(), m_captions[5].Get()},
                         10.0f, 0.0f);
    ArrangeRows();
    Window::RefreshTexts();
}

bool MouseWindow::OnInput(std::string_view command) {
    // A row that does not take its input hands it on to the window.
    static constexpr v3d_FrmNamedRow<MouseWindow, bool, std::string_view> kRows[] = {
        {"frontend_vel_pos_y",
         [](MouseWindow& self, std::string_view input) {
             // The mode button is the topmost control, so focus there is moved on by the window
             // itself. The base window still gets the input, since the result is false.
             if (self.m_mode->HasFocus()) self.Navigate(input);
             return false;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, command) && handled) return true;
    return Window::OnInput(command);
}

bool MouseWindow::FocusDefault() {
    return options::FocusAndWarp(m_mode.Get());
}

void MouseWindow::Show(bool shown) {
    // The next Paint sets the text again from the current mode.
    if (!shown) m_mode->ClearText();
    Window::Show(shown);
}

}  // namespace frontend
