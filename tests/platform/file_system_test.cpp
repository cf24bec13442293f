/*
 * Checks the path functions of the platform layer on real files: case-blind lookup, existence,
 * creating, renaming and removing, the current directory, free space and error texts. Most tests
 * lay out names in a TempDir, ask for them in another case or with backslashes, and compare the
 * path, the error code or the listing that results. A lookup reports how well the case matched,
 * and the functions that change files follow the same lookup. The current directory and the
 * free-space source belong to the whole process, so a test that changes one puts it back before
 * the next test runs.
 */
#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/temp_dir.h"

namespace {

using platform::CaseMatch;

/// Runs a test body with the current directory moved, and moves it back.
class CurrentDirScope {
public:
    // The old directory is saved before the body moves away from it.
    explicit CurrentDirScope(const std::string& dir) : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    // Also runs when an ASSERT leaves the test early. Declared after the TempDir, the scope ends
    // before it, so the process has left the folder by the time that is cleaned up.
    ~CurrentDirScope() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

}  // namespace

TEST(FileSystemTest, NativePathTurnsBackslashesIntoSlashes) {
    // Each backslash becomes one slash, and doubled separators stay doubled.
    EXPECT_EQ(platform::NativePath("a\\b/c\\\\d"), "a/b/c//d");
    EXPECT_EQ(platform::NativePath(""), "");
}

TEST(FileSystemTest, ResolveCaseMatchesEachComponent) {
    TempDir dir;
    dir.WriteFile("Data/Sub/File.TXT", "x");
    dir.WriteFile("Data/.hidden", "x");
    // The last component decides first: if its case differs the result is FileDiffers, even when
    // directories differ too, and DirDiffers means that directories alone do. A directory in last
    // place counts as the file, as in "data//sub/". Doubled and trailing separators, "." and ".."
    // stay in the resolved path.
    const struct {
        const char* path;
        const char* onDisk;
        CaseMatch match;
    } cases[] = {
        {"Data/Sub/File.TXT", "Data/Sub/File.TXT", CaseMatch::Exact},
        {"data/sub/File.TXT", "Data/Sub/File.TXT", CaseMatch::DirDiffers},
        {"Data/Sub/file.txt", "Data/Sub/File.TXT", CaseMatch::FileDiffers},
        {"data/SUB/file.txt", "Data/Sub/File.TXT", CaseMatch::FileDiffers},
        {"data//sub/", "Data//Sub/", CaseMatch::FileDiffers},
        {"data\\sub\\..\\.HIDDEN", "Data/Sub/../.hidden", CaseMatch::FileDiffers},
        {"./data", "./Data", CaseMatch::FileDiffers},
    };
    for (const auto& c : cases) {
        const auto resolved = platform::ResolveCase(dir.Path(c.path));
        ASSERT_FALSE(resolved.error) << c.path;
        EXPECT_EQ(resolved.value.path, dir.Path(c.onDisk)) << c.path;
        EXPECT_EQ(resolved.value.match, c.match) << c.path;
    }
    EXPECT_EQ(platform::ResolveCase(dir.Path("data/none")).error.code, platform::kMissingFile);
    // Going on below a plain file is a different error from a name that is not there.
    EXPECT_EQ(platform::ResolveCase(dir.Path("Data/Sub/File.TXT/x")).error.code, platform::kMissingPath);
    EXPECT_EQ(platform::ResolveCase("").error.code, platform::kMissingFile);
}

TEST(FileSystemTest, ResolveCasePicksTheSameOfSeveralMatchesEveryTime) {
    TempDir dir;
    // None of the three equals B.TXT, so all are equally good matches. B.txt wins because B (0x42)
    // sorts before b (0x62), whatever order the directory lists them in.
    for (const char* name : {"b.TXT", "B.txt", "b.txt"}) dir.WriteFile(name, name);
    const auto resolved = platform::ResolveCase(dir.Path("B.TXT"));
    ASSERT_FALSE(resolved.error);
    EXPECT_EQ(resolved.value.path, dir.Path("B.txt"));  // the byte-wise smallest name
}

TEST(FileSystemTest, ResolvesRelativePathsAgainstTheCurrentDirectory) {
    TempDir dir;
    dir.WriteFile("Rel/f", "x");
    CurrentDirScope scope(dir.Root());
    const auto resolved = platform::ResolveCase("rel/F");
    ASSERT_FALSE(resolved.error);
    // The answer stays relative and is not extended to a full path.
    EXPECT_EQ(resolved.value.path, "Rel/f");
    // Only the directory has to exist and takes its case from the disk; the new name is kept as
    // given.
    EXPECT_EQ(platform::PathForCreating("rel/new"), "Rel/new");
    EXPECT_EQ(platform::PathForCreating("plain"), "plain");
}

TEST(FileSystemTest, ExistenceAsksForTheRightKind) {
    TempDir dir;
    dir.WriteFile("Dir/file", "x");
    // A pipe exists but is neither a file nor a directory, so both questions get a no.
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    // Links are followed: a link to a directory counts as one, and files can be reached through
    // it.
    ASSERT_EQ(symlink(dir.Path("Dir").c_str(), dir.Path("link").c_str()), 0);
    const struct {
        const char* path;
        bool file;
        bool directory;
    } cases[] = {
        {"Dir/file", true, false}, {"dir\\FILE", true, false}, {"Dir", false, true},   {"DIR/", false, true},
        {"link", false, true},     {"link/file", true, false}, {"fifo", false, false}, {"missing", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::FileExists(dir.Path(c.path)), c.file) << c.path;
        EXPECT_EQ(platform::DirExists(dir.Path(c.path)), c.directory) << c.path;
    }
    EXPECT_FALSE(platform::FileExists(""));
    EXPECT_FALSE(platform::DirExists(""));
}

TEST(FileSystemTest, AnUnreadableFileDoesNotExistForReading) {
    if (geteuid() == 0) GTEST_SKIP() << "the super-user reads every file";
    TempDir dir;
    dir.WriteFile("secret", "x");
    // Mode 0 denies reading to the owner as well; the file is still there, but FileExists answers
    // whether it can be read.
    ASSERT_EQ(chmod(dir.Path("secret").c_str(), 0), 0);
    EXPECT_FALSE(platform::FileExists(dir.Path("secret")));
}

TEST(FileSystemTest, CreateDirMakesOneLevelAndRefusesExistingNames) {
    TempDir dir;
    dir.MakeDir("Saves");
    dir.WriteFile("plain", "x");
    EXPECT_FALSE(platform::CreateDir(dir.Path("new")));
    // The parent is found case-blind, and a trailing separator does no harm here.
    EXPECT_FALSE(platform::CreateDir(dir.Path("saves\\slot1/")));
    EXPECT_EQ(platform::CreateDir(dir.Path("new")).code, EEXIST);
    // A name that differs only in case is taken as well, so no second directory appears beside
    // "Saves".
    EXPECT_EQ(platform::CreateDir(dir.Path("SAVES")).code, EEXIST);
    EXPECT_EQ(platform::CreateDir(dir.Path("plain")).code, EEXIST);
    // The missing parent "a" is not created on the way.
    EXPECT_EQ(platform::CreateDir(dir.Path("a/b")).code, platform::kMissingFile);
    EXPECT_EQ(dir.List(), (std::set<std::string>{"Saves", "new", "plain"}));
    EXPECT_EQ(dir.List("Saves"), std::set<std::string>{"slot1"});
}

TEST(FileSystemTest, RenameReplacesOnlyWhenAsked) {
    TempDir dir;
    dir.WriteFile("from", "source");
    dir.WriteFile("to", "target");
    EXPECT_EQ(platform::RenameFile(dir.Path("from"), dir.Path("to"), false).code, EEXIST);
    // "TO" finds the existing "to", so a difference in case does not get round the refusal.
    EXPECT_EQ(platform::RenameFile(dir.Path("from"), dir.Path("TO"), false).code, EEXIST);
    EXPECT_EQ(dir.ReadFile("from"), "source");
    EXPECT_EQ(dir.ReadFile("to"), "target");
    // The replaced file keeps its name on disk, "to", not the "To" that was asked for.
    EXPECT_FALSE(platform::RenameFile(dir.Path("FROM"), dir.Path("To"), true));
    EXPECT_EQ(dir.List(), std::set<std::string>{"to"});
    EXPECT_EQ(dir.ReadFile("to"), "source");
    EXPECT_FALSE(platform::RenameFile(dir.Path("to"), dir.Path("moved"), false));
    EXPECT_EQ(dir.List(), std::set<std::string>{"moved"});
    EXPECT_EQ(platform::RenameFile(dir.Path("gone"), dir.Path("x"), true).code, platform::kMissingFile);
}

TEST(FileSystemTest, RemoveFileTakesFilesOnly) {
    TempDir dir;
    dir.WriteFile("Sub/f", "x");
    EXPECT_FALSE(platform::RemoveFile(dir.Path("sub/F")));
    EXPECT_EQ(platform::RemoveFile(dir.Path("Sub/f")).code, platform::kMissingFile);
    // A directory is refused with EISDIR, and the last check shows that it is still there although
    // it is empty by now.
    EXPECT_EQ(platform::RemoveFile(dir.Path("Sub")).code, EISDIR);
    EXPECT_TRUE(platform::DirExists(dir.Path("Sub")));
}

TEST(FileSystemTest, CurrentDirIsWhereTheProcessStands) {
    TempDir dir;
    {
        CurrentDirScope scope(dir.Root());
        const auto current = platform::CurrentDir();
        ASSERT_FALSE(current.error);
        // The system reports the directory with links resolved, so the expected path must be
        // resolved too.
        EXPECT_EQ(current.value, std::filesystem::canonical(dir.Root()).string());
    }
    // The first scope has ended, so this one saves and restores the original directory.
    CurrentDirScope root("/");
    EXPECT_EQ(platform::CurrentDir().value, "/");
}

TEST(FileSystemTest, FreeDiskSpaceAgreesWithTheStandardLibrary) {
    TempDir dir;
    const auto free = platform::FreeDiskSpace(dir.Root());
    ASSERT_FALSE(free.error);
    // The standard library's "available" leaves out the reserved blocks, while its "free" would
    // count them. The comparison allows a drift of 1 GiB either way.
    const auto expected = std::filesystem::space(dir.Root()).available;
    // Other processes write meanwhile; the reserve of the super-user (some per cent) must not count.
    EXPECT_NEAR(static_cast<double>(free.value), static_cast<double>(expected), 1024.0 * 1024 * 1024);
    EXPECT_EQ(platform::FreeDiskSpace(dir.Path("missing")).error.code, platform::kMissingFile);
}

TEST(FileSystemTest, AFreeSpaceSourceAnswersInPlaceOfTheSystem) {
    // The source gets the path as it was passed: "full" need not exist on disk.
    platform::SetFreeSpaceSource([](std::string_view path) -> platform::OsResult<std::uint64_t> {
        return {path == "full" ? 0u : 12345u, {}};
    });
    EXPECT_EQ(platform::FreeDiskSpace("full").value, 0u);
    EXPECT_EQ(platform::FreeDiskSpace("/").value, 12345u);
    // Null brings back the system's own answer; without this, later tests would go on getting
    // 12345.
    platform::SetFreeSpaceSource(nullptr);
    EXPECT_GT(platform::FreeDiskSpace("/").value, 0u);
}

TEST(FileSystemTest, ErrorTextsAreTheSystemsOneLineDescriptions) {
    EXPECT_EQ(platform::ErrorText(platform::kMissingFile), "No such file or directory");
    EXPECT_EQ(platform::ErrorText(platform::kMissingPath), "Not a directory");
    EXPECT_EQ(platform::ErrorText(EEXIST), "File exists");
    // This code is 2 to the power of 29 plus 1, far above the system's error numbers, so it has no
    // text of its own.
    EXPECT_EQ(platform::ErrorText(platform::kCaseMismatchFile), "Unknown error 536870913");
    EXPECT_EQ(platform::ErrorText(-5), "Unknown error -5");
    EXPECT_EQ(platform::FromErrno(ENOTDIR).code, platform::kMissingPath);
    EXPECT_EQ(platform::FromErrno(ENOENT).code, platform::kMissingFile);
}
