/// The text encodings of files, by code and name: 1 "ascii", 3 "utf8", 4 "utf16be", 5 "utf16le".
/// Code 0 means that the encoding is not yet known while reading. Names compare case-sensitively.
#pragma once

#include "util/base/str.h"

enum v3d_UtilTextEncoding : int {
    v3d_kEncodingUnknown = 0,
    v3d_kEncodingAscii = 1,
    v3d_kEncodingUtf8 = 3,
    v3d_kEncodingUtf16Be = 4,
    v3d_kEncodingUtf16Le = 5,
};

bool v3d_UtilIsKnownEncoding(int code) noexcept;
/// Whether the encoding can hold c: 0 to 127 for "ascii", a valid code point for the others.
bool v3d_UtilIsEncodable(int code, int c) noexcept;
/// The empty string for an unknown code.
v3d_CUtilStr v3d_UtilEncodingName(int code);
/// 0 for anything but the four exact names.
int v3d_UtilParseEncoding(const v3d_CUtilStr& name);
