#include "util/base/str_trim.h"

TEST(StrTrimTest, TrimsBlanksAndControlCharactersAtTheEnds) {
    const struct {
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    } cases[] = {
        {"   ", "", "", ""},
        {"", "", "", ""},
        {" \tab c\r\n", "ab c\r\n", " \tab c", "ab c"},
        {"\x01x\x1F", "x\x1F", "\x01x", "x"},
        {"ab\xC3\xA9 \t", "ab\xC3\xA9 \t", "ab\xC3\xA9", "ab\xC3\xA9"},
        {" \xE2\x82\xAC", "\xE2\x82\xAC", " \xE2\x82\xAC", "\xE2\x82\xAC"},
        {"a\x7F", "a\x7F", "a\x7F", "a\x7F"},
        // A cut sequence at the end is kept, not taken for a blank.
        {"a \xC3", "a \xC3", "a \xC3", "a \xC3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_UtilStrTrimLeft(c.text), c.left) << c.text;
        EXPECT_EQ(v3d_UtilStrTrimRight(c.text), c.right) << c.text;
        EXPECT_EQ(v3d_UtilStrTrim(c.text), c.both) << c.text;
    }
    const v3d_CUtilStr clean("clean");
    EXPECT_TRUE(v3d_UtilStrTrim(clean).SharesBlockWith(clean));
}
