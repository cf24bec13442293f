/*
 * Runs the file system helpers against a real temporary directory. The helpers take a handler, the
 * caller's name and a path; a failure becomes one message with the caller, the path, the OS error
 * number and its text, or an exception when the handler is null. Paths may mix slashes and
 * backslashes, and names that exist are found regardless of case. Tests that change the working
 * directory put it back before they check anything, since it belongs to the whole process.
 */
#include "util/os/file_system.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "util/stream/msg_recorder.h"

namespace {

// Each test gets its own fixture and so its own directory, which the destructor removes with all
// it contains.
class FileSystemTest : public testing::Test {
protected:
    FileSystemTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorak_os_XXXXXX").string();
        // mkdtemp writes the generated name over the X characters, which is why it needs a
        // modifiable buffer.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
    }
    ~FileSystemTest() override { std::filesystem::remove_all(m_root); }

    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }
    void Touch(const std::string& relative, const char* content = "x") const {
        std::ofstream(Path(relative), std::ios::binary) << content;
    }
    bool IsDir(const std::string& relative) const { return std::filesystem::is_directory(Path(relative)); }

    /// Key, info, path, code and text of the only error reported.
    void ExpectOneError(const std::string& path, int code) {
        // A failed assertion leaves only this helper, before errors[0] is read from an empty list.
        ASSERT_EQ(m_recorder.errors.size(), 1u);
        const v3d_CUtilMsg& msg = m_recorder.errors[0].msg;
        EXPECT_EQ(msg.m_Code, "util/os/util_filesystem.os");
        EXPECT_EQ(msg.GetArg(0), "caller");
        EXPECT_EQ(msg.GetArg(1), path);
        EXPECT_EQ(msg.GetArg(2), std::to_string(code));
        EXPECT_EQ(msg.GetArg(3), std::strerror(code == 3 ? ENOTDIR : code));
    }

    std::string m_root;
    MsgRecorder m_recorder;
};

}  // namespace

TEST_F(FileSystemTest, ExistenceTestsTellFilesFromDirectoriesAndNeverReport) {
    std::filesystem::create_directory(Path("Dir"));
    Touch("Dir/file");
    const struct {
        const char* path;
        bool file;
        bool directory;
    } cases[] = {
        {"Dir/file", true, false}, {"DIR\\File", true, false}, {"Dir", false, true},
        {"dir/", false, true},     {"none", false, false},     {"Dir/file/x", false, false},
    };
    // "DIR\File" must find Dir/file, and "Dir/file/x" goes through a file as if it were a
    // directory, which counts as plain absence.
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_UtilFileExists(m_recorder.Handler(), "caller", Path(c.path)), c.file) << c.path;
        EXPECT_EQ(v3d_UtilDirExists(m_recorder.Handler(), "caller", Path(c.path)), c.directory) << c.path;
    }
    // With a null handler any report would be thrown, so this also shows that absence is not an
    // error.
    EXPECT_FALSE(v3d_UtilFileExists(nullptr, "", Path("none")));
    EXPECT_TRUE(m_recorder.errors.empty());
}

TEST_F(FileSystemTest, CreateDirsMakesTheWholeChain) {
    v3d_UtilCreateDirs(m_recorder.Handler(), "caller", Path("out\\a/b/"));
    EXPECT_TRUE(IsDir("out/a/b"));
    v3d_UtilCreateDirs(m_recorder.Handler(), "caller", Path("OUT/a/c"));
    EXPECT_TRUE(IsDir("out/a/c"));
    // "OUT" was matched to the existing "out", so the new directory went there and no second one
    // appeared beside it.
    EXPECT_FALSE(IsDir("OUT"));
    v3d_UtilCreateDirsForFile(m_recorder.Handler(), "caller", Path("out/d/e/save.dat"));
    EXPECT_TRUE(IsDir("out/d/e"));
    // Only the directories in front of the last name are made, not the file.
    EXPECT_FALSE(std::filesystem::exists(Path("out/d/e/save.dat")));
    // A chain that already exists and an empty path both pass without a report.
    v3d_UtilCreateDirs(m_recorder.Handler(), "caller", Path("out/a/b"));
    v3d_UtilCreateDirs(m_recorder.Handler(), "caller", "");
    EXPECT_TRUE(m_recorder.errors.empty());
}

TEST_F(FileSystemTest, CreateDirsStopsAtTheFirstFailureAndReportsItOnce) {
    Touch("blocker");
    v3d_UtilCreateDirs(m_recorder.Handler(), "caller", Path("blocker/a/b"));
    // The report names the first element that could not be made, not the full path asked for; a
    // and b below it are not tried.
    ExpectOneError(Path("blocker"), EEXIST);
    EXPECT_EQ(m_recorder.errors[0].msg.FormatText(),
              v3d_CUtilStr(
                  std::string_view("caller: File or directory \"" + Path("blocker") + "\": OS error 17: File exists")));
}

TEST_F(FileSystemTest, CreateDirsEndsOnADirectoryThatIsItsOwnParent) {
    // "x:" is its own directory part; the descent must end there and try the creation itself.
    v3d_UtilCreateDirs(m_recorder.Handler(), "caller", Path("missing/x:"));
    // "missing" is not created on the way, because the descent stops at "missing/x:". Making that
    // fails for lack of a parent.
    ExpectOneError(Path("missing/x:"), ENOENT);
    const auto saved = std::filesystem::current_path();
    // "y:" is relative, so the working directory decides where it lands.
    std::filesystem::current_path(m_root);
    v3d_UtilCreateDirs(m_recorder.Handler(), "caller", "y:");
    std::filesystem::current_path(saved);
    EXPECT_TRUE(IsDir("y:"));
    // Still the one error from before: the second call added none.
    EXPECT_EQ(m_recorder.errors.size(), 1u);
}

TEST_F(FileSystemTest, CreateDirReportsAnExistingDirectory) {
    v3d_UtilCreateDir(m_recorder.Handler(), "caller", Path("one"));
    EXPECT_TRUE(IsDir("one"));
    EXPECT_TRUE(m_recorder.errors.empty());
    // Unlike CreateDirs, the single-directory call treats an existing directory as a failure.
    v3d_UtilCreateDir(m_recorder.Handler(), "caller", Path("one"));
    ExpectOneError(Path("one"), EEXIST);
}

TEST_F(FileSystemTest, WithoutAHandlerAFailureIsThrown) {
    try {
        v3d_UtilCreateDir(nullptr, "caller", Path("a/b"));
        FAIL() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "util/os/util_filesystem.os");
        // The parent "a" does not exist, which is ENOENT, number 2.
        EXPECT_EQ(msg.GetArg(2), "2");
    }
}

TEST_F(FileSystemTest, RenameReplacesOnlyWhenAskedAndNamesTheSource) {
    Touch("from", "source");
    Touch("to", "target");
    v3d_UtilRenameFile(m_recorder.Handler(), "caller", Path("from"), Path("to"), false);
    // The target is what stands in the way, but the message carries the source path.
    ExpectOneError(Path("from"), EEXIST);
    EXPECT_TRUE(std::filesystem::exists(Path("from")));
    v3d_UtilRenameFile(m_recorder.Handler(), "caller", Path("from"), Path("to"), true);
    // The count is unchanged, so the replacing call reported nothing.
    EXPECT_EQ(m_recorder.errors.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Path("from")));
    std::ifstream in(Path("to"));
    std::string content;
    in >> content;
    EXPECT_EQ(content, "source");
}

TEST_F(FileSystemTest, CurrentDirEndsInOneSlash) {
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(m_root);
    const v3d_CUtilStr inside = v3d_UtilGetCurrentDir();
    // The root already ends in a slash and must not get a second one.
    std::filesystem::current_path("/");
    const v3d_CUtilStr root = v3d_UtilGetCurrentDir();
    std::filesystem::current_path(saved);
    // The system reports the working directory with symbolic links resolved, so the expected path
    // has to be resolved too.
    EXPECT_EQ(inside, v3d_CUtilStr(std::string_view(std::filesystem::canonical(m_root).string() + "/")));
    EXPECT_EQ(root, "/");
}
