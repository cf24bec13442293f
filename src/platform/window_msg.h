/// The messages that the platform's windows receive, in the shape and with the numbers of the message
/// system that the engine's window and input drivers are written against: a message number, a word
/// parameter and a long parameter, dispatched one at a time on the main thread.
///
/// Only the messages, flags and codes that the drivers use are defined. Key messages carry the
/// virtual-key code in the word parameter and, in the long parameter, the repeat count (bits 0 to 15),
/// the scan code (16 to 23), the extended-key bit (24), the previous-state bit (30, set for automatic
/// repeats and for releases) and the transition bit (31, set for releases). Mouse messages carry the
/// client position as two signed 16-bit halves (x low, y high) in back-buffer pixels and the held
/// buttons in the word parameter.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class Window;

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

enum : std::uint32_t {
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_QUIT = 0x0012,
    WM_SETCURSOR = 0x0020,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_IME_COMPOSITION = 0x010F,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
};

// The low word of a WM_ACTIVATE word parameter.
inline constexpr WParam WA_INACTIVE = 0;
inline constexpr WParam WA_ACTIVE = 1;
inline constexpr WParam WA_CLICKACTIVE = 2;

// WM_SYSCOMMAND word parameters.
inline constexpr WParam SC_CLOSE = 0xF060;
inline constexpr WParam SC_KEYMENU = 0xF100;
inline constexpr WParam SC_SCREENSAVE = 0xF140;
inline constexpr WParam SC_MONITORPOWER = 0xF170;

// Buttons held during a mouse message.
inline constexpr WParam MK_LBUTTON = 0x0001;
inline constexpr WParam MK_RBUTTON = 0x0002;
inline constexpr WParam MK_MBUTTON = 0x0010;

// Bits of a key message's long parameter.
inline constexpr LParam kKeyExtended = LParam{1} << 24;
inline constexpr LParam kKeyPrevDown = LParam{1} << 30;
inline constexpr LParam kKeyReleased = static_cast<LParam>(std::uint32_t{1} << 31);

// A WM_IME_COMPOSITION long parameter that announces a finished result string.
inline constexpr LParam GCS_RESULTSTR = 0x0800;

// Virtual-key codes that the key messages give for the modifier keys (both sides alike) and that the
// drivers turn into the sided codes.
inline constexpr WParam VK_SHIFT = 0x10;
inline constexpr WParam VK_CONTROL = 0x11;
inline constexpr WParam VK_MENU = 0x12;
inline constexpr WParam VK_LSHIFT = 0xA0;
inline constexpr WParam VK_RSHIFT = 0xA1;
inline constexpr WParam VK_LCONTROL = 0xA2;
inline constexpr WParam VK_RCONTROL = 0xA3;
inline constexpr WParam VK_LMENU = 0xA4;
inline constexpr WParam VK_RMENU = 0xA5;

/// One message taken from the queue. The text is the result string of a WM_IME_COMPOSITION, which
/// the window answers to `GetImeResult` while the message is dispatched.
struct WndMsg {
    Window* window = nullptr;
    std::uint32_t message = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    std::u16string text;
};

inline int LowWord(std::uintptr_t value) {
    return static_cast<int>(value & 0xFFFF);
}
inline int HighWord(std::uintptr_t value) {
    return static_cast<int>((value >> 16) & 0xFFFF);
}
/// The two halves of a mouse message's position, sign-extended.
inline int SignedLowWord(LParam value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}
inline int SignedHighWord(LParam value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFFF));
}
inline LParam MakeLParam(int low, int high) {
    return static_cast<LParam>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) |
                               (static_cast<std::uint32_t>(low) & 0xFFFF));
}

}  // namespace platform
