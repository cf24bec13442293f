/*
 * Maps encoding codes to names and back through one small table, which also decides which codes
 * count as known. The unknown code has no entry, so it is neither known nor able to hold any
 * character.
 */
#include "util/base/text_encoding.h"

#include <array>

#include "util/base/unicode.h"

namespace {

struct EncodingName {
    int code;
    const char* name;
};

constexpr std::array<EncodingName, 4> kNames = {{
    {v3d_kEncodingAscii, "ascii"},
    {v3d_kEncodingUtf8, "utf8"},
    {v3d_kEncodingUtf16Be, "utf16be"},
    {v3d_kEncodingUtf16Le, "utf16le"},
}};

}  // namespace

bool v3d_UtilIsKnownEncoding(int code) noexcept {
    for (const EncodingName& e : kNames) {
        if (e.code == code) return true;
    }
    return false;
}

bool v3d_UtilIsEncodable(int code, int c) noexcept {
    // ASCII is settled first because its range is narrower than the code point check shared by the
    // other encodings.
    if (code == v3d_kEncodingAscii) return v3d_UtilIsAsciiCodePoint(c);
    return v3d_UtilIsKnownEncoding(code) && v3d_UtilIsValidUnicode(c);
}

v3d_CUtilStr v3d_UtilEncodingName(int code) {
    for (const EncodingName& e : kNames) {
        if (e.code == code) return v3d_CUtilStr(e.name);
    }
    return {};
}

int v3d_UtilParseEncoding(const v3d_CUtilStr& name) {
    for (const EncodingName& e : kNames) {
        if (name == e.name) return e.code;
    }
    return v3d_kEncodingUnknown;
}
