/*
 * Checks how a revision is cut out of text, then how it is read from version.txt into the global
 * AppRevision. The file tests reset the globals before and after, since a revision once read
 * stays.
 */
#include "app/shell/revision.h"

#include "app/shell/app_globals.h"
#include "platform/temp_dir.h"

TEST(RevisionTest, TheRevisionRunsFromTheMarkerToTheEndOfItsLine) {
    // The marker includes the space before "Rev: ", so "$Rev: 1234 $" and "Rev: 5" give nothing;
    // the first marker wins, and CR, LF or the text's end closes the value.
    const struct {
        const char* text;
        const char* revision;
    } cases[] = {
        {"Last Changed Rev: 1234 $\r\nmore", "1234 $"},
        {"$Rev: 1234 $\r\n", ""},
        {"Id Rev: 1234\r\n", "1234"},
        {"Id Rev: 1234\nnext line\n", "1234"},
        {"Id Rev: 1234\rnext", "1234"},
        {"first line\r\nId Rev: 88\r\n", "88"},
        {"Id Rev: 77", "77"},
        {"Id Rev: ", ""},
        {"no marker\r\n", ""},
        {"Rev: 5\r\n", ""},
        {"a Rev: 1 b Rev: 2\n", "1 b Rev: 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(App_ParseRevision(c.text), c.revision) << c.text;
}

TEST(RevisionTest, OnlyTheFirstReadingLooksAtTheFile) {
    App_ResetGlobals();
    TempDir dir;
    dir.WriteFile("version.txt", "Last Rev: 4711\r\n");
    App_ReadRevisionFrom(nullptr, "r", v3d_CUtilStr(std::string_view(dir.Root() + "/")));
    EXPECT_EQ(AppRevision, "r4711");
    // A second reading would give "9", with no "r" because its prefix is empty.
    dir.WriteFile("version.txt", "Last Rev: 9\r\n");
    App_ReadRevisionFrom(nullptr, "", v3d_CUtilStr(std::string_view(dir.Root() + "/")));
    EXPECT_EQ(AppRevision, "r4711");
    App_ResetGlobals();
}

TEST(RevisionTest, AMissingFileOrAMarkerBeyondTheReadLimitLeavesItEmpty) {
    App_ResetGlobals();
    TempDir dir;
    App_ReadRevisionFrom(nullptr, "", v3d_CUtilStr(std::string_view(dir.Root() + "/")));
    EXPECT_TRUE(AppRevision.IsEmpty()) << "and nothing was thrown without a handler";
    // Keeps the call above from counting as the first reading.
    App_ResetGlobals();
    // Puts the marker at offset 1100.
    dir.WriteFile("version.txt", std::string(1100, '-') + " Rev: 12\n");
    App_ReadRevisionFrom(nullptr, "", v3d_CUtilStr(std::string_view(dir.Root() + "/")));
    EXPECT_TRUE(AppRevision.IsEmpty());
    App_ResetGlobals();
}
