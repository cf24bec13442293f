/*
 * Builds the simple controls that the option windows are put together from, and holds their shared
 * helpers for texts, notices, sizes and focus. The builders return newly allocated objects, so the
 * caller has to hand each one to an owning pointer or a parent. Interface texts are cached in the
 * front end's shared option values: Text fills an entry on first use, and ForgetTexts makes the
 * next call read it again.
 */
#include "game/frontend/option_window.h"

#include <algorithm>

#include "game/base/singletons.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/message_screen.h"
#include "game/frontend/screen_support.h"
#include "game/gui/font_mgr.h"
#include "game/prefs/preference.h"

namespace frontend {

namespace options {

namespace {

constexpr int kFontType = 1;

}  // namespace

gui::Label* MakeLabel(int textAlign) {
    return new gui::Label({0.0f, 0.0f}, gui::GetFontOfType(kFontType), textAlign);
}

gui::LabelButton* MakeButton(gui::Widget* target, const char* command) {
    auto* button = new gui::LabelButton(gui::GetFontOfType(kFontType), {10.0f, 10.0f}, {300.0f, 300.0f});
    button->command = command;
    button->target = target;
    return button;
}

gui::GfxButton* MakeArrow(gui::Widget* target, int style, const char* command) {
    auto* arrow = new gui::GfxButton();
    arrow->SetStyle(style);
    arrow->SetAlign(gui::Align::kCentreX);
    arrow->command = command;
    arrow->target = target;
    return arrow;
}

gui::Widget* MakeSpacer(float width, float height) {
    auto* spacer = new gui::Widget();
    spacer->SetSize({width, height});
    spacer->SetEnabled(false);
    return spacer;
}

gui::BoxSizer* MakeRow(std::initializer_list<gui::Widget*> widgets) {
    auto* row = new gui::BoxSizer(gui::BoxSizer::kHorizontal);
    for (gui::Widget* widget : widgets) row->AddChild(widget);
    return row;
}

prefs::Preference* FindPreferences() noexcept {
    return base::GameSingleton<prefs::Preference>::Find();
}

const std::string& Text(int number) {
    static const std::string kNone;
    FrontEndValues::Options& shared = FrontEndShared().options;
    if (number < 0 || number >= static_cast<int>(shared.texts.size())) return kNone;
    const auto at = static_cast<std::size_t>(number);
    if (!shared.textRead[at]) {
        shared.texts[at] = GuiText(number);
        shared.textRead[at] = true;
    }
    return shared.texts[at];
}

// Drops just the read marks. The strings stay where they are, so a reference from Text remains
// valid and its content changes at the next call for that number.
void ForgetTexts() {
    FrontEndShared().options.textRead.fill(false);
}

void ShowNotice(int textNumber) {
    MessageScreen::Setup(GuiText(textNumber), {}, GuiText(kOkText), {}, {});
    PostFrontEndRequest(FrontEndRequestCode::kOpenMessage);
}

// The minimum is zeroed before measuring; otherwise the padding of an earlier call would be
// measured and added again. With padX 30 and padY 0, widgets of 40 by 10 and 60 by 8 both get a
// minimum of 90 by 10.
void EqualizeMinSize(std::span<gui::Widget* const> widgets, float padX, float padY) {
    gui::Vec2 largest;
    for (gui::Widget* widget : widgets) {
        widget->SetMinSize({0.0f, 0.0f});
        widget->Layout();
        largest = {std::max(largest.x, widget->GetSize().x), std::max(largest.y, widget->GetSize().y)};
    }
    for (gui::Widget* widget : widgets) widget->SetMinSize({largest.x + padX, largest.y + padY});
}

bool FocusAndWarp(gui::Widget* widget) {
    if (widget == nullptr) return false;
    gui::SetFocus(widget);
    widget->WarpCursor();
    return false;
}

// Without a focus the answer is false, even if the list holds a null pointer.
bool FocusIsOneOf(std::initializer_list<const gui::Widget*> widgets) {
    const gui::Widget* focus = gui::GetFocus();
    return focus != nullptr && std::find(widgets.begin(), widgets.end(), focus) != widgets.end();
}

}  // namespace options

}  // namespace frontend
