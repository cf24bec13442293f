#include "util/os/path.h"

#include <filesystem>

#include "util/os/file_system.h"

namespace {

struct Case {
    const char* in;
    const char* out;
};

/// Moves the current directory for one test and back.
class CurrentDirScope {
public:
    explicit CurrentDirScope(const std::filesystem::path& dir) : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~CurrentDirScope() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

}  // namespace

TEST(PathTest, NormaliseResolvesDotsAsFarAsThePathAllows) {
    const Case cases[] = {
        {"a\\b/../c", "a/c"},
        {"C:\\Foo\\..\\bar", "c:/bar"},
        {"a/./b", "a/b"},
        {"../x", "../x"},
        {"a/../..", ".."},
        {"a/..", "."},
        {"/a/..", "/."},
        {"a//b", "a//b"},
        {"./", "./"},
        {"//server\\share", "//server/share"},
        {"", ""},
        {".", "."},
        {"/.", "/."},
        {"a/.", "a"},
        {"./a", "a"},
        {"a/b/../../", "./"},
        {"x/a/..", "x"},
        {"c:a/..", "c:."},
        {"c:..", "c:.."},
        {"../../a", "../../a"},
        {"a/../../b", "../b"},
        {"./../a", "../a"},
        {"//..", "//.."},
        {"a/b/./../c/.", "a/c"},
        {".hidden/../x", "x"},
        {"Z:", "z:"},
        {"1:/x", "1:/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(v3d_UtilPathNormalize(c.in), c.out) << c.in;
}

TEST(PathTest, JoinAndResolvePutRelativePathsUnderTheBase) {
    const struct {
        const char* base;
        const char* path;
        const char* joined;
        const char* resolved;
    } cases[] = {
        {"data", "x/../y.txt", "data/y.txt", "data/y.txt"},
        {"data/", "/abs", "/abs", "/abs"},
        {"data", "", "", ""},
        {"", "a\\b", "a/b", "a/b"},
        {"data\\", "c:\\x", "c:/x", "c:/x"},
        {"C:\\Game", "..\\save", "c:/save", "c:/save"},
        {"data", "..", ".", "."},
        {"base", "..\\..\\up", "../up", "../up"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_UtilPathJoin(c.base, c.path), c.joined) << c.base << " + " << c.path;
        EXPECT_EQ(v3d_UtilPathResolve(c.base, c.path), c.resolved) << c.base << " + " << c.path;
    }
}

TEST(PathTest, PartsAndTests) {
    const Case dirs[] = {{"c:file", "c:"}, {"file", ""}, {"a/b\\c", "a/b\\"}, {"a/b/", "a/b/"}, {"", ""}};
    for (const auto& c : dirs) EXPECT_EQ(v3d_UtilPathGetDir(c.in), c.out) << c.in;
    const Case exts[] = {{"a.b/c", "a.b/c"}, {"a/.cfg", "a/"}, {"x.tar.gz", "x.tar"}, {"a\\b.c", "a\\b"}, {"", ""}};
    for (const auto& c : exts) EXPECT_EQ(v3d_UtilPathStripExt(c.in), c.out) << c.in;
    const Case stripped[] = {{"a/", "a"}, {"a\\", "a"}, {"/", "/"}, {"a//", "a/"}, {"a", "a"}, {"", ""}};
    for (const auto& c : stripped) EXPECT_EQ(v3d_UtilPathStripSep(c.in), c.out) << c.in;
    const Case added[] = {{"a", "a/"}, {"a\\", "a\\"}, {"", ""}, {"c:", "c:/"}};
    for (const auto& c : added) EXPECT_EQ(v3d_UtilPathAddSep(c.in), c.out) << c.in;

    const struct {
        const char* path;
        bool drive;
        bool relative;
        bool parent;
    } tests[] = {
        {"c:/x", true, false, false}, {"Q:", true, false, false},   {"1:", false, true, false},
        {"/x", false, false, false},  {"\\x", false, false, false}, {"x", false, true, false},
        {"..\\x", false, true, true}, {"..x", false, true, true},   {"", false, true, false},
        {":x", false, true, false},
    };
    for (const auto& t : tests) {
        EXPECT_EQ(v3d_UtilPathHasDrive(t.path), t.drive) << t.path;
        EXPECT_EQ(v3d_UtilPathIsRelative(t.path), t.relative) << t.path;
        EXPECT_EQ(v3d_UtilPathStartsWithParent(t.path), t.parent) << t.path;
    }
    EXPECT_EQ(v3d_UtilStrToLower("MiXeD 123 \xC3\x84Z"), "mixed 123 \xC3\x84z");
}

TEST(PathTest, MakeAbsoluteStandsOnTheCurrentDirectory) {
    const auto temp = std::filesystem::canonical(std::filesystem::temp_directory_path());
    CurrentDirScope scope(temp);
    const std::string root = temp.string();
    const std::string parent = temp.parent_path() == "/" ? "" : temp.parent_path().string();
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},           {"sub\\f", root + "/sub/f"},           {"../x", parent + "/x"},
        {"\\f", "/f"},      {"//server/share/../x", "//server/x"}, {"C:\\Work\\..\\f", "c:/f"},
        {"c:rel", "c:rel"},
    };
    for (const auto& c : cases) EXPECT_EQ(v3d_UtilPathMakeAbsolute(c.in), c.out) << c.in;
}

TEST(PathTest, TheRootAsCurrentDirectoryGivesNoNetworkPath) {
    CurrentDirScope scope("/");
    EXPECT_EQ(v3d_UtilGetCurrentDir(), "/");
    EXPECT_EQ(v3d_UtilPathMakeAbsolute("a/b"), "/a/b");
    EXPECT_EQ(v3d_UtilPathMakeAbsolute("../a"), "/../a");
}
