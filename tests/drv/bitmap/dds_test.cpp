/*
 * Builds small DDS files in memory, runs them through the bitmap reader and compares the pixels,
 * or the refusal text, with values worked out by hand. A file is a header's bytes joined by Concat
 * to block or pixel data, and ReadImage hands back the bitmap together with the messages it
 * caused. The tests go from block colours and alpha through channel masks to stacked cube faces
 * and volume slices, then to headers that must be refused and files damaged at random or cut
 * short. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include "drv/bitmap/dds.h"
#include "drv/bitmap/image_files.h"
#include "support/mutation.h"

namespace {

/// Four rows of the same four colour indices 0, 1, 2, 3.
constexpr std::uint32_t kIndexRamp = 0xE4E4E4E4;

// In DXT1 the order of the ends also picks the mode: c0 > c1 gives four colours, otherwise there
// are three and transparent black. Swapping the arguments therefore changes more than the
// direction of the ramp. The indices are two bits a pixel, lowest bits first.
Bytes ColourBlock(std::uint16_t c0, std::uint16_t c1, std::uint32_t indices) {
    Bytes b;
    PutU16(b, c0);
    PutU16(b, c1);
    PutU32(b, indices);
    return b;
}

// Joins the parts without padding, so the data starts right after the 128 header bytes that
// DdsHeader::Write makes.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

/// The first row of a decoded 4x4 block.
std::vector<Rgba> FirstRow(const ReadResult& read) {
    std::vector<Rgba> row;
    // A refused file gives an empty row, so the comparison fails under its case name instead of
    // dereferencing a null bitmap.
    if (!read.bitmap) return row;
    for (int x = 0; x < 4; ++x) row.push_back(PixelOf(*read.bitmap, x, 0));
    return row;
}

TEST(DdsTest, DecodesColourBlocksByHand) {
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // The index ramp lays palette entries 0 to 3 side by side, so each expected row is the block's
    // whole palette. With red first, entry 2 is two thirds red: 170, with 85 of blue. With blue
    // first, DXT1 takes the midpoint, 127.5 rounded to 128. DXT3 alpha has four bits a pixel, low
    // nibble first: 0x10, 0xF3 hold 0, 1, 3, 15, and times 17 that is 0, 17, 51, 255.
    const struct {
        const char* what;
        Bytes file;
        std::vector<Rgba> row;
    } cases[] = {
        {"four colours: two thirds and one third between the ends",
         Concat({DdsBlocks(4, 4, "DXT1").Write(), ColourBlock(0xF800, 0x001F, kIndexRamp)}),
         {red, blue, {170, 0, 85, 255}, {85, 0, 170, 255}}},
        {"three colours: the middle and transparent black",
         Concat({DdsBlocks(4, 4, "DXT1").Write(), ColourBlock(0x001F, 0xF800, kIndexRamp)}),
         {blue, red, {128, 0, 128, 255}, {0, 0, 0, 0}}},
        {"explicit alpha, and four colours whatever the order",
         Concat({DdsBlocks(4, 4, "DXT3").Write(), Bytes{0x10, 0xF3, 0, 0, 0, 0, 0, 0},
                 ColourBlock(0x001F, 0xF800, kIndexRamp)}),
         {{0, 0, 255, 0}, {255, 0, 0, 17}, {85, 0, 170, 51}, {170, 0, 85, 255}}},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstRow(ReadImage(c.file)), c.row) << c.what;
}

TEST(DdsTest, InterpolatesAlphaLevels) {
    // Pixel i of the block takes alpha index i % 8: 3-bit indices 0, 1, ..., 7, 0, 1, ...
    std::uint64_t bits = 0;
    // The last index is shifted by 45 bits, so the value must be widened to 64 bits before the
    // shift.
    for (int i = 0; i < 16; ++i) bits |= std::uint64_t(i % 8) << (3 * i);
    const auto file = [&](std::uint8_t a0, std::uint8_t a1) {
        Bytes alpha = {a0, a1};
        // The 48 index bits follow the two end levels as six bytes, lowest first. The colour block
        // after them is plain white, as only alpha is compared.
        for (int i = 0; i < 6; ++i) alpha.push_back(std::uint8_t(bits >> (8 * i)));
        return Concat({DdsBlocks(4, 4, "DXT5").Write(), alpha, ColourBlock(0xFFFF, 0xFFFF, 0)});
    };
    // A first level above the second selects eight levels, otherwise six and two fixed ones. Index
    // 2 is the first step away from a0: 6/7 of 255 is 218.6, so 219, in the first case, and 1/5 of
    // 255 is 51 in the second.
    const struct {
        std::uint8_t a0, a1;
        std::vector<int> levels;
    } cases[] = {
        // (7 - i) / 7 of the first plus i / 7 of the second, rounded.
        {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
        // Four steps of fifths, then the two fixed levels 0 and 255.
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
    };
    for (const auto& c : cases) {
        const ReadResult read = ReadImage(file(c.a0, c.a1));
        ASSERT_NE(read.bitmap, nullptr);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(PixelOf(*read.bitmap, i % 4, i / 4).a, c.levels[std::size_t(i % 8)]) << int(c.a0) << " " << i;
    }
}

TEST(DdsTest, CutsBlocksAtTheImageEdge) {
    // 5 by 3 pixels: two blocks across, one down; the second block is blue.
    const ReadResult read = ReadImage(
        Concat({DdsBlocks(5, 3, "DXT1").Write(), ColourBlock(0xF800, 0xF800, 0), ColourBlock(0x001F, 0x001F, 0)}));
    ASSERT_NE(read.bitmap, nullptr);
    EXPECT_EQ(read.bitmap->GetWidth(), 5);
    EXPECT_EQ(read.bitmap->GetHeight(), 3);
    // Column 3 is the last of the red block and row 2 the last row kept; column 4 is the only one
    // kept of the blue block. Equal end colours select the three-colour mode, but index 0 is still
    // the first colour.
    EXPECT_EQ(PixelOf(*read.bitmap, 3, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelOf(*read.bitmap, 4, 0), (Rgba{0, 0, 255, 255}));
}

TEST(DdsTest, ReadsUncompressedLayoutsByTheirMasks) {
    const Picture picture = TestPicture(4, 2);
    Bytes argb;
    PutArgbPixels(argb, picture);
    Bytes xrgb = argb;
    // Puts a stray value in each unused fourth byte; the picture must still come out opaque.
    for (std::size_t i = 3; i < xrgb.size(); i += 4) xrgb[i] = 0x12;
    Bytes rgb;
    for (const Rgba& c : picture.pixels) rgb.insert(rgb.end(), {c.b, c.g, c.r});

    // This header keeps the mask 0xFF000000 but not the alpha flag 0x1, so the flag, not the mask,
    // has to decide whether alpha is read.
    DdsHeader x8 = DdsArgb(4, 2, false);
    DdsHeader r8g8b8 = DdsArgb(4, 2, false);
    r8g8b8.bitCount = 24;
    // The inherited alpha mask covers bits 24 to 31, which a 24-bit pixel does not have.
    r8g8b8.masks[3] = 0;
    DdsHeader l8;
    // Luminance has one mask, the first, and its value must be copied to red, green and blue.
    l8.width = 2, l8.height = 1, l8.pixelFlags = 0x20000, l8.bitCount = 8, l8.masks[0] = 0xFF;
    DdsHeader a8l8 = l8;
    a8l8.pixelFlags |= 0x1, a8l8.bitCount = 16, a8l8.masks[3] = 0xFF00;
    DdsHeader a8;
    // Alpha alone carries no colour, so the expected pixels are black with the stored alpha.
    a8.width = 2, a8.height = 1, a8.pixelFlags = 0x2, a8.bitCount = 8, a8.masks[3] = 0xFF;
    DdsHeader r5g6b5;
    r5g6b5.width = 4, r5g6b5.height = 1, r5g6b5.pixelFlags = 0x40, r5g6b5.bitCount = 16;
    r5g6b5.masks[0] = 0xF800, r5g6b5.masks[1] = 0x07E0, r5g6b5.masks[2] = 0x001F;
    Bytes r5g6b5Pixels;
    // Pure red, green and blue test the three masks at full range; 0x8410 holds 16, 32, 16 and
    // tests the rounding.
    for (const std::uint16_t v : {0xF800, 0x07E0, 0x001F, 0x8410}) PutU16(r5g6b5Pixels, v);

    const struct {
        const char* what;
        Bytes file;
        Picture expected;
    } cases[] = {
        {"A8R8G8B8", Concat({DdsArgb(4, 2, true).Write(), argb}), picture},
        {"X8R8G8B8", Concat({x8.Write(), xrgb}), Opaque(picture)},
        {"R8G8B8", Concat({r8g8b8.Write(), rgb}), Opaque(picture)},
        {"L8", Concat({l8.Write(), Bytes{0, 200}}), {2, 1, {{0, 0, 0, 255}, {200, 200, 200, 255}}}},
        {"A8L8", Concat({a8l8.Write(), Bytes{90, 10, 255, 0}}), {2, 1, {{90, 90, 90, 10}, {255, 255, 255, 0}}}},
        {"A8", Concat({a8.Write(), Bytes{7, 250}}), {2, 1, {{0, 0, 0, 7}, {0, 0, 0, 250}}}},
        // 16 of 31 and 32 of 63, widened to 8 bits: 131.6 and 129.5, to the nearest.
        {"R5G6B5",
         Concat({r5g6b5.Write(), r5g6b5Pixels}),
         {4, 1, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {132, 130, 132, 255}}}},
    };
    for (const auto& c : cases) {
        const ReadResult read = ReadImage(c.file, "dds");
        ASSERT_NE(read.bitmap, nullptr) << c.what << (read.reports.empty() ? "" : ": " + read.reports[0]);
        EXPECT_EQ(MaxDifference(*read.bitmap, c.expected), 0) << c.what;
    }
}

/// A flat 2 by 2 A8R8G8B8 level followed by its 1 by 1 level, in the colour (k, 2k, 3k).
Bytes FlatLevels(int k, bool withSmallLevel = true) {
    // Five pixels are the four of the large level and the one of the small level. The bytes go in
    // as B, G, R, A, hence 3k first; k may be at most 85 before 3k overflows a byte.
    Bytes b;
    for (int i = 0; i < (withSmallLevel ? 5 : 4); ++i)
        b.insert(b.end(), {std::uint8_t(3 * k), std::uint8_t(2 * k), std::uint8_t(k), 255});
    return b;
}

TEST(DdsTest, StacksCubeFacesAndVolumeSlices) {
    DdsHeader cube = DdsArgb(2, 2, true);
    cube.flags |= 0x20000;
    cube.mipCount = 2;
    // 0x200 marks a cube map and 0xFC00 holds the six face bits; the two-face variant sets just
    // the first and last of them.
    cube.caps2 = 0x200 | 0xFC00;
    DdsHeader twoFaces = cube;
    twoFaces.caps2 = 0x200 | 0x400 | 0x8000;
    DdsHeader volume = DdsArgb(2, 2, true);
    // Depth 3 halves to 1 at the next level, so the volume holds three large slices and one small
    // one. A cube instead stores each face with its own small level, which the reader has to step
    // over to reach the next face.
    volume.flags |= 0x20000 | 0x800000;
    volume.mipCount = 2;
    volume.depth = 3;
    volume.caps2 = 0x200000;

    const struct {
        const char* what;
        Bytes file;
        int parts;
    } cases[] = {
        {"cube",
         Concat({cube.Write(), FlatLevels(10), FlatLevels(20), FlatLevels(30), FlatLevels(40), FlatLevels(50),
                 FlatLevels(60)}),
         6},
        {"cube of two faces", Concat({twoFaces.Write(), FlatLevels(10), FlatLevels(20)}), 2},
        // Three 2 by 2 slices, then one 1 by 1 slice of the next level.
        {"volume", Concat({volume.Write(), FlatLevels(10, false), FlatLevels(20, false), FlatLevels(30)}), 3},
    };
    for (const auto& c : cases) {
        const ReadResult read = ReadImage(c.file);
        ASSERT_NE(read.bitmap, nullptr) << c.what << (read.reports.empty() ? "" : ": " + read.reports[0]);
        ASSERT_EQ(read.bitmap->GetWidth(), 2) << c.what;
        ASSERT_EQ(read.bitmap->GetHeight(), 2 * c.parts) << c.what;
        for (int y = 0; y < 2 * c.parts; ++y) {
            // Each part fills two rows in file order: row 3 belongs to the second part, so k is 20
            // and the pixel (20, 40, 60).
            const int k = 10 * (y / 2 + 1);
            EXPECT_EQ(PixelOf(*read.bitmap, 1, y),
                      (Rgba{std::uint8_t(k), std::uint8_t(2 * k), std::uint8_t(3 * k), 255}))
                << c.what << " row " << y;
        }
        // The lost byte belongs to the last small level, which never shows in the bitmap, yet the
        // file must still count as truncated.
        Bytes cut = c.file;
        cut.pop_back();
        EXPECT_EQ(v3d_DrvBitmapDecodeDds(cut).problem, "truncated") << c.what;
    }
}

TEST(DdsTest, RefusesHeadersItCannotTrust) {
    Bytes twoByTwo;
    PutArgbPixels(twoByTwo, TestPicture(2, 2));
    // Changes one valid 2 by 2 header per case. The 64 spare bytes leave 80 in all, so the smaller
    // cases have enough data and must fail for the reason named; 8 by 8 needs 256 and is
    // truncated.
    const auto with = [&](auto change) {
        DdsHeader h = DdsArgb(2, 2, true);
        change(h);
        return Concat({h.Write(), twoByTwo, Bytes(64, 0)});
    };
    Bytes badSize = with([](DdsHeader&) {});
    // Byte 4 is the low byte of the header size field, just after the four magic bytes, so 124
    // becomes 100.
    badSize[4] = 100;
    const struct {
        const char* what;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"header size", badSize, "unknown header size"},
        {"mip levels", with([](DdsHeader& h) { h.flags |= 0x20000, h.mipCount = 3; }),
         "more mip levels than the extent allows"},
        {"mask with gaps", with([](DdsHeader& h) { h.masks[0] = 0x00F0F000; }), "channel mask with gaps"},
        {"mask beyond the pixel", with([](DdsHeader& h) { h.bitCount = 24; }), "channel mask outside the pixel"},
        {"premultiplied blocks", with([](DdsHeader& h) { h.pixelFlags = 0x4, h.fourCC = FourCCOf("DXT2"); }),
         "unsupported compression"},
        {"no width", with([](DdsHeader& h) { h.width = 0; }), "bad extent"},
        {"huge height", with([](DdsHeader& h) { h.height = 0x7FFFFFFF; }), "bad extent"},
        {"cube of unequal sides", with([](DdsHeader& h) { h.width = 4, h.caps2 = 0xFE00; }),
         "cube map with unequal sides"},
        {"cube without faces", with([](DdsHeader& h) { h.caps2 = 0x200; }), "cube map without faces"},
        {"more data than the file", with([](DdsHeader& h) { h.width = h.height = 8; }), "truncated"},
    };
    for (const auto& c : cases) {
        const ReadResult read = ReadImage(c.file);
        EXPECT_EQ(read.bitmap, nullptr) << c.what;
        ASSERT_EQ(read.reports.size(), 1u) << c.what;
        // The whole text is compared, including the place passed in by ReadImage. A message
        // recorded as an error would carry the prefix "error: " and fail here.
        EXPECT_EQ(read.reports[0], std::string("cfg|1,1: Image 'bytes' is not a readable DDS file: ") + c.reason + ".")
            << c.what;
    }
}

TEST(DdsTest, SurvivesDamagedFiles) {
    DdsHeader dxt5 = DdsBlocks(8, 8, "DXT5");
    dxt5.flags |= 0x20000;
    dxt5.mipCount = 4;
    Bytes blocks;
    // An 8 by 8 image takes four blocks, and its 4, 2 and 1 pixel levels take one each, since a
    // level never uses less than a whole block.
    for (int i = 0; i < 4 + 1 + 1 + 1; ++i)
        blocks = Concat({blocks, Bytes{255, 0, 0x24, 0x92, 0x49, 0x24, 0x92, 0x49}, ColourBlock(0xF800, 0x07E0, 0x1B)});
    DdsHeader cube = DdsArgb(2, 2, true);
    cube.caps2 = 0x200 | 0xFC00;
    Bytes faces;
    for (int f = 0; f < 6; ++f) faces = Concat({faces, FlatLevels(f, false)});
    const struct {
        const char* what;
        Bytes file;
    } files[] = {
        {"dxt5 with mip levels", Concat({dxt5.Write(), blocks})},
        {"cube", Concat({cube.Write(), faces})},
    };
    for (const auto& f : files) {
        // The undamaged file has to load first; otherwise the mutations would only exercise an
        // early refusal.
        ASSERT_NE(ReadImage(f.file).bitmap, nullptr) << f.what;
        // The results are dropped because a damaged file may be read or refused. Each input goes
        // in twice, without a format name and with one.
        const auto read = [](std::span<const std::uint8_t> bytes) {
            ReadImage(bytes);
            ReadImage(bytes, "DDS");
        };
        const MutationReport report = RunMutations(f.file, 9, 1500, read);
        EXPECT_TRUE(report.failures.empty()) << f.what << ": " << report.Summary();
        const MutationReport cut = RunTruncations(f.file, read);
        EXPECT_TRUE(cut.failures.empty()) << f.what << ": " << cut.Summary();
    }
}

}  // namespace
