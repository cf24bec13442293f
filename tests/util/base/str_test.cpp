#include "util/base/str.h"

#include <climits>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "util/base/str_buf.h"

TEST(StrTest, NullAndEmptyTextAreTheSameEmptyString) {
    const v3d_CUtilStr none;
    const v3d_CUtilStr fromNull(static_cast<const char*>(nullptr));
    const v3d_CUtilStr fromEmpty("");
    const v3d_CUtilStrBuf emptyBuf;
    for (const v3d_CUtilStr* s : {&none, &fromNull, &fromEmpty}) {
        ASSERT_NE(s->GetChars(), nullptr);
        EXPECT_STREQ(s->GetChars(), "");
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_EQ(s->GetLastChar(), '\0');
        EXPECT_TRUE(*s == none);
        EXPECT_TRUE(s->SharesBlockWith(none));
    }
    EXPECT_TRUE(v3d_CUtilStr(emptyBuf).IsEmpty());
    EXPECT_TRUE(v3d_CUtilStr::FromChar('\0').IsEmpty());
    EXPECT_EQ(v3d_CUtilStr::FromChar('q'), "q");
}

TEST(StrTest, CopiesAndWholeResultsShareTheBlock) {
    const v3d_CUtilStr text("abcdef");
    const v3d_CUtilStr copy = text;
    v3d_CUtilStr assigned;
    assigned = text;
    EXPECT_TRUE(copy.SharesBlockWith(text));
    EXPECT_TRUE(assigned.SharesBlockWith(text));
    EXPECT_TRUE(text.GetSub(0, text.GetLength()).SharesBlockWith(text));
    EXPECT_TRUE(text.GetSub(-4, 99).SharesBlockWith(text));
    EXPECT_TRUE(text.GetSubFrom(-1).SharesBlockWith(text));
    EXPECT_TRUE((text + v3d_CUtilStr()).SharesBlockWith(text));
    EXPECT_TRUE((v3d_CUtilStr() + text).SharesBlockWith(text));
    EXPECT_FALSE(text.GetSub(0, 5).SharesBlockWith(text));

    // Equal texts in different blocks are still equal.
    EXPECT_TRUE(text == v3d_CUtilStr("abcdef"));
    EXPECT_FALSE(text == v3d_CUtilStr("abcdeg"));
    EXPECT_FALSE(text == v3d_CUtilStr("abcde"));
}

TEST(StrTest, SelfAssignmentAndAssignFromOwnBytesKeepTheText) {
    v3d_CUtilStr s("self");
    const v3d_CUtilStr& same = s;
    s = same;
    EXPECT_EQ(s, "self");

    // The only reference: releasing the block before copying would read freed memory.
    v3d_CUtilStr owner(std::string_view("0123456789"));
    owner.Assign(owner.GetChars() + 4);
    EXPECT_EQ(owner, "456789");
    owner.Assign(owner.GetChars());
    EXPECT_EQ(owner, "456789");
    owner.Assign(nullptr);
    EXPECT_TRUE(owner.IsEmpty());
}

TEST(StrTest, LastCopyFreesTheBlockOnce) {
    // The sanitizers see a leak or a second release; the moved-from strings hold nothing.
    std::vector<v3d_CUtilStr> copies;
    {
        const v3d_CUtilStr original("shared text");
        for (int i = 0; i < 100; ++i) copies.push_back(original);
    }
    v3d_CUtilStr moved = std::move(copies.front());
    EXPECT_TRUE(copies.front().IsEmpty());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
    copies.clear();
    EXPECT_EQ(moved, "shared text");
    moved = v3d_CUtilStr("other");
    EXPECT_EQ(moved, "other");
}

TEST(StrTest, SubstringsClampTheirRange) {
    const struct {
        const char* text;
        int start;
        int count;
        const char* expected;
    } cases[] = {
        {"abcdef", 2, 100, "cdef"}, {"abcdef", -3, 2, "ab"}, {"abc", 10, 2, ""}, {"abcdef", 1, -4, ""},
        {"abcdef", 5, 1, "f"},      {"abcdef", 6, 0, ""},    {"", 0, 5, ""},     {"abcdef", 0, 6, "abcdef"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_CUtilStr(c.text).GetSub(c.start, c.count), c.expected)
            << c.text << " " << c.start << " " << c.count;
    }
    const v3d_CUtilStr s("abcdef");
    EXPECT_EQ(s.GetLeft(2), "ab");
    EXPECT_EQ(s.GetLeft(-1), "");
    EXPECT_EQ(s.GetSubFrom(4), "ef");
    EXPECT_EQ(s.GetSubFrom(-2), "abcdef");
    EXPECT_EQ(s.GetSubFrom(7), "");
    EXPECT_EQ(s.GetSubFrom(INT_MIN), "abcdef");
    EXPECT_EQ(s + v3d_CUtilStr("gh"), "abcdefgh");
}

TEST(StrTest, ReadingOutsideTheTextGivesZero) {
    const v3d_CUtilStr s("xyz");
    EXPECT_EQ(s.GetCharAt(0), 'x');
    EXPECT_EQ(s.GetCharAt(2), 'z');
    EXPECT_EQ(s.GetCharAt(3), '\0');
    EXPECT_EQ(s.GetCharAt(-1), '\0');
    EXPECT_EQ(s.GetLastChar(), 'z');
    EXPECT_EQ(std::string(s.begin(), s.end()), "xyz");
    EXPECT_EQ(s.View(), "xyz");
}

TEST(StrTest, SearchesClampTheStartAndAnswerMinusOne) {
    const v3d_CUtilStr s("abca");
    const struct {
        char c;
        int start;
        int forward;
        int backward;
    } cases[] = {
        {'a', -1, 0, 3}, {'a', 2, 3, 0},  {'a', 99, -1, 3}, {'a', -5, 0, 3},
        {'a', 4, -1, 3}, {'b', 2, -1, 1}, {'q', 0, -1, -1}, {'\0', 1, 4, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.FindChar(c.c, c.start), c.forward) << c.c << " " << c.start;
        EXPECT_EQ(s.FindCharRev(c.c, c.start), c.backward) << c.c << " " << c.start;
    }
    EXPECT_EQ(v3d_CUtilStr().FindChar('a', 0), -1);
    EXPECT_EQ(v3d_CUtilStr().FindCharRev('a', 0), -1);

    const v3d_CUtilStr t("abcabc");
    EXPECT_EQ(t.FindStr("bc", 0), 1);
    EXPECT_EQ(t.FindStr("bc", 2), 4);
    EXPECT_EQ(t.FindStr("bc", 5), -1);
    EXPECT_EQ(t.FindStr("bc", -7), 1);
    EXPECT_EQ(t.FindStr(nullptr, 3), 3);
    EXPECT_EQ(t.FindStr("", 99), 6);
    EXPECT_EQ(t.FindStr("abcabcd", 0), -1);
}

TEST(StrTest, ScanMovesOnlyOnAMatch) {
    const v3d_CUtilStr s("xxab");
    const struct {
        int pos;
        const char* text;
        bool match;
        int after;
    } cases[] = {
        {2, "ab", true, 4}, {5, "ab", false, 5}, {-1, "", false, -1},   {4, "", true, 4},
        {1, "xa", true, 3}, {3, "bc", false, 3}, {0, nullptr, true, 0}, {2, "abc", false, 2},
    };
    for (const auto& c : cases) {
        int pos = c.pos;
        EXPECT_EQ(s.Scan(pos, c.text), c.match) << c.pos << " " << (c.text ? c.text : "null");
        EXPECT_EQ(pos, c.after);
        EXPECT_EQ(s.MatchAt(c.pos, c.text), c.match);
        if (c.text != nullptr) {
            int strPos = c.pos;
            EXPECT_EQ(s.Scan(strPos, v3d_CUtilStr(c.text)), c.match);
            EXPECT_EQ(strPos, c.after);
        }
    }
}

TEST(StrTest, CompareOrdersUnsignedBytes) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"ab\xE9", "abz", 1}, {"abz", "ab\xE9", -1}, {"ab", "abc", -1}, {"abc", "ab", 1},
        {"abc", "abc", 0},    {"", "a", -1},         {"\x01", "", 1},   {"b", "a", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_CUtilStr(c.a).Compare(v3d_CUtilStr(c.b)), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(v3d_CUtilStr(c.a).Compare(c.b), c.expected) << c.a << " " << c.b;
    }
    EXPECT_EQ(v3d_CUtilStr().Compare(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(v3d_CUtilStr("a").Compare(static_cast<const char*>(nullptr)), 1);

    // Map order follows the byte order.
    std::map<v3d_CUtilStr, int> order{{"\xE9t\xE9", 3}, {"zoo", 2}, {"Zoo", 1}, {"", 0}};
    int expected = 0;
    for (const auto& [key, value] : order) EXPECT_EQ(value, expected++) << key.GetChars();
}

TEST(StrTest, CommandNamesCompareByText) {
    const char* held = "set_active";
    const std::string other = "set_active";
    EXPECT_TRUE(v3d_UtilCStrEqual(held, other.c_str()));
    EXPECT_FALSE(v3d_UtilCStrEqual(held, "set_activ"));
    EXPECT_FALSE(v3d_UtilCStrEqual(held, "set_active2"));
}

TEST(StrTest, ImpossibleLengthEndsInOutOfMemory) {
    // The bytes are never read: the size check comes first.
    const char byte = 'x';
    EXPECT_THROW(v3d_CUtilStr(std::string_view(&byte, 0x7FFFFFFFu - 8)), std::bad_alloc);
}

TEST(StrTest, PrintsItsBytes) {
    std::ostringstream out;
    out << v3d_CUtilStr("a\xC3\xA9") << '|' << v3d_CUtilStr();
    EXPECT_EQ(out.str(), "a\xC3\xA9|");
}
