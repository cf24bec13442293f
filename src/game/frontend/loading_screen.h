/// The loading screen: keeps the display alive while a level loads, when the normal frame does not
/// run, by drawing straight through the graphics driver of the interface's environment (game/render/
/// gui_gfx.h) and presenting the frame itself. Outside loading it is drawn at the end of every paint
/// of the interface while the screen fader is not clear, so the same pictures fade out with the fader
/// as the game fades in.
///
/// What is drawn: a black veil as opaque as the fader level, two large pictures turning (once in 13
/// and once in 26 seconds), the logo pulsing gently in the middle and the "loading" caption, all at the
/// fader level's alpha. The four pictures are "art/gui/loadingscreen/velmora_logo.png", "loading.png",
/// "plane1.png" and "plane2.png", read once through the file source (the packs in the program); a
/// missing one is drawn as a plain quad, without a report.
///
/// While the loading flag is set, draws come at most every 40 ms (25 a second), each presenting the
/// frame; outside loading every call draws and none presents. The pack reads of the main thread call
/// `LoadingScreen_DrawFromRead` at each open and block, loading or not: a read may come in the middle
/// of another render, so every draw keeps the driver's state and puts it back afterwards
/// (`v3d_CDrvGfxEng::SaveState`). A draw never reads a file, so it may run inside a pack read with the
/// pack's lock held; it pumps no window messages. Nothing is drawn without a driver or while the fader
/// level is exactly 0.
///
/// The state is a game singleton: `LoadingScreen_Release` (also run by the game's singleton release,
/// before the drivers go) gives the textures and the batch back, and the release then forgets the
/// flag, the clock and the file source; `LoadingScreen_Reset` clears them too, for tests.
/// `LoadingScreen_Connect` makes these functions the game's loading-screen port (game/base/ports.h).
/// Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/base/ptr.h"

class v3d_CUtilStream;

namespace frontend {

/// Opens a file of the packs as a stream; false when it is missing.
using LoadingFileSource = bool (*)(v3d_CUtilPtr<v3d_CUtilStream>& stream, std::string_view name);

void LoadingScreen_SetFileSource(LoadingFileSource source) noexcept;

/// Loads the four pictures and builds the quad, once for the driver in use.
void LoadingScreen_Init();
/// Starts the loading display: the fader black and still, the flag set, one draw.
void LoadingScreen_Show();
/// Ends it: the flag cleared and the fader on its way to clear in one second.
void LoadingScreen_Hide();
bool LoadingScreen_IsLoading() noexcept;
/// Draws once (throttled and presented while loading).
void LoadingScreen_Draw();
/// The draw of a pack read: `LoadingScreen_Draw`.
void LoadingScreen_DrawFromRead();

/// The tick count of the last draw.
std::uint32_t LoadingScreen_LastDraw() noexcept;

void LoadingScreen_Connect();
void LoadingScreen_Release();
void LoadingScreen_Reset();

}  // namespace frontend
