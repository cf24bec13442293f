/// The name that the user's keyboard layout gives a key, for showing bindings to the player.
///
/// Keys are named by their USB HID usage id (platform/key_table.h), which is the key's position, not
/// what it types: usage 4 is the key where a US keyboard has "a". The answer is the layout's name of
/// that key in UTF-8 ("A", "-", "F1", "Ü" on a German layout at the US "["), copied, or empty when
/// the layout gives it none. Without a display the window system knows no layout: the names are
/// those of the US keyboard. Tests may answer in place of the window system. Main thread only.
#pragma once

#include <string>

namespace platform {

std::string KeyLabel(int usage);

/// Answers `KeyLabel` in place of the window system; null gives it back.
using KeyLabelSource = std::string (*)(int usage);
void SetKeyLabelSource(KeyLabelSource source);

}  // namespace platform
