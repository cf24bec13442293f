#include "platform/pixel_channel.h"

#include <gtest/gtest.h>

namespace {

TEST(PixelChannelTest, WidensEveryMaskWidthToEightBitsRoundingToNearest) {
    const struct {
        std::uint32_t mask, value;
        int expected;
    } cases[] = {
        {0x0000001F, 0x0000001F, 255},  // five bits, full
        {0x0000001F, 0x00000010, 132},  // 16 / 31 of the way
        {0x000007E0, 0x00000400, 130},  // six bits, shifted
        {0x00000001, 0x00000001, 255},  // a one-bit channel
        {0x000000FF, 0x00000080, 128},  // eight bits pass unchanged
        {0x0000FFFF, 0x00008000, 128},  // sixteen bits
        {0xFF000000, 0xFF000000, 255},  // the top byte
        // A channel as wide as the value: 32-bit scaling would wrap and read full red as 0.
        {0xFFFFFFFF, 0xFFFFFFFF, 255},
        {0xFFFFFFFF, 0x80000000, 128},
        {0xFFFFFFFF, 0x00000000, 0},
    };
    for (const auto& c : cases) {
        const platform::PixelChannel channel(c.mask);
        EXPECT_TRUE(channel.IsPresent());
        EXPECT_EQ(channel.Read(c.value), c.expected) << std::hex << c.mask << " " << c.value;
    }
    EXPECT_FALSE(platform::PixelChannel(0).IsPresent());
    EXPECT_EQ(platform::PixelChannel(0).Read(0xFFFFFFFF), 0);
}

}  // namespace
