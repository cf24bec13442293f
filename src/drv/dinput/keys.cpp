/*
 * Translates between button indexes and keyboard scan codes for the DirectInput keyboard. One
 * table holds a name and a code for each key, and a reverse map is computed from it at compile
 * time, so the two directions cannot drift apart. Callers read names through the span and turn a
 * record's scan code into an index through the lookup. Everything here is constant, so no set-up
 * call is needed.
 */
#include "drv/dinput/keys.h"

#include <array>

#include "drv/interf/key_table.h"

namespace {

// A row's position is its button index, so moving or inserting a row renumbers the buttons after
// it. "0" is index 0 although its code 0x0B follows that of "9"; the letters start at 10 and
// "Escape" is 36.
constexpr v3d_DrvDinputKey kKeys[] = {
    {"0", 0x0B},
    {"1", 0x02},
    {"2", 0x03},
    {"3", 0x04},
    {"4", 0x05},
    {"5", 0x06},
    {"6", 0x07},
    {"7", 0x08},
    {"8", 0x09},
    {"9", 0x0A},
    {"a", 0x1E},
    {"b", 0x30},
    {"c", 0x2E},
    {"d", 0x20},
    {"e", 0x12},
    {"f", 0x21},
    {"g", 0x22},
    {"h", 0x23},
    {"i", 0x17},
    {"j", 0x24},
    {"k", 0x25},
    {"l", 0x26},
    {"m", 0x32},
    {"n", 0x31},
    {"o", 0x18},
    {"p", 0x19},
    {"q", 0x10},
    {"r", 0x13},
    {"s", 0x1F},
    {"t", 0x14},
    {"u", 0x16},
    {"v", 0x2F},
    {"w", 0x11},
    {"x", 0x2D},
    {"y", 0x15},
    {"z", 0x2C},
    {"Escape", 0x01},
    {"Space", 0x39},
    {"Backspace", 0x0E},
    {"Tab", 0x0F},
    {"Return", 0x1C},
    {"Open Bracket", 0x1A},
    {"Close Bracket", 0x1B},
    {"Minus", 0x0C},
    {"Equal", 0x0D},
    {"Comma", 0x33},
    {"Semicolon", 0x27},
    {"Period", 0x34},
    {"Apostrophe", 0x28},
    {"Grave", 0x29},
    {"Slash", 0x35},
    {"Backslash", 0x2B},
    {"F1", 0x3B},
    {"F2", 0x3C},
    {"F3", 0x3D},
    {"F4", 0x3E},
    {"F5", 0x3F},
    {"F6", 0x40},
    {"F7", 0x41},
    {"F8", 0x42},
    {"F9", 0x43},
    {"F10", 0x44},
    {"F11", 0x57},
    {"F12", 0x58},
    {"Left Ctrl", 0x1D},
    {"Right Ctrl", 0x9D},
    {"Left Shift", 0x2A},
    {"Right Shift", 0x36},
    {"Left Alt", 0x38},
    {"Right Alt", 0xB8},
    {"Caps Lock", 0x3A},
    {"Num Lock", 0x45},
    {"Scroll Lock", 0x46},
    {"Print Screen", 0xB7},
    {"Break", 0xC5},
    {"Left", 0xCB},
    {"Right", 0xCD},
    {"Up", 0xC8},
    {"Down", 0xD0},
    {"Home", 0xC7},
    {"End", 0xCF},
    {"Page Up", 0xC9},
    {"Page Down", 0xD1},
    {"Insert", 0xD2},
    {"Delete", 0xD3},
    {"Keypad 0", 0x52},
    {"Keypad 1", 0x4F},
    {"Keypad 2", 0x50},
    {"Keypad 3", 0x51},
    {"Keypad 4", 0x4B},
    {"Keypad 5", 0x4C},
    {"Keypad 6", 0x4D},
    {"Keypad 7", 0x47},
    {"Keypad 8", 0x48},
    {"Keypad 9", 0x49},
    {"Keypad Add", 0x4E},
    {"Keypad Subtract", 0x4A},
    {"Keypad Multiply", 0x37},
    {"Keypad Divide", 0xB5},
    {"Keypad Decimal", 0xB3},
    {"Keypad Enter", 0x9C},
};
// Adding or losing a row stops the build here, because the button count is fixed.
static_assert(std::size(kKeys) == 101);

// The map ends at the last code of a key (0xD3, "Delete").
constexpr int kCodeCount = 0xD4;

// The member pointer names the field that supplies the code. A key with a code of 0xD4 or above
// needs a larger kCodeCount first.
constexpr auto kCodeMap = v3d_DrvKeyCodeMap<kCodeCount>(kKeys, &v3d_DrvDinputKey::scanCode);

}  // namespace

// The span views static storage, so it and the name pointers stay valid for the whole run.
std::span<const v3d_DrvDinputKey> v3d_DrvDinputKeys() {
    return kKeys;
}

// Code 0x1E gives 10, the index of "a", and 0x01 gives 36, "Escape".
int v3d_DrvDinputKeyOfCode(int scanCode) {
    return v3d_DrvKeyOfCode(kCodeMap, scanCode);
}
