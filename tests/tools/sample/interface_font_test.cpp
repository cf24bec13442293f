/*
 * Checks the interface font drawn from the German settings at size 24, first by its glyph records
 * and then by its pixels: a word is put together from the packed pages and compared with
 * ImageMagick's own picture of it. The font is drawn on first use, and both font tests read that
 * one object. The last test needs no font; it goes through the sample's text tables and checks the
 * ids and format arguments of each language.
 */
#include "interface_font.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "font_file_writer.h"
#include "game/gui/font.h"
#include "run_program.h"
#include "sample_texts.h"
#include "story_texts.h"

namespace {

// Entry 1 of the language list has to be the German one, so a change in the list's order reaches
// these tests. Its code points must include the umlauts 0xC4 and 0xFC looked up below.
const InterfaceFontLanguage& German() {
    static const InterfaceFontLanguage german = InterfaceFont_Languages()[1];
    return german;
}

const InterfaceFont& Font24() {
    static const InterfaceFont font = InterfaceFont_Draw(InterfaceFont_Settings(German(), 24));
    return font;
}

// The code point must be one the font holds. The result refers into the font's own glyph list, so
// it lasts as long as the font does.
const gui::FontGlyph& GlyphOf(const InterfaceFont& font, int codePoint) {
    const auto found = std::find_if(font.data.glyphs.begin(), font.data.glyphs.end(),
                                    [&](const gui::FontGlyph& g) { return g.codePoint == codePoint; });
    EXPECT_NE(found, font.data.glyphs.end()) << codePoint;
    return *found;
}

// Bounding box and number of the pixels added. The edges start beyond any coordinate used here, at
// 1048576 and -1, so the first Add sets all four; with no pixel added, right stays below left.
struct Ink {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1, count = 0;
    void Add(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ++count;
    }
};

TEST(InterfaceFontTest, MeasuresEveryGlyphAgainstItsBaseline) {
    const InterfaceFont& font = Font24();
    EXPECT_EQ(font.data.glyphs.size(), German().codePoints.size());
    const gui::FontGlyph& space = GlyphOf(font, ' ');
    // A space has no picture but must still move the pen, so its width is zero and its advance is
    // not.
    EXPECT_EQ(space.width, 0);
    EXPECT_GE(space.advance, 5);
    EXPECT_LE(space.advance, 9);
    const gui::FontGlyph& a = GlyphOf(font, 'A');
    // At 24 pixels an em this is 24 * 1401 / 2048 = 16.4, rounded to 16.
    EXPECT_EQ(a.advance, 16);  // DejaVu Sans: 1401 of 2048 units an em
    EXPECT_NEAR(a.top, 17, 1);
    // top counts upwards from the baseline to the glyph's first row, so a height greater than top
    // leaves height - top rows under the baseline.
    EXPECT_LT(GlyphOf(font, 'g').top, GlyphOf(font, 'g').height) << "g reaches below the baseline";
    EXPECT_GT(GlyphOf(font, 0xC4).top, a.top) << "the umlaut stands above the A";
    EXPECT_LE(GlyphOf(font, 'i').advance, GlyphOf(font, 'm').advance / 2);
    for (const gui::FontGlyph& g : font.data.glyphs) {
        // The page number is an index into the font's pages, and the texture coordinates are
        // fractions of a page, so 1 is its far edge.
        ASSERT_GE(g.page, 0);
        ASSERT_LT(g.page, font.data.pageCount);
        ASSERT_LE(g.u1, 1.0f);
        ASSERT_LE(g.v1, 1.0f);
    }
}

TEST(InterfaceFontTest, AWordDrawnFromTheGlyphsCoversWhatTheFontDraws) {
    const InterfaceFont& font = Font24();
    constexpr int kWidth = 120, kHeight = 48, kPenX = 10, kBaseline = 34;
    const std::string word = "Hüte";
    // ImageMagick's own rendering of the word.
    const InterfaceFontSettings s = InterfaceFont_Settings(German(), 24);
    // At a density of 72 dots an inch a point is one pixel, which makes the 24 points here the
    // font's 24 pixels. The annotate offset sets the pen on the baseline at (10, 34), and "gray:-"
    // sends bare samples without a header to standard output.
    const std::string pixels = RunProgram({s.convert,
                                           "-font",
                                           s.fontFile,
                                           "-pointsize",
                                           "24",
                                           "-density",
                                           "72",
                                           "-size",
                                           std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                           "xc:black",
                                           "-fill",
                                           "white",
                                           "-annotate",
                                           "+" + std::to_string(kPenX) + "+" + std::to_string(kBaseline),
                                           word,
                                           "-colorspace",
                                           "gray",
                                           "-depth",
                                           "8",
                                           "gray:-"});
    // One byte a pixel makes 120 * 48 = 5760. The loop below indexes up to that size, so a shorter
    // answer has to end the test here.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
    Ink expected;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (static_cast<std::uint8_t>(pixels[static_cast<std::size_t>(y * kWidth + x)]) > 127) expected.Add(x, y);

    // The same word from the font file's records and pages, placed as the font places them.
    v3d_CUtilPtr<gui::Font> parsed = new gui::Font;
    // The records go through the file format and the engine's parser, while the pixels are taken
    // straight from the drawn pages.
    ASSERT_TRUE(parsed->Parse(FontFile_Write(font.data), true));
    Ink drawn;
    float pen = kPenX;
    // The word is given as code points: the umlaut is the single value 0xFC here, but the two
    // bytes C3 BC in the string measured at the end.
    for (const int c : {int{'H'}, 0xFC, int{'t'}, int{'e'}}) {
        // A character may answer with several records; each is drawn at the pen and then moves it
        // by its own advance.
        for (const gui::FontGlyph& g : parsed->FindGlyphs(c)) {
            const std::vector<std::uint8_t>& page = font.pages[static_cast<std::size_t>(g.page)];
            const int height = font.pageHeights[static_cast<std::size_t>(g.page)];
            // Adding a half before the cast rounds to the nearest pixel, where cutting off alone
            // could land one short. On a page 256 wide, u0 = 0.125 gives 32.5 and so column 32.
            // Heights are kept page by page, so v needs the height of the glyph's own page.
            const int u = static_cast<int>(g.u0 * static_cast<float>(font.pageWidth) + 0.5f);
            const int v = static_cast<int>(g.v0 * static_cast<float>(height) + 0.5f);
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    if (page[static_cast<std::size_t>((v + y) * font.pageWidth + u + x)] > 127)
                        drawn.Add(static_cast<int>(pen) + g.left + x, kBaseline - g.top + y);
            pen += static_cast<float>(g.advance);
        }
    }
    // Both pictures share a baseline, so the rows must agree exactly. Sideways the rounded
    // advances can add up along the word, so the right edge is given more room than the left.
    EXPECT_EQ(drawn.top, expected.top);
    EXPECT_EQ(drawn.bottom, expected.bottom);
    EXPECT_NEAR(drawn.left, expected.left, 1);
    EXPECT_NEAR(drawn.right, expected.right, 2);
    EXPECT_NEAR(drawn.count, expected.count, expected.count / 10);
    EXPECT_EQ(parsed->Measure("H\xC3\xBCte"), pen - kPenX);
}

TEST(SampleTextsTest, EveryInterfaceNumberHasATextAndFormatsKeepTheirArgument) {
    for (const TextFileLanguage& language : SampleTexts_Languages()) {
        // Every interface number, the one on-screen hint and the story's texts.
        ASSERT_EQ(language.texts.size(), static_cast<std::size_t>(kSampleGuiTextCount) + 1 + StoryTexts().size())
            << language.code;
        for (const auto& [id, text] : language.texts) {
            // What remains after the skip must be an interface text, so an id below the base gives
            // a negative number and fails the range check.
            if (id == kSampleHintTextId || id >= kSampleGuiTextBase + kSampleGuiTextCount) continue;
            const int number = id - kSampleGuiTextBase;
            EXPECT_TRUE(number >= 0 && number < kSampleGuiTextCount) << language.code << " " << id;
            const bool percentD = text.find("%d") != std::string::npos;
            const bool percentS = text.find("%s") != std::string::npos;
            // One percent sign where an argument is filled in and none elsewhere. The two checks
            // below tie that sign to its type: a translation with %s in number 87 fails both.
            EXPECT_EQ(std::count(text.begin(), text.end(), '%'),
                      (number == 87 || number == 136 || (number >= 158 && number <= 160)) ? 1 : 0)
                << language.code << " " << number;
            EXPECT_EQ(percentD, number == 87) << language.code << " " << number;
            EXPECT_EQ(percentS, number == 136 || (number >= 158 && number <= 160)) << language.code << " " << number;
            EXPECT_FALSE(text.empty());
        }
    }
}

}  // namespace
