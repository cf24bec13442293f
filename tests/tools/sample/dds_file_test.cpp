/*
 * Writes small ARGB images as DDS files and reads them back through the platform layer's reader,
 * so writer and reader must agree on size, format, mip chain and texel order. The hint bytes are
 * checked in the raw file instead.
 */
#include "dds_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gpu/dds.h"

namespace {

// The index counts texels of four bytes, row by row; memcpy avoids any demand on the piece's
// alignment.
std::uint32_t TexelAt(std::span<const std::uint8_t> piece, std::size_t index) {
    std::uint32_t t = 0;
    std::memcpy(&t, piece.data() + index * 4, 4);
    return t;
}

TEST(SampleDdsFileTest, TheLayersReaderTakesTheChainTexelsAndHints) {
    // Four by two texels: the second level holds the means of the two by two blocks, the last one texel.
    const std::vector<std::uint32_t> texels = {
        Argb(255, 0, 0, 0),  Argb(255, 40, 0, 0),  Argb(0, 0, 200, 0), Argb(0, 0, 100, 0),
        Argb(255, 80, 0, 0), Argb(255, 120, 0, 0), Argb(0, 0, 0, 0),   Argb(0, 0, 100, 0),
    };
    const std::vector<std::uint8_t> file = DdsFile_Argb(4, 2, texels, true, {.mipSkip = 2, .keepAllLevels = true});
    // Bytes 32 and 34 lie in the DDS header's reserved words and carry mipSkip and keepAllLevels.
    EXPECT_EQ(file[32], 2);
    EXPECT_EQ(file[34], 1);

    const auto image = platform::gpu::ReadDds(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 4u);
    EXPECT_EQ(image->height, 2u);
    ASSERT_EQ(image->levels, 3u);
    EXPECT_EQ(image->format, platform::gpu::D3DFMT_A8R8G8B8);
    // Index 5 is column 1 of row 1 in a row of four.
    EXPECT_EQ(TexelAt(image->Piece(0, 0), 5), Argb(255, 120, 0, 0));
    EXPECT_EQ(TexelAt(image->Piece(0, 1), 0), Argb(255, 60, 0, 0));
    EXPECT_EQ(TexelAt(image->Piece(0, 1), 1), Argb(0, 0, 100, 0));
    // Alpha is the mean of 255 and 0, 127.5, rounded up. Colours are not weighted by alpha: the
    // transparent half still gives green 50.
    EXPECT_EQ(TexelAt(image->Piece(0, 2), 0), Argb(128, 30, 50, 0));
}

TEST(SampleDdsFileTest, AnImageWithoutChainHasOneLevelAndNoHints) {
    const std::vector<std::uint32_t> texels(3 * 5, Argb(255, 1, 2, 3));
    const std::vector<std::uint8_t> file = DdsFile_Argb(3, 5, texels, false);
    EXPECT_EQ(file[32], 0);
    EXPECT_EQ(file[34], 0);
    const auto image = platform::gpu::ReadDds(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->levels, 1u);
    EXPECT_EQ(image->Piece(0, 0).size(), 3u * 5u * 4u);
    // 15 texels do not fit 3 by 4.
    EXPECT_THROW(DdsFile_Argb(3, 4, texels, false), std::invalid_argument);
}

}  // namespace
