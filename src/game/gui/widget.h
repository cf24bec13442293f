/// `gui::Widget`: the base of every element of the 2D interface. A widget has a rectangle in the
/// virtual screen of 640 by 480 units (x to the right, y downwards, (0, 0) top-left), placed by its
/// position and alignment relative to its parent window's resolved corner, a margin on chosen sides,
/// size limits, visible, enabled and focused flags, an alpha factor for everything it paints and four
/// neighbour links for keyboard and pad navigation.
///
/// Widgets are counted: a parent window owns its children through counted references; neighbours,
/// the parent, the global focus and a button's target are weak references, which read as empty once
/// the widget has died. The one keyboard and pad focus is `gui::SetFocus` / `gui::GetFocus`
/// (window.h walks it through the windows above). Nothing here reports: operations take what they
/// are given. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/math/vec.h"

namespace gui {

using Vec2 = v3d_CUtilVec2<float>;

class Window;

/// Alignment bits: how a widget's position is read, per axis the first bit set wins.
namespace Align {
inline constexpr int kLeft = 0x1;
inline constexpr int kCentreX = 0x2;
inline constexpr int kRight = 0x4;
inline constexpr int kTop = 0x8;
inline constexpr int kCentreY = 0x10;
inline constexpr int kBottom = 0x40;
inline constexpr int kHorizontal = kLeft | kCentreX | kRight;
inline constexpr int kVertical = kTop | kCentreY | kBottom;
}  // namespace Align

/// Margin sides: top and bottom count 0.75 times the margin each, left and right the full margin.
namespace Side {
inline constexpr int kTop = 0x1;
inline constexpr int kBottom = 0x2;
inline constexpr int kLeft = 0x4;
inline constexpr int kRight = 0x8;
inline constexpr int kAll = 0xF;
}  // namespace Side

/// Neighbour directions; `kAllDirections` sets the four links at once.
enum Direction : int { kLeftward = 0, kRightward = 1, kUpward = 2, kDownward = 3, kAllDirections = 4 };

/// What a widget plays when the focus leaves it by navigation: the sound system's ambient sounds
/// provide it. Not owned by the widget.
class NavSound : public v3d_CUtilEyeBase {
public:
    /// Plays the sound from the position, in seconds.
    virtual void Play(float position) = 0;
};

class Widget : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
public:
    Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    ~Widget() override = default;

    virtual Vec2 GetPos() const { return m_pos; }
    virtual void SetPos(Vec2 pos) { m_pos = pos; }
    /// The top-left corner in screen units; reading it also clamps the stored size.
    virtual Vec2 GetScreenRect();
    virtual void SetAlign(int align) { m_align = align; }
    /// Recomputes the widget's own size; the base only clamps.
    virtual void Layout() { ClampSize(); }
    virtual Vec2 GetSize() const { return m_size; }
    virtual void SetSize(Vec2 size) { m_size = size; }
    virtual void SetMinSize(Vec2 size) { m_minSize = size; }
    virtual void SetMaxSize(Vec2 size) { m_maxSize = size; }
    virtual float GetMaxWidth() const { return m_maxSize.x; }
    /// The minimum width, or the current width while no minimum is set.
    virtual float GetMinWidth() const { return m_minSize.x != 0 ? m_minSize.x : m_size.x; }
    /// Raises the size to the minimum, then lowers it to a non-zero maximum: a maximum wins.
    virtual void ClampSize();
    /// Draws the widget; the frame time (seconds) is passed down the tree unchanged.
    virtual void Paint(float /*frameTime*/) {}
    virtual bool HasMarginSide(int mask) const { return (m_marginSides & mask) != 0; }
    virtual void SetMarginSides(int sides) { m_marginSides = sides; }
    virtual void SetMargin(float margin) { m_margin = margin; }
    /// The total margin of the sides in the mask, as (horizontal, vertical).
    virtual Vec2 GetMargins(int mask) const;
    /// This widget when the point lies on its rectangle (edges included), else null; null while hidden
    /// or disabled.
    virtual Widget* HitTest(Vec2 point);
    /// A command from a child or a button; true when handled.
    virtual bool OnCommand(std::string_view /*command*/, int /*value*/) { return false; }
    /// An input command routed to the focus; the base moves the focus on the four navigation commands.
    virtual bool OnInput(std::string_view command);
    /// What this base does with an input: moves the focus along the neighbour links; for a widget whose
    /// own handling passes an input over what a nearer base does with it.
    bool Navigate(std::string_view command);
    virtual void SetNeighbour(int direction, Widget* widget, bool reverse);
    virtual void MoveFocus(int direction);
    virtual void SetFocus() { m_focused = true; }
    virtual void KillFocus() { m_focused = false; }
    virtual bool HasFocus() const { return m_focused; }
    /// Asked before navigation focuses the widget: false when it gave the focus to a child instead.
    virtual bool FocusDefault() { return true; }
    /// Moves the mouse pointer to the widget's centre.
    virtual void WarpCursor();
    /// The widget that this one is placed in: a window for its children, a button or frame for its
    /// images.
    virtual void SetParent(Widget* parent);
    virtual Widget* GetParent() const;
    /// The parent when it is a window, else null.
    Window* GetParentWindow() const;
    virtual bool IsVisible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    virtual void Show(bool /*shown*/) {}
    virtual bool IsEnabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    /// Moves the stored position so that the rectangle lies inside the virtual screen; both the
    /// left/top and the right/bottom corrections are computed from the corner as it was.
    virtual void ClampToScreen();
    virtual void SetAlpha(float alpha) { m_alpha = alpha; }
    virtual float GetAlpha() const { return m_alpha; }
    virtual void SetNavSound(NavSound* sound) { m_navSound = sound; }
    /// Selects a skin by a style code; the base knows none.
    virtual void SetStyle(int /*style*/) {}

    int GetAlign() const noexcept { return m_align; }
    Vec2 GetMinSize() const noexcept { return m_minSize; }
    Vec2 GetMaxSize() const noexcept { return m_maxSize; }
    int GetMarginSides() const noexcept { return m_marginSides; }
    float GetMargin() const noexcept { return m_margin; }
    Widget* GetNeighbour(int direction) const noexcept;

    /// The colour with its alpha byte multiplied by the widget's alpha (truncated).
    std::uint32_t ApplyAlpha(std::uint32_t argb) const noexcept;

protected:
    Vec2 m_pos;
    Vec2 m_size;
    Vec2 m_minSize;
    Vec2 m_maxSize{10000.0f, 10000.0f};
    int m_marginSides = Side::kAll;
    float m_margin = 2.0f;
    int m_align = Align::kLeft | Align::kTop;
    bool m_focused = false;
    bool m_visible = true;
    bool m_enabled = true;
    v3d_CUtilEye<Widget> m_parent;
    v3d_CUtilEye<Widget> m_neighbours[4];
    float m_alpha = 1.0f;
    v3d_CUtilEye<NavSound> m_navSound;
};

/// The display's aspect ratio as the interface renderer last set it (4/3 before).
float DisplayAspect() noexcept;
/// A pointer position, -1 to 1 on both axes, in virtual-screen units for the display's aspect ratio.
Vec2 PointerToScreen(Vec2 normalised) noexcept;
/// The inverse of `PointerToScreen`.
Vec2 ScreenToPointer(Vec2 point) noexcept;

}  // namespace gui
