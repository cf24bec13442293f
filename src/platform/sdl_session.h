/// The window system underneath the platform's windows and input devices, started piece by piece on
/// first use and kept until the process ends. Internal to src/platform.
///
/// The event queue starts always; video needs a display (real, or the headless drivers that tests
/// choose) and game controllers need nothing. Before the first start the system is told not to turn
/// the interrupt and termination signals into quit events, since those belong to the program's
/// regular shutdown, and to deliver game-controller input whether or not a window has focus.
/// Main thread only.
#pragma once

#include <string>

namespace platform::sdl {

/// The event queue; false only when the system cannot start at all.
bool StartEvents();
/// False, with the system's reason, when there is no display.
bool StartVideo(std::string& error);
bool StartControllers(std::string& error);
bool IsVideoStarted();
bool AreControllersStarted();

}  // namespace platform::sdl
