/*
 * Lets the player bind the pad's sticks and buttons, one PadSetup row for each control in
 * kPadRows. A click starts a capture in the input converter, and the row's Paint then moves it on
 * frame by frame until the row is idle again. While it runs, the row writes its prompt to the
 * window's one hint label and publishes its marker point and a capture flag in the shared option
 * values, from which JoyHelp draws the blinking marker. LoadSettings has to run before Revert,
 * because it takes the copies that Revert writes back.
 */
#include "game/frontend/pad_window.h"

#include <cmath>

#include "frm/actor/cmd_table.h"
#include "game/base/globals.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/screen_support.h"
#include "game/gui/font_mgr.h"

using input::CmdConverter;

namespace frontend {

namespace {

constexpr int kPadDevice = 1;
constexpr int kButtonPrompt = 158;
constexpr int kFirstAxisPrompt = 159;
constexpr int kCentrePrompt = 139;
constexpr int kSecondAxisPrompt = 160;
constexpr int kResetText = 102;
constexpr int kRevertText = 98;
constexpr int kTestButtonText = 146;
constexpr const char* kTestState = "test_joypad";
constexpr float kHintHeight = 50.0f;
constexpr float kRowPad = 30.0f;
constexpr float kBlinkRestart = 100.0f;
constexpr gui::Vec2 kHelpSize{80.0f, 80.0f};
constexpr gui::Vec2 kMarkerSize{32.0f, 32.0f};

struct PadRow {
    const char* first;
    /// Null for a button row.
    const char* second;
    // The text on the row's button. It differs from the named text just in the last row, 135
    // against 150.
    int button;
    /// The text the prompt names.
    int named;
    // The marker's point as fractions of the picture's width and height: 0.38 and 0.4 on an 80 by
    // 80 picture give (30.4, 32).
    float helpX;
    float helpY;
};
// The index into this table is also the index into m_rows and decides the column: 0 to 6 go left,
// 7 to 13 right. Moving an entry therefore moves its row on the screen and changes its neighbours.
constexpr PadRow kPadRows[PadWindow::kRowCount] = {
    {"pad_move_axis_x", "pad_move_axis_y", 127, 127, 0.38f, 0.4f},
    {"pad_camera_axis_x", "pad_camera_axis_y", 96, 96, 0.65f, 0.4f},
    {"nav_pad_axis_x", "nav_pad_axis_y", 101, 101, 0.23f, 0.27f},
    {"pad_action_1", nullptr, 83, 83, 0.81f, 0.35f},
    {"pad_action_2", nullptr, 84, 84, 0.72f, 0.27f},
    {"pad_action_3", nullptr, 85, 85, 0.81f, 0.2f},
    {"pad_action_4", nullptr, 86, 86, 0.89f, 0.27f},
    {"pad_system_2", nullptr, 148, 148, 0.45f, 0.26f},
    {"pad_toggle_focus", nullptr, 147, 147, 0.38f, 0.4f},
    {"pad_focus_next", nullptr, 129, 129, 0.81f, 0.07f},
    {"pad_focus_prev", nullptr, 137, 137, 0.23f, 0.07f},
    {"pad_sneak", nullptr, 142, 142, 0.23f, 0.07f},
    {"toggle_mob_pad", nullptr, 149, 149, 0.65f, 0.4f},
    {"pad_system_1", nullptr, 135, 150, 0.58f, 0.26f},
};

CmdConverter& Converter() {
    return *CmdConverter::GetInstance();
}

FrontEndValues::Options& Shared() {
    return FrontEndShared().options;
}

/// An input's name as the row shows it: without "ctrl_" and "Pad ", "_" as a blank.
std::string ShownInput(std::string_view input) {
    std::string text(input);
    // The order of the three steps matters: "ctrl_" can be found only while the underscores are
    // still there, and "Pad " only once they are blanks. For example "ctrl_Pad_A" becomes "Pad_A",
    // then "Pad A", then "A".
    for (std::size_t at; (at = text.find("ctrl_")) != std::string::npos;) text.erase(at, 5);
    for (char& c : text)
        if (c == '_') c = ' ';
    for (std::size_t at; (at = text.find("Pad ")) != std::string::npos;) text.erase(at, 4);
    return text;
}

// Unlike options::MakeButton, this caps the height at 40 instead of 300.
gui::LabelButton* MakeWindowButton(gui::Widget* target, const char* command) {
    auto* button = new gui::LabelButton(gui::GetFontOfType(1), {10.0f, 10.0f}, {300.0f, 40.0f});
    button->command = command;
    button->target = target;
    return button;
}

}  // namespace

// ---- Pad set-up row ---------------------------------------------------------------------------------

PadSetup::PadSetup(const char* first, const char* second, gui::Label* hint)
    : gui::BoxSizer(kHorizontal),
      m_button(options::MakeButton(this, "button")),
      m_keyLabel(options::MakeLabel(gui::Align::kCentreX | gui::Align::kCentreY)),
      m_hasSecond(second != nullptr),
      m_hint(hint) {
    SetMarginSides(0);
    // The entries are held by eyes and may go away later, so each use has to test them for null
    // again, even if they were found here.
    m_first = Converter().FindCommandEntry(v3d_CUtilStr(first));
    if (second != nullptr) m_second = Converter().FindCommandEntry(v3d_CUtilStr(second));
    AddChild(m_button.Get());
    AddChild(m_keyLabel.Get());
    if (m_hasSecond) {
        m_stick = new StickWidget(m_first.Get(), m_second.Get());
        AddChild(m_stick.Get());
    }
}

PadSetup::~PadSetup() = default;

bool PadSetup::IsKnown() const noexcept {
    return m_first && (!m_hasSecond || m_second);
}

// Prompt i belongs to phase i + 1: index 0 to kFirst, 1 to kCentre, 2 to kSecond. Button rows pass
// the last two empty, as they never reach those phases.
void PadSetup::SetPrompts(std::string first, std::string centre, std::string second) {
    m_prompts = {std::move(first), std::move(centre), std::move(second)};
}

void PadSetup::SetHint(std::string_view text) {
    if (gui::Label* hint = m_hint.Get()) hint->SetText(text);
}

bool PadSetup::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<PadSetup, bool, int> kRows[] = {
        {"button",
         [](PadSetup& self, int) {
             if (!self.IsKnown()) return true;
             // Set when the capture begins, not when an input has been bound.
             base::Globals().optionsChanged = true;
             self.m_phase = kFirst;
             // The last argument is true for a stick row, here as for its second axis in
             // StepCapture, and false for a button row.
             Converter().BeginCapture(self.m_first.Get(), kPadDevice, self.m_hasSecond);
             self.SetHint(self.m_prompts[0]);
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, value)) return handled;
    return Window::OnCommand(command, value);
}

// Runs one frame of a capture. A button row goes from kFirst straight to kIdle; a stick row goes
// through kFirst, kCentre and kSecond to kIdle. The marker point and the capture flag are written
// again each frame, and each way back to kIdle clears the flag and the hint.
void PadSetup::StepCapture() {
    FrontEndValues::Options& shared = Shared();
    shared.helpX = m_helpX;
    shared.helpY = m_helpY;
    shared.padCapture = true;
    LimitPointerTo(*this);
    m_button->GetLabel().SetColor(options::kCaptureColor);
    CmdConverter::InputEntry* first = m_first.Get();
    CmdConverter::InputEntry* second = m_second.Get();
    // A binding that went away ends the capture.
    if (first == nullptr || (m_hasSecond && second == nullptr)) {
        m_phase = kIdle;
        shared.padCapture = false;
        return SetHint({});
    }
    // Tested before the end of a capture is looked at, so a row that enters kCentre below waits at
    // least until the next paint. The new capture has to start together with the change to
    // kSecond, or the test below would find no capture running and end the row at once. The sign
    // of the deflection does not matter: -0.08 goes on, -0.35 keeps waiting.
    if (m_phase == kCentre && std::fabs(first->value) < kCentred) {
        SetHint(m_prompts[2]);
        Converter().BeginCapture(second, kPadDevice, true);
        m_phase = kSecond;
    }
    // Only asks whether the converter is still capturing, not whether it bound anything. In
    // kCentre no capture runs and neither branch applies, so the row simply waits.
    if (!Converter().IsCapturing()) {
        if (m_phase == kFirst && m_hasSecond) {
            SetHint(m_prompts[1]);
            m_phase = kCentre;
        } else if (m_phase == kSecond || m_phase == kFirst) {
            SetHint({});
            m_phase = kIdle;
            shared.padCapture = false;
        }
    }
    // While an axis is being captured its binding is not settled yet, so the tilt comes from the
    // size of the capture leader's last value, or 0 without a leader. A last value of 0.6 or -0.6
    // shows as (-0.6, 0) in kFirst and as (0, -0.6) in kSecond. In kCentre the first axis is
    // bound, and its own signed value is shown.
    if (StickWidget* stick = m_stick.Get(); stick != nullptr && m_phase != kIdle) {
        const CmdConverter::Entry* leader = Converter().GetCaptureLeader();
        const float v = leader != nullptr ? std::fabs(leader->last) : 0.0f;
        stick->SetPhase(m_phase);
        if (m_phase == kFirst) stick->SetDeflections(-v, 0.0f);
        if (m_phase == kCentre) stick->SetDeflections(first->value, 0.0f);
        if (m_phase == kSecond) stick->SetDeflections(0.0f, -v);
    }
}

// A stick row counts as bound only when both of its axes have an input. Once bound it shows no
// text, since the stick widget stands beside the label.
void PadSetup::UpdateKeyLabel() {
    const CmdConverter::InputEntry* first = m_first.Get();
    const CmdConverter::InputEntry* second = m_second.Get();
    const bool bound = first != nullptr && !first->input.IsEmpty() &&
                       (!m_hasSecond || (second != nullptr && !second->input.IsEmpty()));
    if (!bound) {
        m_keyLabel->SetColor(options::kHintColor);
        m_keyLabel->SetText(options::Text(options::kUnboundText));
        // Forgetting the shown input matters when the same input is bound again later: it would
        // otherwise match, and the label would keep the unbound text.
        m_shownInput = v3d_CUtilStr();
        return;
    }
    if (m_hasSecond) {
        m_keyLabel->SetColor(options::kWhite);
        m_keyLabel->SetText({});
        return;
    }
    m_keyLabel->SetColor(first->pressed ? kHeldColor : options::kWhite);
    // Written again only when the binding changed.
    if (first->input == m_shownInput && !m_keyLabel->GetText().empty()) return;
    m_shownInput = first->input;
    m_keyLabel->SetText(ShownInput(first->input.View()));
}

// The capture moves on only here, so it stands still while the row is not painted. The second test
// is deliberately not an else: when StepCapture ends the capture, the button's colour and the
// stick go back to idle in the same frame. Arranging comes after the key label, whose new text can
// change its size.
void PadSetup::Paint(float frameTime) {
    if (m_phase != kIdle) StepCapture();
    if (m_phase == kIdle) {
        m_button->GetLabel().SetColor(options::kWhite);
        if (StickWidget* stick = m_stick.Get()) {
            stick->SetPhase(kIdle);
            stick->UseIdleDeflections();
        }
    }
    UpdateKeyLabel();
    gui::BoxSizer::Arrange(kHorizontal, this);
    PaintChildren(frameTime);
}

// The button is laid out first because its height sets both sides of the stick: a button 30 high
// gives a 30 by 30 stick.
void PadSetup::Layout() {
    if (StickWidget* stick = m_stick.Get()) {
        m_button->Layout();
        const float side = m_button->GetSize().y;
        stick->SetSize({side, side});
    }
    BoxSizer::Layout();
}

// An unknown row is left alone. A known one sets the changed flag even if it already has its
// default input. The loop's null test is for button rows, which have no second entry.
void PadSetup::ResetToDefault() {
    if (!IsKnown()) return;
    base::Globals().optionsChanged = true;
    for (CmdConverter::InputEntry* entry : {m_first.Get(), m_second.Get()})
        if (entry != nullptr) Converter().SetEntryInput(entry, entry->defaultInput, false);
}

// Takes the copies that Revert writes back. Before the first call they are empty with the flip
// off, so a Revert that came earlier would write just that into the bindings.
void PadSetup::LoadSettings() {
    if (const CmdConverter::InputEntry* first = m_first.Get()) m_keptFirst = {first->input, first->flip};
    if (const CmdConverter::InputEntry* second = m_second.Get()) m_keptSecond = {second->input, second->flip};
}

// Sets the changed flag like any other edit, because the window's own revert button comes here
// too; the screen's RevertAll clears the flag again.
void PadSetup::Revert() {
    if (!IsKnown()) return;
    base::Globals().optionsChanged = true;
    if (CmdConverter::InputEntry* first = m_first.Get())
        Converter().SetEntryInput(first, m_keptFirst.input, m_keptFirst.flip);
    if (CmdConverter::InputEntry* second = m_second.Get())
        Converter().SetEntryInput(second, m_keptSecond.input, m_keptSecond.flip);
}

void PadSetup::Show(bool shown) {
    if (StickWidget* stick = m_stick.Get()) stick->Show(shown);
    // The shown input is not forgotten here. UpdateKeyLabel also tests for an empty text, which is
    // what brings the name back at the next paint.
    if (!shown) m_keyLabel->ClearText();
    Window::Show(shown);
}

bool PadSetup::FocusDefault() {
    return options::FocusAndWarp(m_button.Get());
}

// ---- Pad picture ------------------------------------------------------------------------------------

JoyHelp::JoyHelp()
    : m_picture(new gui::Tex({0.0f, 0.0f}, gui::GetSharedTex(gui::SharedTex::kJoypad), kHelpSize)),
      m_marker(new gui::Tex({0.0f, 0.0f}, gui::GetSharedTex(gui::SharedTex::kPointpad), kMarkerSize)) {
    m_picture->SetParent(this);
    m_marker->SetParent(this);
    m_marker->SetColor(options::kHintColor);
    m_marker->SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
    SetEnabled(false);
}

JoyHelp::~JoyHelp() = default;

// Only the picture grows with the widget. The marker keeps its own size, and its place is worked
// out from m_size at each paint.
void JoyHelp::SetSize(gui::Vec2 size) {
    m_picture->SetSize(size);
    Widget::SetSize(size);
}

void JoyHelp::Paint(float frameTime) {
    m_timer += frameTime;
    if (m_timer > kBlinkRestart) m_timer = 0.0f;
    m_picture->Paint(frameTime);
    const FrontEndValues::Options& shared = Shared();
    // The marker is on while the truncated sum is odd: a timer of 0.4 gives 1 and shows it, 1.4
    // gives 2 and hides it. The timer also runs without a capture, so the first blink can start in
    // either half. The restart just past 100 causes no jump, as 100.01 and 0 both fall in a shown
    // half.
    m_markerShown = shared.padCapture && static_cast<int>(m_timer + 1.0f) % 2 == 1;
    if (m_markerShown) {
        m_marker->SetPos({shared.helpX * m_size.x, shared.helpY * m_size.y});
        m_marker->Paint(frameTime);
    }
}

// ---- Pad window -------------------------------------------------------------------------------------

PadWindow::PadWindow()
    : m_hint(options::MakeLabel()),
      m_reset(MakeWindowButton(this, "reset")),
      m_revert(MakeWindowButton(this, "revert")),
      m_test(MakeWindowButton(this, "test")),
      m_help(new JoyHelp()) {
    m_hint->SetColor(options::kHintColor);
    m_help->SetSize(kHelpSize);
    for (int i = 0; i < kRowCount; ++i)
        m_rows[static_cast<std::size_t>(i)] = new PadSetup(kPadRows[i].first, kPadRows[i].second, m_hint.Get());
    auto* pair = options::MakeRow({m_reset.Get(), m_revert.Get()});
    auto* buttons = new gui::BoxSizer(kVertical);
    buttons->AddChild(pair);
    buttons->AddChild(m_test.Get());
    buttons->AddChild(m_hint.Get());
    auto* top = options::MakeRow({buttons, m_help.Get()});
    auto* left = new gui::BoxSizer(kVertical);
    auto* right = new gui::BoxSizer(kVertical);
    for (int i = 0; i < kRowCount; ++i)
        (i < kLeftRows ? left : right)->AddChild(m_rows[static_cast<std::size_t>(i)].Get());
    auto* columns = options::MakeRow({left, right});
    AddChild(top);
    AddChild(columns);
    // The positions are fixed: Layout reads 0, 2, 3 and 4 by number, and ArrangeRows needs each
    // sizer to come before the one that holds it.
    m_sizers = {pair, buttons, top, left, right, columns};
    const auto button = [this](int i) { return &GetRow(i).GetButton(); };
    m_reset->SetNeighbour(gui::kRightward, m_revert.Get(), true);
    m_reset->SetNeighbour(gui::kDownward, m_test.Get(), true);
    m_revert->SetNeighbour(gui::kDownward, m_test.Get(), false);
    m_test->SetNeighbour(gui::kDownward, button(0), true);
    button(kLeftRows)->SetNeighbour(gui::kUpward, m_test.Get(), false);
    // The links run down each column and stop at its last row, 6 and 13; the loop after them joins
    // row i to row i + 7, for example 2 to 9.
    for (int i = 0; i + 1 < kLeftRows; ++i) button(i)->SetNeighbour(gui::kDownward, button(i + 1), true);
    for (int i = kLeftRows; i + 1 < kRowCount; ++i) button(i)->SetNeighbour(gui::kDownward, button(i + 1), true);
    for (int i = 0; i < kLeftRows; ++i) button(i)->SetNeighbour(gui::kRightward, button(i + kLeftRows), true);
    // Has to come last, as it writes to the rows and arranges the sizers stored above.
    RefreshTexts();
}

PadWindow::~PadWindow() = default;

void PadWindow::LoadSettings() {
    for (int i = 0; i < kRowCount; ++i) {
        PadSetup& row = GetRow(i);
        // The constructor does not pass the marker point on, so a row has (0, 0) until the first
        // load.
        row.SetHelpPoint(kPadRows[i].helpX, kPadRows[i].helpY);
        row.LoadSettings();
    }
    RefreshTexts();
    SetVisible(false);
}

void PadWindow::ArrangeRows() {
    for (const auto& sizer : m_sizers) gui::BoxSizer::Arrange(sizer->GetOrientation(), sizer.Get());
    gui::BoxSizer::Arrange(kVertical, this);
}

void PadWindow::RefreshTexts() {
    m_test->SetText(GuiText(kTestButtonText));
    m_reset->SetText(GuiText(kResetText));
    m_revert->SetText(GuiText(kRevertText));
    for (int i = 0; i < kRowCount; ++i) {
        const PadRow& padRow = kPadRows[i];
        PadSetup& row = GetRow(i);
        row.GetButton().SetText(GuiText(padRow.button));
        const std::string named = GuiText(padRow.named);
        if (padRow.second != nullptr) {
            row.SetPrompts(FormatGuiText(GuiText(kFirstAxisPrompt), named), GuiText(kCentrePrompt),
                           FormatGuiText(GuiText(kSecondAxisPrompt), named));
        } else {
            row.SetPrompts(FormatGuiText(GuiText(kButtonPrompt), named), {}, {});
        }
    }
    // Follows the new texts, which decide the natural sizes, and precedes the arranging that uses
    // the result. Only the left column, rows 0 to 6, is made equal, at its widest row plus 30.
    gui::EqualizeMinSize({&GetRow(0), &GetRow(1), &GetRow(2), &GetRow(3), &GetRow(4), &GetRow(5), &GetRow(6)}, kRowPad,
                         0.0f);
    ArrangeRows();
    Window::RefreshTexts();
}

// Pins the hint to the width of the reset and revert pair and a height of 50, so that a longer or
// empty prompt does not shift the controls around it. Each column gets at least half the width of
// the top part: 500 gives 250 each. The sizes read here are those of the last arranging.
void PadWindow::Layout() {
    const gui::Vec2 hint{m_sizers[0]->GetSize().x, kHintHeight};
    m_hint->SetMinSize(hint);
    m_hint->SetMaxSize(hint);
    const gui::Vec2 top = m_sizers[2]->GetSize();
    m_sizers[3]->SetMinSize({top.x / 2.0f, top.y});
    m_sizers[4]->SetMinSize({top.x / 2.0f, top.y});
    BoxSizer::Layout();
}

// Arranges before the rows paint, so a key label that a row changes while painting reaches the
// window's arrangement one frame later.
void PadWindow::Paint(float frameTime) {
    ArrangeRows();
    PaintChildren(frameTime);
}

bool PadWindow::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<PadWindow, bool> kRows[] = {
        {"test",
         [](PadWindow& self) {
             // The test mode is an input state plus a hint text; "end_joypad_test" in OnInput
             // takes both back.
             Converter().ActivateState(v3d_CUtilStr(kTestState));
             self.m_hint->SetText(GuiText(kTestText));
             return true;
         }},
        {"reset",
         [](PadWindow& self) {
             for (const auto& row : self.m_rows) row->ResetToDefault();
             return true;
         }},
        {"revert",
         [](PadWindow& self) {
             for (const auto& row : self.m_rows) row->Revert();
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return Window::OnCommand(command, value);
}

bool PadWindow::OnInput(std::string_view command) {
    // A row that does not take its input hands it on to the window.
    static constexpr v3d_FrmNamedRow<PadWindow, bool, std::string_view> kRows[] = {
        {"end_joypad_test",
         [](PadWindow& self, std::string_view) {
             Converter().DeactivateState(v3d_CUtilStr(kTestState));
             self.m_hint->SetText({});
             return true;
         }},
        {"frontend_vel_pos_y",
         [](PadWindow& self, std::string_view input) {
             // Steps only while reset or revert has the focus, and answers false even then, so the
             // input still reaches Window::OnInput.
             if (options::FocusIsOneOf({self.m_reset.Get(), self.m_revert.Get()})) self.Navigate(input);
             return false;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, command) && handled) return true;
    return Window::OnInput(command);
}

bool PadWindow::FocusDefault() {
    return options::FocusAndWarp(m_reset.Get());
}

}  // namespace frontend
