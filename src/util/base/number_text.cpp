#include "util/base/number_text.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

#include "util/base/char_class.h"

// Everything here goes through <charconv>, which ignores the locale, so the text is the same under
// every LC_NUMERIC and nothing has to switch the process's locale.

namespace {

constexpr std::size_t kTextBuffer = 128;

bool Fail(int size, char* buffer) noexcept {
    if (size > 0 && buffer != nullptr) buffer[0] = '\0';
    return false;
}

/// Pads the len bytes at buffer to the field width as C's print does: a negative width
/// left-justifies with blanks; zeros go behind the first `keep` bytes (the sign).
bool PadField(int size, char* buffer, int len, int width, bool zeros, int keep) noexcept {
    const bool left = width < 0;
    const std::int64_t field = left ? -std::int64_t{width} : std::int64_t{width};
    if (field > len) {
        if (field + 1 > size) return Fail(size, buffer);
        const auto fill = static_cast<std::size_t>(field - len);
        const auto moved = static_cast<std::size_t>(len);
        if (left) {
            std::memset(buffer + len, ' ', fill);
        } else if (zeros) {
            std::memmove(buffer + keep + fill, buffer + keep, moved - static_cast<std::size_t>(keep));
            std::memset(buffer + keep, '0', fill);
        } else {
            std::memmove(buffer + fill, buffer, moved);
            std::memset(buffer, ' ', fill);
        }
        len = static_cast<int>(field);
    }
    buffer[len] = '\0';
    return true;
}

template <class S>
bool FormatInteger(int size, char* buffer, S value, int width, int flags) noexcept {
    if (size <= 0 || buffer == nullptr) return false;
    using U = std::make_unsigned_t<S>;
    char* last = buffer + size - 1;
    std::to_chars_result r{};
    if (flags & v3d_UtilNumFlag::Hex) {
        r = std::to_chars(buffer, last, static_cast<U>(value), 16);
    } else if (flags & v3d_UtilNumFlag::Octal) {
        r = std::to_chars(buffer, last, static_cast<U>(value), 8);
    } else {
        r = std::to_chars(buffer, last, value);
    }
    if (r.ec != std::errc()) return Fail(size, buffer);
    const int len = static_cast<int>(r.ptr - buffer);
    return PadField(size, buffer, len, width, (flags & v3d_UtilNumFlag::ZeroPad) != 0, buffer[0] == '-' ? 1 : 0);
}

/// Gives the exponent of "%g" text at least three digits (1e+10 becomes 1e+010).
bool WidenExponent(int size, char* buffer, int& len) noexcept {
    char* e = static_cast<char*>(std::memchr(buffer, 'e', static_cast<std::size_t>(len)));
    if (e == nullptr) return true;
    char* digits = e + 1;
    if (*digits == '+' || *digits == '-') ++digits;
    const int count = static_cast<int>(buffer + len - digits);
    if (count >= 3) return true;
    const int extra = 3 - count;
    if (len + extra + 1 > size) return false;
    std::memmove(digits + extra, digits, static_cast<std::size_t>(count));
    std::memset(digits, '0', static_cast<std::size_t>(extra));
    len += extra;
    return true;
}

bool IsBlank(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// The digit's value in any base up to 16; 99, a digit of no base, for other characters.
int DigitValue(char c) noexcept {
    const int d = v3d_UtilHexDigitValue(static_cast<unsigned char>(c));
    return d < 0 ? 99 : d;
}

bool IsDecimal(char c) noexcept {
    return c >= '0' && c <= '9';
}

bool IsTokenChar(char c) noexcept {
    return IsDecimal(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' || c == '.';
}

/// Whether a checked literal (digits with an optional point and exponent) beyond the range of a
/// double overflowed rather than underflowed: the decimal exponent of its first significant digit,
/// saturated, is positive.
bool OverflowsDouble(const char* mantissa, const char* end) noexcept {
    const char* mantissaEnd = mantissa;
    while (mantissaEnd < end && *mantissaEnd != 'e' && *mantissaEnd != 'E') ++mantissaEnd;
    std::int64_t exponent = 0;
    const char* p = mantissaEnd < end ? mantissaEnd + 1 : end;
    const bool negativeExponent = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    for (; p < end; ++p) exponent = std::min<std::int64_t>(exponent * 10 + (*p - '0'), 1'000'000'000);
    if (negativeExponent) exponent = -exponent;
    std::int64_t position = 0;  // of the digit just read, counted from the point
    const char* point =
        static_cast<const char*>(std::memchr(mantissa, '.', static_cast<std::size_t>(mantissaEnd - mantissa)));
    if (point == nullptr) point = mantissaEnd;
    for (const char* q = mantissa; q < mantissaEnd; ++q) {
        if (*q == '.') continue;
        position = q < point ? point - q - 1 : -(q - point);
        if (*q != '0') break;
    }
    return position + exponent > 0;
}

/// Digits with an optional point and no exponent, at most 15 of them with at most 22 behind the
/// point: the digits as an integer are exact in a double, and so is the power of ten, so one
/// division rounds correctly, to the value the full conversion gives. False for any other text.
bool ShortDecimal(double& out, const char* p, const char* end) noexcept {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t digits = 0;
    int count = 0;
    int behindPoint = -1;
    for (; p < end; ++p) {
        const char c = *p;
        if (IsDecimal(c)) {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            ++count;
            if (behindPoint >= 0) ++behindPoint;
        } else if (c == '.' && behindPoint < 0) {
            behindPoint = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || count > 15) return false;
    out = static_cast<double>(digits);
    if (behindPoint > 0) out /= kPowers[behindPoint];
    return true;
}

/// Rounds to the nearest float; beyond the float range, where a plain conversion would be undefined,
/// to an infinity.
float NarrowToFloat(double value) noexcept {
    // Halfway between the largest float and 2^128; from here on the rounding goes to infinity.
    const double overflow = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    if (value >= overflow) return std::numeric_limits<float>::infinity();
    if (value <= -overflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

}  // namespace

bool v3d_UtilFormatInt(int size, char* buffer, int value, int width, int flags) {
    return FormatInteger<std::int32_t>(size, buffer, value, width, flags);
}

bool v3d_UtilFormatInt64(int size, char* buffer, std::int64_t value, int width, int flags) {
    return FormatInteger<std::int64_t>(size, buffer, value, width, flags);
}

bool v3d_UtilFormatFloat(int size, char* buffer, double x, int width, int flags, int precision) {
    if (size <= 0 || buffer == nullptr) return false;
    char* last = buffer + size - 1;
    const std::to_chars_result r = precision >= 0 ? std::to_chars(buffer, last, x, std::chars_format::fixed, precision)
                                                  : std::to_chars(buffer, last, x, std::chars_format::general, 6);
    if (r.ec != std::errc()) return Fail(size, buffer);
    int len = static_cast<int>(r.ptr - buffer);
    if (precision < 0) {
        if (!WidenExponent(size, buffer, len)) return Fail(size, buffer);
        if (width < 1) width = 0;
    }
    // C's print pads infinities and not-a-numbers with blanks even when asked for zeros.
    const bool zeros = (flags & v3d_UtilNumFlag::ZeroPad) != 0 && std::isfinite(x);
    if (!PadField(size, buffer, len, width, zeros, buffer[0] == '-' ? 1 : 0)) return false;
    if (!(flags & v3d_UtilNumFlag::NoPoint) && !v3d_UtilLooksLikeFloat(buffer)) {
        const std::size_t end = std::strlen(buffer);
        if (end + 2 <= static_cast<std::size_t>(size)) {
            buffer[end] = '.';
            buffer[end + 1] = '\0';
        }
    }
    return true;
}

bool v3d_UtilFormatBool(int size, char* buffer, bool b, int width, int flags) {
    if (size <= 0 || buffer == nullptr) return false;
    const std::string_view text = b ? "true" : "false";
    if (text.size() + 1 > static_cast<std::size_t>(size)) return Fail(size, buffer);
    std::memcpy(buffer, text.data(), text.size());
    return PadField(size, buffer, static_cast<int>(text.size()), width, (flags & v3d_UtilNumFlag::ZeroPad) != 0, 0);
}

bool v3d_UtilLooksLikeFloat(const char* text) noexcept {
    if (text == nullptr) return false;
    for (const char* p = text; *p != '\0' && *p != 'x'; ++p) {
        if (std::strchr(".eEfF", *p) != nullptr) return true;
    }
    return false;
}

v3d_CUtilStr v3d_UtilIntToStr(int value, int width, int flags) {
    std::array<char, kTextBuffer> text;
    v3d_UtilFormatInt(static_cast<int>(text.size()), text.data(), value, width, flags);
    return v3d_CUtilStr(text.data());
}

v3d_CUtilStr v3d_UtilInt64ToStr(std::int64_t value, int width, int flags) {
    std::array<char, kTextBuffer> text;
    v3d_UtilFormatInt64(static_cast<int>(text.size()), text.data(), value, width, flags);
    return v3d_CUtilStr(text.data());
}

v3d_CUtilStr v3d_UtilFloatToStr(double x, int width, int flags, int precision) {
    std::array<char, kTextBuffer> text;
    v3d_UtilFormatFloat(static_cast<int>(text.size()), text.data(), x, width, flags, precision);
    return v3d_CUtilStr(text.data());
}

bool v3d_UtilParseInt(int& out, const char* text) noexcept {
    out = 0;
    if (text == nullptr) return false;
    const char* p = text;
    while (IsBlank(*p)) ++p;
    return v3d_UtilParseIntText(out, p);
}

bool v3d_UtilParseDouble(double& out, const char* text) noexcept {
    out = 0;
    if (text == nullptr) return false;
    const char* p = text;
    while (IsBlank(*p)) ++p;
    return v3d_UtilParseDoubleText(out, p);
}

bool v3d_UtilParseIntText(int& out, std::string_view text) noexcept {
    out = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto digit = [&] { return p < end ? DigitValue(*p) : 99; };
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    int base = 10;
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p < end && p[0] == '0') {
        base = 8;
    }
    if (digit() >= base) return false;
    // Unsigned arithmetic wraps modulo 2^32, so masks such as 0xFFFFFFFF read as -1.
    std::uint32_t value = 0;
    for (int d = digit(); d < base; d = digit()) {
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
        ++p;
    }
    if (p != end) return false;
    if (negative) value = 0u - value;
    out = static_cast<int>(value);
    return true;
}

// The conversion itself checks the literal's shape: after the sign it accepts exactly digits with an
// optional point and an optional exponent, once infinities and not-a-numbers, which start with a
// letter, are kept away from it. Only a value beyond the range of a double needs a second look.
bool v3d_UtilParseDoubleText(double& out, std::string_view text) noexcept {
    out = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !(IsDecimal(*p) || *p == '.')) return false;
    double value = 0;
    if (ShortDecimal(value, p, end)) {
        out = negative ? -value : value;
        return true;
    }
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ptr != end) return false;
    if (r.ec == std::errc::result_out_of_range) {
        value = OverflowsDouble(p, end) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

bool v3d_UtilStrToInt(int& out, const v3d_CUtilStr& s) noexcept {
    return v3d_UtilParseInt(out, s.GetChars());
}

bool v3d_UtilStrToFloat(float& out, const v3d_CUtilStr& s) noexcept {
    double value = 0;
    const bool ok = v3d_UtilParseDouble(value, s.GetChars());
    out = NarrowToFloat(value);
    return ok;
}

void v3d_UtilScanNumberToken(int size, char* dest, int srcSize, const char* src, int& pos) noexcept {
    if (size < 1 || dest == nullptr) return;
    int copied = 0;
    if (size >= 2 && src != nullptr && pos >= 0) {
        while (pos < srcSize && copied < size - 1 && IsTokenChar(src[pos])) dest[copied++] = src[pos++];
    }
    dest[copied] = '\0';
}

bool v3d_UtilParseIntAt(int& out, int srcSize, const char* src, int& pos) noexcept {
    std::array<char, kTextBuffer> token;
    v3d_UtilScanNumberToken(static_cast<int>(token.size()), token.data(), srcSize, src, pos);
    return v3d_UtilParseInt(out, token.data());
}

bool v3d_UtilParseFloatAt(float& out, int srcSize, const char* src, int& pos) noexcept {
    std::array<char, kTextBuffer> token;
    v3d_UtilScanNumberToken(static_cast<int>(token.size()), token.data(), srcSize, src, pos);
    double value = 0;
    const bool ok = v3d_UtilParseDouble(value, token.data());
    out = NarrowToFloat(value);
    return ok;
}
