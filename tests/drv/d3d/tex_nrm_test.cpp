/*
 * Checks packed normal-map levels: a table of directions, the alpha a selector picks between two
 * ends, and the decoder and encoder built on both. The table tests establish order, range and even
 * coverage, and the decode test then looks up hand-made codes in that same table. The last test
 * sends the encoder's output, past its first 16 bytes, back through the decoder, with the same
 * three-degree limit the coverage test sets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <vector>

#include "drv/d3d/tex_nrm.h"

namespace {

struct Dir {
    double x, y, z;
};

// Red, green and blue carry x, y and z, with 127 as zero and 126 steps to either side: 253 gives 1
// and 1 gives -1. The top byte is ignored, so a pixel with alpha decodes like a bare table entry.
Dir Decoded(std::uint32_t entry) {
    return {(double((entry >> 16) & 0xFF) - 127) / 126, (double((entry >> 8) & 0xFF) - 127) / 126,
            (double(entry & 0xFF) - 127) / 126};
}

double Length(const Dir& d) {
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

TEST(TexNrmTest, TheNormalTableHoldsDistinctSortedUnitNormalsOfTheUpperHemisphere) {
    const auto table = v3d_DrvD3dNrmPalette();
    EXPECT_EQ(table.front(), 0x017286u);
    EXPECT_EQ(table.back(), 0xFD8E82u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t e = table[i];
        if (i > 0) {
            ASSERT_LT(table[i - 1], e) << i;
        }
        ASSERT_EQ(e >> 24, 0u) << i;
        const int r = int(e >> 16);
        const int g = int((e >> 8) & 0xFF);
        const int b = int(e & 0xFF);
        ASSERT_TRUE(r >= 1 && r <= 253 && g >= 1 && g <= 253 && b >= 127 && b <= 253) << std::hex << e;
        // Rounding a component to the nearest step moves it by up to 1/252, so the length of a
        // rounded unit vector is off by at most about 0.007.
        ASSERT_NEAR(Length(Decoded(e)), 1.0, 0.01) << std::hex << e;
    }
}

TEST(TexNrmTest, TheNormalTableCoversTheHemisphereEvenly) {
    const auto table = v3d_DrvD3dNrmPalette();
    // Sixteen pieces of equal area: two bands split at z = 0.5, eight sectors of azimuth each.
    int counts[16] = {};
    for (std::uint32_t e : table) {
        const Dir d = Decoded(e);
        const double azimuth = std::atan2(d.y, d.x) + std::numbers::pi;
        // An azimuth of exactly two pi would give sector 8, which counts for the other band or
        // lies past the array, hence the cap at 7.
        const int sector = std::min(int(azimuth / (std::numbers::pi / 4)), 7);
        // The area of a spherical band depends only on its height in z, so the split at 0.5 halves
        // the hemisphere, and 8192 entries over 16 pieces make 512 each.
        counts[(d.z / Length(d) < 0.5 ? 0 : 8) + sector]++;
    }
    for (int piece = 0; piece < 16; ++piece) EXPECT_NEAR(counts[piece], 512, 40) << piece;
    // No direction is far from an entry: 8192 points on the hemisphere lie about 1.6 degrees apart.
    double worst = 0;
    for (int i = 0; i < 2000; ++i) {
        const double z = (i + 0.5) / 2000;
        // Successive probes turn by the golden angle while z climbs in equal steps, which spreads
        // them evenly and gives the same probes on each run.
        const double phi = i * std::numbers::pi * (3 - std::sqrt(5.0));
        const Dir probe{std::sqrt(1 - z * z) * std::cos(phi), std::sqrt(1 - z * z) * std::sin(phi), z};
        double best = -1;
        for (std::uint32_t e : table) {
            const Dir d = Decoded(e);
            best = std::max(best, (d.x * probe.x + d.y * probe.y + d.z * probe.z) / Length(d));
        }
        // Rounding can lift a cosine just above 1, where acos returns NaN.
        worst = std::max(worst, std::acos(std::min(best, 1.0)));
    }
    EXPECT_LT(worst * 180 / std::numbers::pi, 3.0);
}

TEST(TexNrmTest, AlphaSelectorsInterpolateLikeTheBlockFormat) {
    // Descending ends are blended in sevenths: selector 7 of (200, 10) is (200 + 6 x 10 + 3) / 7 =
    // 37. With ascending ends, selectors 2 to 5 blend in fifths, while 6 and 7 mean 0 and 255.
    const struct {
        int a0, a1, selector, alpha;
    } cases[] = {
        {10, 200, 0, 10},
        {10, 200, 1, 200},
        {10, 200, 6, 0},
        {10, 200, 7, 255},
        // (4 x 10 + 200 + 2) / 5 = 48, (10 + 4 x 200 + 2) / 5 = 162.
        {10, 200, 2, 48},
        {10, 200, 5, 162},
        {200, 10, 2, 173},
        {200, 10, 7, 37},
        {200, 200, 3, 200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_DrvD3dNrmAlpha(c.a0, c.a1, c.selector), c.alpha) << c.a0 << " " << c.a1 << " " << c.selector;
    }
}

TEST(TexNrmTest, DecodesGroupsOfFourRowsWithOnePairOfAlphaEndsPerFourColumns) {
    // 5 by 5: a group of four rows and one of a single row, each with two pairs of ends (columns 0
    // to 3, and 4). 2 x 2 x 2 bytes of ends and 25 codes of 2 bytes.
    ASSERT_EQ(v3d_DrvD3dNrmLevelBytes(5, 5), 58);
    ASSERT_EQ(v3d_DrvD3dNrmEndpointLength(5), 2);
    std::vector<std::uint8_t> data;
    // The table index fills the upper 13 bits and the selector the lower 3, low byte first: index
    // 8191 with selector 1 is 0xFFF9, stored as F9 FF.
    auto code = [&](int index, int selector) {
        const int c = (index << 3) | selector;
        data.push_back(std::uint8_t(c & 0xFF));
        data.push_back(std::uint8_t(c >> 8));
    };
    // The ends of a whole group precede its codes, so both pairs come before the first row, and
    // the codes then run row by row across both.
    data.insert(data.end(), {10, 200, 200, 10});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) code(y * 5 + x, x == 4 ? 2 : 6 + (y & 1));
    data.insert(data.end(), {50, 60, 90, 80});
    for (int x = 0; x < 5; ++x) code(8191 - x, x < 4 ? 1 : 0);
    ASSERT_EQ(data.size(), 58u);

    std::vector<std::uint32_t> pixels(6 * 5, 0xDEADBEEF);  // one pixel of pitch to spare
    ASSERT_TRUE(v3d_DrvD3dNrmDecodeLevel(data, 5, 5, pixels.data(), 6 * 4));
    const auto table = v3d_DrvD3dNrmPalette();
    auto at = [&](int x, int y) { return pixels[std::size_t(y) * 6 + std::size_t(x)]; };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Ends (10, 200): selector 6 is 0, selector 7 is 255.
            EXPECT_EQ(at(x, y), table[std::size_t(y * 5 + x)] | (y & 1 ? 0xFF000000u : 0)) << x << "," << y;
        }
        // Ends (200, 10), selector 2: (6 x 200 + 10 + 3) / 7 = 173.
        EXPECT_EQ(at(4, y), table[std::size_t(y * 5 + 4)] | (173u << 24)) << y;
        EXPECT_EQ(at(5, y), 0xDEADBEEFu) << "wrote past the row";
    }
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(x, 4), table[std::size_t(8191 - x)] | (60u << 24)) << x;
    EXPECT_EQ(at(4, 4), table[8187] | (90u << 24));

    // A byte more or less is not a level of that extent.
    std::vector<std::uint8_t> longer = data;
    longer.push_back(0);
    EXPECT_FALSE(v3d_DrvD3dNrmDecodeLevel(longer, 5, 5, pixels.data(), 24));
    EXPECT_FALSE(v3d_DrvD3dNrmDecodeLevel(std::span(data).first(57), 5, 5, pixels.data(), 24));
}

TEST(TexNrmTest, EncodedLevelsDecodeToTheNearestNormalsAndTheirAlphas) {
    const int w = 7;
    const int h = 6;
    std::vector<v3d_CUtilVec3<float>> normals;
    std::vector<std::uint8_t> alphas;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // These vectors are longer than 1 except at x = 3, y = 2, so the cosine below has to
            // divide by both lengths.
            normals.push_back({float(x - 3) * 0.2f, float(y - 2) * 0.25f, 1.0f});
            alphas.push_back(x < 4 ? std::uint8_t(255) : std::uint8_t(x * 30));
        }
    }
    const std::vector<std::uint8_t> level = v3d_DrvD3dNrmEncodeLevel(w, h, normals, alphas);
    ASSERT_EQ(std::int64_t(level.size()), 16 + v3d_DrvD3dNrmLevelBytes(w, h));
    std::vector<std::uint32_t> pixels(std::size_t(w * h));
    ASSERT_TRUE(v3d_DrvD3dNrmDecodeLevel(std::span(level).subspan(16), w, h, pixels.data(), w * 4));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Dir want{normals[i].x, normals[i].y, normals[i].z};
        const Dir got = Decoded(pixels[i] & 0xFFFFFF);
        const double cosine = (want.x * got.x + want.y * got.y + want.z * got.z) / (Length(want) * Length(got));
        EXPECT_GT(cosine, std::cos(3 * std::numbers::pi / 180)) << i;
        // Columns 4 to 6 span 120 to 180 in seven steps, within half a step.
        EXPECT_LE(std::abs(int(pixels[i] >> 24) - alphas[i]), 5) << i;
    }
}

}  // namespace
