/// The codes of each physical key: the virtual-key code of the key messages (a US layout), the scan
/// code of their long parameter (bit 7 standing for the extended prefix) and the record offset of the
/// buffered keyboard. Keys are named by their USB HID usage id, which is also the key number of the
/// window system underneath.
#pragma once

#include <cstdint>

namespace platform {

struct KeyCodes {
    std::uint8_t virtualKey = 0;
    std::uint8_t scanCode = 0;
    std::uint8_t inputCode = 0;
};

/// All zero for a usage without a key of its own here.
KeyCodes KeyCodesOfUsage(int usage);

}  // namespace platform
