/*
 * Edits the video settings in two ways. The aspect and the hardware mouse act at once on the
 * stored preferences, while resolution, antialiasing, vertical sync and the two qualities change
 * only the pending choice until Apply compares it with what is in force and carries out the
 * differences. LoadSettings takes the starting state that Revert later returns to, so it has to
 * run first. Paint reads the choice and the preferences anew each frame, and so the command
 * handlers set no texts themselves.
 */
#include "game/frontend/video_window.h"

#include <algorithm>
#include <cstdio>

#include "frm/actor/cmd_table.h"
#include "game/base/globals.h"
#include "game/frontend/screen_support.h"
#include "game/prefs/preference.h"

namespace frontend {

namespace {

// The two commands and the caption text of one arrow row.
struct ArrowCommands {
    const char* left;
    const char* right;
    /// 0 for none.
    int caption;
};
// The index is used as the Row value in OnCommand, so the order here must match that enumeration.
// The antialiasing row has no caption, since its value text is a whole phrase.
constexpr ArrowCommands kArrowCommands[VideoWindow::kArrowRows] = {
    {"wide_left", "wide_right", 175}, {"left", "right", 176},       {"aaleft", "aaright", 0},
    {"mipleft", "mipright", 108},     {"effleft", "effright", 107},
};
constexpr int kAspectTexts[] = {90, 131, 157, 156};
// Shared by both qualities: texture quality uses all four texts, effects quality only the first
// three.
constexpr int kQualityTexts[] = {116, 130, 110, 152};
constexpr int kTextureQualityTop = 3;
constexpr int kEffectsQualityTop = 2;
constexpr int kNoAntialiasingText = 88;
constexpr int kAntialiasingFormat = 87;
constexpr int kVsyncCaption = 154;
constexpr int kMouseCaption = 185;
// Characters without the terminator, hence the buffer of one more in SizeText.
constexpr std::size_t kResolutionLimit = 59;
constexpr std::size_t kAntialiasingLimit = 79;
constexpr const char* kError = "Error";

/// The aspect setting, clamped to the table, and the display told (as the preferences do).
void SetAspect(int aspect) {
    if (prefs::Preference* prefs = options::FindPreferences()) return prefs->SetAspect(aspect);
    // Without preferences the limit is kept here: a step right from 3 asks for 4 and stays at 3.
    base::Globals().prefs.aspect = std::clamp(aspect, 0, 3);
    prefs::Display().UpdateAspectRatio();
}

/// The place of the stored size in the list of modes; 0 without preferences, which list none.
int CurrentModeIndex() {
    prefs::Preference* prefs = options::FindPreferences();
    return prefs != nullptr ? prefs->GetDisplayModeIndex() : 0;
}

// An index outside the table takes the nearest end, so 7 in a table of four gives the last text.
// The table must not be empty, or the upper bound would lie below the lower one.
int TableText(std::span<const int> table, int index) {
    return table[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(table.size()) - 1))];
}

std::string SizeText(int width, int height) {
    char text[kResolutionLimit + 1];
    std::snprintf(text, sizeof text, "%d x %d", width, height);
    return text;
}

}  // namespace

VideoWindow::VideoWindow()
    : m_vsyncCaption(options::MakeLabel()),
      m_vsync(options::MakeButton(this, "vsync")),
      m_mouseCaption(options::MakeLabel()),
      m_mouse(options::MakeButton(this, "hwmouse")),
      m_apply(options::MakeButton(this, "apply")) {
    for (int i = 0; i < kArrowRows; ++i) {
        const auto at = static_cast<std::size_t>(i);
        ArrowRow& row = m_arrows[at];
        row.left = options::MakeArrow(this, 7, kArrowCommands[i].left);
        row.right = options::MakeArrow(this, 8, kArrowCommands[i].right);
        m_values[at] = options::MakeLabel();
        m_values[at]->SetAlign(gui::Align::kCentreY);
        if (kArrowCommands[i].caption != 0) {
            m_captions[at] = options::MakeLabel();
            m_captions[at]->SetAlign(gui::Align::kCentreY);
            AddChild(options::MakeRow({row.left.Get(), row.right.Get(), m_captions[at].Get(), m_values[at].Get()}));
        } else {
            // The caption slot of this row stays null, which RefreshTexts has to test.
            AddChild(options::MakeRow({row.left.Get(), row.right.Get(), m_values[at].Get()}));
        }
    }
    m_vsyncCaption->SetAlign(gui::Align::kCentreY);
    m_vsync->SetAlign(gui::Align::kCentreX);
    AddChild(options::MakeRow({m_vsyncCaption.Get(), m_vsync.Get()}));
    m_mouseCaption->SetAlign(gui::Align::kCentreY);
    m_mouse->SetAlign(gui::Align::kCentreX);
    AddChild(options::MakeRow({m_mouseCaption.Get(), m_mouse.Get()}));
    AddChild(m_apply.Get());
    LinkNeighbours();
    // Comes last because it writes to labels and buttons that must all exist by now.
    RefreshTexts();
}

VideoWindow::~VideoWindow() = default;

// Joins the arrows into a left and a right column that both end at the vertical sync button, from
// where a single column leads down to Apply.
void VideoWindow::LinkNeighbours() {
    for (int i = 0; i < kArrowRows; ++i) {
        ArrowRow& row = m_arrows[static_cast<std::size_t>(i)];
        row.left->SetNeighbour(gui::kRightward, row.right.Get(), true);
        if (i + 1 < kArrowRows) {
            ArrowRow& next = m_arrows[static_cast<std::size_t>(i + 1)];
            row.left->SetNeighbour(gui::kDownward, next.left.Get(), true);
            row.right->SetNeighbour(gui::kDownward, next.right.Get(), true);
        }
    }
    ArrowRow& effects = m_arrows[kEffectsQuality];
    effects.left->SetNeighbour(gui::kDownward, m_vsync.Get(), true);
    effects.right->SetNeighbour(gui::kDownward, m_vsync.Get(), false);
    m_vsync->SetNeighbour(gui::kDownward, m_mouse.Get(), true);
    m_mouse->SetNeighbour(gui::kDownward, m_apply.Get(), true);
    m_arrows[kAspect].left->SetNeighbour(gui::kUpward, this, true);
    m_arrows[kAspect].right->SetNeighbour(gui::kUpward, this, false);
}

// The span only views the list held by the preferences, so callers fetch it again instead of
// keeping it. Without preferences it is empty.
std::span<const v3d_CDrvGfxEnumEntry> VideoWindow::Modes() {
    prefs::Preference* prefs = options::FindPreferences();
    return prefs != nullptr ? prefs->GetDisplayModes() : std::span<const v3d_CDrvGfxEnumEntry>{};
}

// Null when the choice is not in the list, as with a stored size that no mode matches or an empty
// list; callers must test for it. The pointer leads into the preferences' list and is not owned.
const v3d_CDrvGfxEnumEntry* VideoWindow::ChosenMode() const {
    const auto modes = Modes();
    if (m_chosen.mode < 0 || m_chosen.mode >= static_cast<int>(modes.size())) return nullptr;
    return &modes[static_cast<std::size_t>(m_chosen.mode)];
}

// The state in force, in the same form as the pending choice, so the two can be compared directly.
// The qualities are held to the ranges that Step allows. The aspect is missing because it never
// waits for Apply.
VideoWindow::Choices VideoWindow::Applied() {
    const base::PreferenceValues& prefs = base::Globals().prefs;
    return {CurrentModeIndex(), std::clamp(prefs.textureQuality, 0, kTextureQualityTop),
            std::clamp(prefs.effectsQuality, 0, kEffectsQualityTop), prefs.multisample, prefs.verticalSync};
}

void VideoWindow::LoadSettings() {
    m_chosen = Applied();
    // The choice and the state to return to start out equal; the aspect is kept apart because it
    // is not part of the choices.
    m_revert = m_chosen;
    m_revertAspect = base::Globals().prefs.aspect;
    gui::BoxSizer::Arrange(kVertical, this);
    SetVisible(false);
}

// Moves one row by -1 or 1. The ends do not wrap round: in a list of 10 modes, a step right from 9
// stays at 9.
void VideoWindow::Step(Row row, int direction) {
    switch (row) {
        case kAspect:
            SetAspect(base::Globals().prefs.aspect + direction);
            base::Globals().optionsChanged = true;
            (direction < 0 ? m_arrows[kAspect].left : m_arrows[kAspect].right)->WarpCursor();
            return;
        case kResolution: {
            const int count = static_cast<int>(Modes().size());
            // With no modes the clamp below would get an upper bound of -1, under its lower bound
            // of 0.
            if (count == 0) return;
            // From an unlisted size, left steps to the last mode and right to the first.
            if (m_chosen.mode < 0 || m_chosen.mode >= count)
                m_chosen.mode = direction < 0 ? count - 1 : 0;
            else
                m_chosen.mode = std::clamp(m_chosen.mode + direction, 0, count - 1);
            return;
        }
        case kAntialiasing: {
            const v3d_CDrvGfxEnumEntry* mode = ChosenMode();
            // An unlisted mode has no known limit, so the current level serves as the top and can
            // then only be lowered.
            const int top = mode != nullptr ? mode->multisampleLevels : m_chosen.multisample;
            const int next = m_chosen.multisample + direction;
            if (next >= 0 && next <= top) m_chosen.multisample = next;
            return;
        }
        case kTextureQuality:
            m_chosen.textureQuality = std::clamp(m_chosen.textureQuality + direction, 0, kTextureQualityTop);
            return;
        case kEffectsQuality:
            m_chosen.effectsQuality = std::clamp(m_chosen.effectsQuality + direction, 0, kEffectsQualityTop);
            return;
        default: return;
    }
}

// Puts the pending choice into force, the display mode first. If that is refused, the method ends
// with a message before either quality is touched, and the choice stays as the player set it.
void VideoWindow::Apply() {
    base::PreferenceValues& prefs = base::Globals().prefs;
    // The aspect and the qualities do not count here, so changing only those causes no mode
    // switch.
    const bool modeChanged = m_chosen.mode != CurrentModeIndex() || prefs.multisample != m_chosen.multisample ||
                             prefs.verticalSync != m_chosen.verticalSync;
    // Only a listed mode can be switched to.
    if (modeChanged && ChosenMode() != nullptr &&
        !options::FindPreferences()->ApplyDisplayMode(m_chosen.mode, m_chosen.multisample, m_chosen.verticalSync)) {
        return options::ShowNotice(kRefusedText);
    }
    base::Globals().optionsChanged = true;
    if (m_chosen.textureQuality != prefs.textureQuality) {
        // Preferences, when present, carry out the change; otherwise just the value is stored.
        if (prefs::Preference* preferences = options::FindPreferences())
            preferences->SetTextureQuality(m_chosen.textureQuality);
        else
            prefs.textureQuality = m_chosen.textureQuality;
    }
    if (m_chosen.effectsQuality != prefs.effectsQuality) {
        // Only stored here, and the message tells the player that a restart is needed.
        prefs.effectsQuality = m_chosen.effectsQuality;
        options::ShowNotice(options::kRestartText);
    }
}

// Turns a command into a step or a toggle; the arrow table is searched first, and a command found
// in neither table goes to the window. The value is used only there.
bool VideoWindow::OnCommand(std::string_view command, int value) {
    for (int i = 0; i < kArrowRows; ++i) {
        if (command == kArrowCommands[i].left || command == kArrowCommands[i].right) {
            Step(static_cast<Row>(i), command == kArrowCommands[i].left ? -1 : 1);
            return true;
        }
    }
    static constexpr struct {
        std::string_view command;
        void (*run)(VideoWindow&);
    } kRows[] = {
        {"vsync", [](VideoWindow& w) { w.m_chosen.verticalSync = !w.m_chosen.verticalSync; }},
        {"hwmouse",
         [](VideoWindow& w) {
             // Written straight to the preferences, so Apply has no part in it and the button does
             // not light up for it.
             base::Globals().prefs.hardwareMouse = !base::Globals().prefs.hardwareMouse;
             w.m_mouse->WarpCursor();
         }},
        {"apply", [](VideoWindow& w) { w.Apply(); }},
        {"fullscreen", [](VideoWindow&) {}},
    };
    for (const auto& row : kRows) {
        if (command == row.command) {
            row.run(*this);
            return true;
        }
    }
    return Window::OnCommand(command, value);
}

// Restores the aspect in any case, then sends the loaded choice through the apply command, so a
// mode switch or a message can follow as with the button.
void VideoWindow::Revert() {
    SetAspect(m_revertAspect);
    // Also when a change was applied and then stepped back: what is in force counts.
    if (m_chosen == m_revert && Applied() == m_revert) return;
    m_chosen = m_revert;
    OnCommand("apply", 0);
}

void VideoWindow::Paint(float frameTime) {
    const auto modes = Modes();
    const base::PreferenceValues& prefs = base::Globals().prefs;
    const v3d_CDrvGfxEnumEntry* mode = ChosenMode();
    if (modes.empty()) {
        m_values[kResolution]->SetText(kError);
        m_values[kAntialiasing]->SetText(kError);
        // No real size or level is -1, so the texts are written again as soon as modes are listed.
        m_shownWidth = m_shownHeight = m_shownLevel = -1;
    } else {
        // A mode is listed only by the preferences, so they exist here.
        const prefs::Preference& preferences = *options::FindPreferences();
        // A size outside the list is shown from the preferences.
        const int width = mode != nullptr ? mode->width : preferences.GetWidth();
        const int height = mode != nullptr ? mode->height : preferences.GetHeight();
        // Formatted again only when what is shown changes.
        if (width != m_shownWidth || height != m_shownHeight) {
            m_values[kResolution]->SetText(SizeText(width, height));
            m_shownWidth = width;
            m_shownHeight = height;
        }
        // Must come before the level is compared and shown. Moving from a mode with 4 levels to
        // one with 2 lowers a choice of 4 to 2, and going back does not raise it again.
        if (mode != nullptr && m_chosen.multisample > mode->multisampleLevels)
            m_chosen.multisample = mode->multisampleLevels;
        if (m_chosen.multisample != m_shownLevel) {
            m_values[kAntialiasing]->SetText(
                m_chosen.multisample == 0
                    ? options::Text(kNoAntialiasingText)
                    : FormatGuiNumber(options::Text(kAntialiasingFormat), m_chosen.multisample, kAntialiasingLimit));
            m_shownLevel = m_chosen.multisample;
        }
    }
    m_values[kAspect]->SetText(options::Text(TableText(kAspectTexts, prefs.aspect)));
    m_values[kTextureQuality]->SetText(options::Text(TableText(kQualityTexts, m_chosen.textureQuality)));
    m_values[kEffectsQuality]->SetText(options::Text(TableText(kQualityTexts, m_chosen.effectsQuality)));
    m_vsync->SetText(options::Text(m_chosen.verticalSync ? options::kOnText : options::kOffText));
    m_mouse->SetText(options::Text(prefs.hardwareMouse ? options::kOnText : options::kOffText));
    // Dimmed while there is nothing to apply. This changes only the look, and it is read after the
    // level was limited above.
    m_apply->SetAlpha(m_chosen == Applied() ? options::kDimmed : 1.0f);
    // Follows the texts, so the rows are arranged around what is about to be drawn.
    gui::BoxSizer::Arrange(kVertical, this);
    PaintChildren(frameTime);
}

void VideoWindow::RefreshTexts() {
    for (int i = 0; i < kArrowRows; ++i) {
        if (m_captions[static_cast<std::size_t>(i)])
            m_captions[static_cast<std::size_t>(i)]->SetText(GuiText(kArrowCommands[i].caption));
    }
    m_vsyncCaption->SetText(GuiText(kVsyncCaption));
    m_mouseCaption->SetText(GuiText(kMouseCaption));
    m_apply->SetText(GuiText(options::kApplyText));
    // The antialiasing text comes from the text table, so it must be made again. The resolution is
    // only digits and can stay; the other values are set on each paint.
    m_shownLevel = -1;
    Window::RefreshTexts();
}

bool VideoWindow::OnInput(std::string_view command) {
    // A row that does not take its input hands it on to the window.
    static constexpr v3d_FrmNamedRow<VideoWindow, bool, std::string_view> kRows[] = {
        {"frontend_vel_pos_y",
         [](VideoWindow& self, std::string_view input) {
             if (options::FocusIsOneOf({self.m_arrows[kAspect].left.Get(), self.m_arrows[kAspect].right.Get()}))
                 self.Navigate(input);
             // Returning false lets the window handle the input as well, even after the
             // navigation.
             return false;
         }},
    };
    bool handled = false;
    // The handled test matters: a row that matched but returned false still falls through to the
    // window.
    if (v3d_FrmRunNamed(kRows, *this, command, handled, command) && handled) return true;
    return Window::OnInput(command);
}

bool VideoWindow::FocusDefault() {
    return options::FocusAndWarp(m_arrows[kAspect].left.Get());
}

void VideoWindow::Show(bool shown) {
    if (!shown) {
        for (const auto& value : m_values) value->ClearText();
        // The labels are now empty, so the remembered values must go too; otherwise Paint would
        // find nothing changed and leave them blank when the window is shown again.
        m_shownWidth = m_shownHeight = m_shownLevel = -1;
        m_vsync->ClearText();
        m_mouse->ClearText();
    }
    Window::Show(shown);
}

}  // namespace frontend
