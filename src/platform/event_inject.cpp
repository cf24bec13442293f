/*
 * Builds zeroed SDL events and queues them through one helper, and drives virtual joysticks
 * through SDL's own joystick calls. Pads live in a file-wide list whose positions are the handles
 * given to callers; each later pad call looks its handle up there and does nothing when it is out
 * of range or detached. The list has no locking.
 */
#include "platform/event_inject.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sdl_session.h"
#include "platform/window.h"

namespace platform::inject {
namespace {

// One attached pad. The instance number is kept because SDL's device indices shift as devices come
// and go, while the instance stays the same.
struct Attached {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
};

// Entries are never erased, only emptied, so a handle stays valid for its pad and is not given out
// again.
std::vector<Attached> g_pads;

// Window id 0 is SDL's way of saying that no window is concerned.
Uint32 IdOf(const Window* window) {
    return window != nullptr ? window->GetId() : 0;
}

// Drops the event silently when the event system cannot start. SDL copies the event into its
// queue, so callers may pass a local.
void Push(SDL_Event& event) {
    if (!sdl::StartEvents()) return;
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

void PushWindowEvent(const Window& window, SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window.GetId();
    event.window.event = static_cast<Uint8>(id);
    Push(event);
}

// The pointer is into the vector, so it must not be kept across an attach, which may move the
// entries.
Attached* Find(int handle) {
    if (handle < 0 || handle >= static_cast<int>(g_pads.size())) return nullptr;
    Attached& pad = g_pads[static_cast<std::size_t>(handle)];
    return pad.joystick != nullptr ? &pad : nullptr;
}

}  // namespace

void UseHeadlessVideo() {
    // A hint of normal priority gives way to the environment's choice.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

void Key(Window* window, int usage, bool down, bool repeat) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = IdOf(window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(usage);
    // The key symbol follows from the current keyboard layout, so the same usage can give
    // different symbols.
    event.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(usage));
    Push(event);
}

void Text(Window* window, std::string_view utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = IdOf(window);
    // Text beyond the event's fixed buffer is cut off. One byte is held back, and the zeroed event
    // supplies the terminator there.
    const std::size_t length = std::min(utf8.size(), sizeof(event.text.text) - 1);
    std::memcpy(event.text.text, utf8.data(), length);
    Push(event);
}

void MouseMotion(Window* window, int x, int y, int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = IdOf(window);
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    Push(event);
}

void MouseButton(Window* window, int button, bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = IdOf(window);
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    Push(event);
}

void MouseWheel(Window* window, int notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = IdOf(window);
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(event);
}

void Focus(Window& window, bool gained) {
    PushWindowEvent(window, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void Close(Window& window) {
    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
}

void Quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    Push(event);
}

int AttachVirtualPad(const VirtualPad& pad) {
    std::string error;
    if (!sdl::StartControllers(error)) return -1;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(pad.standard ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN);
    desc.naxes = static_cast<Uint16>(pad.standard ? SDL_CONTROLLER_AXIS_MAX : pad.axes);
    // The first button after the fifteen standard ones serves as their count, since the numbering
    // starts at 0.
    desc.nbuttons = static_cast<Uint16>(pad.standard ? SDL_CONTROLLER_BUTTON_MISC1 : pad.buttons);
    desc.nhats = static_cast<Uint16>(pad.standard ? 0 : pad.hats);
    desc.name = pad.name.c_str();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return -1;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) {
        // Without this the device would stay listed although the caller got no handle to remove
        // it.
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    g_pads.push_back({joystick, SDL_JoystickInstanceID(joystick)});
    return static_cast<int>(g_pads.size()) - 1;
}

void SetPadAxis(int handle, int axis, int value) {
    if (Attached* pad = Find(handle)) {
        // Clamping comes before the narrowing cast: 40000 becomes 32767, where the cast alone
        // would wrap it to -25536.
        SDL_JoystickSetVirtualAxis(pad->joystick, axis, static_cast<Sint16>(std::clamp(value, -32768, 32767)));
    }
}

void SetPadButton(int handle, int button, bool down) {
    if (Attached* pad = Find(handle)) SDL_JoystickSetVirtualButton(pad->joystick, button, down ? 1 : 0);
}

void SetPadHat(int handle, int hat, int bits) {
    if (Attached* pad = Find(handle)) SDL_JoystickSetVirtualHat(pad->joystick, hat, static_cast<Uint8>(bits));
}

int PadInstance(int handle) {
    const Attached* pad = Find(handle);
    return pad != nullptr ? pad->instance : -1;
}

void DetachVirtualPad(int handle) {
    Attached* pad = Find(handle);
    if (pad == nullptr) return;
    // Detaching takes a device index, so the pad's present index is searched by its instance
    // number.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == pad->instance) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    SDL_JoystickClose(pad->joystick);
    // Empties the slot without removing it: other handles keep their positions, and a second
    // detach of this one does nothing.
    pad->joystick = nullptr;
}

}  // namespace platform::inject
