/*
 * Writes small TGA files with WriteTga, reads them back and compares the result with the source
 * picture, which must survive exactly. One test crosses pixel layouts with the four possible
 * origins, one checks the reason given for each broken file, and one feeds in damaged and
 * shortened files. The pictures are chosen so that what a layout cannot store, such as alpha or
 * colour, is already absent from them.
 */
#include <gtest/gtest.h>

#include "drv/bitmap/image_files.h"
#include "drv/bitmap/tga.h"
#include "support/mutation.h"

namespace {

/// A picture of few colours, for colour-mapped files, with runs that cross rows.
Picture FewColours(bool withAlpha) {
    // Five colours, each in runs of seven pixels over rows of nine, so runs go past row ends. The
    // colours differ even without their alpha, so the colour map has five entries either way.
    const Rgba colours[] = {{255, 0, 0, 255}, {0, 128, 0, 40}, {10, 20, 30, 0}, {200, 200, 255, 255}, {7, 7, 7, 128}};
    Picture p{9, 5, {}};
    for (int i = 0; i < p.width * p.height; ++i) {
        Rgba c = colours[(i / 7) % 5];
        if (!withAlpha) c.a = 255;
        p.pixels.push_back(c);
    }
    return p;
}

// WriteTga stores the red channel for grey layouts, so the expected picture repeats red and is
// opaque.
Picture Grey(Picture p) {
    for (Rgba& c : p.pixels) c = {c.r, c.r, c.r, 255};
    return p;
}

TEST(TgaTest, ReadsEveryLayoutInEveryOrigin) {
    // FewColours compresses into repeat packets, while TestPicture has no equal neighbours and so
    // yields a raw packet; the run-length cases cover both kinds.
    const struct {
        const char* what;
        TgaLayout layout;
        Picture picture;
    } layouts[] = {
        {"32-bit", {2, 32}, TestPicture(7, 5)},
        {"24-bit", {2, 24}, Opaque(TestPicture(7, 5))},
        {"32-bit rle", {10, 32}, FewColours(true)},
        {"24-bit rle", {10, 24}, Opaque(TestPicture(6, 4))},
        {"grey", {3, 8}, Grey(TestPicture(5, 6))},
        {"grey rle", {11, 8}, Grey(FewColours(false))},
        {"mapped 32-bit entries", {1, 8, false, false, 32}, FewColours(true)},
        {"mapped 24-bit entries", {1, 8, false, false, 24}, FewColours(false)},
        {"mapped rle", {9, 8, false, false, 32}, FewColours(true)},
    };
    for (const auto& l : layouts) {
        for (const bool fromTop : {false, true}) {
            for (const bool fromRight : {false, true}) {
                TgaLayout layout = l.layout;
                layout.fromTop = fromTop;
                layout.fromRight = fromRight;
                // The non-empty id puts two bytes between header and data, which the reader has to
                // skip.
                const Bytes file = WriteTga(l.picture, layout, "id");
                // The read below names no format, so the file has to be recognised from its bytes.
                ASSERT_TRUE(v3d_DrvBitmapLooksLikeTga(file)) << l.what;
                const ReadResult read = ReadImage(file);
                ASSERT_NE(read.bitmap, nullptr) << l.what << " " << fromTop << fromRight << ": " << read.reports.size();
                EXPECT_EQ(MaxDifference(*read.bitmap, l.picture), 0) << l.what << " " << fromTop << fromRight;
                EXPECT_TRUE(read.reports.empty()) << l.what;
            }
        }
    }
}

TEST(TgaTest, RefusesFilesThatDoNotHoldTheirPicture) {
    // No two neighbours are equal, so this is one raw packet of 16 pixels, and dropping three
    // bytes cuts into its last pixel.
    const Bytes good = WriteTga(TestPicture(4, 4), {10, 32});
    Bytes badIndex = WriteTga(FewColours(true), {1, 8});
    // The last byte is the last pixel's index. The map's five entries are numbered 3 to 7, so 200
    // lies outside.
    badIndex.back() = 200;
    const Bytes plain = WriteTga(TestPicture(4, 4), {2, 32});
    Bytes sixteen = plain;
    // Byte 16 of the 18-byte header is the pixel depth.
    sixteen[16] = 16;
    Bytes cutMap = WriteTga(FewColours(true), {1, 8});
    // Leaves 7 of the 20 map bytes: one whole four-byte entry and part of the next.
    cutMap.resize(18 + 7);
    const struct {
        const char* what;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"short rle data", Bytes(good.begin(), good.end() - 3), "truncated pixel data"},
        {"short plain data", Bytes(plain.begin(), plain.end() - 1), "truncated pixel data"},
        {"16-bit pixels", sixteen, "unsupported pixel depth"},
        {"index outside the map", badIndex, "colour index outside the colour map"},
        {"short colour map", cutMap, "truncated colour map"},
    };
    for (const auto& c : cases) {
        const ReadResult read = ReadImage(c.file, "TGA");
        EXPECT_EQ(read.bitmap, nullptr) << c.what;
        ASSERT_EQ(read.reports.size(), 1u) << c.what;
        EXPECT_EQ(read.reports[0], std::string("cfg|1,1: Image 'bytes' is not a readable TGA file: ") + c.reason + ".")
            << c.what;
        // A refused file must leave the stream at its start.
        EXPECT_EQ(read.posAfter, 0) << c.what;
    }
}

TEST(TgaTest, SurvivesDamagedFiles) {
    const struct {
        const char* what;
        Bytes file;
    } files[] = {
        {"rle", WriteTga(FewColours(true), {10, 32})},
        {"mapped rle", WriteTga(FewColours(true), {9, 8, true, false, 24})},
        {"plain", WriteTga(TestPicture(6, 5), {2, 24})},
    };
    for (const auto& f : files) {
        // Neither result is checked, as damage may still leave a readable picture; what counts is
        // that both reads, with and without the format name, get through.
        const auto read = [](std::span<const std::uint8_t> bytes) {
            ReadImage(bytes, "tga");
            ReadImage(bytes);
        };
        const MutationReport report = RunMutations(f.file, 5, 1500, read);
        EXPECT_TRUE(report.failures.empty()) << f.what << ": " << report.Summary();
        const MutationReport cut = RunTruncations(f.file, read);
        EXPECT_TRUE(cut.failures.empty()) << f.what << ": " << cut.Summary();
    }
}

}  // namespace
