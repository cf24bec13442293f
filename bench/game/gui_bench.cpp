// What text costs the interface. A font of the large file form holds 3,192 glyph records; measuring
// a text finds each code point's records by bisection over the records sorted by code point, where
// a linear scan of the same table, as the file lists it, reads about half the records per character.
// Both benchmarks measure the same 2,000-character text of code points spread over the whole table
// and check that they agree; measuring allocates nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "font_file_writer.h"
#include "game/gui/font.h"
#include "support/alloc_count.h"
#include "util/base/unicode.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

constexpr int kRecords = FontFileData::kLargeCapacity;
constexpr int kFirstCodePoint = 0x4E00;
constexpr int kCharacters = 2000;

/// A full large font: one record per code point from U+4E00, listed in shuffled order as a
/// generator that packs pages by size would list them; advances 10 to 29.
const FontFileData& LargeFont() {
    static const FontFileData data = [] {
        FontFileData d;
        d.faceName = "bench";
        d.pixelSize = 24;
        d.pageCount = 4;
        for (int i = 0; i < kRecords; ++i) {
            FontGlyph g;
            g.codePoint = kFirstCodePoint + i;
            g.advance = 10 + i % 20;
            g.width = 20;
            g.height = 24;
            g.page = i % 4;
            d.glyphs.push_back(g);
        }
        std::shuffle(d.glyphs.begin(), d.glyphs.end(), std::mt19937(5));
        return d;
    }();
    return data;
}

const std::string& Text() {
    static const std::string text = [] {
        std::string t;
        std::mt19937 rng(9);
        char bytes[8];
        for (int i = 0; i < kCharacters; ++i) {
            t.append(bytes, static_cast<std::size_t>(v3d_UtilUtf8Encode(
                                bytes, kFirstCodePoint + static_cast<int>(rng() % static_cast<unsigned>(kRecords)))));
        }
        return t;
    }();
    return text;
}

/// The width by a scan of every record for every character, as the file lists them.
float LinearMeasure(const std::vector<FontGlyph>& glyphs, const std::string& text) {
    float width = 0.0f;
    const char* cursor = text.c_str();
    for (int c = v3d_UtilUnicodeGetChar(cursor); c != 0; c = v3d_UtilUnicodeGetChar(cursor)) {
        for (const FontGlyph& g : glyphs)
            if (g.codePoint == c) width += static_cast<float>(g.advance);
    }
    return width;
}

void GlyphLookupIndexed(benchmark::State& state) {
    v3d_CUtilPtr<gui::Font> font = new gui::Font;
    if (!font->Parse(FontFile_Write(LargeFont()), true)) return state.SkipWithError("the font was refused");
    const float expected = LinearMeasure(LargeFont().glyphs, Text());
    float width = 0.0f;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) {
            width = font->Measure(Text());
            benchmark::DoNotOptimize(width);
        }
    }
    if (width != expected) state.SkipWithError("the indexed look-up measured another width");
    state.counters["records"] = kRecords;
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(GlyphLookupIndexed)->Unit(benchmark::kMicrosecond);

void GlyphLookupLinearScan(benchmark::State& state) {
    const std::vector<FontGlyph>& glyphs = LargeFont().glyphs;
    for (auto _ : state) {
        float width = LinearMeasure(glyphs, Text());
        benchmark::DoNotOptimize(width);
    }
    state.counters["records"] = kRecords;
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(GlyphLookupLinearScan)->Unit(benchmark::kMicrosecond);

}  // namespace
