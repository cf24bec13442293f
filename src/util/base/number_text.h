/// Numbers to text and text to numbers, the same on every machine and under every locale.
///
/// Printing follows C's formatted print in the classic locale, with two fixed choices: a float's
/// exponent has at least three digits (1e+010), and a float that would print like an integer gets a
/// "." (3 prints as "3."), so that data files read back as floats. Parsing is strict: after optional
/// leading blanks, one number and nothing else; "0x", "1e", infinities, not-a-numbers and hexadecimal
/// floats are refused. Ints read modulo 2^32, so 0xFFFFFFFF is -1. Nothing throws: a print that does
/// not fit its buffer leaves "" and answers false; a failed parse leaves 0 and answers false.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/base/str.h"

/// Bits of the `flags` argument of the print functions.
struct v3d_UtilNumFlag {
    static constexpr int ZeroPad = 1;
    static constexpr int Hex = 2;      // lower-case digits
    static constexpr int Octal = 4;    // when Hex is not set
    static constexpr int NoPoint = 8;  // floats: do not append "." to integer-looking text
};

/// size before buffer, as every bounded print of the engine. A negative width left-justifies.
bool v3d_UtilFormatInt(int size, char* buffer, int value, int width, int flags);
bool v3d_UtilFormatInt64(int size, char* buffer, std::int64_t value, int width, int flags);
/// precision 0 or more: fixed notation with that many decimals; negative: six significant digits,
/// the shorter of fixed and exponent form.
bool v3d_UtilFormatFloat(int size, char* buffer, double x, int width, int flags, int precision);
bool v3d_UtilFormatBool(int size, char* buffer, bool b, int width, int flags);
/// True when the text holds ".", "e", "E", "f" or "F" before any "x".
bool v3d_UtilLooksLikeFloat(const char* text) noexcept;

v3d_CUtilStr v3d_UtilIntToStr(int value, int width = 0, int flags = 0);
v3d_CUtilStr v3d_UtilInt64ToStr(std::int64_t value, int width = 0, int flags = 0);
v3d_CUtilStr v3d_UtilFloatToStr(double x, int width = 0, int flags = 0, int precision = -1);

/// Optional sign, then decimal digits, "0x" or "0X" and hexadecimal digits, or a leading 0 and octal
/// digits. A null text fails.
bool v3d_UtilParseInt(int& out, const char* text) noexcept;
/// Optional sign, digits with an optional ".", an optional exponent with at least one digit.
/// Beyond the range of a double the value is an infinity or zero, as C's scan gives it.
bool v3d_UtilParseDouble(double& out, const char* text) noexcept;
/// The same two parses over exactly the text given, which holds no leading blanks and need not be
/// zero-terminated: what a reader calls on a number in its own buffer.
bool v3d_UtilParseIntText(int& out, std::string_view text) noexcept;
bool v3d_UtilParseDoubleText(double& out, std::string_view text) noexcept;
bool v3d_UtilStrToInt(int& out, const v3d_CUtilStr& s) noexcept;
/// The parsed double narrowed to float.
bool v3d_UtilStrToFloat(float& out, const v3d_CUtilStr& s) noexcept;

/// Copies from src at pos the run of ASCII letters, digits, "+", "-" and "." (at most size - 1 bytes,
/// never beyond srcSize) and zero-terminates it; pos moves over what was copied. Size below 2 copies
/// nothing.
void v3d_UtilScanNumberToken(int size, char* dest, int srcSize, const char* src, int& pos) noexcept;
/// A number token at pos, parsed; pos moves over the token even when the parse fails.
bool v3d_UtilParseIntAt(int& out, int srcSize, const char* src, int& pos) noexcept;
bool v3d_UtilParseFloatAt(float& out, int srcSize, const char* src, int& pos) noexcept;
