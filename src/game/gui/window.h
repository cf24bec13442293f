/// The containers of the widget tree and the one keyboard and pad focus.
///
/// `gui::Window` owns an ordered list of children (counted; the first is painted first, so later
/// children lie on top) and routes painting, hit tests, input and texts down the tree; it remembers
/// the child on the path to the focus. `gui::BoxSizer` stacks its visible children in a column or a
/// row and places them again each time it is painted. `gui::Screen` is a top-level window that its
/// owner paints once a frame at its own draw priority; it lays itself out again when the display
/// changes size, gives the focus to the widget under a live mouse pointer and keeps a small table of
/// integers for its owner.
///
/// Windows start hidden, sizers shown. Removing a child leaves its parent link and the window's
/// focused-child link as they are: the owner moves the focus first. Main thread only.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "game/gui/widget.h"

namespace gui {

/// The input that a screen taking the pointer's clicks reads for another: the pad's confirm
/// ("frontend_click") is the left button's release; any other input is itself.
std::string_view ClickAsPointer(std::string_view command) noexcept;

class Window : public Widget {
public:
    Window();

    void Layout() override;
    void Paint(float frameTime) override;
    /// What this class paints: its visible children, in order; for a window whose own painting passes
    /// over what a nearer base adds (a sizer's arrangement).
    void PaintChildren(float frameTime);
    Widget* HitTest(Vec2 point) override;
    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    void Show(bool shown) override;
    void SetAlpha(float alpha) override;
    void SetStyle(int style) override;

    /// Appends the widget (counted) and makes this window its parent; a second add lists it twice.
    virtual void AddChild(Widget* widget);
    /// Drops the first occurrence of the widget; its links stay.
    virtual void RemoveChild(Widget* widget);
    /// A command with an analog value forwarded by the screen's owner; the base claims the four
    /// navigation commands without acting.
    virtual bool OnChildCommand(std::string_view command, float value);
    virtual bool IsShown() const { return m_shown; }
    /// Sets localised texts again; the base asks every child that is a window.
    virtual void RefreshTexts();

    const std::vector<v3d_CUtilPtr<Widget>>& GetChildren() const noexcept { return m_children; }
    Widget* GetFocusedChild() const noexcept { return m_focusedChild.Get(); }
    void SetFocusedChild(Widget* child) noexcept { m_focusedChild = child; }

protected:
    std::vector<v3d_CUtilPtr<Widget>> m_children;
    v3d_CUtilEye<Widget> m_focusedChild;
    bool m_shown = false;
};

class BoxSizer : public Window {
public:
    enum Orientation : int { kVertical = 1, kHorizontal = 2 };

    /// Starts shown; orientation 0 becomes vertical.
    explicit BoxSizer(int orientation);

    /// Sizes the sizer from its visible children's outer sizes and its own margins.
    void Layout() override;
    /// Arranges, then paints as a window.
    void Paint(float frameTime) override;

    int GetOrientation() const noexcept { return m_orientation; }

    /// Sets a non-zero orientation, lays the sizer out and places its visible children centred in
    /// their slots along the stacking axis.
    static void Arrange(int orientation, BoxSizer* sizer);

private:
    int m_orientation;
};

class Screen : public Window {
public:
    static constexpr int kDefaultPriority = 39002;

    void Paint(float frameTime) override;

    /// The owner's per-frame entry: at the screen's priority, lays out after a display change,
    /// follows the pointer, ticks and paints; nothing while hidden.
    virtual void PaintScreen(float frameTime);
    /// Per-frame update of a shown screen just before its paint; empty in the base.
    virtual void Tick(float /*frameTime*/) {}
    /// Focuses the widget under the pointer while the mouse cursor reports it live.
    virtual void UpdateMouseFocus();
    virtual bool Open();
    virtual void Close();
    /// Grows the table to the index (new entries 0) and stores the value; a negative index is ignored.
    virtual void SetValue(int index, int value);
    virtual void SetDefaultIndex(int index) { m_defaultIndex = index; }
    /// Index -1 reads the default index; -1 for an index outside the table.
    virtual int GetValue(int index) const;

    int GetDrawPriority() const noexcept { return m_drawPriority; }
    void SetDrawPriority(int priority) noexcept { m_drawPriority = priority; }
    int GetValueCount() const noexcept { return static_cast<int>(m_values.size()); }

private:
    void LayoutOnDisplayChange();

    int m_drawPriority = kDefaultPriority;
    int m_defaultIndex = 0;
    std::vector<int> m_values;
    int m_lastDisplayHeight = 0;
    int m_lastDisplayWidth = 0;
};

/// Makes the widget the focus, moving the focused flags and focused-child links along the windows
/// above; a hidden or disabled widget leaves the focus where it is, null clears it.
void SetFocus(Widget* widget);
/// The focused widget, or null.
Widget* GetFocus() noexcept;
/// Forgets the focus, for tests.
void ResetFocus() noexcept;

/// Gives every widget of the list the largest laid-out size among them plus the padding as its
/// minimum size; they are not laid out again.
void EqualizeMinSize(std::initializer_list<Widget*> widgets, float padX, float padY);

/// The display's size in pixels (width, height).
Vec2 GetDisplaySize();

}  // namespace gui
