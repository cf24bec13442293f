#include "util/base/str_range.h"

#include <climits>

TEST(StrRangeTest, TextIsTheClampedPartOfTheString) {
    const v3d_CUtilStr hello = "hello";
    const struct {
        int start;
        int end;
        const char* expected;
    } cases[] = {{1, 4, "ell"}, {0, 5, "hello"}, {4, 1, ""}, {3, 99, "lo"}, {INT_MIN, INT_MAX, "hello"}, {5, 6, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(v3d_UtilStrRangeText({hello, c.start, c.end}), c.expected) << c.start << ".." << c.end;
    EXPECT_TRUE(v3d_UtilStrRangeText({hello, 0, 5}).SharesBlockWith(hello));
}
