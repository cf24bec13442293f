#include "glyph_sheet.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "run_program.h"

namespace {

constexpr int kFirstDrawn = 33;
constexpr int kLastDrawn = 126;

/// The character as a quoted text of ImageMagick's draw language, where a backslash escapes the
/// quote and itself.
std::string DrawText(char c) {
    std::string text = "'";
    if (c == '\'' || c == '\\') text += '\\';
    text += c;
    return text + "'";
}

std::string Number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

/// One cell per code, each a canvas of its own in parentheses so that a wide glyph is clipped to
/// its cell; each row of 16 is joined across, then the rows downwards.
std::vector<std::string> Arguments(const GlyphSheetSettings& settings) {
    const std::string cell = std::to_string(settings.cellWidth) + "x" + std::to_string(settings.cellHeight);
    std::vector<std::string> args = {
        settings.convert, "-font", settings.fontFile, "-pointsize", Number(settings.pixelSize),
        "-density",       "72",    "-fill",           "white"};
    for (int row = 0; row < 16; ++row) {
        args.push_back("(");
        for (int column = 0; column < 16; ++column) {
            const int code = row * 16 + column;
            args.insert(args.end(), {"(", "-size", cell, "xc:black"});
            if (code >= kFirstDrawn && code <= kLastDrawn) {
                args.insert(args.end(), {"-draw", "text 0," + std::to_string(settings.baseline) + " " +
                                                      DrawText(static_cast<char>(code))});
            }
            args.push_back(")");
        }
        args.insert(args.end(), {"+append", ")"});
    }
    args.insert(args.end(), {"-append", "-colorspace", "gray", "-depth", "8", "gray:-"});
    return args;
}

}  // namespace

GlyphSheet GlyphSheet_Draw(const GlyphSheetSettings& settings) {
    if (settings.cellWidth < 1 || settings.cellHeight < 1 || settings.fontFile.empty()) {
        throw std::invalid_argument("glyph sheet: needs a font file and cells of at least one pixel");
    }
    // ImageMagick draws with a font of its own choice when it cannot read the one it is given.
    if (!std::ifstream(settings.fontFile, std::ios::binary)) {
        throw std::runtime_error("glyph sheet: cannot read the font " + settings.fontFile);
    }
    GlyphSheet sheet{settings.cellWidth, settings.cellHeight, {}};
    std::string pixels;
    try {
        pixels = RunProgram(Arguments(settings));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("glyph sheet: ") + e.what());
    }
    const std::size_t expected = static_cast<std::size_t>(sheet.Width()) * sheet.Height();
    if (pixels.size() != expected) {
        throw std::runtime_error("glyph sheet: \"" + settings.convert + "\" answered " + std::to_string(pixels.size()) +
                                 " pixels, not " + std::to_string(expected));
    }
    sheet.coverage.assign(pixels.begin(), pixels.end());
    return sheet;
}
