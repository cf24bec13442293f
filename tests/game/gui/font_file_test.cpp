// The font file's reader against the tools' writer, and what it refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "font_file_writer.h"
#include "game/gui/font_file.h"
#include "support/mutation.h"
#include "util/stream/byte_order.h"

namespace {

// Tests for the font file's reader, which returns null when it accepts a file and something else
// when it refuses one. Most tests build a sample font, write it to bytes, overwrite single fields
// at fixed offsets and parse the result; one lays the bytes out by hand, so that a mistake shared
// by writer and reader would show. The layout is a 140 byte header followed by a table of 60 byte
// records, with room for either 256 or 3192 of them.
gui::FontGlyph Record(int codePoint, int page) {
    gui::FontGlyph g;
    g.codePoint = codePoint;
    g.top = 11;
    g.advance = -3;
    g.left = -2;
    g.width = 9;
    g.height = 14;
    g.u0 = 0.125f;
    g.v0 = 0.25f;
    g.u1 = 0.5f;
    g.v1 = 1.0f;
    g.page = page;
    return g;
}

// Gives glyphs rising code points from 0x20 and pages 0, 1, 2 in turn, all below pageCount. The
// texture coordinates are exact binary fractions, so they can be compared without a tolerance.
gui::FontFileData Sample(int glyphs) {
    gui::FontFileData data;
    data.faceName = "Menü Sans";
    data.pixelSize = 24;
    data.pageCount = 3;
    for (int i = 0; i < glyphs; ++i) data.glyphs.push_back(Record(0x20 + i, i % 3));
    return data;
}

void ExpectSame(const gui::FontGlyph& a, const gui::FontGlyph& b) {
    EXPECT_EQ(a.codePoint, b.codePoint);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.advance, b.advance);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.u0, b.u0);
    EXPECT_EQ(a.v0, b.v0);
    EXPECT_EQ(a.u1, b.u1);
    EXPECT_EQ(a.v1, b.v1);
    EXPECT_EQ(a.page, b.page);
}

// Negative values go in as two's complement: -1 becomes four 0xFF bytes. Nothing checks the
// offset, so at + 4 must not pass the end.
void PutInt(std::vector<std::uint8_t>& bytes, std::size_t at, int v) {
    v3d_UtilEncodeU32LE(&bytes[at], static_cast<std::uint32_t>(v));
}

TEST(FontFileTest, RoundTripsBothSizesFieldByField) {
    // Counts on both sides of the step between the two tables, with the empty font and the full
    // large table as the ends.
    for (const int count : {0, 1, 256, 257, 3192}) {
        const gui::FontFileData written = Sample(count);
        const std::vector<std::uint8_t> bytes = FontFile_Write(written);
        // The size depends on the table and not on the glyphs used: 140 + 256 * 60 = 15500 and 140
        // + 3192 * 60 = 191660.
        EXPECT_EQ(bytes.size(), count <= 256 ? 15500u : 191660u) << count;
        gui::FontFileData read;
        ASSERT_EQ(gui::FontFile_Parse(bytes, read), nullptr) << count;
        EXPECT_EQ(read.faceName, written.faceName);
        EXPECT_EQ(read.pixelSize, 24);
        EXPECT_EQ(read.pageCount, 3);
        ASSERT_EQ(read.glyphs.size(), written.glyphs.size());
        for (std::size_t i = 0; i < read.glyphs.size(); ++i) ExpectSame(read.glyphs[i], written.glyphs[i]);
    }
}

TEST(FontFileTest, ReadsTheLayoutAtItsOffsets) {
    // Written by hand, not by the writer: the header and one record at their documented offsets.
    std::vector<std::uint8_t> bytes(15500, 0xEE);
    // Five bytes, terminator included. The 0xEE filler follows directly, so a reader that ran past
    // the zero would return a longer name.
    std::memcpy(bytes.data(), "body\0", 5);
    PutInt(bytes, 128, 30);
    PutInt(bytes, 132, 2);
    PutInt(bytes, 136, 1);
    // The first record starts right after the header. Bytes not set below, such as those at r + 4
    // and r + 12, keep the filler, and the file must still be accepted.
    const std::size_t r = 140;
    PutInt(bytes, r + 0, 0x4E2D);
    PutInt(bytes, r + 8, 21);
    PutInt(bytes, r + 20, 28);
    PutInt(bytes, r + 24, 1);
    PutInt(bytes, r + 28, 26);
    PutInt(bytes, r + 32, 27);
    v3d_UtilEncodeU32LE(&bytes[r + 36], 0x3F000000u);  // 0.5f
    v3d_UtilEncodeU32LE(&bytes[r + 48], 0x3F800000u);  // 1.0f
    PutInt(bytes, r + 56, 1);
    gui::FontFileData read;
    ASSERT_EQ(gui::FontFile_Parse(bytes, read), nullptr);
    EXPECT_EQ(read.faceName, "body");
    ASSERT_EQ(read.glyphs.size(), 1u);
    const gui::FontGlyph& g = read.glyphs[0];
    EXPECT_EQ(g.codePoint, 0x4E2D);
    EXPECT_EQ(g.top, 21);
    EXPECT_EQ(g.advance, 28);
    EXPECT_EQ(g.left, 1);
    EXPECT_EQ(g.width, 26);
    EXPECT_EQ(g.height, 27);
    EXPECT_EQ(g.u0, 0.5f);
    EXPECT_EQ(g.v1, 1.0f);
    EXPECT_EQ(g.page, 1);
}

TEST(FontFileTest, RefusesWrongSizesAndCountsOutsideTheTable) {
    // Ten glyphs fit the small table, so each case starts from a valid 15500 byte file.
    const std::vector<std::uint8_t> good = FontFile_Write(Sample(10));
    const struct {
        const char* what;
        std::size_t size;
        int pageCount;
        int glyphCount;
    } cases[] = {
        {"one byte more", 15501, 3, 10},   {"one byte less", 15499, 3, 10},
        {"negative glyphs", 15500, 3, -1}, {"more glyphs than records", 15500, 3, 257},
        {"negative pages", 15500, -1, 10}, {"huge page count", 15500, 0x7FFFFFFF, 10},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        // Resize before patching; the two counts lie in the header and are inside the file at each
        // size used here.
        bytes.resize(c.size, 0);
        PutInt(bytes, 132, c.pageCount);
        PutInt(bytes, 136, c.glyphCount);
        // Starts with two glyphs, so that a reader which cleared or filled its output before
        // refusing would be caught.
        gui::FontFileData read = Sample(2);
        EXPECT_NE(gui::FontFile_Parse(bytes, read), nullptr) << c.what;
        EXPECT_EQ(read.glyphs.size(), 2u) << c.what << ": a refused file changes nothing";
    }
}

TEST(FontFileTest, RefusesSizesNoScreenCanUse) {
    // Offsets of the header's pixel size and of the third record's fields.
    constexpr std::size_t kPixelSize = 128;
    // 140 + 2 * 60 = 260, the record of glyph 2. The cases add the field's offset: 8 top, 20
    // advance, 24 left, 28 width, 32 height.
    constexpr std::size_t kThird = gui::FontFileData::kHeaderSize + 2 * gui::FontFileData::kRecordSize;
    const struct {
        const char* what;
        std::size_t at;
        int value;
        // The limit itself is allowed and one more is refused. Advance may be negative down to the
        // same limit; width and height may not be negative at all.
        bool refused;
    } cases[] = {
        {"the largest height", kThird + 32, gui::FontFileData::kMaxPixels, false},
        {"a height past it", kThird + 32, gui::FontFileData::kMaxPixels + 1, true},
        {"the largest int as height", kThird + 32, 0x7FFFFFFF, true},
        {"a negative height", kThird + 32, -1, true},
        {"a negative width", kThird + 28, -5, true},
        {"a huge width", kThird + 28, 1 << 30, true},
        {"a huge top bearing", kThird + 8, -(1 << 30), true},
        {"a huge left bearing", kThird + 24, 1 << 30, true},
        {"a huge advance", kThird + 20, 0x7FFFFFFF, true},
        {"the most negative advance allowed", kThird + 20, -gui::FontFileData::kMaxPixels, false},
        {"pixel size 0", kPixelSize, 0, true},
        {"a huge pixel size", kPixelSize, 0x40000000, true},
        {"pixel size 1", kPixelSize, 1, false},
        // Records past the glyph count are not used and not checked.
        {"an unused record", gui::FontFileData::kHeaderSize + 20 * gui::FontFileData::kRecordSize + 32, 0x7FFFFFFF,
         false},
    };
    for (const auto& c : cases) {
        // A fresh file for each case, so that just one value in it is unusual.
        std::vector<std::uint8_t> bytes = FontFile_Write(Sample(10));
        PutInt(bytes, c.at, c.value);
        gui::FontFileData read = Sample(2);
        EXPECT_EQ(gui::FontFile_Parse(bytes, read) != nullptr, c.refused) << c.what;
        // An accepted file replaces the two old glyphs with its own ten; a refused one leaves
        // them.
        EXPECT_EQ(read.glyphs.size(), c.refused ? 2u : 10u) << c.what;
    }
}

TEST(FontFileTest, BoundsTheFaceNameAndDetachesGlyphsFromMissingPages) {
    std::vector<std::uint8_t> bytes = FontFile_Write(Sample(4));
    // The name then fills its field, and the reader must stop after 128 bytes instead of running
    // on into the pixel size.
    std::memset(bytes.data(), 'x', 128);  // no terminator inside the name's field
    PutInt(bytes, 140 + 60 * 1 + 56, 3);  // one past the last page
    PutInt(bytes, 140 + 60 * 2 + 56, -5);
    gui::FontFileData read;
    ASSERT_EQ(gui::FontFile_Parse(bytes, read), nullptr);
    EXPECT_EQ(read.faceName, std::string(128, 'x'));
    EXPECT_EQ(read.glyphs[0].page, 0);
    // A bad page costs the glyph its page, not the font its load. With three pages, 0 to 2 are
    // valid, so both 3 and -5 end as kNoPage.
    EXPECT_EQ(read.glyphs[1].page, gui::FontGlyph::kNoPage);
    EXPECT_EQ(read.glyphs[2].page, gui::FontGlyph::kNoPage);
    EXPECT_EQ(read.glyphs[3].page, 0);
}

TEST(FontFileTest, WriterRefusesWhatTheFormatCannotHold) {
    gui::FontFileData longName = Sample(1);
    // 128 characters leave no room for the terminator in the 128 byte field, so the writer refuses
    // a name of a length the reader would accept.
    longName.faceName.assign(128, 'n');
    EXPECT_THROW(FontFile_Write(longName), std::invalid_argument);
    // One more glyph than the large table has records.
    EXPECT_THROW(FontFile_Write(Sample(3193)), std::invalid_argument);
}

TEST(FontFileTest, DamagedFilesAreRefusedOrReadInsideTheirBytes) {
    const std::vector<std::uint8_t> image = FontFile_Write(Sample(40));
    // Refusing a damaged file is a good result. One that is accepted must name only pages that
    // exist, or kNoPage, and keep its face name within the 128 byte field.
    const auto read = [](std::span<const std::uint8_t> bytes) {
        gui::FontFileData data;
        if (gui::FontFile_Parse(bytes, data) != nullptr) return;
        for (const gui::FontGlyph& g : data.glyphs)
            ASSERT_TRUE(g.page == gui::FontGlyph::kNoPage || g.page < data.pageCount);
        ASSERT_LE(data.faceName.size(), 128u);
    };
    const MutationReport mutations = RunMutations(image, 105, 1500, read);
    EXPECT_TRUE(mutations.failures.empty()) << mutations.Summary();
    // Cut files go through the same check as changed ones: refused, or read without breaking those
    // bounds.
    const MutationReport truncations = RunTruncations(image, read);
    EXPECT_TRUE(truncations.failures.empty()) << truncations.Summary();
}

}  // namespace
