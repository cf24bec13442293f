/*
 * Reads decimal numbers from the front of a text and answers bad input with 0 or false. The int
 * functions share one prefix scanner, whose count of characters taken tells a missing number from
 * a real 0. The float reader measures the decimal text itself and hands only that piece to
 * from_chars, so "inf" never gets there.
 */
#include "game/base/number_parse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace base {

namespace {

bool IsCSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

std::size_t SkipSpace(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    return i;
}

}  // namespace

int ParseIntPrefix(std::string_view text, std::size_t& used) noexcept {
    std::size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digits = i;
    // Accumulated as a magnitude that stops growing past the int32 range, so no length overflows it.
    constexpr std::int64_t kLimit = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // The last step taken gives at most 42949672959, and later digits are still consumed:
        // "99999999999" stops at 9999999999 and clamps to 2147483647.
        if (magnitude < kLimit) magnitude = magnitude * 10 + (text[i] - '0');
        ++i;
    }
    // A sign or white space without a digit counts as nothing read.
    if (i == digits) {
        used = 0;
        return 0;
    }
    used = i;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool ParseWholeInt(std::string_view text, int& out) noexcept {
    std::size_t used = 0;
    const int value = ParseIntPrefix(text, used);
    // Trailing characters fail, even a blank: "12 " uses 2 of 3. A number out of range still
    // passes, clamped; out is written only on success.
    if (used == 0 || used != text.size()) return false;
    out = value;
    return true;
}

int ParseIntOr0(std::string_view text) noexcept {
    std::size_t used = 0;
    return ParseIntPrefix(text, used);
}

float ParseFloatOr0(std::string_view text) noexcept {
    std::size_t i = SkipSpace(text);
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++mantissa;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++mantissa;
    }
    // Digits on one side of the point are enough: ".5" and "5." go on, "." gives 0.
    if (mantissa == 0) return 0.0f;
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        // The exponent joins the number only with a digit of its own, so "2e+" reads as 2.
        if (e < text.size() && IsDigit(text[e])) {
            while (e < text.size() && IsDigit(text[e])) ++e;
            end = e;
        }
    }
    // from_chars takes no "+"; the number itself is now known to be plain decimal.
    std::string number(text.substr(start, end - start));
    if (!number.empty() && number[0] == '+') number.erase(0, 1);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        const bool negative = number[0] == '-';
        // Too small rounds to zero, too large to the largest float.
        const std::size_t ePos = number.find_first_of("eE");
        // from_chars leaves value unchanged on this error, so the text decides: "1e-400" gives 0,
        // "-1e400" the lowest float.
        const bool tiny = ePos != std::string::npos && number.find('-', ePos) != std::string::npos;
        if (tiny) return negative ? -0.0f : 0.0f;
        return negative ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    }
    // A double holds 1e39 but a float does not, and casting it unclamped would be undefined.
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

}  // namespace base
