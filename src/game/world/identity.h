/// `Identity`: the identifier by which the game names its data objects, script commands, variables,
/// journal and message entries, characters, positions and texts.
///
/// Data writes an identifier as a number or as a word; both become one plain int. A text that reads
/// wholly as a decimal number (white space before it, a sign, digits; clamped to the int32 range) is
/// that number. Any other text is a word, interned in one process-wide name table that only grows: the
/// first word gets 0, the next 1, and so on. Numbers and words share that range on purpose, as saved
/// games hold the raw ints; data uses numbers above 100,000 so that they never meet a word.
///
/// Every negative value is null (-1 by custom): it has no name and converts to the empty text. Ints are
/// compared and ordered as ints. Conversions from text happen at load time (a linear search of the
/// table, as it stays small); per-frame code compares ints. Main thread only.
#pragma once

#include <compare>
#include <string_view>

#include "util/base/str.h"

namespace world {

class Identity {
public:
    constexpr Identity() noexcept = default;
    constexpr Identity(int value) noexcept : m_value(value) {}  // an identity is an int

    constexpr int Get() const noexcept { return m_value; }
    constexpr bool IsNull() const noexcept { return m_value < 0; }
    // NOLINTNEXTLINE(modernize-use-nullptr): the checker misreads the defaulted comparison
    constexpr auto operator<=>(const Identity&) const noexcept = default;

    /// The number the text spells, or the word's row (interned on first sight); -1 for the empty text.
    static Identity FromName(std::string_view text);
    /// The word, the decimal text of a number outside the table, or "" for null. The text of a number
    /// lives in one process-wide buffer that the next such call overwrites: copy it before the next
    /// call, or use `ToStr`.
    static const char* GetName(Identity id);
    /// The same text as a string of its own; the empty string for null.
    static v3d_CUtilStr ToStr(Identity id);
    /// The number of words interned so far.
    static int GetWordCount() noexcept;
    /// The word of an id inside the table; empty for any other id (a number or null).
    static std::string_view GetWord(Identity id) noexcept;
    /// The words of the rows from first on, each followed by a newline, as one text: of as many rows,
    /// up to count, as lie one after another in the table's store and hold no newline or backslash.
    /// Count becomes the number of rows given; 0, and the empty text, when first is no such row.
    static std::string_view GetWordLines(Identity first, int& count) noexcept;

private:
    int m_value = -1;
};

inline constexpr Identity kNoIdentity{-1};

}  // namespace world
