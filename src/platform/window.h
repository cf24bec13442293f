/// The application's windows, the displays, the pointer and the queue of window messages
/// (platform/window_msg.h) that the main thread pumps.
///
/// A window shows a back buffer. Windowed, the back buffer is the client area, and resizing the window
/// resizes it. In full screen the window covers its display at the display's own mode, and the back
/// buffer keeps the size asked for, shown scaled to fit with its proportions kept; no display mode is
/// ever changed. Every client position (mouse messages, `GetCursorPos`, `SetCursorPos`) is in
/// back-buffer pixels, wherever the back buffer appears.
///
/// Messages come from the window system in the order it reports its events; `PeekMessage` pumps it
/// when the queue is empty, and works with no window at all. The messages made:
/// - WM_ACTIVATE when the window gains (WA_ACTIVE) or loses (WA_INACTIVE) focus; a display without a
///   window manager never reports focus, so none comes there;
/// - WM_KEYDOWN and WM_KEYUP, or WM_SYSKEYDOWN and WM_SYSKEYUP for the Alt keys and F10, with the
///   automatic repeats of a held key as further downs that have the previous-state bit;
/// - WM_CHAR for each typed ASCII character, and for Backspace, Tab, Return and Escape (also their
///   repeats), which the text input leaves out; other typed text, in runs, as WM_IME_COMPOSITION with
///   GCS_RESULTSTR, whose result string `GetImeResult` answers while the message is dispatched;
/// - WM_MOUSEMOVE and the down and up messages of the left, middle and right buttons (no double clicks);
/// - WM_SIZE, WM_PAINT, WM_SYSCOMMAND with SC_CLOSE when the user closes the window, and WM_DESTROY to
///   each window when the system asks the program to end (with no window, a WM_QUIT instead);
/// - WM_QUIT once `PostQuitMessage` was called.
///
/// A window belongs to its creator, who gives it a sink for its messages; a message for a window
/// without a sink, or one that has gone, gets `DefWindowProc`. Destroying a window sends WM_DESTROY to
/// its sink and drops its pending messages. Failures answer false or null with the system's reason.
/// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_msg.h"

struct SDL_Window;

namespace platform {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct DisplayInfo {
    std::string name;
    /// On the desktop.
    Rect bounds;
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    /// Hertz; 0 when unknown.
    int refreshRate = 0;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

/// Starts the window system's video; false, with its reason, when there is no display.
bool StartVideo(std::string& error);
/// The name of the window system's video driver, as "x11"; empty without video.
std::string GetVideoDriverName();
/// The displays in the system's order, the primary first; empty without video. This and the mode
/// queries below start video when it has not started.
std::vector<DisplayInfo> ListDisplays();
/// The display's own modes and, since full screen scales the back buffer, the common 32-bit sizes from
/// 640 by 480 up to the display's size at its rate; sorted by width, height, depth and rate, without
/// repeats. Empty for an unknown display.
std::vector<DisplayMode> ListDisplayModes(int display);
/// The display's current mode; all 0 for an unknown display.
DisplayMode GetDesktopMode(int display);
/// Whether full screen can show a back buffer of this size and depth (0 depth: any).
bool IsBackBufferModeUsable(int width, int height, int bitsPerPixel);

/// Names the class of the program's windows, which desktop rules and tools match; until then it is the
/// program's name. The window system reads it once, when it starts: a later call changes nothing.
void SetWindowClass(std::string_view name);

/// Windows created from now on take OpenGL contexts (when the display has OpenGL); off at the start, so
/// that windows of programs that draw nothing load no OpenGL.
void RequestOpenGlWindows(bool on);

/// Receives the messages of the windows it is set on.
class WindowSink {
public:
    virtual LResult OnWindowMessage(Window& window, std::uint32_t message, WParam wparam, LParam lparam) = 0;

protected:
    ~WindowSink() = default;
};

struct WindowPlacement {
    bool fullscreen = false;
    /// -1: the primary display.
    int display = -1;
    /// 0 or less: not given. Windowed, the system then chooses; in full screen the display's size.
    int width = 0;
    int height = 0;
    /// Windowed: stays above other windows.
    bool topmost = false;
};

/// A copy of a presented frame: rows from the top, each pixel 4 bytes red, green, blue, alpha.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class Window {
public:
    /// A visible window on the placement's display; null, with the reason, when none can be made.
    /// Windowed, it stands at the display's top left corner.
    static std::unique_ptr<Window> Create(std::string_view caption, const WindowPlacement& placement,
                                          std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void SetSink(WindowSink* sink) { m_sink = sink; }
    WindowSink* GetSink() const { return m_sink; }

    /// Changes between full screen and windowed, the display and the size. A windowed window that
    /// already stands on the display keeps its position; one coming from another display keeps its
    /// offset from that display's corner.
    void Place(const WindowPlacement& placement);
    bool IsFullscreen() const { return m_fullscreen; }
    /// The display that holds most of the window.
    int GetDisplay() const;
    /// The window's area on the desktop.
    Rect GetScreenRect() const;

    /// (0, 0) to the back buffer's size.
    Rect GetClientRect() const;
    /// Where the back buffer appears, in the drawable's pixels, for whoever presents it.
    Rect GetPresentRect() const;
    /// A position of the window system's own coordinates in client pixels, and back: the first window
    /// position that maps to the client pixel.
    Point WindowToClient(int x, int y) const;
    Point ClientToWindow(Point client) const;

    /// Moves the pointer to a client position; a WM_MOUSEMOVE follows.
    void SetCursorPos(Point client);
    /// The pointer's position in client pixels, possibly outside the client area.
    Point GetCursorPos() const;

    /// The result string of the WM_IME_COMPOSITION being dispatched; empty otherwise.
    const std::u16string& GetImeResult() const { return m_imeResult; }

    /// Keeps a copy of the frame just presented, given as rows of 4-byte red, green, blue, alpha
    /// pixels, `stride` bytes apart, from the top or from the bottom. Too short pixel data keeps
    /// nothing.
    void KeepPresentedFrame(int width, int height, std::span<const std::uint8_t> pixels, int stride, bool bottomUp);
    /// Reads the frame presented last into the window, through `KeepPresentedFrame`.
    using FrameSource = std::function<void(Window& window)>;
    /// Where `GetPresentedFrame` reads a presented frame from; an empty source forgets a frame not yet
    /// read.
    void SetFrameSource(FrameSource source);
    /// A frame was presented: the next `GetPresentedFrame` reads it from the source, once. Reading
    /// every frame back would wait for its drawing and copy it, for a picture seldom asked for.
    void MarkFramePresented() { m_framePending = true; }
    /// The last frame kept, read from the source when one is pending; empty (0 by 0) before the first.
    const Frame& GetPresentedFrame();

    /// Whether the window can take an OpenGL context; the graphics layer's handle to it.
    bool HasOpenGl() const { return m_openGl; }
    SDL_Window* GetSdlWindow() const { return m_sdl; }
    std::uint32_t GetId() const { return m_id; }

    /// An opaque number that names the window while it lives, never 0; `FromHandle` answers the window
    /// for it, or null once the window has gone.
    std::uintptr_t GetHandle() const { return reinterpret_cast<std::uintptr_t>(this); }
    static Window* FromHandle(std::uintptr_t handle);
    /// The oldest window still open: the program's main window; null without one.
    static Window* GetMain();

private:
    friend LResult DispatchMessage(const WndMsg& msg);
    friend struct WindowAccess;

    Window() = default;
    void PlaceWindowed(const WindowPlacement& placement);
    void PlaceFullscreen(const WindowPlacement& placement);

    SDL_Window* m_sdl = nullptr;
    std::uint32_t m_id = 0;
    WindowSink* m_sink = nullptr;
    bool m_openGl = false;
    bool m_fullscreen = false;
    int m_backWidth = 0;
    int m_backHeight = 0;
    std::u16string m_imeResult;
    Frame m_frame;
    FrameSource m_frameSource;
    bool m_framePending = false;
};

/// Takes the oldest message into msg, pumping the window system first when none is queued; false when
/// there is none.
bool PeekMessage(WndMsg& msg);
/// Hands the message to its window's sink and answers the sink's answer; without a live window or
/// sink, `DefWindowProc`'s.
LResult DispatchMessage(const WndMsg& msg);
/// The handling of a message nobody handled: 0, with nothing done.
LResult DefWindowProc(Window& window, std::uint32_t message, WParam wparam, LParam lparam);
/// Queues a WM_QUIT, whose word parameter is the code.
void PostQuitMessage(int code);

/// The pointer is shown over the windows while the count is 0 or more; it starts at -1, hidden. Each
/// call adds or takes 1; answers the new count.
int ShowCursor(bool show);
/// Holds the mouse for the window; null lets it go.
void SetMouseCapture(Window* window);
/// Each request asks for relative mouse motion (the pointer held in place, only movement reported)
/// until it is withdrawn; granted while any is open, a window exists and the pointer is hidden.
void RequestRelativeMouse(bool on);
/// True, once, for the motion event that a `Window::SetCursorPos` to window position (x, y) of the
/// window of that id produced: it ends there and moved by the step (dx, dy) from where the pointer
/// was. The mouse device leaves it out of its motion, since moving the pointer by program is no
/// movement of the mouse; a real motion that ends at the same place by another step still counts.
bool TakeWarpMotion(std::uint32_t windowId, int x, int y, int dx, int dy);

}  // namespace platform
