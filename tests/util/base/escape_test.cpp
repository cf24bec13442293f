/*
 * Checks character escaping in both directions: writing characters and strings in the form of C
 * literals, and reading them back. The same table of strings goes through several writers, which
 * must agree, and the last test sends a string through writer and reader in turn. A small source
 * of code points feeds the reader and counts what was taken, so a test can also see where reading
 * stopped.
 */
#include "util/base/escape.h"

#include <string>
#include <vector>

namespace {

/// A source over a list of code points that answers 0 once they are used up.
class ListSource final : public v3d_CUtilSeqGet<int> {
public:
    explicit ListSource(std::vector<int> codes) : m_codes(std::move(codes)) {}
    // The end is answered without moving m_next, so Consumed counts only codes from the list,
    // however often Get is called past them.
    int Get() override { return m_next < m_codes.size() ? m_codes[m_next++] : 0; }
    std::size_t Consumed() const { return m_next; }

private:
    std::vector<int> m_codes;
    std::size_t m_next = 0;
};

// Widens char by char without decoding UTF-8, which is enough for the ASCII escapes it is used on.
std::vector<int> Codes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The view is copied into a string because the buffer behind it ends with this function.
std::string Escaped(int c) {
    v3d_CUtilStrBuf buf;
    v3d_UtilEscapeChar(buf, c);
    return std::string(buf.View());
}

}  // namespace

TEST(EscapeTest, EscapesAreThoseOfACLiteralWidenedForLargeCodePoints) {
    const struct {
        int c;
        const char* expected;
    } cases[] = {
        {0, "\\0"},
        {7, "\\a"},
        {8, "\\b"},
        {9, "\\t"},
        {10, "\\n"},
        {11, "\\v"},
        {12, "\\f"},
        {13, "\\r"},
        {'"', "\\\""},
        {'\'', "\\'"},
        {'?', "\\?"},
        {'\\', "\\\\"},
        {1, "\\x01"},
        {27, "\\x1b"},
        {'A', "\\x41"},
        {0x7F, "\\x7f"},
        {0xE9, "\\xe9"},
        {0xFF, "\\xff"},
        {0x100, "\\u0100"},
        {0x20AC, "\\u20ac"},
        {0xFFFF, "\\uffff"},
        {0x1F600, "\\l0001f600"},
        {0x10FFFF, "\\l0010ffff"},
        {0xD800, ""},
        {-1, ""},
        {0x110000, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Escaped(c.c), c.expected) << c.c;
}

TEST(EscapeTest, LiteralWriterEscapesOnlyWhatMustBe) {
    const struct {
        const char* text;
        bool nonAscii;
        int quote1;
        int quote2;
        const char* expected;
    } cases[] = {
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", false, 0, 0, "\\xe9\\u20ac\\l0001f600"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, 0, 0, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\"b'c?d\\e", true, '"', '\'', "a\\\"b\\'c?d\\\\e"},
        {"a\"b'c?d\\e", true, 0, 0, "a\"b'c?d\\\\e"},
        {"?", true, '?', 0, "\\?"},
        {"tab\there\n", true, 0, 0, "tab\\there\\n"},
        {"bad\xFFstill", true, 0, 0, "badstill"},
        {"\x7F", false, 0, 0, "\x7F"},
        {"", true, 0, 0, ""},
    };
    // The two quote arguments name characters to escape besides the backslash and controls such as
    // tab and newline, with 0 for none; a question mark or quote that is not named stays as it is.
    // The invalid byte 0xFF is dropped and the text around it kept. 0x7F passes unescaped even
    // with nonAscii false.
    for (const auto& c : cases) {
        v3d_CUtilStrBuf buf;
        v3d_UtilPutCharsLit(buf, c.text, c.nonAscii, c.quote1, c.quote2);
        EXPECT_EQ(buf.View(), c.expected) << c.text;
        EXPECT_EQ(v3d_UtilStrEscape(c.text, c.nonAscii, c.quote1, c.quote2), c.expected) << c.text;

        // The sink forms, and the expanding adapter, write the same.
        v3d_CUtilStrBuf viaSink;
        v3d_CUtilUnicodeSeqPutStrBuf sink(viaSink);
        v3d_UtilPutCharsLit(sink, c.text, c.nonAscii, c.quote1, c.quote2);
        EXPECT_EQ(viaSink.View(), c.expected) << c.text;
        v3d_CUtilStrBuf viaExpand;
        v3d_CUtilUnicodeSeqPutStrBuf target(viaExpand);
        // Put takes code points, not bytes, so the text is decoded by the source first; the
        // escaped result goes on to target and from there into viaExpand.
        v3d_CUtilSeqStrLitExpand expand(target, c.nonAscii, c.quote1, c.quote2);
        v3d_CUtilUnicodeSeqGetChars source(c.text);
        for (int ch = source.Get(); ch != 0; ch = source.Get()) expand.Put(ch);
        EXPECT_EQ(viaExpand.View(), c.expected) << c.text;
    }
    v3d_CUtilStrBuf untouched;
    v3d_UtilPutCharsLit(untouched, nullptr, true, 0, 0);
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST(EscapeTest, QuoteEscapesOnlyTheDoubleQuote) {
    // The surrounding quotes are added by the function. A single quote passes as it is, while the
    // tab is still escaped.
    EXPECT_EQ(v3d_UtilStrQuote("\"'\t", false), "\"\\\"'\\t\"");
    EXPECT_EQ(v3d_UtilStrQuote("", false), "\"\"");
    EXPECT_EQ(v3d_UtilStrQuote("\xC3\xA9", false), "\"\\xe9\"");
    EXPECT_EQ(v3d_UtilStrQuote("\xC3\xA9", true), "\"\xC3\xA9\"");
}

TEST(EscapeTest, ReadingAnEscapeGivesItsCodePointOrAnError) {
    const struct {
        const char* after;
        int expected;
        std::size_t consumed;
    } cases[] = {
        {"\"", '"', 1},       {"'", '\'', 1},       {"?", '?', 1},        {"\\", '\\', 1},
        {"0", 0, 1},          {"a", 7, 1},          {"b", 8, 1},          {"f", 12, 1},
        {"n", 10, 1},         {"r", 13, 1},         {"t", 9, 1},          {"v", 11, 1},
        {"x41", 65, 3},       {"xfF", 255, 3},      {"u20AC", 0x20AC, 5}, {"l0001F600", 0x1F600, 9},
        {"x4G", -5, 3},       {"q", -4, 1},         {"1", -4, 1},         {"uD800", -6, 5},
        {"l00110000", -6, 9}, {"lFFFFFFFF", -6, 9}, {"", -1, 1},          {"x4", -1, 3},
    };
    // The source starts just after the backslash. Errors are negative: -1 when the input ends, -4
    // for an unknown letter, -5 for a bad hex digit and -6 for a surrogate or a value past
    // 0x10FFFF. A 0 is a valid answer, from "\0".
    for (const auto& c : cases) {
        ListSource source(Codes(c.after));
        EXPECT_EQ(v3d_UtilReadEscape(source), c.expected) << c.after;
        // The character that causes an error is taken too, so "x4G" uses up three. The rows for ""
        // and "x4" count the read that met the end, which the source does not, so min cuts 1 to 0
        // and 3 to 2.
        EXPECT_EQ(source.Consumed(), std::min(c.consumed, std::string_view(c.after).size())) << c.after;
    }
}

TEST(EscapeTest, ReadingALiteralCharacterSortsOutBreaksAndControls) {
    const struct {
        std::vector<int> codes;
        int expected;
    } cases[] = {
        {{'A'}, 'A'}, {{0xE9}, 0xE9}, {{}, -1},   {{'\n'}, -2},      {{'\r'}, -2},
        {{'\t'}, -3}, {{1}, -3},      {{-1}, -3}, {{'\\', 'n'}, 10}, {{'\\', 'x', '7', 'e'}, 0x7E},
        {{'\\'}, -1}, {{' '}, ' '},
    };
    // A bare line break gives -2 and other control characters -3; the end gives -1, also right
    // after a lone backslash.
    for (const auto& c : cases) {
        ListSource source(c.codes);
        EXPECT_EQ(v3d_UtilReadLitChar(source), c.expected);
    }

    // Whatever the writer produces, the reader gives back.
    const std::string original = "q\"'?\\\x01\x7F\t\n\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    for (bool nonAscii : {false, true}) {
        const v3d_CUtilStr escaped = v3d_UtilStrEscape(v3d_CUtilStr(original), nonAscii, '"', '\'');
        v3d_CUtilUnicodeSeqGetChars source(escaped.GetChars());
        v3d_CUtilStrBuf back;
        // The end comes back as -1 and stops the loop, but so would a 0, so the original text must
        // hold no zero character.
        for (int c = v3d_UtilReadLitChar(source); c > 0; c = v3d_UtilReadLitChar(source))
            v3d_UtilStrBufPutChar(back, c);
        EXPECT_EQ(back.View(), original) << escaped.GetChars();
    }
}
