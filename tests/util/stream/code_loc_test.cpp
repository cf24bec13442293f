#include "util/stream/code_loc.h"

TEST(CodeLocTest, TextFormLeavesOutWhatIsZero) {
    const struct {
        int line;
        int column;
        const char* text;
    } cases[] = {
        {12, 5, "a/b.txt|12,5"},
        {12, 0, "a/b.txt|12"},
        {0, 0, "a/b.txt"},
        {0, 5, "a/b.txt|0,5"},
    };
    for (const auto& c : cases) {
        const v3d_CUtilCodeLoc loc("a/b.txt", c.line, c.column);
        EXPECT_EQ(loc.GetText(), c.text);
        v3d_CUtilCodeLoc back;
        ASSERT_TRUE(back.Parse(loc.GetText())) << c.text;
        EXPECT_EQ(back, loc) << c.text;
    }
}

TEST(CodeLocTest, ParseRefusesMalformedNumbersAndKeepsTheOldValue) {
    const struct {
        const char* text;
        bool ok;
        const char* path;
        int line;
        int column;
    } cases[] = {
        {"x|3,4", true, "x", 3, 4},   {"x|3", true, "x", 3, 0},       {"no bar at all", true, "no bar at all", 0, 0},
        {"", true, "", 0, 0},         {"x|3a", false, "old", 7, 8},   {"x|", false, "old", 7, 8},
        {"x|3,", false, "old", 7, 8}, {"x|3,4b", false, "old", 7, 8}, {"x|,4", false, "old", 7, 8},
    };
    for (const auto& c : cases) {
        v3d_CUtilCodeLoc loc("old", 7, 8);
        EXPECT_EQ(loc.Parse(c.text), c.ok) << c.text;
        EXPECT_EQ(loc, v3d_CUtilCodeLoc(c.path, c.line, c.column)) << c.text;
    }
}

TEST(CodeLocTest, AdvanceCountsLinesAndVisibleCodePoints) {
    v3d_CUtilCodeLoc loc("old", 40, 50);
    loc.Reset("f.qlm");
    EXPECT_EQ(loc, v3d_CUtilCodeLoc("f.qlm", 1, 1));
    for (int c : {'a', 'b', '\n', 'c', 'd'}) loc.Advance(c);
    EXPECT_EQ(loc.line, 2);
    EXPECT_EQ(loc.column, 3);
    for (int c : {int{'\r'}, 0xFEFF, 0, 31, -1}) loc.Advance(c);
    EXPECT_EQ(loc.column, 3);
    for (int c : {int{'\t'}, int{' '}, 0xE9, 0x1F600}) loc.Advance(c);
    EXPECT_EQ(loc.column, 7);
}

TEST(CodeLocTest, FormatReplacesOnlyKnownPlaceholders) {
    const v3d_CUtilCodeLoc loc("data/sub/a.cdr", 1, 9);
    const struct {
        const char* tmpl;
        const char* expected;
    } cases[] = {
        {"[path]", "data/sub/a.cdr"},
        {"[path.backslash]([line])", "data\\sub\\a.cdr(1)"},
        {"[line.zerobased]:[col.zerobased]", "0:8"},
        {"[col]", "9"},
        {"[unknown] [line [path", "[unknown] [line [path"},
        {"[[line]]", "[1]"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(loc.Format(c.tmpl), c.expected) << c.tmpl;
}

TEST(CodeLocTest, RewriteMsgChangesOnlyALeadingLocation) {
    const char* tmpl = "[path.backslash]([line])";
    const struct {
        const char* text;
        const char* tmpl;
        const char* expected;
    } cases[] = {
        {"data/a.cdr|7,2: Unknown field.", tmpl, "data\\a.cdr(7): Unknown field."},
        {"data/a.cdr: Cannot open.", tmpl, "data\\a.cdr(0): Cannot open."},
        {"no separator here", tmpl, "no separator here"},
        {"x|y: bad line", tmpl, "x|y: bad line"},
        {"data/a.cdr|7,2: Unknown field.", "", "data/a.cdr|7,2: Unknown field."},
        {"a|1: b|2: c", "<[line]>", "<1>: b|2: c"},
    };
    for (const auto& c : cases) EXPECT_EQ(v3d_UtilCodeLocRewriteMsg(c.text, c.tmpl), c.expected) << c.text;
}
