/// `gui::Label`: localised UTF-8 text, wrapped into lines no wider than the label's maximum width
/// and drawn with one of the font manager's fonts.
///
/// Words break at spaces; "!" and "?" after a single space stay with the word before them; "\n"
/// ends a line; in a font marked wide-text, code points above 255 may break between any two. A word
/// wider than the maximum stands alone on its line. The label sizes itself to its lines; the text
/// alignment places the lines inside its rectangle. Drawing keeps the font's pixels one to one on any
/// display aspect: the x positions are narrowed into the centred 4:3 band in which the virtual screen
/// is laid out.
///
/// The font is the font manager's, which refills the same object on a reload; the label holds it
/// counted, so that it never draws with a font that is gone. A label without a font draws nothing and
/// keeps a zero extent. Labels never take the focus or a hit. Laying
/// out again reuses the line storage, so a label in a sizer allocates nothing from frame to frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/gui/font.h"
#include "game/gui/widget.h"

namespace gui {

class Label : public Widget {
public:
    Label(Vec2 pos, Font* font, int textAlign);

    void Layout() override;
    void Paint(float frameTime) override;

    virtual void SetColor(std::uint32_t argb) { m_color = argb; }
    virtual void ClearText();

    /// Stores a different text and lays out; an equal text does nothing.
    void SetText(std::string_view text);
    /// The text of the text id in the current language; an unknown id gives the empty text.
    void SetTextId(int id);

    const std::string& GetText() const noexcept { return m_text; }
    Font* GetFont() const noexcept { return m_font.Get(); }
    void SetFont(Font* font) noexcept { m_font = font; }
    int GetTextAlign() const noexcept { return m_textAlign; }
    void SetTextAlign(int align) noexcept { m_textAlign = align; }
    std::uint32_t GetColor() const noexcept { return m_color; }
    Vec2 GetExtent() const noexcept { return m_extent; }
    int GetLineCount() const noexcept { return m_lineCount; }
    std::string_view GetLine(int index) const noexcept;
    Vec2 GetLineSize(int index) const noexcept;

private:
    struct Wrap;

    void EmptyLines() noexcept { m_lineCount = 0; }
    void StoreLine(std::string_view line, float width, float height);

    v3d_CUtilPtr<Font> m_font;
    int m_textAlign;
    std::string m_text;
    Vec2 m_extent;
    /// The first m_lineCount entries are the lines; the rest keep their storage for the next layout.
    std::vector<std::string> m_lines;
    std::vector<Vec2> m_lineSizes;
    int m_lineCount = 0;
    std::uint32_t m_color;
    std::string m_word;
    std::string m_lineBuffer;
};

}  // namespace gui
