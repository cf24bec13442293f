/// The keys of the window-message keyboard: 101 buttons, each a name and the virtual-key code whose
/// key messages it follows.
///
/// The punctuation codes are those of the keys' places on the layout the engine's key names were
/// taken from, not of the US layout ("Open Bracket" is 0xBA, "Minus" 0xDB), and "Keypad Decimal"
/// follows 0x6C; configurations bind by these names, so the table stays as it is.
#pragma once

#include <span>

struct v3d_DrvWinInputKey {
    const char* name;
    int virtualKey;
};

/// Index = button index.
std::span<const v3d_DrvWinInputKey> v3d_DrvWinInputKeys();
/// The button index of a virtual-key code; -1 for a code without a key, also outside 0 to 0xE2.
int v3d_DrvWinInputKeyOfCode(int virtualKey);
