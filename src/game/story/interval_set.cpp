/*
 * Turns the text of a chapter range into sorted, disjoint intervals of hundredths and tests values
 * against them. Parse cuts the text into tokens at blanks and commas and each token into ends at
 * "-". ReadEnd then measures the number of each end with NumberLength and scales it with
 * ChapterHundredths. The pieces are views into the caller's text and are valid only as long as it
 * is. "3-1,2.5" gives 100-300 and 250-250, stored as the one interval 100-300.
 */
#include "game/story/interval_set.h"

#include <algorithm>
#include <string>

#include "game/base/number_parse.h"

namespace story {

namespace {

/// The pieces of text between separators, empty ones skipped.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // When no separator is left, min turns npos into the end of the text, so the last piece is
        // kept and the next start lies past the size, which ends the loop.
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// The length of the decimal number at the start of the text (sign, digits, point, exponent), 0 when
/// none starts there.
std::size_t NumberLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    // An exponent counts only when a digit follows it: "1e2" has length 3, "5e" has length 1.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && IsDigit(text[e])) {
            while (e < text.size() && IsDigit(text[e])) ++e;
            i = e;
        }
    }
    return i;
}

/// One end in hundredths, or -1 when the part is invalid: it must hold exactly one number.
int ReadEnd(std::string_view part) {
    if (part.empty() || part.size() > 5) return -1;
    const std::size_t lead = part.find_first_not_of(" \t");
    if (lead == std::string_view::npos) return -1;
    const std::size_t length = NumberLength(part.substr(lead));
    if (length == 0) return -1;
    std::string_view rest = part.substr(lead + length);
    const std::size_t after = rest.find_first_not_of(" \t");
    rest = after == std::string_view::npos ? std::string_view() : rest.substr(after);
    // Tabs do not separate tokens, so "5", a tab and "6" arrive here as one part, and the second
    // number makes it invalid.
    if (NumberLength(rest) != 0) return -1;
    const float value = base::ParseFloatOr0(part.substr(lead, length));
    const int hundredths = ChapterHundredths(value);
    return hundredths >= 0 && hundredths <= IntervalSet_t::kLargest ? hundredths : -1;
}

}  // namespace

int ChapterHundredths(float chapter) noexcept {
    const float scaled = chapter * 100.0f + 0.5f;
    // Casting a float outside the int range is undefined, so both ends are cut off first; the
    // negated comparison also sends NaN here. In range, 2.5 becomes 250.5 and the cast gives 250.
    if (!(scaled > -2147483520.0f)) return -2147483647 - 1;
    if (!(scaled < 2147483520.0f)) return 2147483647;
    return static_cast<int>(scaled);
}

bool IntervalSet_t::Parse(std::string_view text) {
    m_intervals.clear();
    // Intervals gather in a local list, so a return on an invalid token leaves the set empty, as
    // cleared above.
    std::vector<Interval_t> read;
    for (std::string_view token : Split(text, " ,")) {
        const std::vector<std::string_view> parts = Split(Trim(token), "-");
        // A token of tabs alone holds no number and adds nothing.
        if (parts.empty()) continue;
        int ends[2] = {-1, -1};
        bool valid = parts.size() <= 2;
        for (std::size_t i = 0; valid && i < parts.size(); ++i) {
            ends[i] = ReadEnd(parts[i]);
            valid = ends[i] >= 0;
        }
        if (!valid) return false;
        if (parts.size() == 1) ends[1] = ends[0];
        read.push_back({std::min(ends[0], ends[1]), std::max(ends[0], ends[1])});
    }
    std::sort(read.begin(), read.end(), [](const Interval_t& a, const Interval_t& b) {
        return a.low != b.low ? a.low < b.low : a.high < b.high;
    });
    for (const Interval_t& interval : read) {
        // After the sort only the last stored interval can meet the next one. The + 1 joins
        // neighbours: 100-200 and 201-300 become 100-300. Ends stop at kLargest, so the sum cannot
        // overflow.
        if (!m_intervals.empty() && interval.low <= m_intervals.back().high + 1)
            m_intervals.back().high = std::max(m_intervals.back().high, interval.high);
        else
            m_intervals.push_back(interval);
    }
    return true;
}

bool IntervalSet_t::Contains(int value) const noexcept {
    for (const Interval_t& interval : m_intervals)
        if (interval.low >= 0 && interval.high >= 0 && interval.low <= value && value <= interval.high) return true;
    return false;
}

}  // namespace story
