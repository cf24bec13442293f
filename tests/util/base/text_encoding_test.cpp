#include "util/base/text_encoding.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "util/base/char_class.h"

TEST(TextEncodingTest, NamesAndCodesMatchExactly) {
    const struct {
        int code;
        const char* name;
    } known[] = {{1, "ascii"}, {3, "utf8"}, {4, "utf16be"}, {5, "utf16le"}};
    for (const auto& k : known) {
        EXPECT_TRUE(v3d_UtilIsKnownEncoding(k.code));
        EXPECT_EQ(v3d_UtilEncodingName(k.code), k.name);
        EXPECT_EQ(v3d_UtilParseEncoding(k.name), k.code);
    }
    for (int code : {-1, 0, 2, 6}) {
        EXPECT_FALSE(v3d_UtilIsKnownEncoding(code)) << code;
        EXPECT_TRUE(v3d_UtilEncodingName(code).IsEmpty()) << code;
        EXPECT_FALSE(v3d_UtilIsEncodable(code, 'a')) << code;
    }
    for (const char* other : {"UTF8", "utf-8", "ascii ", "", "utf16"})
        EXPECT_EQ(v3d_UtilParseEncoding(other), 0) << other;

    EXPECT_TRUE(v3d_UtilIsEncodable(1, 127));
    EXPECT_FALSE(v3d_UtilIsEncodable(1, 128));
    EXPECT_FALSE(v3d_UtilIsEncodable(1, -1));
    for (int code : {3, 4, 5}) {
        EXPECT_TRUE(v3d_UtilIsEncodable(code, 0x10FFFF));
        EXPECT_FALSE(v3d_UtilIsEncodable(code, 0xDC00));
        EXPECT_FALSE(v3d_UtilIsEncodable(code, 0x110000));
    }
}

TEST(CharClassTest, ClassesAreThoseOfTheClassicLocaleOverAscii) {
    for (int c = -1; c < 0x300; ++c) {
        const bool ascii = c >= 0 && c < 128;
        const bool digit = ascii && std::isdigit(c);
        const bool alpha = ascii && std::isalpha(c);
        EXPECT_EQ(v3d_UtilIsDigit(c), digit) << c;
        EXPECT_EQ(v3d_UtilIsAlpha(c), alpha) << c;
        EXPECT_EQ(v3d_UtilIsAlphaUnderscore(c), alpha || c == '_') << c;
        EXPECT_EQ(v3d_UtilIsAlnumUnderscore(c), alpha || digit || c == '_') << c;
        EXPECT_EQ(v3d_UtilIsSpace(c), c >= 1 && c <= 32) << c;
        EXPECT_EQ(v3d_UtilIsControl(c), ascii && c != 0 && c != 127 && std::iscntrl(c)) << c;
        EXPECT_EQ(v3d_UtilToLowerAscii(c), ascii ? std::tolower(c) : c) << c;
        const int hex = ascii && std::isxdigit(c)
                            ? static_cast<int>(std::strtol(std::string(1, char(c)).c_str(), nullptr, 16))
                            : -1;
        EXPECT_EQ(v3d_UtilHexDigitValue(c), hex) << c;
    }
}
