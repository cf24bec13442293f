/*
 * Turns the raw bytes of a font file into a `FontFileData`, or answers a fixed text saying why
 * not. The byte count alone picks the table's capacity, and both counts are held against it before
 * a record is read, so each later offset stays inside the span. Everything is gathered in a local
 * result that reaches the caller only after the last check.
 */
#include "game/gui/font_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "util/stream/byte_order.h"

namespace gui {

namespace {

// The cast keeps the bit pattern, so bytes FF FF FF FF give -1; the range checks below therefore
// test for negative values too.
std::int32_t Int(const std::uint8_t* p) noexcept {
    return static_cast<std::int32_t>(v3d_UtilDecodeU32LE(p));
}

float Float(const std::uint8_t* p) noexcept {
    return std::bit_cast<float>(v3d_UtilDecodeU32LE(p));
}

// Offsets of a glyph record's fields; the bytes between them are not read.
constexpr int kCodePoint = 0;
constexpr int kTop = 8;
constexpr int kAdvance = 20;
constexpr int kLeft = 24;
constexpr int kWidth = 28;
constexpr int kHeight = 32;
constexpr int kTexRect = 36;
constexpr int kPage = 56;

FontGlyph ParseGlyph(const std::uint8_t* r, int pageCount) noexcept {
    FontGlyph g;
    g.codePoint = Int(r + kCodePoint);
    g.top = Int(r + kTop);
    g.advance = Int(r + kAdvance);
    g.left = Int(r + kLeft);
    g.width = Int(r + kWidth);
    g.height = Int(r + kHeight);
    g.u0 = Float(r + kTexRect);
    g.v0 = Float(r + kTexRect + 4);
    g.u1 = Float(r + kTexRect + 8);
    g.v1 = Float(r + kTexRect + 12);
    const int page = Int(r + kPage);
    // With 2 pages, indices 0 and 1 stay, while 2 or -1 become `kNoPage`; a stored page is thus a
    // valid index or `kNoPage`.
    g.page = page >= 0 && page < pageCount ? page : FontGlyph::kNoPage;
    return g;
}

bool IsSide(int pixels) noexcept {
    return pixels >= 0 && pixels <= FontFileData::kMaxPixels;
}

bool IsOffset(int pixels) noexcept {
    return pixels >= -FontFileData::kMaxPixels && pixels <= FontFileData::kMaxPixels;
}

}  // namespace

// The two sizes are 140 + 60 * 256 = 15500 and 140 + 60 * 3192 = 191660.
int FontFile_Capacity(std::size_t size) noexcept {
    if (size == FontFileData::kSmallSize) return FontFileData::kSmallCapacity;
    if (size == FontFileData::kLargeSize) return FontFileData::kLargeCapacity;
    return 0;
}

const char* FontFile_Parse(std::span<const std::uint8_t> bytes, FontFileData& out) {
    const int capacity = FontFile_Capacity(bytes.size());
    if (capacity == 0) return "the file is neither 15500 nor 191660 bytes long";
    const std::uint8_t* b = bytes.data();
    const int pageCount = Int(b + 132);
    const int glyphCount = Int(b + 136);
    if (pageCount < 0 || pageCount > capacity) return "the page count is out of range";
    if (glyphCount < 0 || glyphCount > capacity) return "the glyph count is out of range";

    FontFileData data;
    const auto* name = reinterpret_cast<const char*>(b);
    // A name that fills its field without a zero byte stops at 128, before the pixel size.
    data.faceName.assign(name, strnlen(name, FontFileData::kFaceNameSize));
    data.pixelSize = Int(b + 128);
    if (data.pixelSize < 1 || data.pixelSize > FontFileData::kMaxPixels) return "the pixel size is out of range";
    data.pageCount = pageCount;
    data.glyphs.reserve(static_cast<std::size_t>(glyphCount));
    // Records beyond the glyph count are neither read nor checked.
    for (int i = 0; i < glyphCount; ++i) {
        const FontGlyph g = ParseGlyph(b + FontFileData::kHeaderSize + i * FontFileData::kRecordSize, pageCount);
        if (!IsSide(g.width) || !IsSide(g.height)) return "a glyph's width or height is out of range";
        if (!IsOffset(g.top) || !IsOffset(g.left) || !IsOffset(g.advance))
            return "a glyph's bearing or advance is out of range";
        data.glyphs.push_back(g);
    }
    out = std::move(data);
    return nullptr;
}

}  // namespace gui
