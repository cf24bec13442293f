/// `IntervalSet_t`: a set of closed integer intervals, the chapter ranges of conversation choices.
/// Chapters are counted in hundredths (chapter 2.5 is 250), each end between 0 and 1500.
///
/// The text lists tokens separated by blanks and commas; a token is one number ("5") or two joined by
/// "-" ("1-3", in either order), each of 1 to 5 characters that read as exactly one decimal number.
/// Any invalid token empties the set, so a damaged range never passes. Parsed intervals are sorted and
/// merged where they overlap or touch.
#pragma once

#include <string_view>
#include <vector>

namespace story {

struct Interval_t {
    int low = -1;
    int high = -1;
};

class IntervalSet_t {
public:
    static constexpr int kLargest = 1500;

    /// False, and an empty set, when a token is invalid.
    bool Parse(std::string_view text);
    bool Contains(int value) const noexcept;

    const std::vector<Interval_t>& GetIntervals() const noexcept { return m_intervals; }

private:
    std::vector<Interval_t> m_intervals;
};

/// The hundredths of a chapter number: the integer part of chapter x 100 + 0.5, saturated.
int ChapterHundredths(float chapter) noexcept;

}  // namespace story
