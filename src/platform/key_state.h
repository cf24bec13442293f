/// The keyboard's state as of the last message pump, asked by virtual-key code (27 is Escape): what
/// the game reads where it needs to know whether a key is held now, outside the buffered keyboard's
/// records. Every key event the pump takes counts, made-up ones too (platform/event_inject.h), so
/// tests reach it the same way. Focus is not looked at: a display without a window manager never
/// reports focus, and a key stays down until its release arrives. Main thread only.
#pragma once

namespace platform {

/// Whether the key of the virtual-key code is down; false for codes outside 0 to 255.
bool IsVirtualKeyDown(int virtualKey) noexcept;
/// Every key up again, for tests.
void ResetKeyState() noexcept;
/// The pump's report of one key (a virtual-key code) going down or up.
void NoteKeyState(int virtualKey, bool down) noexcept;

}  // namespace platform
