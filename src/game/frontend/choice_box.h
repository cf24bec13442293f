/// The shape that the death and free-space screens share: a framed text over two buttons, the left
/// one linked to the right one both ways, centred on the screen.
///
/// `Layout` sizes the screen around its text and buttons: width the larger of the text's width and
/// both buttons' widths together, plus 15; height the text's plus a button's, plus 15. Main thread only.
#pragma once

#include <string_view>

#include "game/gui/button.h"
#include "game/gui/frame.h"
#include "game/gui/label.h"
#include "game/gui/window.h"

namespace frontend {

class ChoiceBox : public gui::Screen {
public:
    ChoiceBox(const char* leftCommand, const char* rightCommand);

    /// A click on the focused button is a release of it; all else the window's.
    bool OnInput(std::string_view command) override;
    /// Shows the pointer and keeps it on the frame.
    void HoldPointer();

    gui::Label& GetText() noexcept { return *m_text; }
    gui::LabelButton& GetLeft() noexcept { return *m_left; }
    gui::LabelButton& GetRight() noexcept { return *m_right; }
    gui::Frame& GetFrame() noexcept { return *m_frame; }

protected:
    /// The texts set again, then the layout above.
    void LayoutBox(std::string_view text, std::string_view left, std::string_view right);
    /// Focuses the left button and moves the pointer onto it.
    void FocusLeft();

    v3d_CUtilPtr<gui::Frame> m_frame;
    v3d_CUtilPtr<gui::Label> m_text;
    v3d_CUtilPtr<gui::LabelButton> m_left;
    v3d_CUtilPtr<gui::LabelButton> m_right;
};

}  // namespace frontend
