/*
 * Turns the events SDL reports into a queue of window messages, and holds the windows, display
 * queries and pointer state those messages depend on. `PeekMessage` pumps SDL when the queue is
 * empty; each event goes first to the input feed and then to `Translate`, which finds the window
 * by its id and posts messages, and `DispatchMessage` hands a message to its window's sink.
 * Positions pass through one mapping from window coordinates to drawable pixels to back-buffer
 * pixels, so mouse messages and cursor calls agree. The window list, the queue and the pointer
 * counts are plain globals without locks, shared by all windows. The list and the queue hold raw
 * pointers, so a window is entered once it is fully made and removed, with its messages, when it
 * is destroyed.
 */
#include "platform/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <tuple>
#include <utility>

#include "platform/input_feed.h"
#include "platform/key_table.h"
#include "platform/sdl_session.h"

namespace platform {
namespace {

// Not owned, in order of creation, which is why the front one is the main window.
std::vector<Window*> g_windows;
// Entries point at their windows without owning them; the window's destructor takes its own
// entries out.
std::deque<WndMsg> g_queue;
// At -1 a single `ShowCursor(true)` brings the count to 0 and shows the pointer.
int g_cursorCount = -1;
int g_relativeRequests = 0;
/// Where `SetCursorPos` sent the pointer, until its motion event is seen: window id, position and
/// the step from where the pointer was, which the echo of the warp reports as its motion.
struct PendingWarp {
    std::uint32_t window = 0;
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
};
// Oldest first, so that dropping from the front forgets the warp least likely to be answered
// still.
std::vector<PendingWarp> g_warps;
/// Warps whose motion never came (the pointer was already there) are forgotten beyond this many.
constexpr std::size_t kMaxPendingWarps = 8;
bool g_openGlWindows = false;

// Null for an event whose window has gone or that names no window; `Translate` then drops the
// event.
Window* FindWindow(std::uint32_t id) {
    for (Window* window : g_windows) {
        if (window->GetId() == id) return window;
    }
    return nullptr;
}

// Compares addresses without following the pointer, so it may be asked about a window already
// destroyed.
bool IsLive(const Window* window) {
    return std::find(g_windows.begin(), g_windows.end(), window) != g_windows.end();
}

// Works out the pointer's state afresh from the counts and the window list, so it must run after
// any of them changes. Before video starts it does nothing; the counts are kept and
// `Window::Create` applies them.
void ApplyPointer() {
    if (!sdl::IsVideoStarted()) return;
    SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    // With one request open, one window and a cursor count of -1 the mode is on; showing the
    // pointer makes the count 0 and ends it, though the request stays open and takes effect again
    // once the pointer is hidden.
    const bool relative = g_relativeRequests > 0 && g_cursorCount < 0 && !g_windows.empty();
    // Drivers without relative motion refuse; motion then comes as plain positions.
    SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
}

void Post(Window* window, std::uint32_t message, WParam wparam, LParam lparam, std::u16string text = {}) {
    g_queue.push_back(WndMsg{window, message, wparam, lparam, std::move(text)});
}

// Displays are asked for before any window exists, so asking starts video.
int DisplayCount() {
    std::string error;
    return sdl::StartVideo(error) ? SDL_GetNumVideoDisplays() : 0;
}

// Both -1 and a number past the last display become 0, the primary, so a placement saved for a
// display since unplugged still works.
int ResolveDisplay(int display) {
    return display >= 0 && display < DisplayCount() ? display : 0;
}

Rect DisplayBounds(int display) {
    SDL_Rect r{};
    // A failed query gives an empty rectangle, which is why sizes derived from it are raised to at
    // least 1 by the callers that take a share of it.
    if (SDL_GetDisplayBounds(display, &r) != 0) return {};
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

// Characters that the text input leaves out, though their keys type one.
int ControlCharOfUsage(int usage) {
    switch (usage) {
        case SDL_SCANCODE_BACKSPACE: return 0x08;
        case SDL_SCANCODE_TAB: return 0x09;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return 0x0D;
        case SDL_SCANCODE_ESCAPE: return 0x1B;
        default: return 0;
    }
}

bool IsSystemKey(int usage) {
    return usage == SDL_SCANCODE_LALT || usage == SDL_SCANCODE_RALT || usage == SDL_SCANCODE_F10;
}

void TranslateKey(Window* window, const SDL_KeyboardEvent& key) {
    const int usage = key.keysym.scancode;
    const KeyCodes codes = KeyCodesOfUsage(usage);
    const bool down = key.type == SDL_KEYDOWN;
    // A key without a virtual key code makes no key message, but the character step below still
    // runs for it.
    if (codes.virtualKey != 0) {
        // The low bits hold a repeat count of 1 and the scan code's lower seven bits start at bit
        // 16; its 0x80 bit marks an extended key and moves to a flag of its own. A scan code of
        // 0x9D gives 0x1D0001 with `kKeyExtended` added.
        LParam lparam = 1 | (LParam{codes.scanCode & 0x7F} << 16);
        if ((codes.scanCode & 0x80) != 0) lparam |= kKeyExtended;
        // A release counts as previously down, as does an automatic repeat; a first press alone
        // lacks the bit.
        if (!down || key.repeat != 0) lparam |= kKeyPrevDown;
        if (!down) lparam |= kKeyReleased;
        const bool system = IsSystemKey(usage);
        const std::uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        Post(window, message, codes.virtualKey, lparam);
    }
    if (down) {
        // Posted after the key's own down message, so a sink sees the key before its character.
        // Repeats pass here too, so a held Backspace keeps erasing.
        if (const int ch = ControlCharOfUsage(usage); ch != 0) Post(window, WM_CHAR, static_cast<WParam>(ch), 1);
    }
}

// Decodes one code point; a malformed sequence gives none and moves on by one byte.
bool NextCodePoint(std::string_view& text, char32_t& cp) {
    // Reads the first byte unchecked, so the text must not be empty; the loop in `TranslateText`
    // sees to that.
    const auto b0 = static_cast<unsigned char>(text[0]);
    int length = 1;
    if (b0 < 0x80) {
        cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        length = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        length = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        length = 4;
    } else {
        text.remove_prefix(1);
        return false;
    }
    if (static_cast<int>(text.size()) < length) {
        text = {};
        return false;
    }
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is dropped, so the byte that broke the sequence is tried again as
            // a start: C3 41 gives nothing for C3 and then the letter A.
            text.remove_prefix(1);
            return false;
        }
        // Each following byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    text.remove_prefix(static_cast<std::size_t>(length));
    // The whole sequence has been taken by now, so a surrogate or a value beyond Unicode's range
    // is skipped in full.
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// Expects a code point that `NextCodePoint` accepted. Beyond 0xFFFF it writes a surrogate pair:
// 0x1F600 less 0x10000 is 0xF600, whose upper part 0x3D gives 0xD83D and lower ten bits 0x200 give
// 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Splits typed text into ASCII characters, one message each, and runs of everything else, one
// message a run. The run is flushed before each ASCII character and at the end to keep the typed
// order: "aéßb" posts a, then the run "éß", then b.
void TranslateText(Window* window, std::string_view text) {
    std::u16string run;
    auto flushRun = [&] {
        if (run.empty()) return;
        Post(window, WM_IME_COMPOSITION, 0, GCS_RESULTSTR, std::move(run));
        // A moved-from string has no promised content, so it is emptied before it collects the
        // next run.
        run.clear();
    };
    while (!text.empty()) {
        char32_t cp = 0;
        if (!NextCodePoint(text, cp)) continue;
        if (cp < 0x80) {
            flushRun();
            Post(window, WM_CHAR, cp, 1);
        } else {
            AppendUtf16(run, cp);
        }
    }
    flushRun();
}

WParam HeldButtons(Uint32 state) {
    WParam held = 0;
    if ((state & SDL_BUTTON_LMASK) != 0) held |= MK_LBUTTON;
    if ((state & SDL_BUTTON_RMASK) != 0) held |= MK_RBUTTON;
    if ((state & SDL_BUTTON_MMASK) != 0) held |= MK_MBUTTON;
    return held;
}

void TranslateButton(Window* window, const SDL_MouseButtonEvent& button) {
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    std::uint32_t message = 0;
    Uint32 mask = 0;
    switch (button.button) {
        case SDL_BUTTON_LEFT:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            mask = SDL_BUTTON_LMASK;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            mask = SDL_BUTTON_MMASK;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            mask = SDL_BUTTON_RMASK;
            break;
        // Other buttons, such as the side ones, make no message.
        default: return;
    }
    // The event may be made up (a test's), so the held buttons are the system's state with this
    // button's change applied.
    Uint32 state = SDL_GetMouseState(nullptr, nullptr);
    // With the right button held, pressing the left reports both as held, and releasing the left
    // reports the right alone.
    state = down ? (state | mask) : (state & ~mask);
    const Point at = window->WindowToClient(button.x, button.y);
    Post(window, message, HeldButtons(state), MakeLParam(at.x, at.y));
}

void TranslateWindowEvent(Window* window, const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: Post(window, WM_ACTIVATE, WA_ACTIVE, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Post(window, WM_ACTIVATE, WA_INACTIVE, 0); break;
        // Closing is only announced; the window stays open until its owner destroys it.
        case SDL_WINDOWEVENT_CLOSE: Post(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case SDL_WINDOWEVENT_EXPOSED: Post(window, WM_PAINT, 0, 0); break;
        // SDL sends this event for a change of size by the program as well as by the user, so both
        // reach the sink.
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // The size reported is the back buffer's: in full screen it is the size asked for, not
            // the display's.
            const Rect client = window->GetClientRect();
            Post(window, WM_SIZE, 0, MakeLParam(client.Width(), client.Height()));
            break;
        }
        default: break;
    }
}

void Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            if (g_windows.empty()) {
                PostQuitMessage(0);
            } else {
                // Nothing is destroyed here, so the list does not change while it is walked.
                for (Window* window : g_windows) Post(window, WM_DESTROY, 0, 0);
            }
            return;
        case SDL_WINDOWEVENT:
            if (Window* window = FindWindow(event.window.windowID)) TranslateWindowEvent(window, event.window);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (Window* window = FindWindow(event.key.windowID)) TranslateKey(window, event.key);
            return;
        case SDL_TEXTINPUT:
            if (Window* window = FindWindow(event.text.windowID)) TranslateText(window, event.text.text);
            return;
        case SDL_MOUSEMOTION:
            if (Window* window = FindWindow(event.motion.windowID)) {
                const Point at = window->WindowToClient(event.motion.x, event.motion.y);
                Post(window, WM_MOUSEMOVE, HeldButtons(event.motion.state), MakeLParam(at.x, at.y));
            }
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (Window* window = FindWindow(event.button.windowID)) TranslateButton(window, event.button);
            return;
        default: return;
    }
}

void Pump() {
    if (!sdl::StartEvents()) return;
    // The one place in a pump where new events are gathered; the loop below empties what this call
    // brought in.
    SDL_PumpEvents();
    SDL_Event batch[64];
    int count = 0;
    // Taking without pumping again: a steady stream of motion must not keep the pump going forever.
    while ((count = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        for (int i = 0; i < count; ++i) {
            // The feed gets each event, also those that make no message or belong to no window,
            // and gets it before the message is queued.
            FeedInput(batch[i]);
            Translate(batch[i]);
        }
    }
    // Reached after each pump that could start events, even when no event came.
    EndInputPump();
}

// Maps between window coordinates and pixels of the back buffer through the present rectangle.
struct Mapping {
    // All sizes start at 1 and are kept at 1 or more by `MappingOf`, since they serve as divisors.
    int windowWidth = 1;
    int windowHeight = 1;
    int drawableWidth = 1;
    int drawableHeight = 1;
    // In drawable pixels, unlike the window size above.
    Rect present;
    int backWidth = 1;
    int backHeight = 1;
};

// Rounds down where plain division rounds towards zero: -1 / 2 gives -1, not 0. Without this,
// positions just left of or above the picture would count as its first pixel. The divisor must not
// be 0.
int FloorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int>(q);
}

// Rounding up is rounding down with the sign turned twice: for 7 / 2, -7 / 2 rounds down to -4,
// which gives 4.
int CeilDiv(long long a, long long b) {
    return -FloorDiv(-a, b);
}

}  // namespace

// Gives the translation above the window's private state it needs.
struct WindowAccess {
    static Mapping MappingOf(const Window& window);
};

Mapping WindowAccess::MappingOf(const Window& window) {
    Mapping m;
    SDL_GetWindowSize(window.m_sdl, &m.windowWidth, &m.windowHeight);
    // On a display with scaling the drawable can have more pixels than the window has coordinates,
    // so both sizes are needed.
    SDL_GetWindowSizeInPixels(window.m_sdl, &m.drawableWidth, &m.drawableHeight);
    m.windowWidth = std::max(m.windowWidth, 1);
    m.windowHeight = std::max(m.windowHeight, 1);
    m.drawableWidth = std::max(m.drawableWidth, 1);
    m.drawableHeight = std::max(m.drawableHeight, 1);
    const Rect client = window.GetClientRect();
    m.backWidth = std::max(client.Width(), 1);
    m.backHeight = std::max(client.Height(), 1);
    m.present = window.GetPresentRect();
    // An empty present rectangle would mean dividing by zero in `WindowToClient`, so a single
    // pixel stands in for it.
    if (m.present.Width() <= 0 || m.present.Height() <= 0) m.present = {0, 0, 1, 1};
    return m;
}

bool StartVideo(std::string& error) {
    return sdl::StartVideo(error);
}

std::string GetVideoDriverName() {
    const char* name = sdl::IsVideoStarted() ? SDL_GetCurrentVideoDriver() : nullptr;
    return name != nullptr ? name : "";
}

std::vector<DisplayInfo> ListDisplays() {
    std::vector<DisplayInfo> displays;
    for (int i = 0; i < DisplayCount(); ++i) {
        const char* name = SDL_GetDisplayName(i);
        // An entry is added even when the name or the bounds are unknown, because the position in
        // the list is the display number that the other calls take.
        displays.push_back({name != nullptr ? name : "", DisplayBounds(i)});
    }
    return displays;
}

DisplayMode GetDesktopMode(int display) {
    SDL_DisplayMode mode{};
    if (display < 0 || display >= DisplayCount() || SDL_GetDesktopDisplayMode(display, &mode) != 0) return {};
    // Formats of 24 bits or more count as 32, so a display with 24 colour bits matches a request
    // for 32-bit colour; a 16-bit format stays 16.
    const int bits = SDL_BITSPERPIXEL(mode.format) >= 24 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    return {mode.w, mode.h, bits, mode.refresh_rate};
}

void SetWindowClass(std::string_view name) {
    // SDL reads these variables as video starts, so later changes would have no effect.
    if (sdl::IsVideoStarted()) return;
    const std::string text(name);
    // The last argument replaces a value already in the environment.
    setenv("SDL_VIDEO_X11_WMCLASS", text.c_str(), 1);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", text.c_str(), 1);
}

bool IsBackBufferModeUsable(int width, int height, int bitsPerPixel) {
    constexpr int kLargest = 16384;
    // A depth of 0 or less means any; of the others only 16, 24 and 32 are accepted, so 8 is
    // refused.
    const bool depthKnown = bitsPerPixel <= 0 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
    return width > 0 && height > 0 && width <= kLargest && height <= kLargest && depthKnown;
}

std::vector<DisplayMode> ListDisplayModes(int display) {
    std::vector<DisplayMode> modes;
    if (display < 0 || display >= DisplayCount()) return modes;
    const DisplayMode desktop = GetDesktopMode(display);
    for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
        SDL_DisplayMode mode{};
        // A mode that cannot be read is left out without ending the listing.
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        if (mode.w <= 0 || mode.h <= 0) continue;
        const int bits = SDL_BITSPERPIXEL(mode.format) >= 24 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        modes.push_back({mode.w, mode.h, bits, mode.refresh_rate});
    }
    constexpr std::pair<int, int> kCommon[] = {{640, 480},   {720, 480},   {800, 600},   {1024, 768},  {1152, 864},
                                               {1280, 720},  {1280, 800},  {1280, 960},  {1280, 1024}, {1366, 768},
                                               {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080},
                                               {1920, 1200}, {2560, 1440}, {3840, 2160}};
    for (const auto& [w, h] : kCommon) {
        // Both sides must fit: on a 1920 by 1080 desktop 1600 by 1200 is left out for its height,
        // while 1600 by 900 stays.
        if (w <= desktop.width && h <= desktop.height) modes.push_back({w, h, 32, desktop.refreshRate});
    }
    // Added so that the desktop's own size is in the list even when it is neither reported nor
    // common; a repeat goes below.
    modes.push_back(desktop);
    std::sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        return std::tie(a.width, a.height, a.bitsPerPixel, a.refreshRate) <
               std::tie(b.width, b.height, b.bitsPerPixel, b.refreshRate);
    });
    // `std::unique` removes neighbours only, so the sort must compare every field that equality
    // compares.
    modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
    return modes;
}

std::unique_ptr<Window> Window::Create(std::string_view caption, const WindowPlacement& placement, std::string& error) {
    if (!sdl::StartVideo(error)) return nullptr;
    const int display = ResolveDisplay(placement.display);
    const Rect bounds = DisplayBounds(display);
    Uint32 flags = 0;
    int width = bounds.Width();
    int height = bounds.Height();
    if (placement.fullscreen) {
        // This kind of full screen covers the display without changing its mode.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
        if (placement.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        // Without a size given the window takes three quarters of the display: 1440 by 810 on 1920
        // by 1080.
        width = placement.width > 0 ? placement.width : std::max(bounds.Width() * 3 / 4, 1);
        height = placement.height > 0 ? placement.height : std::max(bounds.Height() * 3 / 4, 1);
    }
    const std::string title(caption);
    std::unique_ptr<Window> window(new Window);
    if (g_openGlWindows) {
        window->m_openGl = true;
        window->m_sdl =
            SDL_CreateWindow(title.c_str(), bounds.left, bounds.top, width, height, flags | SDL_WINDOW_OPENGL);
    }
    if (window->m_sdl == nullptr) {
        // Some displays have no OpenGL; input and screenshots still work without it.
        window->m_openGl = false;
        window->m_sdl = SDL_CreateWindow(title.c_str(), bounds.left, bounds.top, width, height, flags);
    }
    if (window->m_sdl == nullptr) {
        error = SDL_GetError();
        // The half-made window is destroyed here, so the destructor has to cope with a null
        // `m_sdl` and a window that was not listed.
        return nullptr;
    }
    window->m_id = SDL_GetWindowID(window->m_sdl);
    window->m_fullscreen = placement.fullscreen;
    // While windowed these values are not used, since `GetClientRect` then asks SDL for the size;
    // `PlaceFullscreen` sets them anew.
    window->m_backWidth = placement.fullscreen && placement.width > 0 ? placement.width : bounds.Width();
    window->m_backHeight = placement.fullscreen && placement.height > 0 ? placement.height : bounds.Height();
    // Listed only once its id is set, so lookups by id do not meet an unfinished window.
    g_windows.push_back(window.get());
    // Typed characters arrive as text events only while text input is on.
    SDL_StartTextInput();
    ApplyPointer();
    return window;
}

Window* Window::FromHandle(std::uintptr_t handle) {
    for (Window* window : g_windows) {
        if (window->GetHandle() == handle) return window;
    }
    return nullptr;
}

Window* Window::GetMain() {
    return g_windows.empty() ? nullptr : g_windows.front();
}

Window::~Window() {
    // The sink is told first, while the window is still listed and its SDL window exists, so the
    // handler can still query it.
    if (m_sink != nullptr) m_sink->OnWindowMessage(*this, WM_DESTROY, 0, 0);
    // Done after the sink's call, so messages queued for this window during that call go too. A
    // WM_QUIT posted there has a null window and stays.
    std::erase_if(g_queue, [this](const WndMsg& msg) { return msg.window == this; });
    std::erase(g_windows, this);
    if (m_sdl != nullptr) SDL_DestroyWindow(m_sdl);
    // The list has shrunk; without any window left, relative motion must end.
    ApplyPointer();
}

void Window::Place(const WindowPlacement& placement) {
    if (placement.fullscreen) {
        PlaceFullscreen(placement);
    } else {
        PlaceWindowed(placement);
    }
}

void Window::PlaceFullscreen(const WindowPlacement& placement) {
    const int display = ResolveDisplay(placement.display);
    const Rect bounds = DisplayBounds(display);
    // A window already covering another display leaves full screen first, so that the move below
    // can carry it over. On the same display it stays full screen and just its back buffer size
    // changes.
    if (m_fullscreen && GetDisplay() != display) SDL_SetWindowFullscreen(m_sdl, 0);
    // The window goes full screen on the display it stands on.
    SDL_SetWindowPosition(m_sdl, bounds.left, bounds.top);
    SDL_SetWindowFullscreen(m_sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    m_fullscreen = true;
    m_backWidth = placement.width > 0 ? placement.width : bounds.Width();
    m_backHeight = placement.height > 0 ? placement.height : bounds.Height();
}

void Window::PlaceWindowed(const WindowPlacement& placement) {
    const int from = GetDisplay();
    const Rect fromBounds = DisplayBounds(from);
    // The display, its bounds and the position are read before full screen ends, since leaving it
    // can move the window.
    const Rect current = GetScreenRect();
    if (m_fullscreen) SDL_SetWindowFullscreen(m_sdl, 0);
    m_fullscreen = false;
    const int display = ResolveDisplay(placement.display);
    const Rect bounds = DisplayBounds(display);
    const int width = placement.width > 0 ? placement.width : std::max(bounds.Width() * 3 / 4, 1);
    const int height = placement.height > 0 ? placement.height : std::max(bounds.Height() * 3 / 4, 1);
    SDL_SetWindowSize(m_sdl, width, height);
    int x = current.left;
    int y = current.top;
    if (display != from) {
        // Keeps the offset from the corner: at 100 on a display starting at 0, the window goes to
        // 2020 on one starting at 1920.
        x = bounds.left + (current.left - fromBounds.left);
        y = bounds.top + (current.top - fromBounds.top);
    }
    SDL_SetWindowPosition(m_sdl, x, y);
    SDL_SetWindowAlwaysOnTop(m_sdl, placement.topmost ? SDL_TRUE : SDL_FALSE);
}

int Window::GetDisplay() const {
    const int display = SDL_GetWindowDisplayIndex(m_sdl);
    return display >= 0 ? display : 0;
}

Rect Window::GetScreenRect() const {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_sdl, &x, &y);
    SDL_GetWindowSize(m_sdl, &w, &h);
    return {x, y, x + w, y + h};
}

Rect Window::GetClientRect() const {
    // This choice decides the scale of every client position, as `MappingOf` takes the back
    // buffer's size from here.
    if (m_fullscreen) return {0, 0, m_backWidth, m_backHeight};
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(m_sdl, &w, &h);
    return {0, 0, w, h};
}

Rect Window::GetPresentRect() const {
    int dw = 0, dh = 0;
    SDL_GetWindowSizeInPixels(m_sdl, &dw, &dh);
    if (!m_fullscreen || m_backWidth <= 0 || m_backHeight <= 0) return {0, 0, dw, dh};
    // The largest rectangle of the back buffer's proportions that fits, centred.
    long long w = dw;
    // Fits the width first and falls back to the height. For a 640 by 480 back buffer on 1920 by
    // 1080, the height would be 1440, too tall, so it becomes 1080 and the width 1440, leaving 240
    // pixels free on each side. The wide type keeps the products from overflowing.
    long long h = static_cast<long long>(dw) * m_backHeight / m_backWidth;
    if (h > dh) {
        h = dh;
        w = static_cast<long long>(dh) * m_backWidth / m_backHeight;
    }
    const int left = static_cast<int>((dw - w) / 2);
    const int top = static_cast<int>((dh - h) / 2);
    return {left, top, left + static_cast<int>(w), top + static_cast<int>(h)};
}

Point Window::WindowToClient(int x, int y) const {
    const Mapping m = WindowAccess::MappingOf(*this);
    // Window coordinates become drawable pixels first, then client pixels. With 640 by 480 shown
    // from 240 to 1680, x = 240 gives 0, x = 1000 gives 337 and x = 239 gives -1, outside the
    // picture.
    const int px = FloorDiv(static_cast<long long>(x) * m.drawableWidth, m.windowWidth);
    const int py = FloorDiv(static_cast<long long>(y) * m.drawableHeight, m.windowHeight);
    return {FloorDiv(static_cast<long long>(px - m.present.left) * m.backWidth, m.present.Width()),
            FloorDiv(static_cast<long long>(py - m.present.top) * m.backHeight, m.present.Height())};
}

Point Window::ClientToWindow(Point client) const {
    const Mapping m = WindowAccess::MappingOf(*this);
    // Undoes `WindowToClient` in reverse order, rounding up to land on the first position inside
    // the pixel. In the 640 by 480 case client x = 1 gives 240 + 3 = 243; rounding down would give
    // 242, which maps back to pixel 0.
    const int px = m.present.left + CeilDiv(static_cast<long long>(client.x) * m.present.Width(), m.backWidth);
    const int py = m.present.top + CeilDiv(static_cast<long long>(client.y) * m.present.Height(), m.backHeight);
    return {CeilDiv(static_cast<long long>(px) * m.windowWidth, m.drawableWidth),
            CeilDiv(static_cast<long long>(py) * m.windowHeight, m.drawableHeight)};
}

void Window::SetCursorPos(Point client) {
    const Point at = ClientToWindow(client);
    int fromX = 0, fromY = 0;
    // Must be read before the warp, as the step to the new place is measured from here.
    SDL_GetMouseState(&fromX, &fromY);
    if (g_warps.size() >= kMaxPendingWarps) g_warps.erase(g_warps.begin());
    // A warp from (100, 100) to (300, 200) is kept with the step (200, 100), which
    // `TakeWarpMotion` later compares with the motion event.
    g_warps.push_back({GetId(), at.x, at.y, at.x - fromX, at.y - fromY});
    SDL_WarpMouseInWindow(m_sdl, at.x, at.y);
}

bool TakeWarpMotion(std::uint32_t windowId, int x, int y, int dx, int dy) {
    for (auto it = g_warps.begin(); it != g_warps.end(); ++it) {
        // All five values must agree; the end position alone could also be reached by a real
        // movement.
        if (it->window != windowId || it->x != x || it->y != y || it->dx != dx || it->dy != dy) continue;
        g_warps.erase(it);
        return true;
    }
    return false;
}

Point Window::GetCursorPos() const {
    int x = 0, y = 0;
    // SDL gives the pointer relative to the window that has mouse focus. When that is not this
    // one, the desktop position less the window's own is used: 500 on the desktop with the window
    // at 300 gives 200.
    if (SDL_GetMouseFocus() == m_sdl) {
        SDL_GetMouseState(&x, &y);
    } else {
        int wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&x, &y);
        SDL_GetWindowPosition(m_sdl, &wx, &wy);
        x -= wx;
        y -= wy;
    }
    return WindowToClient(x, y);
}

void Window::SetFrameSource(FrameSource source) {
    m_frameSource = std::move(source);
    // Otherwise a source set later would be asked for a frame presented before it was there.
    if (!m_frameSource) m_framePending = false;
}

const Frame& Window::GetPresentedFrame() {
    if (m_framePending && m_frameSource) {
        // Cleared before the call, so a source that itself asks for the presented frame does not
        // call itself again. A source that keeps nothing leaves the earlier picture in place and
        // is not asked again until the next frame is marked.
        m_framePending = false;
        m_frameSource(*this);
    }
    return m_frame;
}

void Window::KeepPresentedFrame(int width, int height, std::span<const std::uint8_t> pixels, int stride,
                                bool bottomUp) {
    if (width <= 0 || height <= 0 || stride < width * 4) return;
    // The last row needs no padding after it: 3 by 2 pixels with a stride of 16 need 16 + 12 = 28
    // bytes, not 32.
    const std::size_t needed =
        static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) + static_cast<std::size_t>(width) * 4;
    if (pixels.size() < needed) return;
    m_frame.width = width;
    m_frame.height = height;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Rows are stored without gaps, whatever the stride of the source.
    m_frame.rgba.resize(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // For three rows given from the bottom, the top row of the copy is row 2 of the source.
        const int from = bottomUp ? height - 1 - y : y;
        std::memcpy(m_frame.rgba.data() + row * static_cast<std::size_t>(y),
                    pixels.data() + static_cast<std::size_t>(stride) * static_cast<std::size_t>(from), row);
    }
}

bool PeekMessage(WndMsg& msg) {
    // Messages already queued are handed out before SDL is asked for more. The call does not wait:
    // if the pump brings nothing, it answers false.
    if (g_queue.empty()) Pump();
    if (g_queue.empty()) return false;
    msg = std::move(g_queue.front());
    g_queue.pop_front();
    return true;
}

LResult DispatchMessage(const WndMsg& msg) {
    Window* window = msg.window;
    // The order matters: `IsLive` must pass before `m_sink` is read, since the caller may still
    // hold a message for a window destroyed after it was taken from the queue. A WM_QUIT has a
    // null window and ends here, so the message loop has to look for it itself.
    if (window == nullptr || !IsLive(window) || window->m_sink == nullptr) return 0;
    if (msg.message != WM_IME_COMPOSITION) {
        return window->m_sink->OnWindowMessage(*window, msg.message, msg.wparam, msg.lparam);
    }
    window->m_imeResult = msg.text;
    const LResult result = window->m_sink->OnWindowMessage(*window, msg.message, msg.wparam, msg.lparam);
    // The sink may have destroyed the window while handling the message, so it is looked up again
    // before being touched.
    if (IsLive(window)) window->m_imeResult.clear();
    return result;
}

LResult DefWindowProc(Window&, std::uint32_t, WParam, LParam) {
    return 0;
}

void PostQuitMessage(int code) {
    // Goes to the back of the queue, so messages posted earlier are still delivered first.
    Post(nullptr, WM_QUIT, static_cast<WParam>(code), 0);
}

void RequestOpenGlWindows(bool on) {
    g_openGlWindows = on;
}

int ShowCursor(bool show) {
    // The count has no limits, so hides add up: from -1 a hide gives -2, and it then takes two
    // shows to bring the pointer back.
    g_cursorCount += show ? 1 : -1;
    ApplyPointer();
    return g_cursorCount;
}

void SetMouseCapture(Window* window) {
    if (!sdl::IsVideoStarted()) return;
    // A window that is no longer listed counts as null and releases the mouse.
    SDL_CaptureMouse(window != nullptr && IsLive(window) ? SDL_TRUE : SDL_FALSE);
}

void RequestRelativeMouse(bool on) {
    // Held at 0, so one withdrawal too many does not cancel a later request.
    g_relativeRequests = std::max(g_relativeRequests + (on ? 1 : -1), 0);
    ApplyPointer();
}

}  // namespace platform
