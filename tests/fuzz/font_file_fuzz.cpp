// Interface font files: whatever parses must name only pages it has and a bounded face name.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "game/gui/font_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FontFileData font;
    if (FontFile_Parse(FuzzBytes(data, size), font) != nullptr) return 0;
    for (const FontGlyph& g : font.glyphs)
        if (g.page != FontGlyph::kNoPage && g.page >= font.pageCount) std::abort();
    if (font.faceName.size() > 128) std::abort();
    return 0;
}
