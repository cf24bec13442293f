#include "util/os/os_error.h"

#include "platform/os_error.h"

namespace {

// The bit that marks this layer's own codes, which the system never uses.
constexpr int kOwnCodeBit = 0x20000000;

}  // namespace

v3d_CUtilStr v3d_UtilOsErrorText(int code) {
    if (code == platform::kCaseMismatchFile) return "File name on disk has a different upper/lower case.";
    if (code == platform::kCaseMismatchDir) return "Directory name on disk has a different upper/lower case.";
    if ((code & kOwnCodeBit) != 0) return "?";
    return v3d_CUtilStr(std::string_view(platform::ErrorText(code)));
}
