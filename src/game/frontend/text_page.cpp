/*
 * Scrolls a list of entries through a fixed set of line buttons that are refilled on each paint.
 * The arrows send their commands to the page, which only adds to the pending scroll; Paint turns
 * that into movement, picks the first entry, fetches the texts, lays them out and shifts the
 * column. Offsets count text lines, and an entry's line count is known only after layout, so the
 * order of steps in Paint matters. The input methods decide when the focus stays inside the page
 * and when it goes to the parent.
 */
#include "game/frontend/text_page.h"

#include <algorithm>
#include <cmath>

#include "frm/actor/cmd_table.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"

namespace frontend {

namespace {

constexpr float kArrowScroll = 4.0f;
constexpr float kScrollRate = 4.0f;
// Serves both as the smallest scroll step and as the tolerance when the arrows are dimmed.
constexpr float kLast = 0.0001f;
constexpr float kDimmed = 0.3f;
constexpr std::uint32_t kLineTextColor = 0xFFAFECFFu;
constexpr std::uint32_t kDeviceArrowColor = 0xFFCCCCCCu;
constexpr std::uint32_t kLineBoxColor = 0xFFCCCCCCu;
constexpr float kUpArrowRect[4] = {0.0f, 0.125f, 0.125f, 0.25f};
constexpr float kDownArrowRect[4] = {0.125f, 0.125f, 0.25f, 0.25f};
constexpr float kLineBoxRect[4] = {0.75f, 0.0f, 0.875f, 0.125f};

gui::GfxButton* MakeArrow(gui::Widget* target, const char* command) {
    auto* arrow = new gui::GfxButton();
    arrow->command = command;
    arrow->commandValue = 0;
    arrow->target = target;
    return arrow;
}

/// The text lines of the line's label after its last layout, at least 1.
float TextLines(gui::LabelButton& line) {
    // The minimum of 1 keeps the division by the line count in Paint valid for an empty label.
    return std::max(1.0f, static_cast<float>(line.GetLabel().GetLineCount()));
}

// The three states share one picture and differ only in colour.
void SetDeviceImages(gui::GfxButton& button, const float (&rect)[4]) {
    v3d_CEngTex* sheet = gui::MobileDeviceTexture().Get();
    button.SetTexture(sheet, gui::kNormalImage, kDeviceArrowColor)->SetTexRect(rect);
    button.SetTexture(sheet, gui::kFocusImage, gui::ButtonFocusColor())->SetTexRect(rect);
    button.SetTexture(sheet, gui::kPressedImage, gui::kButtonPressedColor)->SetTexRect(rect);
}

}  // namespace

TextPage::TextPage()
    : m_down(MakeArrow(this, "down")),
      m_up(MakeArrow(this, "up")),
      m_sizer(new gui::BoxSizer(gui::BoxSizer::kVertical)) {
    SetSize({450.0f, 220.0f});
    AddChild(m_down.Get());
    AddChild(m_up.Get());
    AddChild(m_sizer.Get());
    for (int k = 0; k < kLineCount; ++k) {
        auto* line = new gui::LabelButton(gui::GetFontOfType(1), {350.0f, 10.0f}, {350.0f, 2000.0f});
        line->command = "button";
        line->commandValue = 0;
        line->target = this;
        m_lines[k] = line;
        m_sizer->AddChild(line);
        if (k > 0) line->SetNeighbour(gui::kUpward, m_lines[k - 1].Get(), true);
    }
    m_up->SetNeighbour(gui::kLeftward, m_lines[0].Get(), true);
    m_up->SetSize({48.0f, 48.0f});
    m_up->SetPos({390.0f, 30.0f});
    m_down->SetNeighbour(gui::kUpward, m_up.Get(), true);
    m_down->SetNeighbour(gui::kLeftward, m_lines[0].Get(), false);
    m_down->SetSize({48.0f, 48.0f});
    m_down->SetPos({390.0f, 90.0f});
}

void TextPage::Paint(float frameTime) {
    // Returns before the clip rectangle is switched on, since only the end of this method switches
    // it off again.
    if (!IsShown() || !IsVisible()) return;
    const gui::Vec2 corner = GetScreenRect();
    const gui::Vec2 size = GetSize();
    gui::GuiClipRect& clip = gui::GuiState().clip;
    clip.active = true;
    clip.left = corner.x - 2.0f;
    clip.top = corner.y;
    clip.right = corner.x + size.x + 2.0f;
    clip.bottom = corner.y + size.y;

    // Kept up to date on each paint, so that FocusDefault can return to an arrow that had the
    // focus.
    if (HasFocus()) m_remembered = gui::GetFocus();

    // Each frame takes a share of what is left, so the movement slows towards its end: 4 pending
    // lines at 1/60 s give a step of 0.27 and leave 3.73.
    float step = pendingScroll * frameTime * kScrollRate;
    if (step > 1.0f) step = 1.0f;
    // A share of the rest alone would never reach zero, so a tiny step takes the whole rest.
    if (std::fabs(step) < kLast) step = pendingScroll;
    const float lines = TextLines(*m_lines[0]);
    // Also pulls back a first entry set past the end. An empty list gives -1, which leaves no line
    // with a valid entry, so all are hidden below.
    if (firstEntry + 1 >= entryCount) {
        firstEntry = entryCount - 1;
        // The last entry stops with its last text line at the top: one of 3 lines goes no further
        // than offset 2, and the remaining scroll is dropped.
        if (offset + step > lines - 1.0f) {
            offset = lines - 1.0f;
            pendingScroll = 0.0f;
            step = 0.0f;
        }
    }
    offset += step;
    pendingScroll -= step;
    bool movedBack = false;
    // One entry per paint is enough for scrolling, as a step is at most 1 and an entry has at
    // least one line. With 2 lines, an offset of 2.1 becomes 0.1 in the next entry.
    if (offset > lines) {
        ++firstEntry;
        offset -= lines;
    } else if (offset < 0.0f) {
        --firstEntry;
        if (firstEntry < 0) {
            firstEntry = 0;
            offset = 0.0f;
        } else {
            // The offset stays negative for now, because the line count of the entry moved to is
            // known only after the layout below.
            movedBack = true;
        }
    }

    for (int k = 0; k < kLineCount; ++k) {
        gui::LabelButton& line = *m_lines[k];
        const int i = firstEntry + k;
        if (i >= 0 && i < entryCount) {
            line.SetText(GetEntryText(i, line));
            // The line's command carries the entry it shows now, not its place in the column.
            line.commandValue = i;
            line.SetEnabled(linesSelectable);
            if (!line.IsVisible()) line.SetVisible(true);
        } else if (line.IsVisible()) {
            line.SetVisible(false);
        }
    }
    // Must follow the new texts and come before the line count and height are read.
    gui::BoxSizer::Arrange(0, m_sizer.Get());

    const float laidOut = TextLines(*m_lines[0]);
    // The height of one text line, margins shared out: 60 units over 3 lines give 20, so an offset
    // of 1.5 moves the column up by 30.
    const float unit =
        (m_lines[0]->GetSize().y + m_lines[0]->GetMargins(gui::Side::kTop | gui::Side::kBottom).y) / laidOut;
    // Completes the step back: -0.2 in an entry of 3 lines becomes 2.8, just above its end.
    if (movedBack) offset += laidOut;
    m_sizer->SetPos({0.0f, -unit * offset});

    // Dimming changes only the look; the arrow still takes its command.
    m_up->SetAlpha(firstEntry == 0 && offset <= kLast ? kDimmed : 1.0f);
    if (firstEntry + 1 < entryCount) {
        m_down->SetAlpha(1.0f);
    } else {
        m_down->SetAlpha(offset + kLast >= laidOut - 1.0f ? kDimmed : 1.0f);
    }

    PaintChildren(frameTime);
    clip.active = false;
}

bool TextPage::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<TextPage, bool> kRows[] = {
        {"button", [](TextPage&) { return true; }},
        {"down",
         [](TextPage& self) {
             self.pendingScroll += kArrowScroll;
             return true;
         }},
        {"up",
         [](TextPage& self) {
             self.pendingScroll -= kArrowScroll;
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return gui::Window::OnCommand(command, value);
}

void TextPage::PlayNavSound() {
    if (gui::NavSound* sound = m_navSound.Get()) sound->Play(0.0f);
}

bool TextPage::Leave(std::string_view command) {
    // Holds the page while the navigation and the parent's handler run, as either may let go of
    // it.
    const v3d_CUtilPtr<gui::Widget> self(this);
    Navigate("frontend_vel_pos_y");
    gui::Widget* parent = GetParent();
    return parent != nullptr && parent->OnInput(command);
}

bool TextPage::OnInput(std::string_view command) {
    // Each row is given the input and the widget that holds the focus.
    static constexpr v3d_FrmNamedRow<TextPage, bool, std::string_view, const gui::Widget*> kRows[] = {
        {"frontend_vel_pos_x",
         [](TextPage& self, std::string_view input, const gui::Widget* focus) {
             if (focus == self.m_up.Get() || focus == self.m_down.Get()) return self.Leave(input);
             gui::SetFocus(self.m_up.Get());
             self.PlayNavSound();
             return true;
         }},
        {"frontend_vel_pos_y",
         [](TextPage& self, std::string_view input, const gui::Widget* focus) {
             if (self.GetFocusedChild() == self.m_up.Get() || (self.firstEntry == 0 && focus == self.m_lines[0].Get()))
                 return self.Navigate(input);
             return self.gui::Window::OnInput(input);
         }},
        {"frontend_vel_neg_x",
         [](TextPage& self, std::string_view input, const gui::Widget* focus) {
             // With lines that cannot be selected there is nothing to go left to, so the input
             // leaves the page even from an arrow.
             if (!self.linesSelectable || focus == self.m_lines[0].Get()) return self.Leave(input);
             return self.gui::Window::OnInput(input);
         }},
    };
    bool handled = false;
    // A matching row settles the result, even with false; the window gets only commands without a
    // row.
    if (v3d_FrmRunNamed(kRows, *this, command, handled, command, gui::GetFocus())) return handled;
    return gui::Window::OnInput(command);
}

bool TextPage::FocusDefault() {
    gui::Widget* remembered = m_remembered.Get();
    // Only a visible arrow is taken up again; a remembered text line gives way to the up arrow.
    if (remembered == nullptr || dynamic_cast<gui::GfxButton*>(remembered) == nullptr || !remembered->IsVisible())
        m_remembered = m_up.Get();
    const v3d_CUtilPtr<gui::Widget> focus(m_remembered.Get());
    gui::SetFocus(focus.Get());
    focus->WarpCursor();
    PlayNavSound();
    return false;
}

void TextPage::Show(bool shown) {
    if (!shown) {
        // The next paint fills the lines again.
        for (const auto& line : m_lines) line->ClearText();
    }
    gui::Window::Show(shown);
}

void TextPage::SetNavSound(gui::NavSound* sound) {
    m_down->SetNavSound(sound);
    m_up->SetNavSound(sound);
    for (const auto& line : m_lines) line->SetNavSound(sound);
    gui::Widget::SetNavSound(sound);
}

// Reads boxedLines only here, so a later change of that flag shows only after another call. The
// arrows are dressed for the device style alone, the lines for any style.
void TextPage::SetStyle(int style) {
    if (style == kDeviceStyle) {
        SetDeviceImages(*m_up, kUpArrowRect);
        SetDeviceImages(*m_down, kDownArrowRect);
    }
    gui::TexRegion box;
    box.texture = gui::MobileDeviceTexture();
    box.u0 = kLineBoxRect[0];
    box.v0 = kLineBoxRect[1];
    box.u1 = kLineBoxRect[2];
    box.v1 = kLineBoxRect[3];
    for (const auto& line : m_lines) {
        gui::Tex* normal = boxedLines ? line->SetImage(box, gui::kNormalImage, kLineBoxColor)
                                      : line->SetImage(gui::TexRegion{}, gui::kNormalImage, kLineBoxColor);
        gui::Tex* focus = line->SetImage(box, gui::kFocusImage, gui::ButtonFocusColor());
        normal->flags |= gui::Tex::kNineSlice;
        focus->flags |= gui::Tex::kNineSlice;
        // Both states have the same text colour, so the focus shows in the box.
        line->SetNormalColor(kLineTextColor);
        line->SetFocusColor(kLineTextColor);
    }
}

}  // namespace frontend
