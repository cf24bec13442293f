/// What the option screen's six windows share: the window contract that the screen calls, and the
/// builders of the controls they are made of (labels, arrows and label buttons in font type 1 of the
/// font manager, with their click command sent to the window).
///
/// The windows edit the live settings directly; every edit sets the options-changed flag of the game's
/// values, and the screen asks on leaving whether to keep them. A window keeps a revert copy of what it
/// edits, taken by `LoadSettings` at every opening of the screen. Main thread only.
#pragma once

#include <span>
#include <string_view>

#include "game/gui/button.h"
#include "game/gui/label.h"
#include "game/gui/window.h"

namespace prefs {
class Preference;
}  // namespace prefs

namespace frontend {

class OptionWindow : public gui::BoxSizer {
public:
    OptionWindow() : gui::BoxSizer(kVertical) {}

    /// Reads the current settings into the window's choices, keeps a revert copy of each, lays the
    /// window out and hides it.
    virtual void LoadSettings() = 0;
    /// Puts every setting back to the revert copy.
    virtual void Revert() = 0;
};

namespace options {

/// The colour of the hint texts and of unbound inputs.
inline constexpr std::uint32_t kHintColor = 0xFF71E2FFu;
/// The action button's text while its row captures an input.
inline constexpr std::uint32_t kCaptureColor = 0xFF38FAC3u;
inline constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
/// The alpha of a control that has nothing to do.
inline constexpr float kDimmed = 0.3f;

/// Interface texts of the messages the windows show.
inline constexpr int kOkText = 28;
inline constexpr int kApplyText = 89;
inline constexpr int kOnText = 133;
inline constexpr int kOffText = 132;
inline constexpr int kUnboundText = 161;
inline constexpr int kRestartText = 143;

/// A label in font type 1.
gui::Label* MakeLabel(int textAlign = gui::Align::kLeft);
/// A label button in font type 1, minimum 10 by 10 and maximum 300 by 300, sending the command.
gui::LabelButton* MakeButton(gui::Widget* target, const char* command);
/// An arrow (style 7 left, 8 right) sending the command.
gui::GfxButton* MakeArrow(gui::Widget* target, int style, const char* command);
/// A plain widget that only takes room.
gui::Widget* MakeSpacer(float width, float height);
/// A horizontal row holding the widgets in order.
gui::BoxSizer* MakeRow(std::initializer_list<gui::Widget*> widgets);

/// The preferences actor when it exists; the windows never make it (that would reset the settings).
prefs::Preference* FindPreferences() noexcept;

/// Interface text n as the windows paint it every frame: read once and kept until `ForgetTexts`, so
/// that painting allocates nothing from frame to frame. Empty outside 0 to 191.
const std::string& Text(int number);
/// The texts are read again from now on (a language change, a new text source).
void ForgetTexts();

/// Opens the message screen with the text and an "OK" button, no answer.
void ShowNotice(int textNumber);
/// `gui::EqualizeMinSize` over a list that is known only at run time.
void EqualizeMinSize(std::span<gui::Widget* const> widgets, float padX, float padY);
/// Focuses the widget and moves the pointer to it; false, as the windows' default focus answers.
bool FocusAndWarp(gui::Widget* widget);
/// Whether the focus is one of the widgets.
bool FocusIsOneOf(std::initializer_list<const gui::Widget*> widgets);

}  // namespace options

}  // namespace frontend
