/*
 * Turns the input name of a key binding into the label shown to the player. Fixed rows give each
 * input name a usage number; building asks the platform for the label of that usage, puts it in
 * upper case and stores it at the index of its row, so the stored names are only right in the
 * order of the rows. A lookup fills the store if it is still empty, then searches the rows by
 * name. The upper-casing decodes UTF-8, maps one code point at a time and encodes the result
 * again.
 */
#include "game/input/key_names.h"

#include <array>
#include <optional>

#include "game/base/singletons.h"
#include "platform/key_names.h"

namespace input {

namespace {

constexpr KeyNameRow kRows[] = {
    {"0", 0x30, 39},  {"1", 0x31, 30},  {"2", 0x32, 31},         {"3", 0x33, 32},   {"4", 0x34, 33},   {"5", 0x35, 34},
    {"6", 0x36, 35},  {"7", 0x37, 36},  {"8", 0x38, 37},         {"9", 0x39, 38},   {"a", 0x41, 4},    {"b", 0x42, 5},
    {"c", 0x43, 6},   {"d", 0x44, 7},   {"e", 0x45, 8},          {"f", 0x46, 9},    {"g", 0x47, 10},   {"h", 0x48, 11},
    {"i", 0x49, 12},  {"j", 0x4A, 13},  {"k", 0x4B, 14},         {"l", 0x4C, 15},   {"m", 0x4D, 16},   {"n", 0x4E, 17},
    {"o", 0x4F, 18},  {"p", 0x50, 19},  {"q", 0x51, 20},         {"r", 0x52, 21},   {"s", 0x53, 22},   {"t", 0x54, 23},
    {"u", 0x55, 24},  {"v", 0x56, 25},  {"w", 0x57, 26},         {"x", 0x58, 27},   {"y", 0x59, 28},   {"z", 0x5A, 29},
    {"-", 0xBD, 45},  {"=", 0xBB, 46},  {",", 0xBC, 54},         {".", 0xBE, 55},   {";", 0xBA, 51},   {"/", 0xBF, 56},
    {"`", 0xC0, 53},  {"[", 0xDB, 47},  {"Backslash", 0xDC, 49}, {"]", 0xDD, 48},   {"'", 0xDE, 52},   {"F1", 0x70, 58},
    {"F2", 0x71, 59}, {"F3", 0x72, 60}, {"F4", 0x73, 61},        {"F5", 0x74, 62},  {"F6", 0x75, 63},  {"F7", 0x76, 64},
    {"F8", 0x77, 65}, {"F9", 0x78, 66}, {"F10", 0x79, 67},       {"F11", 0x7A, 68}, {"F12", 0x7B, 69},
};
constexpr std::size_t kRowCount = std::size(kRows);
// Ten digits, 26 letters, eleven punctuation keys and twelve function keys; adding or dropping a
// row stops the build here until the number is changed with it.
static_assert(kRowCount == 59);

constexpr const char* kNoName = "[?]";

/// The display names, by row; empty until first used.
struct KeyNameTable {
    std::optional<std::array<v3d_CUtilStr, kRowCount>> names;
};

std::optional<std::array<v3d_CUtilStr, kRowCount>>& Table() {
    return base::GameValue<KeyNameTable>().names;
}

// Maps one code point to one code point, so a letter without a single capital in these ranges,
// such as ß (0xDF), stays as it is.
char32_t UpperCodePoint(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    // Latin-1: à to þ, without the division sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    // Latin Extended-A pairs capital then small, except where the pairs shift at ı, ĸ and ŉ.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) != 0 ? c - 1 : c;
    // Here the capitals are the odd numbers, the reverse of the pairs above: 0x13A is even and
    // becomes 0x139, while 0x139 stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) == 0 ? c - 1 : c;
    // The capital of ÿ lies outside Latin-1, so the subtraction of 0x20 cannot reach it.
    if (c == 0xFF) return 0x178;
    // Greek, without the final sigma's own capital; Cyrillic.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

// Encodes as UTF-8, with six bits in each byte after the lead. É is 0xC9: 0xC0 | 3 gives C3, and
// 0x80 | 9 gives 89.
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::span<const KeyNameRow> KeyNames_Rows() noexcept {
    return kRows;
}

std::string KeyNames_UpperCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        // The length is checked against the end of the text before the loop reads on, so a
        // character cut off at the end is not read past it.
        bool valid = length != 0 && i + length <= utf8.size();
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Moves on by one byte only, so the byte that broke the sequence is looked at afresh: C3
        // followed by "a" gives C3 and then "A".
        if (!valid) {
            // Bytes that are no character pass as they are.
            out += utf8[i++];
            continue;
        }
        Append(out, UpperCodePoint(c));
        i += length;
    }
    return out;
}

void KeyNames_Build() {
    std::array<v3d_CUtilStr, kRowCount> names;
    for (std::size_t i = 0; i < kRowCount; ++i) {
        const std::string label = KeyNames_UpperCase(platform::KeyLabel(kRows[i].usage));
        names[i] = v3d_CUtilStr(label.empty() ? std::string_view(kNoName) : std::string_view(label));
    }
    // Stored once all rows are filled, so the table is either empty or complete.
    Table() = names;
}

v3d_CUtilStr KeyNames_GetDisplayName(std::string_view input) {
    if (!Table()) KeyNames_Build();
    for (std::size_t i = 0; i < kRowCount; ++i) {
        // The match is exact and case counts: "a" is found, while "A" matches no row and comes
        // back as given.
        if (input == kRows[i].input) return (*Table())[i];
    }
    return v3d_CUtilStr(input);
}

}  // namespace input
