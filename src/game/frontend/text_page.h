/// `TextPage`: the scrolling list of texts in the body of the mobile screen, a window of 450 by 220
/// units with nine text buttons stacked in a column and an up and a down arrow beside them. Line k
/// shows entry (first entry + k); an entry wraps into as many text lines as it needs, and the page
/// scrolls smoothly by fractions of a text line, cut to its own rectangle. Where the entries come from
/// is the subclass's (`GetEntryText`).
///
/// The owner sets the entry count, the first entry, the offset, the flags and the pending scroll
/// directly; the arrows add or take 4 text lines of pending scroll, and painting moves the page by
/// S x dt x 4 a frame, at most one text line forwards, stopping when the last entry's last text line
/// is at the top. Moving the focus between lines never scrolls. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "game/gui/button.h"
#include "game/gui/window.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace frontend {

class TextPage : public gui::Window {
public:
    static constexpr int kLineCount = 9;
    /// The style whose arrows come from the mobile screen's device texture.
    static constexpr int kDeviceStyle = 13;

    TextPage();

    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    bool FocusDefault() override;
    void Show(bool shown) override;
    void SetNavSound(gui::NavSound* sound) override;
    void SetStyle(int style) override;

    /// The text of entry i for the line that will show it; the callee may recolour the line.
    virtual std::string GetEntryText(int entry, gui::LabelButton& line) = 0;

    gui::LabelButton& GetLine(int k) noexcept { return *m_lines[static_cast<std::size_t>(k)]; }
    gui::GfxButton& GetUpArrow() noexcept { return *m_up; }
    gui::GfxButton& GetDownArrow() noexcept { return *m_down; }
    gui::BoxSizer& GetSizer() noexcept { return *m_sizer; }
    gui::Widget* GetRememberedFocus() const noexcept { return m_remembered.Get(); }
    void SetRememberedFocus(gui::Widget* widget) noexcept { m_remembered = widget; }

    /// N: the number of entries of the list.
    int entryCount = 0;
    /// The visible lines can take the focus and be clicked.
    bool linesSelectable = true;
    /// The lines draw a box behind their text.
    bool boxedLines = false;
    /// T: the entry that line 0 shows; may be negative or past the end.
    int firstEntry = 0;
    /// O: how far the page has scrolled into the first entry, in its text lines.
    float offset = 0.0f;
    /// S: text lines still to scroll; positive scrolls towards later entries.
    float pendingScroll = 0.0f;

protected:
    /// Plays the page's navigation sound from its start, when it has one.
    void PlayNavSound();
    /// Leaves the page upwards, then lets the parent handle the command.
    bool Leave(std::string_view command);

private:
    v3d_CUtilPtr<gui::LabelButton> m_lines[kLineCount];
    v3d_CUtilPtr<gui::GfxButton> m_down;
    v3d_CUtilPtr<gui::GfxButton> m_up;
    v3d_CUtilPtr<gui::BoxSizer> m_sizer;
    v3d_CUtilEye<gui::Widget> m_remembered;
};

}  // namespace frontend
