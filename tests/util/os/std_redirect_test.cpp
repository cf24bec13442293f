#include "util/os/std_redirect.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

/// 0 when what was printed during the redirection, and only that, is in the file.
int PrintIntoFile(const std::string& path) {
    {
        v3d_CUtilStdRedirect redirect(path, "");
        if (!redirect.IsStdoutRedirected() || redirect.IsStderrRedirected()) return 2;
        std::printf("into the file\n");
    }
    std::ifstream in(path);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return content == "into the file\n" ? 0 : 1;
}

}  // namespace

TEST(StdRedirectTest, StandardOutputGoesIntoTheFileUntilTheEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vorak_redirect_" + std::to_string(getpid()))).string();
    // The standard streams of this process must stay as they are, so the redirection runs in a child.
    EXPECT_EXIT(std::_Exit(PrintIntoFile(path)), testing::ExitedWithCode(0), "");
    std::filesystem::remove(path);
}

TEST(StdRedirectTest, WritesTheStringsBytes) {
    std::ostringstream out;
    v3d_UtilWriteStrToOstream(out, v3d_CUtilStr("caf\xC3\xA9 \\n"));
    v3d_UtilWriteStrToOstream(out, v3d_CUtilStr());
    EXPECT_EQ(out.str(), "caf\xC3\xA9 \\n");
}
