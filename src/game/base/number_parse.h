/// Numbers in game data, read as the C library reads them in the "C" locale, but decimal only: leading
/// white space (blank, tab, line feed, vertical tab, form feed, carriage return) is skipped, then an
/// optional sign and digits; ints clamp to the int32 range. Hexadecimal, "inf" and "nan" are never
/// numbers: such a text reads as far as its decimal prefix goes ("0x10" as 0, "inf" as nothing).
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

/// The longest decimal int prefix after white space, clamped; `used` counts the characters it took
/// (white space included), 0 when no digit follows.
int ParseIntPrefix(std::string_view text, std::size_t& used) noexcept;
/// The whole text is one decimal int, as `strtol` would read it ending exactly at the end.
bool ParseWholeInt(std::string_view text, int& out) noexcept;
/// `atoi`: the prefix's value, 0 without digits.
int ParseIntOr0(std::string_view text) noexcept;
/// `atof`: the longest decimal float prefix (digits with an optional point and exponent), 0.0 without
/// one; a value beyond the float range gives the largest float of its sign.
float ParseFloatOr0(std::string_view text) noexcept;

}  // namespace base
