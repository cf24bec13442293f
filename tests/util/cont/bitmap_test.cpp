/*
 * Checks pixel storage, filling and nearest-sample scaling of a bitmap, including degenerate
 * sizes. `Numbered` gives pixels values that tell their source position, so a scaled result shows
 * directly which row and column was read.
 */
#include "util/cont/bitmap.h"

#include <cstdint>
#include <new>
#include <vector>

namespace {

// A pixel holds y * 1000 + x, so 2002 means column 2 of row 2. With more than one row, this is
// unambiguous only up to a width of 1000.
v3d_CUtilBitmap Numbered(int width, int height) {
    v3d_CUtilBitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.At(x, y) = static_cast<std::uint32_t>(y * 1000 + x);
    return b;
}

}  // namespace

TEST(BitmapTest, ANewBitmapIsZeroAndABadSizeGivesAnEmptyOne) {
    v3d_CUtilBitmap b(3, 2);
    ASSERT_EQ(b.GetPixels().size(), 6u);
    for (std::uint32_t p : b.GetPixels()) EXPECT_EQ(p, 0u);
    // One bad dimension empties both: a size of 0 by 5 does not keep its height of 5.
    for (const auto& size : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, 5}, std::pair{5, -7}}) {
        v3d_CUtilBitmap e(size.first, size.second);
        EXPECT_TRUE(e.IsEmpty());
        EXPECT_EQ(e.GetWidth(), 0);
        EXPECT_EQ(e.GetHeight(), 0);
    }
    // 65536 x 65536 x 4 bytes wraps to 0 in 32 bits.
    EXPECT_THROW(v3d_CUtilBitmap(65536, 65536), std::bad_alloc);
}

TEST(BitmapTest, FillSetsEveryPixel) {
    v3d_CUtilBitmap b(4, 3);
    b.Fill(0xFF00FF00u);
    for (std::uint32_t p : b.GetPixels()) EXPECT_EQ(p, 0xFF00FF00u);
    v3d_CUtilBitmap().Fill(1);
}

// The step is source size * 65536 / target size, and the column read is x * step / 65536, rounded
// down. From 2 to 4 the step is 32768, giving columns 0, 0, 1, 1; from 4 to 2 it is 131072, giving
// 0 and 2. Nothing is averaged.
TEST(BitmapTest, ScalingUpDuplicatesAndScalingDownSamples) {
    v3d_CUtilBitmap up(4, 4);
    up.CopyScaled(Numbered(2, 2));
    const std::uint32_t expectedUp[4][4] = {
        {0, 0, 1, 1}, {0, 0, 1, 1}, {1000, 1000, 1001, 1001}, {1000, 1000, 1001, 1001}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(up.At(x, y), expectedUp[y][x]) << x << "," << y;

    v3d_CUtilBitmap down(2, 2);
    down.CopyScaled(Numbered(4, 4));
    EXPECT_EQ(down.At(0, 0), 0u);
    EXPECT_EQ(down.At(1, 0), 2u);
    EXPECT_EQ(down.At(0, 1), 2000u);
    EXPECT_EQ(down.At(1, 1), 2002u);

    // 3 columns of 7: step 7 * 65536 / 3 = 152917, so columns 0, 2 and 4.
    v3d_CUtilBitmap odd(3, 1);
    odd.CopyScaled(Numbered(7, 1));
    EXPECT_EQ((std::vector<std::uint32_t>(odd.GetPixels().begin(), odd.GetPixels().end())),
              (std::vector<std::uint32_t>{0, 2, 4}));
}

// If the product wrapped at 32 bits, the step would be 97517568 and column 1 would read 1488. The
// position 2 * 1529173333 is also above the signed 32-bit limit.
TEST(BitmapTest, ScalingWideSourcesComputesStepsWithoutOverflow) {
    // 70000 * 65536 does not fit 32 bits; the step is 1529173333, so columns 0, 23333 and 46666.
    v3d_CUtilBitmap wide = Numbered(70000, 1);
    v3d_CUtilBitmap small(3, 1);
    small.CopyScaled(wide);
    EXPECT_EQ(small.At(0, 0), 0u);
    EXPECT_EQ(small.At(1, 0), 23333u);
    EXPECT_EQ(small.At(2, 0), 46666u);
}

// Scaling keeps the target's size: without a source its pixels become 0, and an empty target does
// not take on the source's size.
TEST(BitmapTest, AnEmptySourceClearsAndAnEmptyTargetIsLeftAlone) {
    v3d_CUtilBitmap b(2, 2);
    b.Fill(7);
    b.CopyScaled(v3d_CUtilBitmap());
    for (std::uint32_t p : b.GetPixels()) EXPECT_EQ(p, 0u);
    v3d_CUtilBitmap empty;
    empty.CopyScaled(Numbered(2, 2));
    EXPECT_TRUE(empty.IsEmpty());
}
