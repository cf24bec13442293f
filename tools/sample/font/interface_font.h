/// The interface's fonts: font files and their page textures for each language and for every pixel
/// size the font manager asks for, drawn at build time from DejaVu Sans (Debian's fonts-dejavu-core)
/// by ImageMagick.
///
/// A font of one language holds the glyphs that language's texts use. ImageMagick runs twice per font
/// and size, without a shell: once to report each glyph's advance (its annotation metrics, read from
/// its debug log as the width of "|" plus the glyph less that of "|" alone, so that blanks are
/// measured too), once to draw every glyph white on black into a cell of its own. The glyph's box is
/// where its coverage is not zero, taken relative to the pen and the baseline of its cell; the boxes
/// are packed in rows into pages as tall as their rows need, white with the coverage as alpha, one
/// texel apart, with
/// texels one to one (no mipmaps, every level kept). Any failure throws `std::runtime_error`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/gui/font_file.h"
#include "sample_files.h"

struct InterfaceFontSettings {
    /// ImageMagick's "convert", a path or a name looked up in PATH.
    std::string convert = "convert";
    std::string fontFile;
    /// The face name in the font file, which names the page textures.
    std::string faceName;
    int pixelSize = 24;
    std::vector<int> codePoints;
};

struct InterfaceFont {
    gui::FontFileData data;
    /// The width of every page in texels.
    int pageWidth = 0;
    /// Per page, its height: the power of two that holds its rows, at most the width.
    std::vector<int> pageHeights;
    /// Per page, pageWidth × its height coverages, rows from the top.
    std::vector<std::vector<std::uint8_t>> pages;
};

InterfaceFont InterfaceFont_Draw(const InterfaceFontSettings& settings);

/// The pixel sizes of the font files, as the font manager picks them.
inline constexpr int kInterfaceFontSizes[] = {18, 20, 24, 30, 34, 38, 42, 48, 56, 72};

/// The languages of the sample and the code points each one's texts use.
struct InterfaceFontLanguage {
    const char* code;
    std::vector<int> codePoints;
};
std::vector<InterfaceFontLanguage> InterfaceFont_Languages();

/// The font and program the build found, for the language's code points at the size.
InterfaceFontSettings InterfaceFont_Settings(const InterfaceFontLanguage& language, int pixelSize);

/// The generator: "art/gui/font/body_<language>_<size>.dat" and its pages
/// "art/gui/font/body_<language>_<size>_<page>.tga" (DDS bytes) in the pack "common".
SampleFiles InterfaceFont_Files();
