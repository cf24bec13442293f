/*
 * Breaks a text into lines that fit the label's width, then draws them with the chosen alignment.
 * Setting or clearing the text runs the layout, where a helper walks the UTF-8 characters, gathers
 * words and stores finished lines. Painting wraps nothing: it reads the stored lines, their sizes
 * and the text extent left by the last layout. Positions and widths are in units of a 640 x 480
 * virtual screen, so font measurements in pixels are scaled first.
 */
#include "game/gui/label.h"

#include <algorithm>

#include "game/gui/font_mgr.h"
#include "game/gui/gui_ports.h"
#include "game/gui/text_database.h"
#include "game/gui/utf8_text.h"

namespace gui {

namespace {

// The constructor and Paint write this same height as a literal 480, so all of them must change
// together.
constexpr float kVirtualHeight = 480.0f;

}  // namespace

/// The word-wrapping walk over the text: a word buffer and a line buffer, flushed word by word.
struct Label::Wrap {
    Label& label;
    Font& font;
    float scale;
    float spaceWidth;
    float lineHeight;
    float lineWidth = 0.0f;
    // A flag, not a count: a run of spaces collapses into one.
    bool spacePending = false;
    bool previousWide = false;
    /// Whether the word flushed next is preceded by a space, as remembered at the last flush.
    bool nextPreceded = false;

    float Width(std::string_view text) const { return font.Measure(text) * scale; }

    void Flush(bool endLine) {
        std::string& word = label.m_word;
        std::string& line = label.m_lineBuffer;
        // A word is flushed only when the next one begins, so the pending space belongs to the
        // word after it. For "ab cd", the space flushes "ab" with preceded false and is
        // remembered; the flush of "cd" then joins them as "ab cd".
        const bool preceded = nextPreceded;
        nextPreceded = spacePending;
        spacePending = false;
        const float wordWidth = Width(word);
        const float candidate = lineWidth + wordWidth + (preceded ? spaceWidth : 0.0f);
        if (candidate <= label.GetMaxWidth()) {
            if (preceded) line += ' ';
            line += word;
            lineWidth = candidate;
        } else {
            // With nothing on the line there is nothing to store, so a word wider than the limit
            // gets a line of its own and is never split.
            if (!line.empty()) label.StoreLine(line, lineWidth, lineHeight);
            line = word;
            lineWidth = wordWidth;
        }
        // Counted before a line break resets it, so that a line ended by "\n" widens the label too.
        label.m_size.x = std::max(label.m_size.x, lineWidth);
        if (endLine) {
            label.StoreLine(line, lineWidth, lineHeight);
            line.clear();
            lineWidth = 0.0f;
        }
        word.clear();
    }

    void Walk(std::string_view text) {
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t start = pos;
            const int c = Utf8Next(text, pos);
            const bool wasWide = previousWide;
            previousWide = false;
            if (c == '\n') {
                Flush(true);
            } else if (c == '\r') {
                // The character itself is dropped, so "\r\n" breaks a line once.
                if (wasWide) Flush(false);
            } else if (c == ' ') {
                if (wasWide) Flush(false);
                spacePending = true;
            } else {
                if (wasWide) Flush(false);
                if (c == '!' || c == '?') {
                    // The space goes into the word itself, so a line can't break between a word
                    // and the "!" or "?" after it.
                    if (spacePending) {
                        label.m_word += ' ';
                        spacePending = false;
                    }
                } else if (spacePending) {
                    Flush(false);
                }
                label.m_word.append(text.substr(start, pos - start));
                // A wide character is flushed as soon as another character follows, which lets a
                // line break between two of them without a space.
                previousWide = font.IsWideText() && c > 255;
            }
        }
        Flush(false);
        std::string& line = label.m_lineBuffer;
        // The last line is still in the buffer here. After a closing "\n" it is empty, so "ab\n"
        // gives one line, not two.
        if (!line.empty()) {
            const float width = Width(line);
            label.m_size.x = std::max(label.m_size.x, width);
            label.StoreLine(line, width, lineHeight);
        }
    }
};

Label::Label(Vec2 pos, Font* font, int textAlign) : m_font(font), m_textAlign(textAlign), m_color(GetColorOfType(1)) {
    m_pos = pos;
    m_enabled = false;
    m_maxSize = {640.0f - pos.x - GetMargins(Side::kLeft | Side::kRight).x, 480.0f};
}

// The view points into a stored string that the next layout may overwrite. An index out of range
// gives an empty view.
std::string_view Label::GetLine(int index) const noexcept {
    return index >= 0 && index < m_lineCount ? std::string_view(m_lines[static_cast<std::size_t>(index)])
                                             : std::string_view{};
}

Vec2 Label::GetLineSize(int index) const noexcept {
    return index >= 0 && index < m_lineCount ? m_lineSizes[static_cast<std::size_t>(index)] : Vec2{};
}

void Label::StoreLine(std::string_view line, float width, float height) {
    const auto at = static_cast<std::size_t>(m_lineCount);
    // Slots of earlier layouts are reused, so m_lineCount, not the vector's size, tells how many
    // lines are valid.
    if (m_lines.size() <= at) {
        m_lines.emplace_back();
        m_lineSizes.emplace_back();
    }
    m_lines[at].assign(line);
    m_lineSizes[at] = {width, height};
    ++m_lineCount;
}

void Label::Layout() {
    m_size = {0.0f, 0.0f};
    EmptyLines();
    m_word.clear();
    m_lineBuffer.clear();
    const int displayHeight = GetPainter().GetDisplayHeight();
    if (m_font && !m_text.empty() && displayHeight > 0) {
        // On a display 960 pixels high the scale is 0.5, so a word measuring 100 takes 50 units.
        const float scale = kVirtualHeight / static_cast<float>(displayHeight);
        Wrap wrap{*this, *m_font, scale, m_font->Measure(" ") * scale, m_font->GetLineHeightUnits(displayHeight)};
        wrap.Walk(m_text);
        m_size.y = static_cast<float>(m_lineCount) * wrap.lineHeight;
    }
    // Keeps the height of the text itself before clamping can change m_size; Paint aligns
    // vertically by the difference.
    m_extent = m_size;
    ClampSize();
}

void Label::Paint(float /*frameTime*/) {
    if (!m_font || m_text.empty()) return;
    const Vec2 corner = GetScreenRect();
    const std::uint32_t argb = ApplyAlpha(m_color);
    const int displayHeight = GetPainter().GetDisplayHeight();
    const float lineHeight = m_font->GetLineHeightUnits(displayHeight);
    const float baseOffset = m_font->GetSizeUnits(displayHeight) / 3.0f;
    const float aspect = DisplayAspect();
    float shiftY = 0.0f;
    if (m_textAlign & Align::kCentreY) {
        // With a label 100 high and text 40 high, centring shifts by 30 and bottom alignment by
        // 60.
        shiftY = m_size.y / 2 - m_extent.y / 2;
    } else if (m_textAlign & Align::kBottom) {
        shiftY = m_size.y - m_extent.y;
    }
    for (int i = 0; i < m_lineCount; ++i) {
        const Vec2 lineSize = m_lineSizes[static_cast<std::size_t>(i)];
        float x = corner.x;
        if (m_textAlign & Align::kLeft) {
            x = corner.x;
        } else if (m_textAlign & Align::kCentreX) {
            x = corner.x + (m_size.x / 2 - lineSize.x / 2);
        } else if (m_textAlign & Align::kRight) {
            x = corner.x + (m_size.x - lineSize.x);
        }
        const float y = corner.y + lineSize.y / 2 + shiftY + static_cast<float>(i) * lineHeight + baseOffset;
        // Skips lines more than one line height above or below the screen.
        if (!(y > -lineHeight && y < 480.0f + lineHeight)) continue;
        // Squeezes x about the centre, 320, to keep proportions: at an aspect of 16:9, x = 0
        // becomes 80, while at 4:3 nothing moves.
        const float xAspect = (x - 320.0f) / aspect * (4.0f / 3.0f) + 320.0f;
        m_font->DrawText(xAspect, y, m_lines[static_cast<std::size_t>(i)], argb);
    }
}

void Label::ClearText() {
    m_text.clear();
    EmptyLines();
    Layout();
}

void Label::SetText(std::string_view text) {
    // The same text returns without a new layout, so a changed font or width needs its own call to
    // Layout.
    if (text == m_text) return;
    m_text.assign(text);
    EmptyLines();
    Layout();
}

void Label::SetTextId(int id) {
    SetText(TextDatabase::GetTextById(id));
}

}  // namespace gui
