/*
 * Gives the screens plain functions over the text port and the current pointer actor, and a small
 * formatter for interface texts. Nothing is kept between calls: the pointer helpers write fields
 * of the current MouseCursor, and both formatters go through Substitute.
 */
#include "game/frontend/screen_support.h"

#include <algorithm>

#include "game/base/ports.h"
#include "game/input/mouse_cursor.h"

using input::MouseCursor;

namespace frontend {

std::string GuiText(int number) {
    // Copies the characters, so the result does not depend on how long the port keeps its text.
    return std::string(base::Texts().GetGuiText(number).View());
}

void ShowPointer() {
    if (MouseCursor* cursor = MouseCursor::Current()) cursor->showRequested = true;
}

void LimitPointer(float left, float top, float right, float bottom) {
    MouseCursor* cursor = MouseCursor::Current();
    if (cursor == nullptr) return;
    MouseCursor::PointerArea& area = cursor->area;
    area.mode = 0;
    area.left = left;
    area.top = top;
    area.right = right;
    area.bottom = bottom;
}

void LimitPointerTo(gui::Widget& widget) {
    // The far corner is the near one plus the size: a widget at (100, 50) of size (200, 80) gives
    // 100, 50, 300, 130.
    const gui::Vec2 corner = widget.GetScreenRect();
    const gui::Vec2 size = widget.GetSize();
    LimitPointer(corner.x, corner.y, corner.x + size.x, corner.y + size.y);
}

void PointerHiddenByNavigation() {
    if (MouseCursor* cursor = MouseCursor::Current()) cursor->hiddenByNavigation = true;
}

namespace {

/// The format with "%%" as "%" and its first conversion of that letter replaced.
std::string Substitute(std::string_view format, char conversion, std::string_view text, std::size_t limit) {
    std::string out;
    bool replaced = false;
    for (std::size_t i = 0; i < format.size() && out.size() < limit; ++i) {
        const char c = format[i];
        // A "%" at the very end has no letter after it and is copied as it is.
        if (c == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            // The argument is not scanned again, and later conversions stay: "%s of %s" with "A"
            // gives "A of %s".
            if (next == conversion && !replaced) {
                out.append(text);
                replaced = true;
                ++i;
                continue;
            }
        }
        out += c;
    }
    // The loop tests the length only between steps, so an argument can overshoot: with limit 5,
    // "ab%s" and "wxyz" make 6 bytes, cut to "abwxy".
    if (out.size() > limit) out.resize(limit);
    return out;
}

}  // namespace

std::string FormatGuiText(std::string_view format, std::string_view text, std::size_t limit) {
    return Substitute(format, 's', text, limit);
}

std::string FormatGuiNumber(std::string_view format, int number, std::size_t limit) {
    return Substitute(format, 'd', std::to_string(number), limit);
}

}  // namespace frontend
