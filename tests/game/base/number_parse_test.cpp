/*
 * Checks the two ways of reading numbers from text: a strict one that refuses anything but a whole
 * integer, and lenient ones that take the leading number and fall back to 0.
 */
#include "game/base/number_parse.h"

#include <limits>

namespace {

TEST(NumberParseTest, WholeIntsReadAsTheCLibraryReadsThemInDecimal) {
    // Leading whitespace and one sign are accepted, but a trailing space is not. Values out of
    // range clamp to the int limits and still count as whole.
    const struct {
        const char* text;
        bool whole;
        int value;
    } cases[] = {
        {"1234", true, 1234},
        {"  1234", true, 1234},
        {"\t\n+1234", true, 1234},
        {"-7", true, -7},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"2147483648", true, 2147483647},
        {"99999999999999999999999", true, 2147483647},
        {"-2147483649", true, std::numeric_limits<int>::min()},
        {"12abc", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"12 ", false, 0},
        {"", false, 0},
        {"inf", false, 0},
    };
    for (const auto& c : cases) {
        int out = 0;
        EXPECT_EQ(base::ParseWholeInt(c.text, out), c.whole) << c.text;
        // After a refusal the output is left unchecked, so callers should go by the return value.
        if (c.whole) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
}

TEST(NumberParseTest, PrefixesReadAsFarAsTheirDecimalDigits) {
    // The int reading stops at the point while the float one goes on: " -3.5e1z" gives -3 and -35.
    // An exponent without digits is ignored.
    const struct {
        const char* text;
        int asInt;
        float asFloat;
    } cases[] = {
        {"12|x", 12, 12.0f},  {" -3.5e1z", -3, -35.0f},
        {"0x10", 0, 0.0f},    {"inf", 0, 0.0f},
        {"nan", 0, 0.0f},     {"-.5", 0, -0.5f},
        {"5.", 5, 5.0f},      {"1e", 1, 1.0f},
        {"+2e+2", 2, 200.0f}, {"abc", 0, 0.0f},
        {"", 0, 0.0f},        {"1e400", 1, std::numeric_limits<float>::max()},
        {"1e-400", 1, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::ParseIntOr0(c.text), c.asInt) << c.text;
        EXPECT_EQ(base::ParseFloatOr0(c.text), c.asFloat) << c.text;
    }
}

}  // namespace
