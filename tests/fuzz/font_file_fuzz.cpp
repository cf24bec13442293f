// Interface font files: whatever parses must name only pages it has, a bounded face name and glyph
// sizes that the labels' arithmetic (the line height is the tallest glyph plus 2) cannot overflow.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "game/gui/font_file.h"

namespace {

bool IsSide(int pixels) {
    return pixels >= 0 && pixels <= gui::FontFileData::kMaxPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gui::FontFileData font;
    if (gui::FontFile_Parse(FuzzBytes(data, size), font) != nullptr) return 0;
    for (const gui::FontGlyph& g : font.glyphs) {
        if (g.page != gui::FontGlyph::kNoPage && g.page >= font.pageCount) std::abort();
        if (!IsSide(g.width) || !IsSide(g.height)) std::abort();
    }
    if (font.faceName.size() > 128) std::abort();
    return 0;
}
