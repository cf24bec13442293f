#include "platform/file_replacement.h"

#include <cerrno>

#include "platform/temp_dir.h"

namespace {

using platform::FileReplacement;

std::span<const std::byte> Bytes(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

}  // namespace

TEST(FileReplacementTest, CommitPutsTheWholeNewContentInPlace) {
    TempDir dir;
    dir.WriteFile("save.dat", "old");
    FileReplacement replacement;
    ASSERT_FALSE(replacement.Begin(dir.Path("save.dat")));
    EXPECT_TRUE(replacement.IsActive());
    replacement.Content().Write(Bytes("new content"));
    // Until the commit, readers of the target see the old file, and the temporary lies beside it.
    EXPECT_EQ(dir.ReadFile("save.dat"), "old");
    EXPECT_EQ(dir.List().size(), 2u);
    EXPECT_EQ(std::filesystem::path(replacement.GetTempPath()).parent_path(), dir.Root());
    ASSERT_FALSE(replacement.Commit());
    EXPECT_FALSE(replacement.IsActive());
    EXPECT_EQ(dir.ReadFile("save.dat"), "new content");
    EXPECT_EQ(dir.List(), std::set<std::string>{"save.dat"});
    EXPECT_EQ(replacement.Commit().code, EBADF);
}

TEST(FileReplacementTest, EveryOtherEndLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    dir.WriteFile("save.dat", "old");
    {
        FileReplacement dropped;
        ASSERT_FALSE(dropped.Begin(dir.Path("save.dat")));
        dropped.Content().Write(Bytes("half"));
    }
    FileReplacement discarded;
    ASSERT_FALSE(discarded.Begin(dir.Path("save.dat")));
    discarded.Content().Write(Bytes("half"));
    discarded.Discard();
    FileReplacement closedEarly;
    ASSERT_FALSE(closedEarly.Begin(dir.Path("save.dat")));
    closedEarly.Content().Write(Bytes("half"));
    closedEarly.Content().Close();
    EXPECT_EQ(closedEarly.Commit().code, EBADF);
    FileReplacement restarted;
    ASSERT_FALSE(restarted.Begin(dir.Path("save.dat")));
    const std::string firstTemp = restarted.GetTempPath();
    ASSERT_FALSE(restarted.Begin(dir.Path("save.dat")));
    EXPECT_NE(restarted.GetTempPath(), firstTemp);
    restarted.Discard();
    EXPECT_EQ(dir.ReadFile("save.dat"), "old");
    EXPECT_EQ(dir.List(), std::set<std::string>{"save.dat"});
}

TEST(FileReplacementTest, CreatesAMissingTargetAndRefusesImpossibleOnes) {
    TempDir dir;
    dir.MakeDir("Out");
    dir.MakeDir("taken");
    FileReplacement replacement;
    ASSERT_FALSE(replacement.Begin(dir.Path("out\\new.txt")));
    replacement.Content().Write(Bytes("fresh"));
    ASSERT_FALSE(replacement.Commit());
    EXPECT_EQ(dir.ReadFile("Out/new.txt"), "fresh");
    EXPECT_EQ(replacement.Begin(dir.Path("missing/new.txt")).code, platform::kMissingFile);
    EXPECT_EQ(replacement.Begin(dir.Path("taken")).code, EISDIR);
    EXPECT_EQ(replacement.Begin(dir.Path("Out/")).code, platform::kMissingFile);
    EXPECT_FALSE(replacement.IsActive());
    EXPECT_EQ(dir.List(), (std::set<std::string>{"Out", "taken"}));
    EXPECT_EQ(dir.List("Out"), std::set<std::string>{"new.txt"});
}

TEST(FileReplacementTest, TwoWritersOfOneTargetDoNotShareATemporary) {
    TempDir dir;
    FileReplacement first;
    FileReplacement second;
    ASSERT_FALSE(first.Begin(dir.Path("t")));
    ASSERT_FALSE(second.Begin(dir.Path("t")));
    EXPECT_NE(first.GetTempPath(), second.GetTempPath());
    first.Content().Write(Bytes("first"));
    second.Content().Write(Bytes("second"));
    ASSERT_FALSE(first.Commit());
    ASSERT_FALSE(second.Commit());
    EXPECT_EQ(dir.ReadFile("t"), "second");
    EXPECT_EQ(dir.List(), std::set<std::string>{"t"});
}
