/*
 * Checks how texts become integer identities and back. Text that reads as a whole decimal number
 * is its own id, while other text is interned in a word table and gets its row number. The table
 * is static and outlives a test, so the tests measure against the current word count or a first
 * row instead of fixed ids, and use words not interned before. The last test reads runs of rows
 * back as joined lines.
 */
#include "game/world/identity.h"

#include <string>

namespace {

TEST(IdentityTest, NumbersStandForThemselvesAndTouchNoTable) {
    // Taken before the conversions, so the comparison after the loop shows that numeric and empty
    // texts add no word. Values outside the int range are clamped: "2147483648" becomes
    // 2147483647.
    const int words = world::Identity::GetWordCount();
    const struct {
        const char* text;
        int id;
    } cases[] = {
        {"", -1},   {"1234", 1234}, {"  1234", 1234},           {"+1234", 1234},
        {"-7", -7}, {"007", 7},     {"2147483648", 2147483647}, {"-2147483649", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(world::Identity::FromName(c.text).Get(), c.id) << c.text;
    EXPECT_EQ(world::Identity::GetWordCount(), words);
    // Negative ids are null and have an empty name, so "-7" converts to -7 but does not convert
    // back to its text.
    for (int negative : {-1, -7, -2147483647 - 1}) {
        EXPECT_STREQ(world::Identity::GetName(negative), "") << negative;
        EXPECT_TRUE(world::Identity::ToStr(negative).IsEmpty()) << negative;
        EXPECT_TRUE(world::Identity(negative).IsNull());
    }
}

TEST(IdentityTest, OtherTextsAreWordsInternedOnceEach) {
    // The seven words must be new to the table, since the test expects the first to get this row
    // and the count to grow by exactly seven.
    const int before = world::Identity::GetWordCount();
    const char* words[] = {"12abc-idtest", "0x10", "1e3", " ", "-", "door_open-idtest", "Door_open-idtest"};
    std::vector<int> ids;
    for (const char* word : words) ids.push_back(world::Identity::FromName(word).Get());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(world::Identity::FromName(words[i]).Get(), ids[i]) << words[i] << " keeps its id";
        EXPECT_STREQ(world::Identity::GetName(ids[i]), words[i]);
        EXPECT_EQ(world::Identity::ToStr(ids[i]), words[i]);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << words[i] << " and " << words[j];
    }
    // Rows are numbered from 0 in the order words are first seen, sharing the range with numbers.
    EXPECT_EQ(ids.front(), before);
    EXPECT_EQ(world::Identity::GetWordCount(), before + 7);
    // Numbers and rows share one range: if before is 40, the text "41" gives id 41, which is also
    // the row of the second word, so its name comes back as "0x10".
    EXPECT_STREQ(world::Identity::GetName(world::Identity::FromName(std::to_string(before + 1))), "0x10");
}

TEST(IdentityTest, NumbersBeyondTheTableShareOneBufferThatToStrDoesNot) {
    const world::Identity a = 2000001;
    const world::Identity b = 2000002;
    const char* first = world::Identity::GetName(a);
    // The copy has to be made before the next GetName call, which rewrites the characters that
    // first points to.
    const std::string copied = first;
    world::Identity::GetName(b);
    EXPECT_EQ(copied, "2000001");
    EXPECT_STREQ(first, "2000002") << "the next call overwrites the shared buffer";
    const v3d_CUtilStr own = world::Identity::ToStr(a);
    world::Identity::GetName(b);
    EXPECT_EQ(own, "2000001");
    EXPECT_LT(world::Identity(5), world::Identity(100001));
}

}  // namespace

TEST(IdentityTest, StretchesOfPlainWordsComeAsOneText) {
    // The five words take consecutive rows from first on. The third holds a newline and the fifth
    // a backslash, and the cases below place their stretches around these two.
    const int first = world::Identity::FromName("lines_a-idtest").Get();
    world::Identity::FromName("lines_b-idtest");
    world::Identity::FromName("lines\nc-idtest");
    world::Identity::FromName("lines_d-idtest");
    world::Identity::FromName("lines\\e-idtest");
    const struct {
        int from;
        int count;
        int given;
        const char* text;
    } cases[] = {
        {first, 2, 2, "lines_a-idtest\nlines_b-idtest\n"},
        {first, 5, 2, "lines_a-idtest\nlines_b-idtest\n"},  // up to the word that holds a newline
        {first + 1, 1, 1, "lines_b-idtest\n"},
        {first + 2, 3, 0, ""},
        {first + 3, 2, 1, "lines_d-idtest\n"},  // up to the word that holds a backslash
        {first, 0, 0, ""},
        {-1, 3, 0, ""},
        {first + 5, 1, 0, ""},  // no such row
    };
    for (const auto& c : cases) {
        // GetWordLines reads the wanted number of rows from count and writes back how many it
        // gave, so it needs a copy that can change. Asking for 5 from first gives 2, because row
        // first + 2 ends the stretch.
        int count = c.count;
        EXPECT_EQ(world::Identity::GetWordLines(c.from, count), c.text) << c.from - first << " " << c.count;
        EXPECT_EQ(count, c.given) << c.from - first << " " << c.count;
    }
    // Many words run across the store's blocks: the stretches cover them all, in order.
    const int many = world::Identity::FromName("lines_many_0-idtest").Get();
    std::string all = "lines_many_0-idtest\n";
    for (int i = 1; i < 6000; ++i) {
        const std::string word = "lines_many_" + std::to_string(i) + "-idtest";
        world::Identity::FromName(word);
        all += word + "\n";
    }
    std::string joined;
    // A stretch may be shorter than asked for, so the loop moves on by the count given. The
    // assertion on count also keeps a stretch of 0 from looping forever.
    for (int row = many; row < many + 6000;) {
        int count = many + 6000 - row;
        joined += world::Identity::GetWordLines(row, count);
        ASSERT_GT(count, 0);
        row += count;
    }
    EXPECT_EQ(joined, all);
}
