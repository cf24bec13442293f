#include "drv/util/pixel.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

namespace {

/// Per channel, in plain integer arithmetic: floor((a + b) / 2).
std::uint32_t ChannelAverage(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t ca = (a >> shift) & 0xFF;
        const std::uint32_t cb = (b >> shift) & 0xFF;
        out |= ((ca + cb) / 2) << shift;
    }
    return out;
}

std::vector<std::uint32_t> RandomPixels(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> pixels(n);
    for (std::uint32_t& p : pixels) p = rng();
    return pixels;
}

TEST(PixelTest, CountsPrimitivesOfEachType) {
    const struct {
        v3d_DrvGfxPrim prim;
        int n;
        int expected;
    } cases[] = {
        {v3d_DrvGfxPrim::Points, 5, 5},
        {v3d_DrvGfxPrim::Lines, 5, 2},
        {v3d_DrvGfxPrim::LineStrip, 5, 4},
        {v3d_DrvGfxPrim::Triangles, 8, 2},
        {v3d_DrvGfxPrim::Triangles, 7, 2},
        {v3d_DrvGfxPrim::TriangleStrip, 5, 3},
        {v3d_DrvGfxPrim::TriangleStrip, 2, 0},
        {v3d_DrvGfxPrim::TriangleFan, 6, 4},
        {v3d_DrvGfxPrim::LineStrip, 0, -1},
        {v3d_DrvGfxPrim::TriangleStrip, 1, -1},
        {v3d_DrvGfxPrim(6), 10, 0},
        {v3d_DrvGfxPrim(-1), 10, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(v3d_DrvUtilPrimCount(c.prim, c.n), c.expected) << int(c.prim) << " " << c.n;
}

TEST(PixelTest, PowersAndLogarithmsMatchCounting) {
    for (int v = -5; v <= 5000; ++v) {
        int floorLog = 0;
        while (v >= 2 && (std::int64_t(1) << (floorLog + 1)) <= v) ++floorLog;
        int ceilLog = 0;
        while ((std::int64_t(1) << ceilLog) < v) ++ceilLog;
        bool pow2 = false;
        for (int e = 0; e < 31; ++e) pow2 = pow2 || v == (1 << e);
        EXPECT_EQ(v3d_DrvUtilLog2(v), floorLog) << v;
        EXPECT_EQ(v3d_DrvUtilLog2Ceil(v), ceilLog) << v;
        EXPECT_EQ(v3d_DrvUtilIsPow2(v), pow2) << v;
    }
    EXPECT_EQ(v3d_DrvUtilLog2(INT_MAX), 30);
    EXPECT_EQ(v3d_DrvUtilLog2Ceil(INT_MAX), 31);
    // As an unsigned word the lowest int is the highest power of two.
    EXPECT_TRUE(v3d_DrvUtilIsPow2(INT_MIN));
}

TEST(PixelTest, AveragesEachByteDownwards) {
    EXPECT_EQ(v3d_DrvUtilAverage(0x000000FF, 0x00000000), 0x0000007Fu);
    EXPECT_EQ(v3d_DrvUtilAverage(0xFFFFFFFF, 0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(v3d_DrvUtilAverage(0x01010101, 0x02020202), 0x01010101u);
    for (const std::uint32_t a : RandomPixels(200, 1))
        for (const std::uint32_t b : RandomPixels(20, a)) ASSERT_EQ(v3d_DrvUtilAverage(a, b), ChannelAverage(a, b));
}

TEST(PixelTest, BoxFilterChainsFloorAverages) {
    // Bytes 0, 1 over 1, 1: rows give 0 and 1, the result 0, where a rounded mean of the four would be 1.
    const std::array<std::uint32_t, 4> chain{0x00, 0x01, 0x01, 0x01};
    std::uint32_t out = 0xDEADBEEF;
    v3d_DrvUtilDownsample2x2(1, 1, chain, {&out, 1});
    EXPECT_EQ(out, 0u);

    const int w = 5, h = 3;
    const std::vector<std::uint32_t> src = RandomPixels(4 * w * h, 7);
    std::vector<std::uint32_t> dst(w * h);
    v3d_DrvUtilDownsample2x2(w, h, src, dst);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto at = [&](int sx, int sy) { return src[sy * 2 * w + sx]; };
            const std::uint32_t top = ChannelAverage(at(2 * x, 2 * y), at(2 * x + 1, 2 * y));
            const std::uint32_t bottom = ChannelAverage(at(2 * x, 2 * y + 1), at(2 * x + 1, 2 * y + 1));
            EXPECT_EQ(dst[y * w + x], ChannelAverage(top, bottom)) << x << "," << y;
        }
    }
}

TEST(PixelTest, VolumeFilterAveragesTheTwoSlices) {
    const int w = 3, h = 2, d = 2;
    const std::vector<std::uint32_t> src = RandomPixels(8 * w * h * d, 11);
    std::vector<std::uint32_t> dst(w * h * d);
    v3d_DrvUtilDownsample2x2x2(w, h, d, src, dst);
    const auto at = [&](int x, int y, int z) { return src[(z * 2 * h + y) * 2 * w + x]; };
    const auto slice = [&](int x, int y, int z) {
        return ChannelAverage(ChannelAverage(at(2 * x, 2 * y, z), at(2 * x + 1, 2 * y, z)),
                              ChannelAverage(at(2 * x, 2 * y + 1, z), at(2 * x + 1, 2 * y + 1, z)));
    };
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(dst[(z * h + y) * w + x], ChannelAverage(slice(x, y, 2 * z), slice(x, y, 2 * z + 1)));
}

TEST(PixelTest, FiltersLeaveTooShortBuffersAlone) {
    const std::vector<std::uint32_t> src(15, 0xFFFFFFFF);
    std::vector<std::uint32_t> dst(4, 7);
    v3d_DrvUtilDownsample2x2(2, 2, src, dst);
    v3d_DrvUtilDownsample2x2x2(1, 1, 1, std::span(src).first(7), dst);
    EXPECT_EQ(dst, std::vector<std::uint32_t>(4, 7));
}

TEST(PixelTest, CopiesRowsBetweenPitches) {
    for (const int bytesPerPixel : {3, 4}) {
        for (const bool packed : {false, true}) {
            const int w = 5, h = 3;
            const int srcPitch = packed ? w * bytesPerPixel : w * bytesPerPixel + 3;
            const int dstPitch = packed ? w * bytesPerPixel : w * bytesPerPixel + 7;
            std::vector<std::uint8_t> src(srcPitch * h);
            for (std::size_t i = 0; i < src.size(); ++i) src[i] = std::uint8_t(i * 37 + 1);
            std::vector<std::uint8_t> dst(dstPitch * h, 0xEE);
            if (bytesPerPixel == 4) {
                v3d_DrvUtilCopyRows32(w, h, src.data(), srcPitch, dst.data(), dstPitch);
            } else {
                v3d_DrvUtilCopyRows24(w, h, src.data(), srcPitch, dst.data(), dstPitch);
            }
            for (int y = 0; y < h; ++y) {
                for (int i = 0; i < dstPitch; ++i) {
                    const std::uint8_t expected = i < w * bytesPerPixel ? src[y * srcPitch + i] : 0xEE;
                    ASSERT_EQ(dst[y * dstPitch + i], expected)
                        << bytesPerPixel << " " << packed << " " << y << " " << i;
                }
            }
        }
    }
}

TEST(PixelTest, ConvertsBetweenThreeAndFourBytes) {
    const std::uint8_t one[3] = {10, 20, 30};
    std::uint8_t wide[4] = {};
    v3d_DrvUtilRgbToRgba(1, 1, one, 3, wide, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(wide, wide + 4), (std::vector<std::uint8_t>{10, 20, 30, 255}));

    // Widths around the four-pixel steps, with padded rows.
    for (int w = 1; w <= 9; ++w) {
        const int h = 2, rgbPitch = 3 * w + 2, rgbaPitch = 4 * w + 4;
        std::vector<std::uint8_t> rgb(rgbPitch * h);
        for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::uint8_t(i * 13 + w);
        std::vector<std::uint8_t> rgba(rgbaPitch * h, 0);
        v3d_DrvUtilRgbToRgba(w, h, rgb.data(), rgbPitch, rgba.data(), rgbaPitch);
        std::vector<std::uint8_t> back(rgbPitch * h, 0);
        v3d_DrvUtilRgbaToRgb(w, h, rgba.data(), rgbaPitch, back.data(), rgbPitch);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(rgba[y * rgbaPitch + 4 * x + c], rgb[y * rgbPitch + 3 * x + c]);
                    ASSERT_EQ(back[y * rgbPitch + 3 * x + c], rgb[y * rgbPitch + 3 * x + c]);
                }
                ASSERT_EQ(rgba[y * rgbaPitch + 4 * x + 3], 255);
            }
            ASSERT_EQ(rgba[y * rgbaPitch + 4 * w], 0) << "beyond the row";
        }
    }
}

TEST(PixelTest, NamesTexturePropertiesInBitOrder) {
    EXPECT_EQ(v3d_DrvUtilTexPropNames(v3d_DrvGfxTexProp(0x11)), "RenderTarget Mipmap");
    EXPECT_EQ(v3d_DrvUtilTexPropNames(v3d_DrvGfxTexProp::None), "");
    EXPECT_EQ(v3d_DrvUtilTexPropNames(v3d_DrvGfxTexProp(0x3FFFF)),
              "RenderTarget Rect Volume Cube Mipmap Compress Dynamic Signed Float Depth 8BitsPerComp 16BitsPerComp "
              "32BitsPerComp Comp1 Comp2 Comp3 Comp4 AlphaIsMask");
    EXPECT_EQ(v3d_DrvUtilTexPropNames(v3d_DrvGfxTexProp(0x80000 | 0x400)), "8BitsPerComp");
}

}  // namespace
