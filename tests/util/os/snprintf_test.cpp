#include "util/os/snprintf.h"

TEST(SnprintfTest, ANegativeCountTellsTheTextDidNotFit) {
    char buffer[8];
    EXPECT_EQ(v3d_UtilSnprintf(buffer, sizeof buffer, "%d-%s", 12, "abcd"), 7);
    EXPECT_STREQ(buffer, "12-abcd");
    EXPECT_LT(v3d_UtilSnprintf(buffer, sizeof buffer, "%d-%s", 123, "abcd"), 0);
    EXPECT_STREQ(buffer, "123-abc");
    EXPECT_EQ(v3d_UtilSnprintf(buffer, 1, "%s", ""), 0);
    EXPECT_LT(v3d_UtilSnprintf(buffer, 0, "x"), 0);
}
