/*
 * Turns a font file into a sorted glyph table with page textures, then measures and draws UTF-8
 * text from it. Parsing replaces the whole font; the pages load at once or at the first draw. Text
 * positions come in units of a 640 by 480 screen, while glyph metrics, the pen and measured widths
 * are in display pixels. Measuring and drawing walk the text in the same way, including markup
 * that expands to icons or key names, and must stay in step because drawing moves its pen past
 * expanded text by the measured width.
 */
#include "game/gui/font.h"

#include <algorithm>
#include <cmath>

#include "comp/core/res_mgr.h"
#include "game/base/ports.h"
#include "game/gui/gui_ports.h"
#include "game/gui/utf8_text.h"

namespace gui {

namespace {

constexpr float kVirtualWidth = 640.0f;
constexpr float kVirtualHeight = 480.0f;
constexpr float kIconScale = 1.5f;
// With a 20 pixel font an icon is 30 pixels square and starts 21 above the baseline, leaving 9
// below it.
constexpr float kIconRaise = 1.05f;
constexpr std::uint32_t kMarkupTextGrey = 0x888888;
/// Texts that markup expands into are not expanded again, so that no text can expand into itself.
constexpr int kMaxMarkupDepth = 1;

/// A markup form after a "{": the names its items come from and the bytes it spans behind the "{".
struct Markup {
    bool isInput = false;
    std::string_view name;
    std::size_t length = 0;
};

/// The markup at the start of rest (the text behind a "{"); false when there is none.
bool ParseMarkup(std::string_view rest, Markup& out) {
    constexpr std::string_view kInput = "input:";
    constexpr std::string_view kState = "state:";
    std::string_view prefix;
    if (rest.starts_with(kInput)) {
        prefix = kInput;
    } else if (rest.starts_with(kState)) {
        prefix = kState;
    } else {
        return false;
    }
    const std::size_t close = rest.find('}', prefix.size());
    if (close == std::string_view::npos) return false;
    out.isInput = prefix == kInput;
    out.name = rest.substr(prefix.size(), close - prefix.size());
    out.length = close + 1;
    return true;
}

/// Calls visit with each display item of the markup, in binding order; inputs without one are skipped.
template <class Visit>
void ForEachItem(const Markup& markup, Visit&& visit) {
    InputDisplay& display = GetInputDisplay();
    // A state names its item directly and gives at most one; an input is looked up through its
    // bindings until GetBoundInput answers false.
    if (!markup.isInput) {
        const InputDisplayItem item = display.GetItem(v3d_CUtilStr(markup.name));
        if (item.kind != InputDisplayItem::Kind::None) visit(item);
        return;
    }
    v3d_CUtilStr input;  // the bound input's name, shared with the bindings: no copy of its text
    for (int i = 0; display.GetBoundInput(markup.name, i, input); ++i) {
        const InputDisplayItem item = display.GetItem(input);
        if (item.kind != InputDisplayItem::Kind::None) visit(item);
    }
}

// The range search compares glyph with number and number with glyph, so both orders are needed.
struct ByCodePoint {
    bool operator()(const FontGlyph& g, int c) const noexcept { return g.codePoint < c; }
    bool operator()(int c, const FontGlyph& g) const noexcept { return c < g.codePoint; }
};

v3d_CUtilStr ItemText(const InputDisplayItem& item) {
    return item.kind == InputDisplayItem::Kind::GuiText ? base::Texts().GetGuiText(item.guiText) : item.keyName;
}

}  // namespace

// Name "menu", no language and size 16 give "art/gui/font/menu_en_16.dat".
std::string Font::FileName(std::string_view language, std::string_view name, int pixelSize) {
    std::string file = "art/gui/font/";
    file += name;
    file += '_';
    file += language.empty() ? std::string_view("en") : language;
    file += '_';
    file += std::to_string(pixelSize);
    return file + ".dat";
}

// Only fetches the stream, which is empty without a resource manager; Parse does the reading.
v3d_CUtilPtr<v3d_CUtilStream> Font::Load(v3d_CDrvResMgr* resMgr, std::string_view language, std::string_view name,
                                         int pixelSize) {
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    if (resMgr == nullptr) return stream;
    bool final = false;
    resMgr->GetResource(stream, final, nullptr, "Font::Load", v3d_CUtilStr(FileName(language, name, pixelSize)), true,
                        v3d_DrvResGenerosity::WantFinal);
    return stream;
}

bool Font::Parse(v3d_CUtilStream& stream, bool deferTextures, const char** why) {
    const char* ignored = nullptr;
    // Refers to the caller's pointer or to a throwaway one, so the assignments below need no null
    // test.
    const char*& reason = why != nullptr ? *why : ignored;
    const std::int64_t size = stream.GetSize() - stream.GetPos();
    // Checked before allocating: only the two known sizes pass, which also keeps the casts to int
    // below in range.
    if (size < 0 || FontFile_Capacity(static_cast<std::size_t>(size)) == 0) {
        reason = "the file is neither 15500 nor 191660 bytes long";
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (stream.ReadPartial(static_cast<int>(size), bytes.data()) != static_cast<int>(size)) {
        reason = "the file could not be read whole";
        return false;
    }
    return Parse(bytes, deferTextures, why);
}

bool Font::Parse(std::span<const std::uint8_t> bytes, bool deferTextures, const char** why) {
    // Parsed into a local record first, so a rejected file leaves the current font as it was. On
    // success why is not written, so callers go by the return value.
    FontFileData data;
    if (const char* reason = FontFile_Parse(bytes, data)) {
        if (why != nullptr) *why = reason;
        return false;
    }
    // FindGlyphs does a binary search and needs this order. The stable sort keeps glyphs sharing a
    // code point in file order, the order they are drawn in.
    std::stable_sort(data.glyphs.begin(), data.glyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.codePoint < b.codePoint; });
    m_baseName.clear();
    m_faceName = std::move(data.faceName);
    m_pixelSize = data.pixelSize;
    m_pageCount = data.pageCount;
    m_glyphs = std::move(data.glyphs);
    m_pages.clear();
    // With deferred textures this makes the next Draw load the new font's pages.
    m_pagesLoaded = false;
    m_wideText = false;
    m_lineHeight = 0;
    for (const FontGlyph& g : m_glyphs) m_lineHeight = std::max(m_lineHeight, g.height);
    if (!deferTextures) LoadPages();
    return true;
}

// Face "Face" at size 16 loads "Face_16_0.tga", "Face_16_1.tga" and so on. One loaded page is
// enough to set the flag; if none loads, each later Draw tries again.
void Font::LoadPages() {
    m_pages.assign(static_cast<std::size_t>(m_pageCount), nullptr);
    Painter& painter = GetPainter();
    for (int i = 0; i < m_pageCount; ++i) {
        const std::string name = m_faceName + "_" + std::to_string(m_pixelSize) + "_" + std::to_string(i) + ".tga";
        m_pages[static_cast<std::size_t>(i)] = painter.LoadTexture(v3d_CUtilStr(name));
        if (m_pages[static_cast<std::size_t>(i)]) m_pagesLoaded = true;
    }
}

// An unknown code point gives an empty range: it takes no width and nothing is drawn in its place.
std::span<const FontGlyph> Font::FindGlyphs(int codePoint) const noexcept {
    const auto [first, last] = std::equal_range(m_glyphs.begin(), m_glyphs.end(), codePoint, ByCodePoint{});
    return {first, last};
}

v3d_CEngTex* Font::GetPage(int index) const noexcept {
    if (index < 0 || static_cast<std::size_t>(index) >= m_pages.size()) return nullptr;
    return m_pages[static_cast<std::size_t>(index)].Get();
}

float Font::GetSizeUnits(int displayHeight) const noexcept {
    return displayHeight > 0 ? static_cast<float>(m_pixelSize) * kVirtualHeight / static_cast<float>(displayHeight)
                             : 0.0f;
}

// Adds 2 pixels to the tallest glyph before converting to units.
float Font::GetLineHeightUnits(int displayHeight) const noexcept {
    return displayHeight > 0 ? static_cast<float>(m_lineHeight + 2) * kVirtualHeight / static_cast<float>(displayHeight)
                             : 0.0f;
}

float Font::Measure(std::string_view text) const {
    return Measure(text, 0);
}

// The width is in display pixels, unlike the units DrawText takes for its position.
float Font::Measure(std::string_view text, int depth) const {
    float width = 0.0f;
    const float icon = kIconScale * static_cast<float>(m_pixelSize);
    for (std::size_t pos = 0; pos < text.size();) {
        const int c = Utf8Next(text, pos);
        Markup markup;
        if (c == '{' && depth < kMaxMarkupDepth && ParseMarkup(text.substr(pos), markup)) {
            ForEachItem(markup, [&](const InputDisplayItem& item) {
                width += item.kind == InputDisplayItem::Kind::Icon ? icon : Measure(ItemText(item), depth + 1);
            });
            pos += markup.length;
            continue;
        }
        // A brace that opens no markup is dropped and the rest is read as plain text: "{abc}"
        // counts as "abc}". The same happens to markup inside expanded text.
        if (c == '{') continue;
        for (const FontGlyph& g : FindGlyphs(c)) width += static_cast<float>(g.advance);
    }
    return width;
}

void Font::DrawText(float x, float y, std::string_view text, std::uint32_t argb) {
    Draw(x, y, text, argb, 0);
}

void Font::Draw(float x, float y, std::string_view text, std::uint32_t argb, int depth) {
    if (!m_pagesLoaded) LoadPages();
    Painter& painter = GetPainter();
    const float w = static_cast<float>(painter.GetDisplayWidth());
    const float h = static_cast<float>(painter.GetDisplayHeight());
    // Also protects the divisions by w and h further down.
    if (!(w > 0) || !(h > 0)) return;
    // From here on the pen is in pixels: x 320 on a display 1920 wide becomes 960.
    float penX = x * w / kVirtualWidth;
    const float penY = y * h / kVirtualHeight;
    const float icon = kIconScale * static_cast<float>(m_pixelSize);
    for (std::size_t pos = 0; pos < text.size();) {
        const int c = Utf8Next(text, pos);
        Markup markup;
        if (c == '{' && depth < kMaxMarkupDepth && ParseMarkup(text.substr(pos), markup)) {
            ForEachItem(markup, [&](const InputDisplayItem& item) {
                if (item.kind == InputDisplayItem::Kind::Icon) {
                    const PixelRect rect{penX, penY - kIconRaise * static_cast<float>(m_pixelSize), icon, icon};
                    // Keeps the text's alpha but forces white, so icons fade with the text without
                    // taking its colour.
                    painter.DrawClippedRect(item.texture.Get(), rect, item.uv, argb | 0x00FFFFFFu);
                    penX += icon;
                } else {
                    const v3d_CUtilStr itemText = ItemText(item);
                    // The nested call expects units, so the pen is converted back: 960 * 640 /
                    // 1920 = 320. Its colour is grey at the text's alpha, 0x80FF0000 becoming
                    // 0x80888888.
                    Draw(penX * kVirtualWidth / w, penY * kVirtualHeight / h, itemText,
                         (argb & 0xFF000000u) | kMarkupTextGrey, depth + 1);
                    // The nested call moved only its own pen.
                    penX += Measure(itemText, depth + 1);
                }
            });
            pos += markup.length;
            continue;
        }
        if (c == '{') continue;
        for (const FontGlyph& g : FindGlyphs(c)) {
            v3d_CEngTex* page = GetPage(g.page);
            // Glyphs without a bitmap or whose page is missing still advance the pen below.
            if (g.width != 0 && g.height != 0 && page != nullptr) {
                // Only the rectangle is snapped to whole pixels; the pen keeps its fraction, so
                // rounding does not add up along the line.
                const PixelRect rect{std::floor(penX + static_cast<float>(g.left)),
                                     std::floor(penY - static_cast<float>(g.top)), static_cast<float>(g.width),
                                     static_cast<float>(g.height)};
                painter.DrawClippedRect(page, rect, {g.u0, g.v0, g.u1, g.v1}, argb);
            }
            penX += static_cast<float>(g.advance);
        }
    }
}

}  // namespace gui
