/*
 * Reads version texts and orders version pairs. A comparison lowers only its first version and
 * takes the second as given: at effects level 1, 3.0 against 2.0 is equal, while 2.0 against 2.0
 * gives -1, because the first has become 1.1.
 */
#include "drv/d3d/version.h"

#include <charconv>

#include "drv/d3d/process.h"

namespace {

bool ParseNumber(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse must use up the whole text, so "2a" fails, and the minus sign that from_chars
    // accepts is refused here.
    return error == std::errc() && end == text.data() + text.size() && text.front() != '-';
}

void Lower(int& major, int& minor) {
    const int level = v3d_DrvD3dProcess().effectsLevel;
    if (level == 0 && major >= 2) {
        major = 1;
        minor = 1;
    } else if (level == 1 && major >= 3) {
        major = 2;
        minor = 0;
    } else if (level == 1 && major == 2) {
        major = 1;
        minor = 1;
    }
}

}  // namespace

bool v3d_DrvD3dParseVer(std::string_view text, int& major, int& minor) {
    major = 0;
    minor = 0;
    if (text.empty()) return true;
    const std::size_t x = text.find('x');
    int a = 0;
    int b = 0;
    if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), a) || !ParseNumber(text.substr(x + 1), b)) {
        return false;
    }
    major = a;
    minor = b;
    return true;
}

int v3d_DrvD3dCompareVer(int major1, int minor1, int major2, int minor2) {
    Lower(major1, minor1);
    if (major1 != major2) return major1 > major2 ? 1 : -1;
    if (minor1 != minor2) return minor1 > minor2 ? 1 : -1;
    return 0;
}
