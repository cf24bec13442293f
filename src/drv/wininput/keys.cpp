/*
 * Holds the key table and its inverse. A button index is a position in `kKeys`; names and the
 * button count are read from the table through the span, while key messages go the other way, from
 * virtual-key code to index through `kCodeMap`. Both are fixed at compile time, so lookups need no
 * setup and change no state.
 */
#include "drv/wininput/keys.h"

#include <array>

#include "drv/interf/key_table.h"

namespace {

// The order is part of the meaning: "0" is button 0, "a" is button 10 and "Escape" is button 36.
// Inserting or removing a row shifts the index of all rows after it. No code occurs twice, so each
// code leads back to one row.
constexpr v3d_DrvWinInputKey kKeys[] = {
    {"0", 0x30},
    {"1", 0x31},
    {"2", 0x32},
    {"3", 0x33},
    {"4", 0x34},
    {"5", 0x35},
    {"6", 0x36},
    {"7", 0x37},
    {"8", 0x38},
    {"9", 0x39},
    {"a", 0x41},
    {"b", 0x42},
    {"c", 0x43},
    {"d", 0x44},
    {"e", 0x45},
    {"f", 0x46},
    {"g", 0x47},
    {"h", 0x48},
    {"i", 0x49},
    {"j", 0x4A},
    {"k", 0x4B},
    {"l", 0x4C},
    {"m", 0x4D},
    {"n", 0x4E},
    {"o", 0x4F},
    {"p", 0x50},
    {"q", 0x51},
    {"r", 0x52},
    {"s", 0x53},
    {"t", 0x54},
    {"u", 0x55},
    {"v", 0x56},
    {"w", 0x57},
    {"x", 0x58},
    {"y", 0x59},
    {"z", 0x5A},
    {"Escape", 0x1B},
    {"Space", 0x20},
    {"Backspace", 0x08},
    {"Tab", 0x09},
    {"Return", 0x0D},
    {"Open Bracket", 0xBA},
    {"Close Bracket", 0xBB},
    {"Minus", 0xDB},
    {"Equal", 0xDD},
    {"Comma", 0xBC},
    {"Semicolon", 0xC0},
    {"Period", 0xBE},
    {"Apostrophe", 0xDE},
    {"Grave", 0xDC},
    {"Slash", 0xBD},
    {"Backslash", 0xBF},
    {"Less", 0xE2},
    {"F1", 0x70},
    {"F2", 0x71},
    {"F3", 0x72},
    {"F4", 0x73},
    {"F5", 0x74},
    {"F6", 0x75},
    {"F7", 0x76},
    {"F8", 0x77},
    {"F9", 0x78},
    {"F10", 0x79},
    {"F11", 0x7A},
    {"F12", 0x7B},
    {"Left Ctrl", 0xA2},
    {"Right Ctrl", 0xA3},
    {"Left Shift", 0xA0},
    {"Right Shift", 0xA1},
    {"Left Alt", 0xA4},
    {"Right Alt", 0xA5},
    {"Caps Lock", 0x14},
    {"Num Lock", 0x90},
    {"Scroll Lock", 0x91},
    {"Print Screen", 0x2C},
    {"Break", 0x13},
    {"Left", 0x25},
    {"Right", 0x27},
    {"Up", 0x26},
    {"Down", 0x28},
    {"Home", 0x24},
    {"End", 0x23},
    {"Page Up", 0x21},
    {"Page Down", 0x22},
    {"Insert", 0x2D},
    {"Delete", 0x2E},
    {"Keypad 0", 0x60},
    {"Keypad 1", 0x61},
    {"Keypad 2", 0x62},
    {"Keypad 3", 0x63},
    {"Keypad 4", 0x64},
    {"Keypad 5", 0x65},
    {"Keypad 6", 0x66},
    {"Keypad 7", 0x67},
    {"Keypad 8", 0x68},
    {"Keypad 9", 0x69},
    {"Keypad Add", 0x6B},
    {"Keypad Subtract", 0x6D},
    {"Keypad Multiply", 0x6A},
    {"Keypad Divide", 0x6F},
    {"Keypad Decimal", 0x6C},
};
static_assert(std::size(kKeys) == 101);

// One more than the highest code in the table, 0xE2 of "Less", so that it still has a place in the
// map. A key with a higher code needs a larger count.
constexpr int kCodeCount = 0xE3;

// Derived from the table, so a changed code needs no second edit here. Code 0x41 leads to index
// 10, the row of "a".
constexpr auto kCodeMap = v3d_DrvKeyCodeMap<kCodeCount>(kKeys, &v3d_DrvWinInputKey::virtualKey);

}  // namespace

std::span<const v3d_DrvWinInputKey> v3d_DrvWinInputKeys() {
    // The span refers to a constant array of static lifetime, so callers may keep it and the name
    // pointers in it.
    return kKeys;
}

int v3d_DrvWinInputKeyOfCode(int virtualKey) {
    return v3d_DrvKeyOfCode(kCodeMap, virtualKey);
}
