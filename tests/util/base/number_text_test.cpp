/*
 * Compares the number formatters and parsers with tables of exact texts and values. Two helpers
 * format into a marked buffer and put "!" in front of the result when the formatter returns false,
 * so text and success are checked in one comparison. The parser tables run most rows twice, first
 * as a terminated string and then as a view whose text goes on behind its end. Further tests
 * compare short decimals with std::from_chars, read formatted text back, take tokens from a
 * position and repeat key cases under another numeric locale.
 */
#include "util/base/number_text.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

// size is the capacity reported to the formatter; the real buffer has 128 characters, so small
// capacities can be tried. A plain "!" means false together with an empty text.
std::string FormatInt(int value, int width, int flags, int size = 128) {
    std::array<char, 128> buf;
    buf.fill('?');
    const bool ok = v3d_UtilFormatInt(size, buf.data(), value, width, flags);
    return (ok ? "" : "!") + std::string(buf.data());
}

// A precision of -1 asks for up to six significant digits, so 1/3 gives "0.333333"; from 0 on it
// counts the decimals.
std::string FormatFloat(double x, int width, int flags, int precision, int size = 128) {
    std::array<char, 128> buf;
    buf.fill('?');
    const bool ok = v3d_UtilFormatFloat(size, buf.data(), x, width, flags, precision);
    return (ok ? "" : "!") + std::string(buf.data());
}

}  // namespace

TEST(NumberTextTest, IntsPrintAsCsFormattedPrint) {
    using F = v3d_UtilNumFlag;
    // Hex and octal print the 32 bits without a sign, and Hex wins when both are set. The sign
    // counts toward the width and stands before the zeros: -42 in width 6 is "-00042". A negative
    // width aligns left and switches zero padding off.
    const struct {
        int value;
        int width;
        int flags;
        const char* expected;
    } cases[] = {
        {255, 4, F::Hex | F::ZeroPad, "00ff"},
        {8, 0, F::Octal, "10"},
        {-1, 0, F::Hex, "ffffffff"},
        {-1, 0, F::Octal, "37777777777"},
        {0xABC, 0, F::Hex | F::Octal, "abc"},
        {-42, 6, F::ZeroPad, "-00042"},
        {-42, 6, 0, "   -42"},
        {42, -5, F::ZeroPad, "42   "},
        {0, 0, 0, "0"},
        {std::numeric_limits<int>::min(), 0, 0, "-2147483648"},
        {7, 1, 0, "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatInt(c.value, c.width, c.flags), c.expected) << c.value << " " << c.width;
    // Plain numbers pin the flag values: 3 must mean hex with zero padding and 4 octal.
    EXPECT_EQ(v3d_UtilIntToStr(255, 4, 3), "00ff");
    EXPECT_EQ(v3d_UtilIntToStr(8, 0, 4), "10");
}

TEST(NumberTextTest, Int64PrintsAllItsBits) {
    // This value needs 33 bits; cut to 32 it would print as 591751049.
    EXPECT_EQ(v3d_UtilInt64ToStr(0x123456789), "4886718345");
    EXPECT_EQ(v3d_UtilInt64ToStr(-0x123456789), "-4886718345");
    EXPECT_EQ(v3d_UtilInt64ToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(v3d_UtilInt64ToStr(-1, 0, v3d_UtilNumFlag::Hex), "ffffffffffffffff");
    EXPECT_EQ(v3d_UtilInt64ToStr(std::int64_t{1} << 32, 12, v3d_UtilNumFlag::Hex | v3d_UtilNumFlag::ZeroPad),
              "000100000000");
}

TEST(NumberTextTest, FloatsCarryAPointAndThreeExponentDigits) {
    using F = v3d_UtilNumFlag;
    // The point is added on top of the width: 3 in width 6 is padded to six characters and then
    // gets its point, seven in all. The third exponent digit counts toward it, so 1e10 in width 8
    // has two blanks before "1e+010". Infinity gets neither a point nor padding zeros.
    const struct {
        double x;
        int width;
        int flags;
        int precision;
        const char* expected;
    } cases[] = {
        {3, 0, 0, -1, "3."},
        {3, 0, 0, 2, "3.00"},
        {3, 0, F::NoPoint, -1, "3"},
        {3, 0, 0, 0, "3."},
        {0, 0, 0, -1, "0."},
        {100000, 0, 0, -1, "100000."},
        {1e10, 0, 0, -1, "1e+010"},
        {1.5e-5, 0, 0, -1, "1.5e-005"},
        {123456789, 0, 0, -1, "1.23457e+008"},
        {-1e100, 0, 0, -1, "-1e+100"},
        {0.1, 0, 0, -1, "0.1"},
        {1.0 / 3, 0, 0, -1, "0.333333"},
        {-2.5, 8, F::ZeroPad, 1, "-00002.5"},
        {-2.5, -8, 0, 1, "-2.5    "},
        {3, 6, 0, -1, "     3."},
        {3, 6, F::ZeroPad, -1, "000003."},
        {3, -6, 0, -1, "3."},  // "%lg" without a width when it is below 1
        {1e10, 8, 0, -1, "  1e+010"},
        {std::numeric_limits<double>::infinity(), 5, F::ZeroPad, -1, "  inf"},
        {-std::numeric_limits<double>::infinity(), 0, 0, -1, "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFloat(c.x, c.width, c.flags, c.precision), c.expected)
            << c.x << " " << c.width << " " << c.precision;
    }
    EXPECT_EQ(v3d_UtilFloatToStr(3, 0, 0, -1), "3.");
    EXPECT_EQ(v3d_UtilFloatToStr(3, 0, 0, 2), "3.00");
    EXPECT_EQ(v3d_UtilFloatToStr(3, 0, 8, -1), "3");
    EXPECT_TRUE(v3d_UtilLooksLikeFloat("1e5"));
    EXPECT_TRUE(v3d_UtilLooksLikeFloat("2F"));
    EXPECT_FALSE(v3d_UtilLooksLikeFloat("0x1e"));
    EXPECT_FALSE(v3d_UtilLooksLikeFloat("nan"));
    EXPECT_FALSE(v3d_UtilLooksLikeFloat(nullptr));
}

TEST(NumberTextTest, TooSmallBufferGivesEmptyTextAndFalse) {
    // The capacity includes the terminator: "1234" needs 5, and padding counts as well, so width 6
    // needs 7.
    EXPECT_EQ(FormatInt(1234, 0, 0, 5), "1234");
    EXPECT_EQ(FormatInt(1234, 0, 0, 4), "!");
    EXPECT_EQ(FormatInt(12, 6, 0, 6), "!");
    EXPECT_EQ(FormatFloat(1e10, 0, 0, -1, 7), "1e+010");
    EXPECT_EQ(FormatFloat(1e10, 0, 0, -1, 6), "!");
    // The point is added only when it fits.
    EXPECT_EQ(FormatFloat(42, 0, 0, -1, 3), "42");
    EXPECT_EQ(FormatFloat(1e300, 0, 0, 2, 64), "!");

    char none = 'z';
    // With capacity 0 not even a terminator may be written, so the character stays untouched.
    EXPECT_FALSE(v3d_UtilFormatInt(0, &none, 1, 0, 0));
    EXPECT_EQ(none, 'z');
    std::array<char, 8> buf;
    EXPECT_TRUE(v3d_UtilFormatBool(8, buf.data(), true, 6, 0));
    EXPECT_STREQ(buf.data(), "  true");
    EXPECT_TRUE(v3d_UtilFormatBool(8, buf.data(), false, 0, 0));
    EXPECT_STREQ(buf.data(), "false");
    EXPECT_FALSE(v3d_UtilFormatBool(5, buf.data(), false, 0, 0));
    EXPECT_STREQ(buf.data(), "");
}

TEST(NumberTextTest, IntParserTakesOneWholeNumberModulo2To32) {
    // A leading "0" means octal, so "017" is 15 and "08" fails. Values wrap modulo 2 to the 32:
    // 4294967296 becomes 0 and 0xFFFFFFFF becomes -1. Blanks are accepted in front but not behind.
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"42", true, 42},     {"-7", true, -7},         {"0x1F", true, 31},      {"0X1f", true, 31},
        {"017", true, 15},    {"0", true, 0},           {"+3", true, 3},         {" \t5", true, 5},
        {"-0x10", true, -16}, {"0xFFFFFFFF", true, -1}, {"4294967296", true, 0}, {"2147483648", true, -2147483647 - 1},
        {"42x", false, 0},    {"42 ", false, 0},        {"", false, 0},          {"0x", false, 0},
        {"08", false, 0},     {"-", false, 0},          {"0x1G", false, 0},      {" ", false, 0},
        {"1.0", false, 0},    {"--1", false, 0},        {"1e3", false, 0},       {"- 1", false, 0},
    };
    for (const auto& c : cases) {
        // A value no row expects, so a failed parse must really have stored 0.
        int out = 12345;
        EXPECT_EQ(v3d_UtilParseInt(out, c.text), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
        if (c.text[0] == ' ' || c.text[0] == '\0') continue;
        // Over a view whose text goes on behind its end.
        const std::string longer = std::string(c.text) + "7";
        out = 12345;
        // The "7" stands directly behind the view; a parser reading on would take "42" as 427 and
        // accept "0x".
        EXPECT_EQ(v3d_UtilParseIntText(out, std::string_view(longer).substr(0, longer.size() - 1)), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    int out = 5;
    EXPECT_FALSE(v3d_UtilParseInt(out, nullptr));
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(v3d_UtilStrToInt(out, v3d_CUtilStr("0x7f")));
    EXPECT_EQ(out, 127);
}

TEST(NumberTextTest, DoubleParserRefusesWhatIsNotADecimalNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    // A number out of range still succeeds, as infinity or as 0, while words, hex, suffixes and a
    // comma are refused. "0.000e999" stays 0 in spite of its exponent.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1e3", true, 1000},    {".5", true, 0.5},     {"5.", true, 5},        {"-2.5E-3", true, -0.0025},
        {" 1", true, 1},        {"+1.25", true, 1.25}, {"007", true, 7},       {"1e400", true, inf},
        {"-1e400", true, -inf}, {"1e-400", true, 0},   {"0.000e999", true, 0}, {"1e+2", true, 100},
        {"1e", false, 0},       {"1e+", false, 0},     {"-inf", false, 0},     {"+nan", false, 0},
        {"inf", false, 0},      {"nan", false, 0},     {"0x1p3", false, 0},    {"0x10", false, 0},
        {"1.5f", false, 0},     {".", false, 0},       {"", false, 0},         {"1 ", false, 0},
        {"1,5", false, 0},      {"e5", false, 0},      {"-", false, 0},        {"1.2.3", false, 0},
    };
    for (const auto& c : cases) {
        double out = 99;
        EXPECT_EQ(v3d_UtilParseDouble(out, c.text), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
        if (c.text[0] == ' ' || c.text[0] == '\0') continue;
        const std::string longer = std::string(c.text) + "7";
        out = 99;
        EXPECT_EQ(v3d_UtilParseDoubleText(out, std::string_view(longer).substr(0, longer.size() - 1)), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    float f = 1;
    EXPECT_TRUE(v3d_UtilStrToFloat(f, v3d_CUtilStr("0.1")));
    EXPECT_EQ(f, 0.1f);
    // Slightly above FLT_MAX, but nearer to it than to the next step up, so it must round down
    // instead of becoming infinite.
    EXPECT_TRUE(v3d_UtilStrToFloat(f, v3d_CUtilStr("3.4028235e38")));
    EXPECT_EQ(f, FLT_MAX);
    EXPECT_TRUE(v3d_UtilStrToFloat(f, v3d_CUtilStr("-1e39")));
    EXPECT_EQ(f, -std::numeric_limits<float>::infinity());
    EXPECT_FALSE(v3d_UtilStrToFloat(f, v3d_CUtilStr("1e")));
    EXPECT_EQ(f, 0.0f);
}

// Short decimals take a quicker road than long ones or exponents; every one must still read as the
// standard library's correctly rounded conversion of the same digits.
TEST(NumberTextTest, ShortDecimalsReadAsTheCorrectlyRoundedValue) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        // One to 17 digits: a double holds every whole number exactly only up to 2 to the 53,
        // which has 16 digits, so both sides of that limit occur.
        const int count = 1 + static_cast<int>(random() % 17);
        std::string text;
        for (int d = 0; d < count; ++d) text.push_back(static_cast<char>('0' + random() % 10));
        // Ranges up to one past the length: 0 gives ".12", the length gives "12." and one more
        // leaves the point out.
        const auto point = static_cast<std::size_t>(random() % (text.size() + 2));
        if (point <= text.size()) text.insert(point, ".");
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        double out = -1;
        ASSERT_TRUE(v3d_UtilParseDoubleText(out, text)) << text;
        EXPECT_EQ(out, expected) << text;
        ASSERT_TRUE(v3d_UtilParseDoubleText(out, "-" + text)) << text;
        EXPECT_EQ(out, -expected) << text;
    }
}

TEST(NumberTextTest, FormattedFloatsReadBackExactly) {
    // Six significant digits survive the round trip through text.
    for (double x : {1.0, -0.5, 1e10, 1.5e-5, 123456.0, 9.87654e-30, 3.40282e38}) {
        // The default keeps six significant digits, which is enough for these values. 123456 comes
        // out as "123456.", so the parser must take a bare point at the end.
        const v3d_CUtilStr text = v3d_UtilFloatToStr(x);
        double back = 0;
        ASSERT_TRUE(v3d_UtilParseDouble(back, text.GetChars())) << text.GetChars();
        EXPECT_EQ(back, x) << text.GetChars();
    }
}

TEST(NumberTextTest, TokensAtAPositionMoveOnEvenWhenTheyFail) {
    const char src[] = "12abc+3;1.5 -0x1f";
    const int size = static_cast<int>(sizeof src - 1);
    int pos = 0;
    int i = 7;
    // The token runs up to the ";", so the position moves from 0 to 7 although "12abc+3" is no
    // number.
    EXPECT_FALSE(v3d_UtilParseIntAt(i, size, src, pos));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(pos, 7);
    pos = 8;
    float f = 0;
    EXPECT_TRUE(v3d_UtilParseFloatAt(f, size, src, pos));
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(pos, 11);
    pos = 12;
    EXPECT_TRUE(v3d_UtilParseIntAt(i, size, src, pos));
    EXPECT_EQ(i, -31);
    EXPECT_EQ(pos, size);

    std::array<char, 4> token;
    pos = 0;
    // Room for three characters and the terminator: the token is cut to "12a", and the position
    // moves by what was taken.
    v3d_UtilScanNumberToken(4, token.data(), size, src, pos);
    EXPECT_STREQ(token.data(), "12a");
    EXPECT_EQ(pos, 3);
    v3d_UtilScanNumberToken(1, token.data(), size, src, pos);
    EXPECT_EQ(pos, 3);
    pos = 1;
    v3d_UtilScanNumberToken(4, token.data(), 2, src, pos);
    EXPECT_STREQ(token.data(), "2");
    EXPECT_EQ(pos, 2);
}

TEST(NumberTextTest, TextIsTheSameUnderAnotherNumericLocale) {
    // Copied, because later setlocale calls may overwrite the returned text.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* chosen = nullptr;
    // A comma locale first; any other non-C locale still shows that nothing reads the locale.
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8", "C.UTF-8", "C.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) GTEST_SKIP() << "no numeric locale other than C is installed";
    const std::string decimalPoint = std::localeconv()->decimal_point;

    EXPECT_EQ(v3d_UtilFloatToStr(1.5), "1.5");
    EXPECT_EQ(v3d_UtilFloatToStr(-2.25, 0, 0, 3), "-2.250");
    EXPECT_EQ(v3d_UtilFloatToStr(1e10), "1e+010");
    double d = 0;
    EXPECT_TRUE(v3d_UtilParseDouble(d, "1.5"));
    EXPECT_EQ(d, 1.5);
    EXPECT_FALSE(v3d_UtilParseDouble(d, "1,5"));
    EXPECT_FALSE(v3d_UtilParseDouble(d, "1e"));
    EXPECT_FALSE(v3d_UtilParseDouble(d, "-inf"));
    // Nothing switched the process back to "C" behind the caller's back.
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), decimalPoint);
    // The locale belongs to the whole process, so it must be put back for later tests. The checks
    // above go on after a failure, so this line is still reached.
    std::setlocale(LC_NUMERIC, saved.c_str());
    RecordProperty("locale", std::string(chosen) + " decimal point " + decimalPoint);
}
