/*
 * Runs the container side of the widget tree: layout, painting, hit tests and input pass from a
 * window to its children, and one game-wide focus moves between widgets. A frame enters at
 * Screen::PaintScreen, which lays out if the display changed, points the focus at the widget under
 * the mouse, ticks and then paints downwards; sizers place their children again on the way.
 * SetFocus keeps two records in step, the global focus and the focused-child links of the windows
 * above it, and Window::OnInput follows those links down before a window handles the input itself.
 */
#include "game/gui/window.h"

#include <algorithm>

#include "frm/actor/cmd_table.h"
#include "game/base/singletons.h"
#include "game/gui/gui_ports.h"
#include "game/gui/gui_render.h"
#include "game/input/mouse_cursor.h"

namespace gui {

namespace {

struct KeyboardFocus {
    v3d_CUtilEye<Widget> widget;
};

// The focus lives in a game-wide value and not in a window, so SetFocus, GetFocus and ResetFocus
// act on the same one whichever screen is painting.
v3d_CUtilEye<Widget>& FocusRef() {
    return base::GameValue<KeyboardFocus>().widget;
}

constexpr v3d_FrmNameRow kNavigation[] = {
    {"frontend_vel_pos_y"},
    {"frontend_vel_pos_x"},
    {"frontend_vel_neg_y"},
    {"frontend_vel_neg_x"},
};

bool IsNavigation(std::string_view command) noexcept {
    return v3d_FrmFindName(kNavigation, command) != nullptr;
}

// What the pad's confirm reads as on a screen that takes the pointer's clicks.
struct InputAlias {
    const char* name;
    const char* as;
};

constexpr InputAlias kPointerAliases[] = {
    {"frontend_click", "lmb_release"},
};

// The room a child takes in a sizer: a 100 by 20 child whose margins total 8 by 4 needs 108 by 24.
// Layout and Arrange both measure with it, so the sizer's size and the child positions agree.
Vec2 OuterSize(Widget& child) {
    return child.GetSize() + child.GetMargins(Side::kAll);
}

}  // namespace

std::string_view ClickAsPointer(std::string_view command) noexcept {
    const InputAlias* alias = v3d_FrmFindName(kPointerAliases, command);
    return alias != nullptr ? std::string_view(alias->as) : command;
}

// ---- Window -------------------------------------------------------------------------------------

Window::Window() {
    m_size = {640.0f, 480.0f};
}

void Window::Layout() {
    // Children settle first; the window's own size does not follow theirs and is only clamped.
    for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->Layout();
    ClampSize();
}

void Window::Paint(float frameTime) {
    PaintChildren(frameTime);
}

void Window::PaintChildren(float frameTime) {
    if (!m_shown) return;
    // By index: a child's paint may add children.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        // The counted reference keeps the child alive if its own paint takes it out of the list.
        const v3d_CUtilPtr<Widget> child = m_children[i];
        if (child->IsVisible()) child->Paint(frameTime);
    }
}

// The window's own test comes first, so a child reaching outside the window cannot be hit there.
// The search then runs from the last child to the first, against the paint order, so the child
// drawn on top wins; if no child is hit, the window itself is.
Widget* Window::HitTest(Vec2 point) {
    if (Widget::HitTest(point) == nullptr) return nullptr;
    for (std::size_t i = m_children.size(); i-- > 0;) {
        if (Widget* hit = m_children[i]->HitTest(point)) return hit;
    }
    return this;
}

bool Window::OnCommand(std::string_view command, int /*value*/) {
    return IsNavigation(command);
}

bool Window::OnChildCommand(std::string_view command, float /*value*/) {
    return IsNavigation(command);
}

bool Window::OnInput(std::string_view command) {
    const v3d_CUtilPtr<Widget> child(m_focusedChild.Get());
    // A link pointing at this very window would recurse without end, hence the comparison. Input
    // that the child refuses, or that reaches a hidden window, falls to Widget::OnInput.
    if (m_shown && child && child.Get() != this && child->OnInput(command)) return true;
    return Widget::OnInput(command);
}

void Window::Show(bool shown) {
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        // A child that reports itself invisible gets no call, so showing the window does not
        // reveal it.
        if (m_children[i]->IsVisible()) m_children[i]->Show(shown);
    }
    m_shown = shown;
}

void Window::SetAlpha(float alpha) {
    for (const auto& child : m_children) child->SetAlpha(alpha);
    Widget::SetAlpha(alpha);
}

void Window::SetStyle(int style) {
    for (const auto& child : m_children) child->SetStyle(style);
}

void Window::AddChild(Widget* widget) {
    if (widget == nullptr) return;
    m_children.emplace_back(widget);
    widget->SetParent(this);
}

void Window::RemoveChild(Widget* widget) {
    const auto found = std::find(m_children.begin(), m_children.end(), widget);
    if (found == m_children.end()) return;
    // The reference goes after the list is whole again: the child's destructor may reach this window.
    const v3d_CUtilPtr<Widget> removed = *found;
    m_children.erase(found);
}

void Window::RefreshTexts() {
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (auto* window = dynamic_cast<Window*>(m_children[i].Get())) window->RefreshTexts();
    }
}

// ---- BoxSizer -----------------------------------------------------------------------------------

BoxSizer::BoxSizer(int orientation) : m_orientation(orientation != 0 ? orientation : kVertical) {
    // No children exist yet, so this only sets the shown flag; called from a constructor, it
    // cannot reach an override in a derived class.
    Show(true);
}

// Outer sizes add up along the stacking axis, while the largest one counts across it. A column
// with margins of 10 by 10 and children of 100 by 20 and 60 by 30 becomes 100 by 60: max(10, 100,
// 60) wide and 10 + 20 + 30 high, before clamping.
void BoxSizer::Layout() {
    Vec2 total = GetMargins(Side::kAll);
    for (const auto& child : m_children) {
        if (!child->IsVisible()) continue;
        child->Layout();
        const Vec2 outer = OuterSize(*child);
        if (m_orientation == kVertical) {
            total.x = std::max(total.x, outer.x);
            total.y += outer.y;
        } else if (m_orientation == kHorizontal) {
            total.y = std::max(total.y, outer.y);
            total.x += outer.x;
        }
    }
    m_size = total;
    ClampSize();
}

void BoxSizer::Paint(float frameTime) {
    // Comes before painting, because a child's size or visibility may have changed since the last
    // frame.
    Arrange(0, this);
    Window::Paint(frameTime);
}

void BoxSizer::Arrange(int orientation, BoxSizer* sizer) {
    if (sizer == nullptr) return;
    if (orientation != 0) sizer->m_orientation = orientation;
    sizer->Layout();
    const Vec2 size = sizer->m_size;
    float offset = 0.0f;
    for (const auto& child : sizer->m_children) {
        if (!child->IsVisible()) continue;
        const Vec2 outer = OuterSize(*child);
        const int align = child->GetAlign();
        Vec2 pos;
        int newAlign = 0;
        if (sizer->m_orientation == kVertical) {
            // The position is the centre of the slot: children 20 and 30 high land at y = 10 and y
            // = 35. The new alignment below must say centre on this axis to match.
            pos.y = offset + outer.y / 2;
            offset += outer.y;
            if (align & Align::kLeft) {
                pos.x = child->GetMargins(Side::kLeft).x;
            } else if (align & Align::kCentreX) {
                pos.x = size.x / 2;
            } else if (align & Align::kRight) {
                pos.x = size.x - child->GetMargins(Side::kRight).x;
            }
            // The alignment across the stack is kept, so arranging again next frame finds the same
            // flags and gives the same result.
            newAlign = (align & Align::kHorizontal) | Align::kCentreY;
        } else if (sizer->m_orientation == kHorizontal) {
            pos.x = offset + outer.x / 2;
            offset += outer.x;
            if (align & Align::kTop) {
                pos.y = child->GetMargins(Side::kTop).y;
            } else if (align & Align::kCentreY) {
                pos.y = size.y / 2;
            } else if (align & Align::kBottom) {
                pos.y = size.y - child->GetMargins(Side::kBottom).y;
            }
            newAlign = (align & Align::kVertical) | Align::kCentreX;
        } else {
            continue;
        }
        child->SetAlign(newAlign);
        child->SetPos(pos);
    }
}

// ---- Screen -------------------------------------------------------------------------------------

void Screen::Paint(float frameTime) {
    if (!m_shown) return;
    GuiRenderState& gs = GuiState();
    gs.refWidth = 640.0f;
    gs.refHeight = 480.0f;
    Window::Paint(frameTime);
}

void Screen::PaintScreen(float frameTime) {
    if (!m_shown) return;
    // Tick or a child's paint may drop the last outside reference to the screen; this one lasts
    // until the priority is restored.
    const v3d_CUtilPtr<Screen> self(this);
    GuiRenderState& gs = GuiState();
    const int priority = gs.drawPriority;
    gs.drawPriority = m_drawPriority;
    // Layout precedes the hit test so that the pointer is tested against current sizes, and the
    // focus is settled before anything is drawn.
    LayoutOnDisplayChange();
    UpdateMouseFocus();
    Tick(frameTime);
    Paint(frameTime);
    gs.drawPriority = priority;
}

void Screen::LayoutOnDisplayChange() {
    const Vec2 display = GetDisplaySize();
    const int width = static_cast<int>(display.x);
    const int height = static_cast<int>(display.y);
    // Either side changing makes the stored layout stale.
    if (width == m_lastDisplayWidth && height == m_lastDisplayHeight) return;
    // The stored sides start at 0, so the first call with a real display size always lays out.
    Layout();
    m_lastDisplayWidth = width;
    m_lastDisplayHeight = height;
}

void Screen::UpdateMouseFocus() {
    const input::MouseCursor* cursor = input::MouseCursor::Current();
    if (cursor == nullptr || !cursor->visible) return;
    Vec2 n;
    GUIRender_GetCursorPos(n.x, n.y);
    // A pointer over nothing gives null, which clears the focus. The qualified name is needed: a
    // plain SetFocus would find the widget's member first.
    gui::SetFocus(HitTest(PointerToScreen(n)));
}

bool Screen::Open() {
    Show(true);
    return true;
}

void Screen::Close() {
    Show(false);
}

void Screen::SetValue(int index, int value) {
    if (index < 0) return;
    const auto at = static_cast<std::size_t>(index);
    if (m_values.size() <= at) m_values.resize(at + 1, 0);
    m_values[at] = value;
}

int Screen::GetValue(int index) const {
    // The default index is checked like any other, so -1 still comes back while the table is
    // empty.
    if (index == -1) index = m_defaultIndex;
    if (index < 0 || index >= static_cast<int>(m_values.size())) return -1;
    return m_values[static_cast<std::size_t>(index)];
}

// ---- Focus --------------------------------------------------------------------------------------

void SetFocus(Widget* w) {
    v3d_CUtilEye<Widget>& focus = FocusRef();
    if (w == focus.Get()) return;
    if (w != nullptr && (!w->IsVisible() || !w->IsEnabled())) return;
    // Both widgets are held so that neither is destroyed while focus calls run on them.
    const v3d_CUtilPtr<Widget> keepNew(w);
    const v3d_CUtilPtr<Widget> old(focus.Get());

    // Point the focused-child links from the new widget upwards until a window already points down.
    Window* highest = nullptr;
    for (Widget* current = w; current != nullptr;) {
        Window* parent = current->GetParentWindow();
        if (parent == nullptr || parent->GetFocusedChild() == current) break;
        parent->SetFocusedChild(current);
        // Ends as the topmost window whose link changed, which is where the old and new paths
        // meet; it stays null if no link had to change.
        highest = parent;
        current = parent;
    }
    // Take the focus from the old widget and the windows above it, up to where both paths meet.
    for (Widget* current = old.Get(); current != nullptr && current != highest;) {
        current->KillFocus();
        Window* parent = current->GetParentWindow();
        if (parent == nullptr || parent == highest || parent->GetFocusedChild() == w) break;
        parent->SetFocusedChild(nullptr);
        current = parent;
    }
    // Mark the new path from the meeting point down.
    for (Window* window = highest; window != nullptr;) {
        Widget* child = window->GetFocusedChild();
        if (child == nullptr) break;
        child->SetFocus();
        // If the new focus is itself a window with a remembered child, the marking goes on into
        // that child.
        window = dynamic_cast<Window*>(child);
    }
    focus = w;
    // Covers the case where no link changed and the pass above marked nothing, such as a widget
    // without a parent window.
    if (w != nullptr && !w->HasFocus()) w->SetFocus();
}

Widget* GetFocus() noexcept {
    return FocusRef().Get();
}

void ResetFocus() noexcept {
    FocusRef().Reset();
}

void EqualizeMinSize(std::initializer_list<Widget*> widgets, float padX, float padY) {
    Vec2 largest;
    for (Widget* w : widgets) {
        if (w == nullptr) continue;
        // An earlier minimum would otherwise hold the laid-out size up, and repeated calls would
        // add the padding again and again. Sizes of 80 by 20 and 120 by 16 with padding 10 and 4
        // give a minimum of 130 by 24.
        w->SetMinSize({0.0f, 0.0f});
        w->Layout();
        largest.x = std::max(largest.x, w->GetSize().x);
        largest.y = std::max(largest.y, w->GetSize().y);
    }
    for (Widget* w : widgets) {
        if (w != nullptr) w->SetMinSize({largest.x + padX, largest.y + padY});
    }
}

Vec2 GetDisplaySize() {
    Painter& painter = GetPainter();
    return {static_cast<float>(painter.GetDisplayWidth()), static_cast<float>(painter.GetDisplayHeight())};
}

}  // namespace gui
