/*
 * Exercises replacing a file in one step: Begin opens a temporary beside the target, Content takes
 * the bytes, and Commit puts the temporary in the target's place. The tests compare the full
 * directory listing as well as the content, so a temporary left behind shows up as an extra name.
 * Errors convert to true, so ASSERT_FALSE around a call means that it succeeded. Two tests fork a
 * child, one to work without super-user rights and one to end with a replacement still open.
 */
#include "platform/file_replacement.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/temp_dir.h"

namespace {

using platform::FileReplacement;

// A view of the caller's characters without a copy or a terminator, so the text must outlive the
// call that uses it.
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
    // The two names are the target and the temporary.
    EXPECT_EQ(dir.List().size(), 2u);
    // Staying in the target's directory keeps both on one file system, which a rename needs.
    EXPECT_EQ(std::filesystem::path(replacement.GetTempPath()).parent_path(), dir.Root());
    ASSERT_FALSE(replacement.Commit());
    EXPECT_FALSE(replacement.IsActive());
    EXPECT_EQ(dir.ReadFile("save.dat"), "new content");
    EXPECT_EQ(dir.List(), std::set<std::string>{"save.dat"});
    // Nothing is active after the first commit, so a second one fails and leaves the committed
    // file alone.
    EXPECT_EQ(replacement.Commit().code, EBADF);
}

TEST(FileReplacementTest, EveryOtherEndLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    dir.WriteFile("save.dat", "old");
    {
        // The inner scope makes the destructor run before the directory is checked at the end.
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
    // Closing the content by hand leaves Commit nothing to finish. It fails, and the temporary has
    // to be gone by then, because this object is still alive when the directory is listed.
    closedEarly.Content().Close();
    EXPECT_EQ(closedEarly.Commit().code, EBADF);
    FileReplacement restarted;
    ASSERT_FALSE(restarted.Begin(dir.Path("save.dat")));
    const std::string firstTemp = restarted.GetTempPath();
    // Beginning again drops the first temporary and opens one with a new name. Discard then
    // removes the second, so neither may appear in the listing.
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
    // The directory is found as "Out" despite its case and the backslash; the file itself does not
    // exist yet and gets the name as given.
    ASSERT_FALSE(replacement.Begin(dir.Path("out\\new.txt")));
    replacement.Content().Write(Bytes("fresh"));
    ASSERT_FALSE(replacement.Commit());
    EXPECT_EQ(dir.ReadFile("Out/new.txt"), "fresh");
    // The same object is used again after its commit. A missing parent, a directory as the target
    // and an empty last component are refused at Begin, before a temporary is left anywhere.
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
    // Both commits succeed and the later one wins: "t" holds "first" for a moment and then
    // "second", never a mixture of the two.
    ASSERT_FALSE(first.Commit());
    ASSERT_FALSE(second.Commit());
    EXPECT_EQ(dir.ReadFile("t"), "second");
    EXPECT_EQ(dir.List(), std::set<std::string>{"t"});
}

TEST(FileReplacementTest, AnExactNameLeavesAFileThatDiffersInCaseAlone) {
    TempDir dir;
    dir.MakeDir("Saves");
    dir.WriteFile("Saves/slot01.sav", "lower");
    FileReplacement exact;
    // Exact concerns the last component alone: "saves" still finds "Saves", but Slot01.sav is
    // taken literally and becomes a second file.
    ASSERT_FALSE(exact.Begin(dir.Path("saves/Slot01.sav"), platform::TargetName::Exact));
    exact.Content().Write(Bytes("upper"));
    ASSERT_FALSE(exact.Commit());
    EXPECT_EQ(dir.List("Saves"), (std::set<std::string>{"Slot01.sav", "slot01.sav"}));
    EXPECT_EQ(dir.ReadFile("Saves/slot01.sav"), "lower");
    EXPECT_EQ(dir.ReadFile("Saves/Slot01.sav"), "upper");
    // The engine's usual rule finds a case-blind match and replaces it.
    FileReplacement blind;
    // Both files match without regard to case and neither matches exactly. The one replaced is
    // Slot01.sav, whose capital S (0x53) sorts before the small one (0x73).
    ASSERT_FALSE(blind.Begin(dir.Path("SAVES/SLOT01.SAV")));
    blind.Content().Write(Bytes("replaced"));
    ASSERT_FALSE(blind.Commit());
    EXPECT_EQ(dir.List("Saves").size(), 2u);
    EXPECT_EQ(dir.ReadFile("Saves/Slot01.sav"), "replaced");
    EXPECT_EQ(dir.ReadFile("Saves/slot01.sav"), "lower");
}

TEST(FileReplacementTest, AReadOnlyDirectoryRefusesToBeginAndKeepsTheOldFile) {
    TempDir dir;
    dir.WriteFile("ro/save.dat", "old");
    // This replaces the whole mode, so nobody keeps the right to write. Others may read and enter,
    // which the child needs once it runs as another user.
    std::filesystem::permissions(dir.Path("ro"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // The child must also be able to pass through the folder above.
    std::filesystem::permissions(dir.Root(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    // The super-user writes anywhere, so the attempt runs in a child that has given up its rights.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, since a process that has given up its user can no longer change
        // its group. Code 2 tells a failed preparation from a failed check, which gives 1.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        FileReplacement replacement;
        const platform::OsError error = replacement.Begin(dir.Path("ro/save.dat"));
        // _exit runs no destructors, so the child does not clean up the TempDir that the parent
        // still uses.
        _exit(error.code == EACCES && !replacement.IsActive() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(dir.ReadFile("ro/save.dat"), "old");
    EXPECT_EQ(dir.List("ro"), std::set<std::string>{"save.dat"});
}

TEST(FileReplacementTest, TheCleanUpRemovesOnlyWhatEndedProcessesLeftBehind) {
    TempDir dir;
    dir.WriteFile("slot.sav", "old");
    // A writer killed in the middle of its replacement leaves its temporary file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileReplacement replacement;
        if (replacement.Begin(dir.Path("slot.sav"))) _exit(1);
        replacement.Content().Write(Bytes("half"));
        _exit(0);  // no destructor: as if killed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The old file and the temporary the child left; with only one name, the clean-up below would
    // have nothing to prove.
    ASSERT_EQ(dir.List().size(), 2u);
    // This temporary belongs to a process that is still running, so the clean-up has to pass it
    // over.
    FileReplacement live;
    ASSERT_FALSE(live.Begin(dir.Path("other.sav")));
    // The first name has a well-formed ending, but its target "notes" does not end in .sav. The
    // second has a fitting target, but g is not a hexadecimal digit.
    dir.WriteFile("notes~0123abcd.tmp", "a name the filter refuses");
    dir.WriteFile("slot.sav~0123abcg.tmp", "not a suffix of ours");
    const auto isSave = [](std::string_view target) { return target.ends_with(".sav"); };
    EXPECT_EQ(platform::RemoveAbandonedReplacements(dir.Root(), isSave), 1);
    // What remains is slot.sav, the live temporary and the two decoys; other.sav does not exist
    // before its commit.
    EXPECT_EQ(dir.List().size(), 4u);
    EXPECT_EQ(dir.ReadFile("slot.sav"), "old");
    EXPECT_TRUE(std::filesystem::exists(live.GetTempPath()));
    // The live one still commits.
    live.Content().Write(Bytes("new"));
    EXPECT_FALSE(live.Commit());
    EXPECT_EQ(dir.ReadFile("other.sav"), "new");
    // A directory that is missing counts as nothing removed, not as an error.
    EXPECT_EQ(platform::RemoveAbandonedReplacements(dir.Path("missing"), nullptr), 0);
}
