/*
 * Checks the conversions between code points, UTF-8 and UTF-16, on single characters and on whole
 * texts. `Decode` drives the cursor reader until it reports 0, while `ToUtf16` and `ToUtf8` run
 * the counted converters twice, first for the size and then to write. The tests go from exact byte
 * forms and a round trip over the valid range to malformed input, short buffers and reads at
 * string positions.
 */
#include "util/base/unicode.h"

#include <array>
#include <string>
#include <vector>

#include "util/base/char_seq.h"
#include "util/base/str.h"
#include "util/base/str_buf.h"

namespace {

// The reader moves the cursor itself and returns -1 for a bad sequence, so only 0 ends the loop;
// that 0 stays in the result as proof that the terminator was reached. The limit of 64 reads stops
// a reader that fails to advance, so a text of 64 or more characters would come back without its
// final 0.
std::vector<int> Decode(const char* text) {
    std::vector<int> out;
    const char* cursor = text;
    for (int guard = 0; guard < 64; ++guard) {
        const int c = v3d_UtilUnicodeGetChar(cursor);
        out.push_back(c);
        if (c == 0) break;
    }
    return out;
}

// The first call, with capacity 0, only returns the number of units, so the buffer fits exactly
// and the second call must report the same number. No terminator is counted.
std::u16string ToUtf16(std::string_view utf8) {
    const int count = static_cast<int>(utf8.size());
    const int needed = v3d_UtilUtf8ToUtf16(0, nullptr, count, utf8.data());
    std::u16string out(static_cast<std::size_t>(needed), u'?');
    EXPECT_EQ(v3d_UtilUtf8ToUtf16(needed, out.data(), count, utf8.data()), needed);
    return out;
}

std::string ToUtf8(std::u16string_view utf16) {
    const int count = static_cast<int>(utf16.size());
    const int needed = v3d_UtilUtf16ToUtf8(0, nullptr, count, utf16.data());
    std::string out(static_cast<std::size_t>(needed), '?');
    EXPECT_EQ(v3d_UtilUtf16ToUtf8(needed, out.data(), count, utf16.data()), needed);
    return out;
}

}  // namespace

// Rows sit on both sides of the points where the form gets longer: 0x7F takes one byte and 0x80
// two, 0x7FF two and 0x800 three. 0x20AC splits into 0x2, 0x02 and 0x2C, which gives E2 82 AC. The
// last two rows lie above the Unicode limit 0x10FFFF and still encode, in five and six bytes.
TEST(UnicodeTest, EncodesTheShortestForms) {
    const struct {
        int c;
        const char* bytes;
    } cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
    };
    for (const auto& c : cases) {
        std::array<char, 6> out{};
        const int n = v3d_UtilUtf8Encode(out.data(), c.c);
        // The six-byte form fills the whole array and leaves no terminator, so the string is built
        // from the returned length.
        EXPECT_EQ(std::string(out.data(), static_cast<std::size_t>(n)), c.bytes) << std::hex << c.c;
        EXPECT_EQ(Decode(c.bytes), (std::vector<int>{c.c, 0})) << std::hex << c.c;
    }
    std::array<char, 6> out{};
    EXPECT_EQ(v3d_UtilUtf8Encode(out.data(), -1), 0);
}

TEST(UnicodeTest, EveryValidCodePointSurvivesBothEncodings) {
    // 0 is left out because it ends a text: the `string_view` over `utf8` would be empty while the
    // converter counts one byte.
    for (int c = 1; c <= 0x10FFFF; ++c) {
        if (!v3d_UtilIsValidUnicode(c)) continue;
        // A valid code point takes at most four bytes, so zeroes follow it and end the text for
        // the reader and the `string_view` below.
        std::array<char, 7> utf8{};
        v3d_UtilUtf8Encode(utf8.data(), c);
        const char* cursor = utf8.data();
        ASSERT_EQ(v3d_UtilUnicodeGetChar(cursor), c);
        ASSERT_EQ(*cursor, '\0');

        std::array<char16_t, 2> utf16{};
        const int units = v3d_UtilUtf16Encode(utf16.data(), c);
        ASSERT_EQ(units, c < 0x10000 ? 1 : 2);
        std::array<char, 6> back{};
        const int bytes = v3d_UtilUtf16ToUtf8(6, back.data(), units, utf16.data());
        ASSERT_EQ(std::string_view(back.data(), static_cast<std::size_t>(bytes)), std::string_view(utf8.data()));
        std::array<char16_t, 2> again{};
        ASSERT_EQ(v3d_UtilUtf8ToUtf16(2, again.data(), bytes, back.data()), units);
        ASSERT_EQ(again, utf16);
    }
    std::array<char16_t, 2> none{};
    for (int c : {-1, 0xD800, 0xDFFF, 0x110000}) EXPECT_EQ(v3d_UtilUtf16Encode(none.data(), c), 0) << c;
}

// A sequence cut short costs a single -1, and the byte that broke it is read afresh: E2 82 'A'
// gives -1 once and then 'A'. Bytes that cannot start a character cost one -1 apiece, as FF FE
// shows. C1 81 carries the bits 1 and 1, so it decodes to 1 * 64 + 1 = 65, which is 'A'.
TEST(UnicodeTest, InvalidBytesYieldMinusOneAndTheRestIsReadAgain) {
    const struct {
        const char* text;
        std::vector<int> expected;
    } cases[] = {
        {"\x80"
         "A",
         {-1, 'A', 0}},
        {"\xFF\xFE"
         "A",
         {-1, -1, 'A', 0}},
        {"\xC3"
         "A",
         {-1, 'A', 0}},
        {"\xE2\x82"
         "A",
         {-1, 'A', 0}},
        {"\xE2\x82", {-1, 0}},
        {"\xC1\x81", {'A', 0}},         // overlong forms are taken as they come
        {"\xED\xA0\x80", {0xD800, 0}},  // a surrogate decodes; writers drop it
        {"a\xC3\xA9z", {'a', 0xE9, 'z', 0}},
        {"", {0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.text), c.expected) << c.text;

    // The cursor never passes the terminator.
    const char* cut = "\xF0\x9F";
    const char* cursor = cut;
    EXPECT_EQ(v3d_UtilUnicodeGetChar(cursor), -1);
    EXPECT_EQ(cursor, cut + 2);
    EXPECT_EQ(v3d_UtilUnicodeGetChar(cursor), 0);
    EXPECT_EQ(cursor, cut + 2);
}

// Malformed bytes, lone surrogates and values above 0x10FFFF are left out, and conversion goes on
// with the next character. F8 88 80 80 80 is 0x200000, so it vanishes while the 'y' after it
// stays.
TEST(UnicodeTest, ConvertersDropWhatTheyCanNotCarry) {
    EXPECT_EQ(ToUtf16("A\xFF"
                      "B"),
              u"AB");
    EXPECT_EQ(ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(ToUtf16("\xED\xA0\x80"
                      "x"),
              u"x");
    EXPECT_EQ(ToUtf16("\xF8\x88\x80\x80\x80"
                      "y"),
              u"y");
    EXPECT_EQ(ToUtf16("ok\xE2\x82"), u"ok");
    EXPECT_EQ(ToUtf16("\xC3"
                      "A"),
              u"A");
    EXPECT_EQ(ToUtf8(u"\xDC00"
                     "a"),
              "a");
    EXPECT_EQ(ToUtf8(std::u16string(u"\xD800"
                                    "a")),
              "a");
    EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD83D')), "");
    EXPECT_EQ(ToUtf8(u"\u20AC"), "\xE2\x82\xAC");

    // Capacity 0 asks for the size and writes nothing; a pair is written whole or not at all.
    std::array<char16_t, 3> out{u'#', u'#', u'#'};
    // One plain character and one that needs a pair make 1 + 2 = 3 units, and that is the result
    // whatever the capacity.
    EXPECT_EQ(v3d_UtilUtf8ToUtf16(0, out.data(), 5, "a\xF0\x9F\x98\x80"), 3);
    EXPECT_EQ(out[0], u'#');
    // With room for 2, 'a' goes in and one unit is left, too little for the pair, so the second
    // slot keeps its mark.
    EXPECT_EQ(v3d_UtilUtf8ToUtf16(2, out.data(), 5, "a\xF0\x9F\x98\x80"), 3);
    EXPECT_EQ(out[0], u'a');
    EXPECT_EQ(out[1], u'#');
    std::array<char, 4> bytes{'#', '#', '#', '#'};
    EXPECT_EQ(v3d_UtilUtf16ToUtf8(2, bytes.data(), 2, u"a\u20AC"), 4);
    EXPECT_EQ(std::string(bytes.data(), 4), "a###");
}

// The results count the terminator, so six bytes of text give 7. When text and terminator do not
// fit, as with "abcd" in 4 bytes, the buffer is zeroed up to its capacity instead of holding a cut
// text, and the result is still the size needed, 5. The mark in byte 4 shows that nothing lands
// past the capacity.
TEST(UnicodeTest, NarrowTextsPassTheirBytesUnchanged) {
    std::array<char, 8> out;
    out.fill('#');
    EXPECT_EQ(v3d_UtilUtf8ToAnsi(8, out.data(), "caf\xE9/x"), 7);
    EXPECT_STREQ(out.data(), "caf\xE9/x");
    out.fill('#');
    EXPECT_EQ(v3d_UtilAnsiToUtf8(8, out.data(), "\xC3\xA9"), 3);
    EXPECT_STREQ(out.data(), "\xC3\xA9");
    out.fill('#');
    EXPECT_EQ(v3d_UtilUtf8ToAnsi(4, out.data(), "abcd"), 5);
    EXPECT_EQ(std::string(out.data(), 5), std::string("\0\0\0\0#", 5));
    EXPECT_EQ(v3d_UtilUtf8ToAnsi(0, nullptr, "abcd"), 5);
}

TEST(UnicodeTest, PositionsReadAndBuffersTakeCodePoints) {
    const v3d_CUtilStr s(
        "a\xE2\x82\xAC"
        "b");
    // The text has 5 bytes, with the three-byte character at 1 to 3 and 'b' at 4, so the position
    // goes 1, 4, 5. At the end, or when negative, it stays where it is and the read gives 0.
    int pos = 1;
    EXPECT_EQ(v3d_UtilUnicodeGetCharAt(s, pos), 0x20AC);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(v3d_UtilUnicodeGetCharAt(s, pos), 'b');
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(v3d_UtilUnicodeGetCharAt(s, pos), 0);
    EXPECT_EQ(pos, 5);
    pos = -2;
    EXPECT_EQ(v3d_UtilUnicodeGetCharAt(s, pos), 0);
    EXPECT_EQ(pos, -2);
    pos = 2;
    EXPECT_EQ(v3d_UtilUnicodeGetCharAt(s, pos), -1);  // inside a character
    EXPECT_EQ(pos, 3);

    v3d_CUtilStrBuf buf;
    // Code point 0 appends nothing, so no zero byte appears between the characters in the view.
    for (int c : {0x41, 0, 0xE9, 0x1F600}) v3d_UtilStrBufPutChar(buf, c);
    EXPECT_EQ(buf.View(), "A\xC3\xA9\xF0\x9F\x98\x80");
    pos = 1;
    EXPECT_EQ(v3d_UtilStrBufGetCharAt(buf, pos), 0xE9);
    EXPECT_EQ(pos, 3);

    v3d_CUtilStrBuf copy;
    v3d_CUtilUnicodeSeqPutStrBuf put(copy);
    v3d_CUtilUnicodeSeqGetChars get(buf.GetChars());
    // Testing for more than 0 ends the copy at a malformed sequence as well as at the end, so -1
    // never reaches `Put`.
    for (int c = get.Get(); c > 0; c = get.Get()) put.Put(c);
    EXPECT_EQ(copy.View(), buf.View());
}

TEST(UnicodeTest, LeadBytesAndValidity) {
    for (int b = 0; b < 256; ++b) {
        // 80 to BF only continue a character, and FE and FF start none. C0 and C1 count as lead
        // bytes, in line with the reader accepting overlong forms.
        const bool expected = b < 0x80 || (b >= 0xC0 && b <= 0xFD);
        EXPECT_EQ(v3d_UtilIsCharStartByte(static_cast<unsigned char>(b)), expected) << b;
    }
    EXPECT_TRUE(v3d_UtilIsValidUnicode(0));
    EXPECT_TRUE(v3d_UtilIsValidUnicode(0xD7FF));
    EXPECT_FALSE(v3d_UtilIsValidUnicode(0xD800));
    EXPECT_FALSE(v3d_UtilIsValidUnicode(0xDFFF));
    EXPECT_TRUE(v3d_UtilIsValidUnicode(0xE000));
    EXPECT_TRUE(v3d_UtilIsValidUnicode(0x10FFFF));
    EXPECT_FALSE(v3d_UtilIsValidUnicode(0x110000));
    EXPECT_FALSE(v3d_UtilIsValidUnicode(-1));
    EXPECT_TRUE(v3d_UtilIsAsciiCodePoint(127));
    EXPECT_FALSE(v3d_UtilIsAsciiCodePoint(128));
}
