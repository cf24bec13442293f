/*
 * Shows a framed text above two buttons, each carrying a command aimed at the box itself. The
 * constructor creates and links the widgets, and LayoutBox sets the texts and fits the box to
 * them. HoldPointer and FocusLeft build on that layout, so LayoutBox comes first.
 */
#include "game/frontend/choice_box.h"

#include <algorithm>

#include "game/frontend/screen_support.h"
#include "game/gui/font_mgr.h"

namespace frontend {

namespace {

gui::LabelButton* MakeButton(gui::Widget* target, const char* command, int align) {
    auto* button = new gui::LabelButton(gui::GetFontOfType(1), {10.0f, 10.0f}, {300.0f, 300.0f});
    button->SetAlign(align);
    button->command = command;
    button->target = target;
    return button;
}

}  // namespace

ChoiceBox::ChoiceBox(const char* leftCommand, const char* rightCommand)
    : m_frame(new gui::Frame()),
      m_text(new gui::Label({0.0f, 0.0f}, gui::GetFontOfType(1), gui::Align::kLeft)),
      m_left(MakeButton(this, leftCommand, gui::Align::kLeft | gui::Align::kBottom)),
      m_right(MakeButton(this, rightCommand, gui::Align::kRight | gui::Align::kBottom)) {
    m_frame->SetEnabled(false);
    AddChild(m_frame.Get());
    m_text->SetColor(gui::GetColorOfType(1));
    m_text->SetEnabled(false);
    m_text->SetMaxSize({400.0f, 400.0f});
    m_text->SetAlign(gui::Align::kCentreX | gui::Align::kTop);
    AddChild(m_text.Get());
    AddChild(m_left.Get());
    AddChild(m_right.Get());
    m_left->SetNeighbour(gui::kRightward, m_right.Get(), true);
    SetStyle(1);
}

bool ChoiceBox::OnInput(std::string_view command) {
    // The command goes through ClickAsPointer first, so the screen handles the converted command.
    return Screen::OnInput(gui::ClickAsPointer(command));
}

void ChoiceBox::HoldPointer() {
    ShowPointer();
    LimitPointerTo(*m_frame);
}

// The texts are set and laid out before any size is read. A text of 200 by 30 over buttons 80 and
// 60 wide and 20 high gives w = 200 + 15 = 215 and h = 30 + 20 + 15 = 65. The 15 is three margins
// of 5; the height counts only the left button.
void ChoiceBox::LayoutBox(std::string_view text, std::string_view left, std::string_view right) {
    m_text->SetText(text);
    m_left->SetText(left);
    m_right->SetText(right);
    m_text->Layout();
    m_left->Layout();
    m_right->Layout();
    const gui::Vec2 textSize = m_text->GetSize();
    const gui::Vec2 buttonSize = m_left->GetSize();
    const float w = std::max(textSize.x, m_left->GetSize().x + m_right->GetSize().x) + 15.0f;
    const float h = textSize.y + buttonSize.y + 15.0f;
    SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
    SetNeighbour(gui::kAllDirections, m_left.Get(), false);
    SetPos({320.0f, 240.0f});
    SetSize({w, h});
    m_frame->SetPos({0.0f, 0.0f});
    m_frame->SetSize({w, h});
    // Each position matches the alignment given at construction: top centre for the text, bottom
    // left and bottom right corners for the buttons. Change the two together.
    m_text->SetPos({w * 0.5f, 5.0f});
    m_left->SetPos({5.0f, h - 5.0f});
    m_right->SetPos({w - 5.0f, h - 5.0f});
}

void ChoiceBox::FocusLeft() {
    gui::SetFocus(m_left.Get());
    m_left->WarpCursor();
}

}  // namespace frontend
