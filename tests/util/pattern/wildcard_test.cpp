#include "util/pattern/wildcard.h"

#include <string>
#include <vector>

#include "util/stream/msg_recorder.h"

namespace {

struct Fixture {
    bool Match(std::string_view pattern, std::string_view text) {
        return v3d_UtilWildcardMatch(recorder.Handler(), v3d_CUtilStr("cfg.qlm|3,4"), pattern, text);
    }
    MsgRecorder recorder;
};

}  // namespace

TEST(WildcardTest, GlobsMatchTheWholeText) {
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"*.cdr", "main.cdr", true},
        {"*.cdr", ".cdr", true},
        {"*.cdr", "main.cdr.bak", false},
        {"a*b*c", "abc", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZcd", false},
        {"a*b*c", "acb", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"?", "", false},
        {"??", "\xC3\xA9x", true},  // one two-byte code point and one byte
        {"?", "\xC3\xA9", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"Joy*", "joystick", false},
        {"*x*", "aaaaaaaaaax", true},
        {"**a", "a", true},
        {"a*", "a", true},
        {"*ab", "aab", true},
        {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},
        {"[^a-c]x", "dx", true},
        {"[^a-c]x", "ax", false},
        {"[xyz0-9]", "5", true},
        {"[\\]]", "]", true},
        {"[\\^a]", "^", true},
        {"[-a]", "-", true},
        {"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
        {"[a-c]", "", false},
        {"\\*", "*", true},
        {"\\*", "x", false},
        {"\\*", "**", false},
        {"\\!\\(\\|\\)", "!(|)", true},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(f.Match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
        EXPECT_TRUE(f.recorder.errors.empty()) << c.pattern;
    }
}

TEST(WildcardTest, OperatorsCombineGlobs) {
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"joy*&!*wheel*", "joystick 1", true},
        {"joy*&!*wheel*", "joy wheel", false},
        {"(a|b)&!b", "a", true},
        {"(a|b)&!b", "b", false},
        {"(a|b)&!b", "c", false},
        {"a|b&c", "a", true},  // "&" binds tighter
        {"a|b&c", "b", false},
        {"!!a", "a", true},
        {"!(a|b)", "c", true},
        {"!(a|b)", "a", false},
        {"x|", "", true},
        {"((a))", "a", true},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(f.Match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
        EXPECT_TRUE(f.recorder.errors.empty()) << c.pattern;
    }
}

TEST(WildcardTest, SyntaxErrorsAreReportedWithTheirPosition) {
    const struct {
        const char* pattern;
        int position;
        const char* before;
    } cases[] = {
        {"ab]", 2, "ab"},  {"[abc", 4, "[abc"}, {"[a-]", 3, "[a-"},
        {"[a-", 3, "[a-"}, {"ab\\", 2, "ab"},   {"[a\\", 2, "[a"},
        {"a)", 1, "a"},    {"(a))", 3, "(a)"},  {"\xC3\xA9]", 1, "\xC3\xA9"},
        {"x]|*", 1, "x"},  // a later term that would match does not save the pattern
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_FALSE(f.Match(c.pattern, "ab")) << c.pattern;
        EXPECT_FALSE(f.Match(c.pattern, "")) << c.pattern;
        ASSERT_EQ(f.recorder.errors.size(), 2u) << c.pattern;
        const v3d_CUtilMsg& e = f.recorder.errors[0].msg;
        EXPECT_EQ(e.m_Code, "util/pattern/util_wildcard.syntax");
        EXPECT_EQ(e.m_Text, "[0:]Syntax error in wildcard expression \"[1]\" at character position [2] after \"[3]\".");
        EXPECT_EQ(e.GetArg(0), "cfg.qlm|3,4");
        EXPECT_EQ(e.GetArg(1), c.pattern);
        EXPECT_EQ(e.GetArg(2), std::to_string(c.position)) << c.pattern;
        EXPECT_EQ(e.GetArg(3), c.before) << c.pattern;
    }
}

TEST(WildcardTest, AMissingClosingParenthesisIsReportedButStillMatches) {
    Fixture f;
    EXPECT_TRUE(f.Match("(a|b", "b"));
    ASSERT_EQ(f.recorder.errors.size(), 1u);
    EXPECT_EQ(f.recorder.errors[0].msg.GetArg(2), "4");
    EXPECT_FALSE(f.Match("!(a", "a"));
    EXPECT_EQ(f.recorder.errors.size(), 2u);
}

TEST(WildcardTest, EveryTermIsReadSoLaterErrorsAreFound) {
    Fixture f;
    EXPECT_FALSE(f.Match("a|b]", "a"));
    ASSERT_EQ(f.recorder.errors.size(), 1u);
    EXPECT_EQ(f.recorder.errors[0].msg.GetArg(2), "3");
    EXPECT_FALSE(f.Match("b&[x", "a"));
    EXPECT_EQ(f.recorder.errors.size(), 2u);
}

TEST(WildcardTest, WithoutAHandlerASyntaxErrorIsThrown) {
    EXPECT_THROW(v3d_UtilWildcardMatch(nullptr, v3d_CUtilStr(), "ab]", "ab"), v3d_CUtilMsg);
    EXPECT_TRUE(v3d_UtilWildcardMatch(nullptr, v3d_CUtilStr(), "a*", "abc"));
}

TEST(WildcardTest, ThePointerFormStopsAtTheLengthOrTheNul) {
    const char pattern[] = "a*\0junk]";
    EXPECT_TRUE(
        v3d_UtilWildcardMatch(nullptr, v3d_CUtilStr(), pattern, static_cast<int>(sizeof pattern - 1), "abc", -1));
    EXPECT_TRUE(v3d_UtilWildcardMatch(nullptr, v3d_CUtilStr(), "a*]", 2, "abc", 2));
    EXPECT_FALSE(v3d_UtilWildcardMatch(nullptr, v3d_CUtilStr(), "abc", -1, "abcd", 3 + 1));
    EXPECT_TRUE(v3d_UtilWildcardMatch(nullptr, v3d_CUtilStr(), "abc", -1, "abcd", 3));
}
