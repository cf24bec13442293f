/// Drawing the glyphs of a TrueType font into a grid of character cells with ImageMagick.
///
/// The sheet is 16 cells across and 16 down, cell (code & 15, code >> 4) holding the character of
/// that code, as the overlay painter indexes its font texture. Each printable ASCII character (33 to
/// 126) is drawn white on black into a cell of its own, which clips it, with its baseline a fixed
/// number of pixels below the cell's top; every other code, the space included, stays empty. The
/// program runs once per sheet, without a shell, and writes 8-bit grey pixels to its standard output.
/// A font file that cannot be read, or a program that cannot start, fails or answers the wrong number
/// of pixels, throws `std::runtime_error` saying which.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GlyphSheetSettings {
    /// ImageMagick's "convert", a path or a name looked up in PATH.
    std::string convert = "convert";
    std::string fontFile;
    int cellWidth = 8;
    int cellHeight = 16;
    /// The font's size in pixels (ImageMagick's point size at its default 72 dots an inch).
    double pixelSize = 13.0;
    /// The baseline's distance from the top of the cell, in pixels.
    int baseline = 12;
};

struct GlyphSheet {
    int cellWidth = 0;
    int cellHeight = 0;
    /// (16 × cellWidth) × (16 × cellHeight) coverages, 0 to 255, rows from the top.
    std::vector<std::uint8_t> coverage;

    int Width() const noexcept { return 16 * cellWidth; }
    int Height() const noexcept { return 16 * cellHeight; }
    std::uint8_t At(int x, int y) const { return coverage[static_cast<std::size_t>(y) * Width() + x]; }
};

GlyphSheet GlyphSheet_Draw(const GlyphSheetSettings& settings);
