/// Key names: how the interface shows a keyboard binding, by the name printed on the player's key
/// rather than by the input name that the bindings use ("a", "Backslash", "F5").
///
/// A table of 59 input names ("0" to "9", "a" to "z", eleven punctuation keys, "F1" to "F12") gives
/// each the key at its place on a US keyboard, and that key's name in the player's layout
/// (platform/key_names.h), so "a" shows as "Q" on a French keyboard. Letters show upper case; a key
/// whose layout gives no name shows "[?]". The table is built on first use, and again by
/// `KeyNames_Build` (after the layout changed, or in tests). Main thread only.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "util/base/str.h"

namespace input {

struct KeyNameRow {
    const char* input;
    /// The key's virtual-key code on a US layout.
    int virtualKey;
    /// The key's USB HID usage id, the window system's key number.
    int usage;
};

/// The 59 rows, in table order.
std::span<const KeyNameRow> KeyNames_Rows() noexcept;

/// The display name of the input; an input name that the table lacks comes back unchanged.
v3d_CUtilStr KeyNames_GetDisplayName(std::string_view input);

/// Builds the table from the current layout, replacing an earlier one.
void KeyNames_Build();

/// The text with its letters upper case (Latin, Greek and Cyrillic letters; other text unchanged).
std::string KeyNames_UpperCase(std::string_view utf8);

}  // namespace input
