#include "util/base/str_buf.h"

#include <climits>
#include <string>
#include <vector>

TEST(StrBufTest, GrowsToTheLargestOfNeedDoubleAnd64) {
    v3d_CUtilStrBuf buf;
    EXPECT_EQ(buf.GetCapacity(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < 65; ++i) {
        buf.AppendChar('a');
        if (capacities.empty() || capacities.back() != buf.GetCapacity()) capacities.push_back(buf.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{64, 128}));
    buf.Append(std::string(300, 'b').c_str());
    EXPECT_EQ(buf.GetCapacity(), 365);
    EXPECT_EQ(buf.GetLength(), 365);

    v3d_CUtilStrBuf five("abcde");
    EXPECT_EQ(five.GetCapacity(), 64);
    five.SetCapacity(0);
    EXPECT_EQ(five.GetCapacity(), 5);
    EXPECT_STREQ(five.GetChars(), "abcde");
    five.SetCapacity(10);
    EXPECT_EQ(five.GetCapacity(), 10);
    five.Reset();
    EXPECT_EQ(five.GetCapacity(), 10);
    EXPECT_STREQ(five.GetChars(), "");
    five.Free();
    EXPECT_EQ(five.GetCapacity(), 0);
    EXPECT_EQ(five.GetLength(), 0);
}

TEST(StrBufTest, EditsClampTheirRange) {
    const struct {
        int start;
        int count;
        const char* text;
        const char* expected;
    } cases[] = {
        {2, 100, "xy", "abxy"}, {-5, 1, "z", "zbcdef"}, {3, 0, "--", "abc--def"},   {9, 3, "!", "abcdef!"},
        {1, -3, "", "abcdef"},  {0, 6, nullptr, ""},    {4, 2, "EFGH", "abcdEFGH"},
    };
    for (const auto& c : cases) {
        v3d_CUtilStrBuf buf("abcdef");
        buf.Replace(c.start, c.count, c.text);
        EXPECT_STREQ(buf.GetChars(), c.expected) << c.start << " " << c.count;
    }
    v3d_CUtilStrBuf buf("abcdef");
    buf.Remove(1, 2);
    EXPECT_STREQ(buf.GetChars(), "adef");
    buf.Truncate(2);
    EXPECT_STREQ(buf.GetChars(), "ad");
    buf.Truncate(-1);
    EXPECT_STREQ(buf.GetChars(), "");
    buf.Assign("abc");
    EXPECT_EQ(buf.GetSubFrom(INT_MIN), "abc");
    buf.Truncate(INT_MIN);
    EXPECT_STREQ(buf.GetChars(), "");
    buf.RemoveLastChar();
    EXPECT_EQ(buf.GetLength(), 0);
}

TEST(StrBufTest, ReplaceAllNeverRescansWhatItInserted) {
    const struct {
        const char* text;
        const char* pattern;
        const char* with;
        int count;
        const char* expected;
    } cases[] = {
        {"aXa", "a", "aa", 2, "aaXaa"}, {"aXa", "", "b", 0, "aXa"},  {"aaaa", "aa", "a", 2, "aa"},
        {"abab", "ab", "", 2, ""},      {"xyz", "q", "r", 0, "xyz"}, {"a.b.c", ".", "::", 2, "a::b::c"},
    };
    for (const auto& c : cases) {
        v3d_CUtilStrBuf buf(c.text);
        EXPECT_EQ(buf.ReplaceAll(c.pattern, c.with), c.count) << c.text;
        EXPECT_STREQ(buf.GetChars(), c.expected) << c.text;
        v3d_CUtilStrBuf again(c.text);
        EXPECT_EQ(again.ReplaceAll(c.pattern, v3d_CUtilStr(c.with)), c.count);
    }
    EXPECT_EQ(v3d_CUtilStrBuf("a").ReplaceChar('a', '\0'), 0);
    v3d_CUtilStrBuf chars("banana");
    EXPECT_EQ(chars.ReplaceChar('a', 'o'), 3);
    EXPECT_STREQ(chars.GetChars(), "bonono");
}

TEST(StrBufTest, ArgumentsFromTheBufferItselfSurviveGrowth) {
    // Each call needs more room than the first block has, so the old bytes are freed while copying.
    const std::string start(40, 'x');
    v3d_CUtilStrBuf append(start.c_str());
    append.Append(append.GetChars());
    EXPECT_EQ(append.View(), std::string(80, 'x'));

    v3d_CUtilStrBuf replace((start + "ab").c_str());
    replace.Replace(0, 0, replace.GetChars());
    EXPECT_EQ(replace.View(), start + "ab" + start + "ab");

    v3d_CUtilStrBuf assign("0123456789");
    assign.Assign(assign.GetChars() + 3);
    EXPECT_STREQ(assign.GetChars(), "3456789");

    v3d_CUtilStrBuf all("ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab");
    const std::string expected = [] {
        std::string s;
        for (int i = 0; i < 21; ++i)
            s += (i ? "-" : "") + std::string("ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab-ab");
        return s;
    }();
    EXPECT_EQ(all.ReplaceAll(all.GetChars() + 60, all.GetChars()), 21);
    EXPECT_EQ(all.View(), expected);
}

TEST(StrBufTest, ZeroBytesAndEmptyTextsChangeNothing) {
    v3d_CUtilStrBuf buf;
    buf.AppendChar('\0');
    buf.Append(static_cast<const char*>(nullptr));
    buf.Append("");
    buf.Append(v3d_CUtilStr());
    EXPECT_EQ(buf.GetCapacity(), 0);
    EXPECT_STREQ(buf.GetChars(), "");
    EXPECT_EQ(buf.FindChar('a', 0), -1);
    EXPECT_EQ(buf.FindCharRev('a', 0), -1);
    EXPECT_EQ(buf.FindStr("", 0), 0);
    EXPECT_EQ(buf.FindStr("a", 0), -1);
    EXPECT_EQ(buf.Compare(nullptr), 0);
    EXPECT_EQ(buf.Compare("a"), -1);
    EXPECT_TRUE(buf.GetSub(0, 4).IsEmpty());
}

TEST(StrBufTest, ReadsAndSearchesLikeTheSharedString) {
    v3d_CUtilStrBuf buf("abca");
    const v3d_CUtilStr same("abca");
    for (int start : {-5, -1, 0, 1, 2, 3, 4, 99}) {
        for (char c : {'a', 'b', 'q', '\0'}) {
            EXPECT_EQ(buf.FindChar(c, start), same.FindChar(c, start)) << c << start;
            EXPECT_EQ(buf.FindCharRev(c, start), same.FindCharRev(c, start)) << c << start;
        }
        EXPECT_EQ(buf.FindStr("ca", start), same.FindStr("ca", start)) << start;
        for (int count : {-1, 0, 2, 9}) EXPECT_EQ(buf.GetSub(start, count), same.GetSub(start, count));
    }
    EXPECT_EQ(buf.GetSubFrom(2), "ca");
    EXPECT_EQ(buf.GetCharAt(4), '\0');
    EXPECT_EQ(buf.GetLastChar(), 'a');
    EXPECT_EQ(buf.Compare("abc\xE9"), -1);
    EXPECT_EQ(v3d_CUtilStr(buf), "abca");
    EXPECT_EQ(v3d_CUtilStrBuf(same).View(), "abca");
}

TEST(StrBufTest, NumberAppendsReserveTheirRoomFirst) {
    v3d_CUtilStrBuf buf;
    buf.AppendInt(-12, 0, 0);
    EXPECT_EQ(buf.GetCapacity(), 128);
    buf.AppendChar(' ');
    buf.AppendInt(255, 4, 3);
    buf.AppendChar(' ');
    buf.AppendInt64(std::int64_t{1} << 40, 0, 0);
    buf.AppendChar(' ');
    buf.AppendFloat(3.0f, 0, 0, -1);
    buf.AppendChar(' ');
    buf.AppendFloat(0.25f, 0, 0, 3);
    buf.AppendChar(' ');
    buf.AppendBool(false);
    EXPECT_STREQ(buf.GetChars(), "-12 00ff 1099511627776 3. 0.250 false");
}
