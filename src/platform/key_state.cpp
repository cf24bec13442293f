#include "platform/key_state.h"

#include <array>

namespace platform {
namespace {

// Written by the message pump and read by the game, both on the main thread.
std::array<bool, 256> g_keyDown{};

bool InRange(int virtualKey) noexcept {
    return virtualKey >= 0 && virtualKey < static_cast<int>(g_keyDown.size());
}

}  // namespace

bool IsVirtualKeyDown(int virtualKey) noexcept {
    return InRange(virtualKey) && g_keyDown[static_cast<std::size_t>(virtualKey)];
}

void ResetKeyState() noexcept {
    g_keyDown.fill(false);
}

void NoteKeyState(int virtualKey, bool down) noexcept {
    if (InRange(virtualKey)) g_keyDown[static_cast<std::size_t>(virtualKey)] = down;
}

}  // namespace platform
