#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "drv/d3d/tex_pixels.h"

namespace {

using namespace platform::gpu;

/// A bitmap pixel from its bytes red, green, blue, alpha.
constexpr std::uint32_t Px(int r, int g, int b, int a) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16) | (std::uint32_t(a) << 24);
}

int Channel(std::uint32_t p, int c) {
    return int((p >> (8 * c)) & 0xFF);
}

TEST(TexPixelsTest, PlainFormatsStoreTheBytesTheirLayoutNamesAndReadThemBack) {
    const std::uint32_t pixel = Px(0x10, 0x20, 0x30, 0x40);
    const struct {
        D3DFORMAT format;
        std::vector<std::uint8_t> memory;
        std::uint32_t readBack;
    } cases[] = {
        {D3DFMT_A8R8G8B8, {0x30, 0x20, 0x10, 0x40}, pixel},
        {D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0xFF}, Px(0x10, 0x20, 0x30, 0xFF)},
        {D3DFMT_L8, {0x10}, Px(0x10, 0x10, 0x10, 0xFF)},
        {D3DFMT_A8, {0x40}, Px(0, 0, 0, 0x40)},
        {D3DFMT_A8L8, {0x10, 0x40}, Px(0x10, 0x10, 0x10, 0x40)},
        // Signed: byte 128 is zero, so 0x10 is -0x70, stored as 0x90.
        {D3DFMT_V8U8, {0x90, 0xA0}, Px(0x10, 0x20, 0xFF, 0xFF)},
        {D3DFMT_Q8W8V8U8, {0x90, 0xA0, 0xB0, 0xC0}, pixel},
    };
    for (const auto& c : cases) {
        // Two rows of one pixel each, with padding between them in memory.
        const std::uint32_t src[2] = {pixel, pixel};
        std::vector<std::uint8_t> memory(16, 0xEE);
        ASSERT_TRUE(v3d_DrvD3dWritePixels(c.format, 1, 2, src, memory.data(), 8)) << c.format;
        EXPECT_EQ(std::vector<std::uint8_t>(memory.begin(), memory.begin() + std::ptrdiff_t(c.memory.size())), c.memory)
            << c.format;
        EXPECT_EQ(std::vector<std::uint8_t>(memory.begin() + 8, memory.begin() + 8 + std::ptrdiff_t(c.memory.size())),
                  c.memory)
            << c.format;
        EXPECT_EQ(memory[c.memory.size()], 0xEE) << c.format << ": wrote beyond the pixel";
        std::uint32_t back[2] = {};
        ASSERT_TRUE(v3d_DrvD3dReadPixels(c.format, 1, 2, memory.data(), 8, back)) << c.format;
        EXPECT_EQ(back[0], c.readBack) << c.format;
        EXPECT_EQ(back[1], c.readBack) << c.format;
    }
}

TEST(TexPixelsTest, RefusesFormatsItCannotConvertAndShortBuffers) {
    const std::uint32_t src[4] = {};
    std::uint8_t memory[64] = {};
    EXPECT_FALSE(v3d_DrvD3dWritePixels(D3DFMT_R5G6B5, 1, 1, src, memory, 4));
    EXPECT_FALSE(v3d_DrvD3dWritePixels(D3DFMT_A8R8G8B8, 3, 2, src, memory, 12));
    std::uint32_t dst[4] = {};
    EXPECT_FALSE(v3d_DrvD3dReadPixels(D3DFMT_A8R8G8B8, 5, 1, memory, 20, dst));
    EXPECT_FALSE(v3d_DrvD3dPixelsSupported(D3DFMT_G16R16));
    EXPECT_TRUE(v3d_DrvD3dPixelsSupported(D3DFMT_DXT5));
}

TEST(TexPixelsTest, BlockFormatsKeepColoursTheirEndsCanStore) {
    // Red and blue are exact in 5:6:5, so a block of the two keeps both.
    const std::uint32_t red = Px(255, 0, 0, 255);
    const std::uint32_t blue = Px(0, 0, 255, 255);
    std::vector<std::uint32_t> image(16);
    for (int i = 0; i < 16; ++i) image[std::size_t(i)] = i % 3 == 0 ? red : blue;
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
        std::uint8_t block[16] = {};
        ASSERT_TRUE(v3d_DrvD3dWritePixels(format, 4, 4, image, block, 16));
        std::uint32_t back[16] = {};
        ASSERT_TRUE(v3d_DrvD3dReadPixels(format, 4, 4, block, 16, back));
        for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], image[std::size_t(i)]) << format << " pixel " << i;
    }
}

TEST(TexPixelsTest, BlockAlphaIsQuantisedAsTheFormatStoresIt) {
    std::vector<std::uint32_t> image(16);
    for (int i = 0; i < 16; ++i) image[std::size_t(i)] = Px(0, 0, 0, i * 17);
    std::uint8_t block[16] = {};
    // DXT3 keeps 4 bits, and 4-bit steps are exactly multiples of 17.
    ASSERT_TRUE(v3d_DrvD3dWritePixels(D3DFMT_DXT3, 4, 4, image, block, 16));
    std::uint32_t back[16] = {};
    ASSERT_TRUE(v3d_DrvD3dReadPixels(D3DFMT_DXT3, 4, 4, block, 16, back));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Channel(back[i], 3), i * 17) << i;
    // DXT5 spans 0 to 255 in seven steps of 36.4: no value is more than half a step off.
    ASSERT_TRUE(v3d_DrvD3dWritePixels(D3DFMT_DXT5, 4, 4, image, block, 16));
    ASSERT_TRUE(v3d_DrvD3dReadPixels(D3DFMT_DXT5, 4, 4, block, 16, back));
    EXPECT_EQ(Channel(back[0], 3), 0);
    EXPECT_EQ(Channel(back[15], 3), 255);
    for (int i = 0; i < 16; ++i) EXPECT_LE(std::abs(Channel(back[i], 3) - i * 17), 19) << i;
}

TEST(TexPixelsTest, PartialBlocksAtTheEdgesTakeOnlyThePicturesColours) {
    // 6 by 3: the blocks past the right and bottom edges repeat the edge, so green alone stays green.
    std::vector<std::uint32_t> image(18, Px(0, 255, 0, 255));
    image[5] = Px(255, 0, 0, 255);
    std::vector<std::uint8_t> blocks(2 * 8, 0);
    ASSERT_TRUE(v3d_DrvD3dWritePixels(D3DFMT_DXT1, 6, 3, image, blocks.data(), 16));
    std::vector<std::uint32_t> back(18);
    ASSERT_TRUE(v3d_DrvD3dReadPixels(D3DFMT_DXT1, 6, 3, blocks.data(), 16, back));
    EXPECT_EQ(back, image);
}

TEST(TexPixelsTest, HalvingAveragesTwoByTwoAndCopesWithOddAndThinExtents) {
    // 3 by 3 to 1 by 1: the last column and row are left out.
    const std::uint32_t a[9] = {
        Px(10, 0, 0, 0), Px(21, 0, 0, 0), 255, Px(30, 0, 0, 0), Px(41, 0, 0, 0), 255, 255, 255, 255};
    std::uint32_t one = 0;
    v3d_DrvD3dHalvePixels(3, 3, a, std::span(&one, 1));
    // floor((floor((10 + 21) / 2) + floor((30 + 41) / 2)) / 2) = floor((15 + 35) / 2) = 25.
    EXPECT_EQ(one, Px(25, 0, 0, 0));
    // 1 by 4 to 1 by 2: pairs of rows.
    const std::uint32_t column[4] = {Px(0, 100, 0, 0), Px(0, 201, 0, 0), Px(0, 7, 0, 0), Px(0, 9, 0, 0)};
    std::uint32_t half[2] = {};
    v3d_DrvD3dHalvePixels(1, 4, column, half);
    EXPECT_EQ(half[0], Px(0, 150, 0, 0));
    EXPECT_EQ(half[1], Px(0, 8, 0, 0));
    // A 2 by 2 by 2 volume: each slice to one pixel, then the two slices.
    const std::uint32_t volume[8] = {Px(0, 0, 40, 0), Px(0, 0, 40, 0), Px(0, 0, 40, 0), Px(0, 0, 40, 0),
                                     Px(0, 0, 81, 0), Px(0, 0, 81, 0), Px(0, 0, 81, 0), Px(0, 0, 81, 0)};
    std::uint32_t cell = 0;
    v3d_DrvD3dHalveVolume(2, 2, 2, volume, std::span(&cell, 1));
    EXPECT_EQ(cell, Px(0, 0, 60, 0));
}

}  // namespace
