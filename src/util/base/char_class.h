/// ASCII character classes on code points; every code point beyond ASCII is in none of them.
#pragma once

constexpr bool v3d_UtilIsDigit(int c) noexcept {
    return c >= '0' && c <= '9';
}
constexpr bool v3d_UtilIsAlpha(int c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool v3d_UtilIsAlphaUnderscore(int c) noexcept {
    return v3d_UtilIsAlpha(c) || c == '_';
}
constexpr bool v3d_UtilIsAlnumUnderscore(int c) noexcept {
    return v3d_UtilIsAlphaUnderscore(c) || v3d_UtilIsDigit(c);
}
/// Blanks and all control characters: 1 to 32.
constexpr bool v3d_UtilIsSpace(int c) noexcept {
    return c >= 1 && c <= 32;
}
constexpr bool v3d_UtilIsControl(int c) noexcept {
    return c >= 1 && c <= 31;
}
constexpr int v3d_UtilToLowerAscii(int c) noexcept {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}
/// The value of a hexadecimal digit in either case, 0 to 15; -1 for every other code point.
constexpr int v3d_UtilHexDigitValue(int c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
