/*
 * Runs tables of cases through the byte comparison, equality and scan functions, including
 * negative lengths, null pointers and positions out of range.
 */
#include "util/base/bytes.h"

#include <climits>
#include <cstring>

namespace {

// Reduces a value to -1, 0 or 1, because compare of std::basic_string promises only the sign of
// its result.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

TEST(BytesTest, CompareOrdersUnsignedBytesThenLength) {
    const struct {
        const char* a;
        int lenA;
        const char* b;
        int lenB;
        int expected;
    } cases[] = {
        {"ab", 2, "abc", 3, -1}, {"abd", 3, "abc", 3, 1},  {"abc", 3, "abc", 3, 0},   {"", 0, "", 0, 0},
        {"", 0, "a", 1, -1},     {"\x80", 1, "a", 1, 1},   {"a\0b", 3, "a\0a", 3, 1}, {"a\0", 2, "a", 1, 1},
        {"abc", -3, "", 0, 0},   {nullptr, 0, "x", 1, -1},
    };
    for (const auto& c : cases) {
        // The result must be exactly -1, 0 or 1, and swapping the sides must negate it. "\x80"
        // comes after "a" because 128 is greater than 97 when unsigned, and a length of -3 counts
        // as empty.
        EXPECT_EQ(v3d_UtilCompareBytes(c.lenA, c.a, c.lenB, c.b), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(v3d_UtilCompareBytes(c.lenB, c.b, c.lenA, c.a), -c.expected) << c.a << " " << c.b;
        // A length of -3 would become a huge size in std::basic_string, so such cases skip the
        // second opinion.
        if (c.lenA >= 0 && c.a != nullptr && c.lenB >= 0) {
            // The string order of std::string with unsigned bytes as a second opinion.
            const std::basic_string<unsigned char> sa(reinterpret_cast<const unsigned char*>(c.a), c.lenA);
            const std::basic_string<unsigned char> sb(reinterpret_cast<const unsigned char*>(c.b), c.lenB);
            EXPECT_EQ(Sign(sa.compare(sb)), c.expected) << c.a << " " << c.b;
        }
    }
}

TEST(BytesTest, EqualCStrNeedsTheWholeText) {
    // The length ends the bytes and the terminator ends the text, and both must end together:
    // three bytes "a\0c" are not the text "a".
    EXPECT_TRUE(v3d_UtilBytesEqualCStr(3, "abc", "abc"));
    EXPECT_FALSE(v3d_UtilBytesEqualCStr(2, "abc", "abc"));
    EXPECT_FALSE(v3d_UtilBytesEqualCStr(3, "abc", "ab"));
    EXPECT_FALSE(v3d_UtilBytesEqualCStr(3, "a\0c", "a"));
    EXPECT_TRUE(v3d_UtilBytesEqualCStr(0, nullptr, nullptr));
    EXPECT_TRUE(v3d_UtilBytesEqualCStr(-1, "x", ""));
}

TEST(BytesTest, ScanMovesOnlyOnAMatchInsideTheRange) {
    const char data[] = "key=value";
    const int size = static_cast<int>(std::strlen(data));
    const struct {
        int pos;
        const char* text;
        bool matches;
        int after;
    } cases[] = {
        {0, "key", true, 3},
        {3, "=", true, 4},
        {4, "value", true, 9},
        {4, "valuex", false, 4},
        {4, nullptr, true, 4},
        {9, "", true, 9},
        {9, "v", false, 9},
        {10, "", false, 10},
        {-1, "k", false, -1},
        {1, "key", false, 1},
        {INT_MAX, "k", false, INT_MAX},
    };
    for (const auto& c : cases) {
        // A match moves pos by the text's length, 4 + 5 = 9 for "value"; a failure leaves it
        // alone. Position 9, the size itself, still matches an empty text, but 10 does not. The
        // INT_MAX case catches a bound worked out as pos plus length, which would overflow.
        int pos = c.pos;
        EXPECT_EQ(v3d_UtilScanBytes(size, data, pos, c.text), c.matches) << c.pos << " " << (c.text ? c.text : "null");
        EXPECT_EQ(pos, c.after) << c.pos;
    }
}
