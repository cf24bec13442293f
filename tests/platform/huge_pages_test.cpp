#include "platform/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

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
    platform::UnmapHugePages(nullptr, 0);
}

// No mapping is answered with null, the caller's cue to take the heap; so is a size too large to
// round up to whole pages.
TEST(HugePagesTest, SizesThatCannotBeMappedAnswerNull) {
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{1} << 60, std::numeric_limits<std::size_t>::max(),
                                    std::numeric_limits<std::size_t>::max() - platform::kHugePageBytes}) {
        EXPECT_EQ(platform::MapHugePages(bytes), nullptr) << bytes;
    }
}
