/// The interface fonts' file: a face name, a pixel size, the number of page textures and a fixed table
/// of glyph records, little-endian and unaligned (docs/gui_formats.md).
///
/// A file is exactly `kSmallSize` (256 records) or `kLargeSize` (3,192 records) bytes long; any other
/// size, a negative count or a count beyond the table's capacity refuses the whole file. So do sizes
/// that no screen can use, which would overflow the arithmetic of every label drawn in the font: a
/// pixel size outside 1 to `kMaxPixels`, a used glyph whose width or height lies outside 0 to
/// `kMaxPixels`, or whose bearings or advance lie outside -`kMaxPixels` to `kMaxPixels`. The face name
/// ends at its first zero byte and never reaches beyond its 128 bytes. A glyph whose page index lies
/// outside the page count keeps its metrics but has no page (`kNoPage`), so it advances the pen and
/// draws nothing. Parsing only reads the bytes it is given and fills the result only on success.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gui {

struct FontGlyph {
    /// No page holds the glyph's pixels.
    static constexpr int kNoPage = -1;

    int codePoint = 0;
    /// Pixels from the baseline up to the glyph's top.
    int top = 0;
    int advance = 0;
    /// Pixels from the pen to the glyph's left edge.
    int left = 0;
    int width = 0;
    int height = 0;
    /// The glyph's rectangle on its page, in texture coordinates.
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
    int page = kNoPage;
};

struct FontFileData {
    static constexpr int kFaceNameSize = 128;
    static constexpr int kHeaderSize = 140;
    static constexpr int kRecordSize = 60;
    static constexpr int kSmallCapacity = 256;
    static constexpr int kLargeCapacity = 3192;
    static constexpr int kSmallSize = kHeaderSize + kRecordSize * kSmallCapacity;
    static constexpr int kLargeSize = kHeaderSize + kRecordSize * kLargeCapacity;
    /// The largest size in pixels of a font or a glyph: far beyond any screen, far below overflow.
    static constexpr int kMaxPixels = 4096;

    /// Names the page textures.
    std::string faceName;
    int pixelSize = 0;
    int pageCount = 0;
    /// The used records, in file order.
    std::vector<FontGlyph> glyphs;
};

/// The record capacity of a file of that size, 0 for a size that is no font file.
int FontFile_Capacity(std::size_t size) noexcept;

/// Why the bytes are no font file; null when `out` now holds them.
const char* FontFile_Parse(std::span<const std::uint8_t> bytes, FontFileData& out);

}  // namespace gui
