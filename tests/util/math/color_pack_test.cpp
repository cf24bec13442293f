#include "util/math/color_pack.h"

TEST(ColorPackTest, PacksTheFirstValueIntoTheLowestByte) {
    static_assert(v3d_UtilPackU8x4(1, 2, 3, 4) == 0x04030201u);
    EXPECT_EQ(v3d_UtilPackU8x4(0xFF, 0, 0, 0x80), 0x800000FFu);
}

TEST(ColorPackTest, UnpacksBytesTimesTheByteScale) {
    float out[4] = {-1, -1, -1, -1};
    v3d_UtilUnpackColor(out, v3d_UtilPackU8x4(0, 100, 255, 7));
    // Multiplied by 0.003921569, not divided by 255: the two differ in the last bit for 100 and 7.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 100 * 0.003921569f);
    EXPECT_NE(out[1], 100 / 255.0f);
    EXPECT_EQ(out[2], 1.0f);
    EXPECT_EQ(out[3], 7 * 0.003921569f);
    for (int b = 0; b < 256; ++b) {
        float round[4];
        v3d_UtilUnpackColor(round, v3d_UtilPackU8x4(static_cast<std::uint8_t>(b), 0, 0, 0));
        EXPECT_EQ(static_cast<int>(round[0] * 255.0f + 0.5f), b);
    }
}
