/// The keys of the DirectInput keyboard: 101 buttons, each a name and the scan code its records carry.
/// Indexes 0 to 51 carry the names of the window-message keyboard; there is no "Less" key, "Keypad
/// Enter" is the last key, and "Keypad Decimal" is the keypad-comma code 0xB3, where the buffered
/// keyboard reports the keypad's decimal key.
#pragma once

#include <span>

struct v3d_DrvDinputKey {
    const char* name;
    int scanCode;
};

/// Index = button index.
std::span<const v3d_DrvDinputKey> v3d_DrvDinputKeys();
/// The button index of a scan code; -1 for a code without a key, also beyond 0xD3.
int v3d_DrvDinputKeyOfCode(int scanCode);
