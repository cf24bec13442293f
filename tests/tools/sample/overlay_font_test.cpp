/*
 * Checks the overlay's glyph sheet, 16 columns by 16 rows of character cells, and the texture file
 * made from it. The sheet is drawn once and shared; tests look at a cell either as the bounding
 * box of its lit pixels or as its raw coverage bytes. The file is then read back and compared with
 * the sheet texel by texel, and settings that cannot work must raise an error.
 */
#include "overlay_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <stdexcept>

#include "dds_file.h"
#include "platform/gpu/dds.h"

namespace {

/// The sheet the build makes, drawn once for the suite.
const GlyphSheet& Sheet() {
    // If drawing throws, the static stays uninitialised and the next call tries again.
    static const GlyphSheet sheet = GlyphSheet_Draw(OverlayFont_Settings());
    return sheet;
}

/// Where the lit pixels (coverage above half) of a code's cell lie, relative to the cell.
struct Ink {
    int count = 0;
    // The start values lie outside any cell, so the first lit pixel replaces all four; a blank
    // cell keeps bottom and right at -1.
    int top = 1 << 20;
    int bottom = -1;
    int left = 1 << 20;
    int right = -1;
};

Ink InkOf(const GlyphSheet& sheet, int code) {
    Ink ink;
    for (int y = 0; y < sheet.cellHeight; ++y) {
        for (int x = 0; x < sheet.cellWidth; ++x) {
            // The low four bits of the code choose the column and the rest the row: 'E' is 0x45,
            // so column 5 and row 4, and its 8 by 16 cell starts at (40, 64).
            if (sheet.At((code & 15) * sheet.cellWidth + x, (code >> 4) * sheet.cellHeight + y) <= 127) continue;
            ++ink.count;
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    }
    return ink;
}

// Takes every coverage value row by row, faint ones included, so two cells are equal only when all
// their pixels are.
std::vector<std::uint8_t> CellOf(const GlyphSheet& sheet, int code) {
    std::vector<std::uint8_t> cell;
    for (int y = 0; y < sheet.cellHeight; ++y) {
        for (int x = 0; x < sheet.cellWidth; ++x) {
            cell.push_back(sheet.At((code & 15) * sheet.cellWidth + x, (code >> 4) * sheet.cellHeight + y));
        }
    }
    return cell;
}

TEST(OverlayFontTest, EveryPrintableCharacterHasACellOfItsOwnAndNothingElseIsDrawn) {
    const GlyphSheet& sheet = Sheet();
    // With 16 cells each way these sizes make a cell 8 by 16, which the literal sizes further down
    // rely on.
    ASSERT_EQ(sheet.Width(), 128);
    ASSERT_EQ(sheet.Height(), 256);
    std::set<std::vector<std::uint8_t>> distinct;
    for (int code = 0; code < 256; ++code) {
        const Ink ink = InkOf(sheet, code);
        if (code > 32 && code < 127) {
            EXPECT_GT(ink.count, 0) << code;
            EXPECT_TRUE(distinct.insert(CellOf(sheet, code)).second) << "the cell of " << code << " repeats another";
        } else {
            // The space and code 127 belong here too. The whole cell must be zero, not merely
            // below the threshold for lit pixels.
            EXPECT_EQ(CellOf(sheet, code), std::vector<std::uint8_t>(8 * 16, 0)) << code;
        }
    }
}

TEST(OverlayFontTest, GlyphsStandUprightOnOneBaselineInCodeOrder) {
    const GlyphSheet& sheet = Sheet();
    // Marks whose place in the cell is known: high, low, level, tall and thin; a sheet drawn upside
    // down, mirrored or out of order puts them elsewhere.
    const Ink underscore = InkOf(sheet, '_');
    const Ink caret = InkOf(sheet, '^');
    const Ink quote = InkOf(sheet, '\'');
    const Ink dot = InkOf(sheet, '.');
    const Ink dash = InkOf(sheet, '-');
    const Ink bar = InkOf(sheet, '|');
    const Ink capitalE = InkOf(sheet, 'E');
    const Ink lowerG = InkOf(sheet, 'g');
    // Rows count down from the top of the cell, so a larger number is lower. The capital E ends at
    // row 11, and the underscore and the tail of the g must lie below row 12.
    EXPECT_GT(underscore.top, 12) << "below the baseline";
    EXPECT_LT(caret.bottom, 7);
    EXPECT_LT(quote.bottom, 7);
    EXPECT_GT(dot.top, 8);
    EXPECT_LE(dot.bottom, 12);
    EXPECT_LE(dash.bottom - dash.top, 1);
    EXPECT_GT(dash.right - dash.left, 2);
    EXPECT_GT(bar.bottom - bar.top, 10);
    EXPECT_LE(bar.right - bar.left, 1);
    // Capitals stand on the baseline and reach the cap height; a descender goes below it.
    EXPECT_EQ(capitalE.bottom, 11);
    EXPECT_LT(capitalE.top, 4);
    EXPECT_GT(lowerG.bottom, 12);
    // "E" has its upright on the left: the left column is fully inked, the right one only at the bars.
    int leftColumn = 0;
    int rightColumn = 0;
    for (int y = capitalE.top; y <= capitalE.bottom; ++y) {
        // Adding the comparison counts the lit pixels of a column. On a mirrored sheet the full
        // upright would be on the right, and both checks after the loop would fail.
        leftColumn += sheet.At(('E' & 15) * 8 + capitalE.left, ('E' >> 4) * 16 + y) > 127;
        rightColumn += sheet.At(('E' & 15) * 8 + capitalE.right, ('E' >> 4) * 16 + y) > 127;
    }
    EXPECT_EQ(leftColumn, capitalE.bottom - capitalE.top + 1);
    EXPECT_LT(rightColumn, leftColumn / 2);
}

TEST(OverlayFontTest, TheFileIsAnInterfaceTextureOfWhiteTexelsWithTheCoverageAsAlpha) {
    const SampleFiles files = OverlayFont_Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].pack, "common");
    EXPECT_EQ(files[0].path, kOverlayFontPath);
    EXPECT_EQ(files[0].bytes[34], 1) << "every level kept at any quality";
    const auto image = platform::gpu::ReadDds(files[0].bytes);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 128u);
    EXPECT_EQ(image->height, 256u);
    EXPECT_EQ(image->levels, 1u);
    EXPECT_EQ(image->format, platform::gpu::D3DFMT_A8R8G8B8);
    const std::span<const std::uint8_t> texels = image->Piece(0, 0);
    // 131072 bytes, asserted before the loop copies four of them from offset 4 * i.
    ASSERT_EQ(texels.size(), 128u * 256u * 4u);
    const GlyphSheet& sheet = Sheet();
    // Wrong texels are counted and judged once, so a wrong channel order gives one failure instead
    // of thousands.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < sheet.coverage.size(); ++i) {
        std::uint32_t t = 0;
        std::memcpy(&t, texels.data() + 4 * i, 4);
        differing += t != Argb(sheet.coverage[i], 255, 255, 255);
    }
    EXPECT_EQ(differing, 0u);
}

TEST(OverlayFontTest, AProgramThatCannotDrawTheSheetIsAnError) {
    GlyphSheetSettings settings = OverlayFont_Settings();
    settings.convert = "/nonexistent/convert";
    EXPECT_THROW(GlyphSheet_Draw(settings), std::runtime_error);
    // Starting again from fresh settings leaves only one thing wrong in each case.
    settings = OverlayFont_Settings();
    // The standard command "false" starts but exits with a failure status, unlike the path above,
    // which cannot be started at all.
    settings.convert = "false";
    EXPECT_THROW(GlyphSheet_Draw(settings), std::runtime_error);
    settings = OverlayFont_Settings();
    settings.fontFile = "/nonexistent/font.ttf";
    EXPECT_THROW(GlyphSheet_Draw(settings), std::runtime_error);
}

}  // namespace
