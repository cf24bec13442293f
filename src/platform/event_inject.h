/// Test hooks: events made up as if the window system had reported them, and virtual game pads.
///
/// Made-up events go into the window system's own queue, so they take the whole road through the
/// message pump (platform/window.h) and the input devices (platform/input_devices.h); they do not
/// change the system's own idea of the keyboard or the pointer. Positions are in the window system's
/// coordinates of the window (see `Window::WindowToClient`). A virtual pad behaves like a plugged-in
/// one: it is listed and opened as any other, its values reach the pump, and detaching it unplugs it.
/// Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class Window;

namespace inject {

/// Before the first window: chooses the offscreen video driver unless the environment names one.
void UseHeadlessVideo();

/// Keys are named by their USB HID usage id (4 is "a", 225 left shift). A null window sends to none.
void Key(Window* window, int usage, bool down, bool repeat = false);
void Text(Window* window, std::string_view utf8);
void MouseMotion(Window* window, int x, int y, int dx, int dy);
/// Buttons 1 left, 2 middle, 3 right, 4 and 5 the side buttons.
void MouseButton(Window* window, int button, bool down, int x, int y);
/// Positive notches turn the wheel away from the user.
void MouseWheel(Window* window, int notches);
void Focus(Window& window, bool gained);
/// The user closing the window.
void Close(Window& window);
/// The system asking the program to end.
void Quit();

/// The controls of a standard pad, numbered as `SetPadAxis` and `SetPadButton` take them.
enum StandardAxis { kLeftX, kLeftY, kRightX, kRightY, kLeftTrigger, kRightTrigger };
enum StandardButton {
    kButtonA,
    kButtonB,
    kButtonX,
    kButtonY,
    kButtonBack,
    kButtonGuide,
    kButtonStart,
    kButtonLeftStick,
    kButtonRightStick,
    kButtonLeftShoulder,
    kButtonRightShoulder,
    kCrossUp,
    kCrossDown,
    kCrossLeft,
    kCrossRight,
};
/// Hat directions, combined for the diagonals.
enum HatBits { kHatCentred = 0, kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8 };

struct VirtualPad {
    /// A standard pad has the six axes and fifteen buttons above and no hats; otherwise the counts.
    bool standard = true;
    int axes = 0;
    int buttons = 0;
    int hats = 0;
    std::string name = "Virtual Pad";
};

/// A handle for the calls below, or -1 with nothing attached.
int AttachVirtualPad(const VirtualPad& pad);
/// Axis values -32768 to 32767; the new values arrive at the next pump.
void SetPadAxis(int handle, int axis, int value);
void SetPadButton(int handle, int button, bool down);
void SetPadHat(int handle, int hat, int bits);
/// Its instance number, as `ListPads` names it.
int PadInstance(int handle);
void DetachVirtualPad(int handle);

}  // namespace inject
}  // namespace platform
