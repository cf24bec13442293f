#include "platform/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(HugePagesTest, MapsZeroedAlignedWritableMemory) {
    for (const std::size_t bytes : {std::size_t{1}, platform::kHugePageBytes, platform::kHugePageBytes * 3 + 5}) {
        auto* at = static_cast<unsigned char*>(platform::MapHugePages(bytes));
        ASSERT_NE(at, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % platform::kHugePageBytes, 0u) << bytes;
        EXPECT_EQ(at[0], 0);
        EXPECT_EQ(at[bytes - 1], 0);
        std::memset(at, 0xA5, bytes);
        EXPECT_EQ(at[bytes / 2], 0xA5);
        platform::UnmapHugePages(at, bytes);
    }
    EXPECT_EQ(platform::MapHugePages(0), nullptr);
    platform::UnmapHugePages(nullptr, 0);
}
