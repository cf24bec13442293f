#include "util/os/os_error.h"

#include <cerrno>
#include <cstring>

#include "platform/os_error.h"

TEST(OsErrorTest, TextsFollowTheCode) {
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {platform::kCaseMismatchFile, "File name on disk has a different upper/lower case."},
        {platform::kCaseMismatchDir, "Directory name on disk has a different upper/lower case."},
        {0x20000003, "?"},
        {0x7FFFFFFF, "?"},
        {platform::kMissingFile, std::strerror(ENOENT)},
        {platform::kMissingPath, std::strerror(ENOTDIR)},
        {EACCES, std::strerror(EACCES)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v3d_UtilOsErrorText(c.code), v3d_CUtilStr(std::string_view(c.text))) << c.code;
}
