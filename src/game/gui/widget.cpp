/*
 * Implements the shared behaviour of interface elements: placing, size limits, hit tests, focus
 * navigation and alpha. A widget's corner is resolved through its chain of parents, and hit tests,
 * pointer warping and screen clamping all build on that corner. Navigation follows a widget's own
 * neighbour links, or passes to the parent when it has none. Pointer positions are converted with
 * the display's aspect ratio held in the shared interface state.
 */
#include "game/gui/widget.h"

#include "game/gui/gui_render.h"
#include "game/gui/window.h"
#include "game/input/mouse_cursor.h"

namespace gui {

namespace {

constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;
constexpr float kVerticalMarginShare = 0.75f;

constexpr int Opposite(int direction) noexcept {
    switch (direction) {
        case kLeftward: return kRightward;
        case kRightward: return kLeftward;
        case kUpward: return kDownward;
        case kDownward: return kUpward;
        // All four directions map to themselves, so a reversed link in all directions also sets
        // all four links of the other widget.
        default: return kAllDirections;
    }
}

}  // namespace

float DisplayAspect() noexcept {
    const float aspect = GuiState().proj.aspect;
    // The fallback also keeps `ScreenToPointer` from dividing by zero while no aspect is set.
    return aspect > 0 ? aspect : 4.0f / 3.0f;
}

Vec2 PointerToScreen(Vec2 n) noexcept {
    // Half the screen height is 240 units. At 4/3 half the width is 320, so x from -1 to 1 covers
    // 0 to 640; at 16/9 it is about 426.7, so x = 1 lands near 746.7, outside the virtual screen.
    return {n.x * DisplayAspect() * 240.0f + 320.0f, (n.y + 1.0f) * 240.0f};
}

Vec2 ScreenToPointer(Vec2 p) noexcept {
    return {(p.x - 320.0f) / (DisplayAspect() * 240.0f), (p.y - 240.0f) / 240.0f};
}

Vec2 Widget::GetScreenRect() {
    const Vec2 size = m_size;
    Vec2 corner = m_pos;
    ClampSize();
    // A position of (320, 470) with centre and bottom alignment and a size of 100 by 20 gives the
    // corner (270, 450). An axis with no bit set reads as left or top.
    if (!(m_align & Align::kLeft)) {
        if (m_align & Align::kCentreX) {
            corner.x -= size.x / 2;
        } else if (m_align & Align::kRight) {
            corner.x -= size.x;
        }
    }
    if (!(m_align & Align::kTop)) {
        if (m_align & Align::kCentreY) {
            corner.y -= size.y / 2;
        } else if (m_align & Align::kBottom) {
            corner.y -= size.y;
        }
    }
    // The parent resolves its own corner in the same way, so this climbs to the outermost widget.
    if (Widget* parent = GetParent()) corner += parent->GetScreenRect();
    return corner;
}

void Widget::ClampSize() {
    // Width limits come from the virtual getters, so a derived class can compute them; height
    // limits are read from the stored values. A maximum of 0 means no limit.
    const float minWidth = GetMinWidth();
    if (m_size.x < minWidth) m_size.x = minWidth;
    if (m_size.y < m_minSize.y) m_size.y = m_minSize.y;
    const float maxWidth = GetMaxWidth();
    if (maxWidth != 0 && m_size.x > maxWidth) m_size.x = maxWidth;
    if (m_maxSize.y != 0 && m_size.y > m_maxSize.y) m_size.y = m_maxSize.y;
}

Vec2 Widget::GetMargins(int mask) const {
    // With the default margin of 2 on all sides, the full mask gives (4, 3).
    const int sides = m_marginSides & mask;
    Vec2 total;
    if (sides & Side::kLeft) total.x += m_margin;
    if (sides & Side::kRight) total.x += m_margin;
    if (sides & Side::kTop) total.y += kVerticalMarginShare * m_margin;
    if (sides & Side::kBottom) total.y += kVerticalMarginShare * m_margin;
    return total;
}

Widget* Widget::HitTest(Vec2 p) {
    if (!IsVisible() || !IsEnabled()) return nullptr;
    // The corner is asked for first because that also clamps the stored size which the next line
    // reads.
    const Vec2 r = GetScreenRect();
    const Vec2 s = GetSize();
    return r.x <= p.x && p.x <= r.x + s.x && r.y <= p.y && p.y <= r.y + s.y ? this : nullptr;
}

bool Widget::OnInput(std::string_view command) {
    return Navigate(command);
}

bool Widget::Navigate(std::string_view command) {
    static constexpr struct {
        std::string_view command;
        int direction;
    } kNavigation[] = {
        {"frontend_vel_neg_x", kLeftward},
        {"frontend_vel_pos_x", kRightward},
        {"frontend_vel_pos_y", kUpward},
        {"frontend_vel_neg_y", kDownward},
    };
    for (const auto& row : kNavigation) {
        if (command == row.command) {
            MoveFocus(row.direction);
            // The command counts as handled even when the focus had nowhere to go.
            return true;
        }
    }
    return false;
}

void Widget::SetNeighbour(int direction, Widget* widget, bool reverse) {
    if (direction == kAllDirections) {
        for (auto& link : m_neighbours) link = widget;
    } else if (direction >= 0 && direction < kAllDirections) {
        m_neighbours[direction] = widget;
    } else {
        return;
    }
    // The call back passes false, which ends the exchange after one step. Linking a widget to the
    // left makes this one its right neighbour; a null widget only clears the link on this side.
    if (reverse && widget != nullptr) widget->SetNeighbour(Opposite(direction), this, false);
}

Widget* Widget::GetNeighbour(int direction) const noexcept {
    return direction >= 0 && direction < kAllDirections ? m_neighbours[direction].Get() : nullptr;
}

void Widget::MoveFocus(int direction) {
    // Set before any target is known, so the flag changes even when the focus stays where it is.
    if (input::MouseCursor* cursor = input::MouseCursor::Current()) cursor->hiddenByNavigation = true;
    bool linked = false;
    // One link in any direction is enough to keep the decision here; a direction without a link
    // then does nothing and is not passed to the parent.
    for (const auto& link : m_neighbours) linked = linked || static_cast<bool>(link);
    if (!linked) {
        // Keep this widget alive while its parent moves the focus away from it.
        const v3d_CUtilPtr<Widget> self(this);
        if (Widget* parent = GetParent()) parent->MoveFocus(direction);
        return;
    }
    // The counted pointer keeps the target alive through the focus change, as the link itself is
    // weak.
    const v3d_CUtilPtr<Widget> next(GetNeighbour(direction));
    // `FocusDefault` comes last because it may give the focus to a child. When it answers false
    // the focus is already settled, and there is no warp and no sound.
    if (!next || !next->IsVisible() || !next->IsEnabled() || !next->FocusDefault()) return;
    gui::SetFocus(next.Get());
    next->WarpCursor();
    if (m_navSound) m_navSound->Play(0.0f);
}

void Widget::WarpCursor() {
    const Vec2 centre = GetScreenRect() + GetSize() * 0.5f;
    const Vec2 n = ScreenToPointer(centre);
    GUIRender_WarpCursor(n.x, n.y);
}

void Widget::SetParent(Widget* parent) {
    m_parent = parent;
}

Widget* Widget::GetParent() const {
    return m_parent.Get();
}

Window* Widget::GetParentWindow() const {
    return dynamic_cast<Window*>(m_parent.Get());
}

void Widget::SetVisible(bool visible) {
    // The flag is set before the hook runs, so an override of `Show` already sees the new state.
    m_visible = visible;
    Show(visible);
}

void Widget::ClampToScreen() {
    const Vec2 r = GetScreenRect();
    const Vec2 s = GetSize();
    // The corrections apply to the stored position, because moving it shifts the resolved corner
    // by the same amount under any alignment or parent. A corner at x = 600 with a width of 100
    // moves the position by -60.
    Vec2 pos = m_pos;
    if (r.x < 0) pos.x += -r.x;
    if (r.y < 0) pos.y += -r.y;
    if (s.x + r.x > kScreenWidth) pos.x += kScreenWidth - (s.x + r.x);
    if (s.y + r.y > kScreenHeight) pos.y += kScreenHeight - (s.y + r.y);
    SetPos(pos);
}

std::uint32_t Widget::ApplyAlpha(std::uint32_t argb) const noexcept {
    const float a = static_cast<float>(argb >> 24) * m_alpha;
    // Limits the product to one byte before the shift: 0x80 at alpha 0.5 gives 64, and 0xFF at
    // alpha 2 stays 255. A product that is not a number fails the first comparison and gives 0.
    const std::uint32_t alpha = a > 0 ? (a < 255.0f ? static_cast<std::uint32_t>(a) : 255u) : 0u;
    return (argb & 0x00FFFFFFu) | alpha << 24;
}

}  // namespace gui
