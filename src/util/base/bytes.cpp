#include "util/base/bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

std::string_view Bytes(int len, const void* data) noexcept {
    if (len <= 0 || data == nullptr) return {};
    return {static_cast<const char*>(data), static_cast<std::size_t>(len)};
}

std::string_view Text(const char* text) noexcept {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace

int v3d_UtilCompareBytes(int lenA, const void* a, int lenB, const void* b) noexcept {
    return v3d_UtilCompareBytes(Bytes(lenA, a), Bytes(lenB, b));
}

int v3d_UtilCompareBytes(std::string_view a, std::string_view b) noexcept {
    const std::size_t common = std::min(a.size(), b.size());
    const int bytes = common != 0 ? std::memcmp(a.data(), b.data(), common) : 0;  // memcmp is unsigned
    if (bytes != 0) return bytes < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool v3d_UtilBytesEqualCStr(int len, const void* data, const char* text) noexcept {
    return Bytes(len, data) == Text(text);
}

bool v3d_UtilScanBytes(int size, const void* data, int& pos, const char* text) noexcept {
    const std::string_view bytes = Bytes(size, data);
    const std::string_view wanted = Text(text);
    if (pos < 0 || static_cast<std::size_t>(pos) > bytes.size()) return false;
    if (bytes.substr(static_cast<std::size_t>(pos)).substr(0, wanted.size()) != wanted) return false;
    pos += static_cast<int>(wanted.size());
    return true;
}
