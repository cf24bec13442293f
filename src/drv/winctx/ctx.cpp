/*
 * Connects one platform window to the engine. Init stores the settings, CreateWnd builds the
 * window from them and registers this object as its sink, and from then on PumpMessages dispatches
 * queued messages, which come back through OnWindowMessage. There the listeners go first and the
 * context's own handling second. The active flag links both ends: messages set it, and the pump
 * reads it to decide whether to sleep. Init has to come before CreateWnd, or the window gets
 * default settings.
 */
#include "drv/winctx/ctx.h"

#include <string>
#include <vector>

#include "platform/immediate_exit.h"
#include "util/os/break_signal.h"
#include "util/os/time.h"
#include "util/quilm/extract.h"

namespace {

constexpr const char* kUnknown = "<unknown>";
constexpr const char* kWindowClass = "vorak3d_gfx";

v3d_DrvWnd HandleOf(const platform::Window& window) {
    return static_cast<v3d_DrvWnd>(window.GetHandle());
}

}  // namespace

// The window has to go here and not in the base class that owns the pointer: by then the sink part
// of this object would be destroyed while the window still pointed to it. Listeners are unlinked
// last and hear nothing of the destruction, as the sink is already detached.
v3d_CDrvWinCtxCtx::~v3d_CDrvWinCtxCtx() {
    Done();
    m_listeners.Clear();
}

// Missing settings fall back to values that switch their feature off: an empty file pattern stores
// no screenshots, and a sleep time of 0 never delays the pump. With a window already open, a new
// caption waits for the next CreateWnd, while topmost also takes effect at the next
// SetDisplayMode.
void v3d_CDrvWinCtxCtx::Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr&, v3d_CCompFactoryDisp*,
                             v3d_CUtilMemStack*, v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CFrmAdmin*,
                             v3d_CUtilQlmChunk* settings) {
    m_handler = handler;
    platform::SetWindowClass(kWindowClass);
    v3d_CUtilQlmExtract(handler, settings)
        .Get("caption", m_caption, v3d_CUtilStr(kDrvWinCtxDefaultCaption))
        .Get("topmost", m_topmost, false)
        .Get("fullscreen_disable_hotkeys", m_disableHotKeys, false)
        .Get("auto_screenshot", m_autoScreenshot, false)
        .Get("screenshot_filepattern", m_screenshotPattern, v3d_CUtilStr())
        .Get("deactive_sleep_time", m_inactiveSleep, 0.0f)
        .Finish();
}

void v3d_CDrvWinCtxCtx::Done() {
    if (m_window != nullptr) {
        // Out of the window's reach first, so that its destruction is no request to quit.
        m_window->SetSink(nullptr);
        m_window.reset();
    }
}

int v3d_CDrvWinCtxCtx::PumpMessages() {
    // Sleeps once per call, not per message, which slows down the calling loop while the window is
    // in the background.
    if (!m_active && m_inactiveSleep > 0) v3d_UtilSleep(m_inactiveSleep);
    platform::WndMsg msg;
    while (platform::PeekMessage(msg)) {
        if (msg.message == platform::WM_QUIT) {
            v3d_UtilRaiseBreak();
        } else {
            platform::DispatchMessage(msg);
        }
    }
    return 0;
}

void v3d_CDrvWinCtxCtx::GetKind(v3d_CUtilStr& out) {
    out = "application";
}

void v3d_CDrvWinCtxCtx::CreateWnd(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, bool fullscreen,
                                  v3d_DrvMonitor monitor, int width, int height, int bitsPerPixel, int) {
    if (m_window != nullptr) {
        v3d_UtilMsgError(handler, kDrvWinCtxAlreadyHandle, info);
        return;
    }
    // The primary monitor gives -1 here, which leaves the choice of display to the platform; the
    // report at the end counts it as display 0.
    const int display = DisplayOfMonitor(monitor);
    platform::WindowPlacement placement{fullscreen, display, width, height, m_topmost};
    if (fullscreen && width > 0 && height > 0) {
        if (platform::IsBackBufferModeUsable(width, height, bitsPerPixel)) {
            m_displayModeChanged = true;
        } else {
            // A refused size does not stop the creation: the error is reported and the window is
            // made with 0 by 0 in place of the size.
            v3d_UtilMsgError(handler, kDrvWinCtxChangeDisplayAtCreate, info);
            placement.width = 0;
            placement.height = 0;
        }
    }
    std::string error;
    m_window = platform::Window::Create(m_caption.View(), placement, error);
    if (m_window == nullptr) {
        v3d_UtilMsgError(handler, v3d_CDrvCtxError(kDrvWinCtxWinError, std::string_view(error)));
    } else {
        m_window->SetSink(this);
    }
    // Counts as active until a WM_ACTIVATE says otherwise; left false, the pump would sleep on
    // each call when a sleep time is set.
    m_active = true;
    ReportDriverInfo(info, m_window != nullptr ? m_window->GetDisplay() : (display < 0 ? 0 : display));
}

// An index outside the list falls back to display 0, which exists because an empty list has
// returned before. Provider and version are filled with the unknown text; the description is the
// video driver's name.
void v3d_CDrvWinCtxCtx::ReportDriverInfo(const v3d_CUtilStr& info, int display) {
    const std::vector<platform::DisplayInfo> displays = platform::ListDisplays();
    if (displays.empty()) return;
    const std::size_t index = display >= 0 && display < static_cast<int>(displays.size()) ? display : 0;
    v3d_UtilMsgInfo(m_handler, kDrvWinCtxDriverInfo, info, std::string_view(displays[index].name), kUnknown,
                    std::string_view(platform::GetVideoDriverName()), kUnknown);
}

void v3d_CDrvWinCtxCtx::SetDisplayMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr&, bool fullscreen,
                                       v3d_DrvMonitor monitor, int width, int height, int bitsPerPixel, int) {
    // Back to the display's own size first, as a changed mode is given up before the next one is set.
    m_displayModeChanged = false;
    // Only a full-screen request with both extents above 0 is checked and marks the mode as
    // changed. A windowed one clears the mark and goes straight to Place, where its size is passed
    // on unchecked.
    const bool sized = width > 0 && height > 0;
    if (fullscreen && sized) {
        if (!platform::IsBackBufferModeUsable(width, height, bitsPerPixel)) {
            v3d_UtilMsgError(handler, kDrvWinCtxChangeDisplay);
            return;
        }
        m_displayModeChanged = true;
    }
    if (m_window != nullptr) {
        m_window->Place({fullscreen, DisplayOfMonitor(monitor), width, height, m_topmost});
    }
    m_active = true;
}

// A listener may unlink itself during its call, but not the one after it, whose node is already
// held. One appended while the last listener runs is not reached in this pass.
template <class F>
void v3d_CDrvWinCtxCtx::ForEachListener(F&& call) {
    // The next node is taken first: a listener may leave the list while it is called.
    for (v3d_CUtilDListNode* node = m_listeners.GetFirst(); node != nullptr;) {
        v3d_CUtilDListNode* next = node->GetNext();
        call(*node->GetOwner<v3d_CDrvWin32CtxInterfMsgListener>());
        node = next;
    }
}

// CreateWnd and Done do not send these two notices themselves; they go out when the context's user
// calls for them.
void v3d_CDrvWinCtxCtx::NotifyWndCreated() {
    ForEachListener([](v3d_CDrvWin32CtxInterfMsgListener& listener) { listener.OnWndCreated(); });
}

void v3d_CDrvWinCtxCtx::NotifyWndDestroyed() {
    ForEachListener([](v3d_CDrvWin32CtxInterfMsgListener& listener) { listener.OnWndDestroyed(); });
}

// The node is the listener's own, which is how ForEachListener gets from a node back to its
// listener. Null is ignored.
void v3d_CDrvWinCtxCtx::AddListener(v3d_CDrvWin32CtxInterfMsgListener* listener) {
    if (listener != nullptr) m_listeners.Append(&listener->GetListNode());
}

// All listeners write to the same result, so a later one can replace the value of an earlier one.
bool v3d_CDrvWinCtxCtx::CallListeners(platform::Window& window, std::uint32_t message, platform::WParam wparam,
                                      platform::LParam lparam, platform::LResult& result) {
    bool handled = false;
    const v3d_DrvWnd handle = HandleOf(window);
    ForEachListener([&](v3d_CDrvWin32CtxInterfMsgListener& listener) {
        if (listener.OnWndMsg(result, handle, message, wparam, lparam)) handled = true;
    });
    return handled;
}

platform::LResult v3d_CDrvWinCtxCtx::OnWindowMessage(platform::Window& window, std::uint32_t message,
                                                     platform::WParam wparam, platform::LParam lparam) {
    // Updated before the listeners run, so that one asking IsActive sees the new state, and the
    // flag stays right even when a listener claims the message.
    if (message == platform::WM_ACTIVATE) m_active = platform::LowWord(wparam) != platform::WA_INACTIVE;
    platform::LResult result = 0;
    // A listener that answers true also suppresses the handling below: for WM_DESTROY no quit is
    // posted, for SC_CLOSE the process goes on.
    if (CallListeners(window, message, wparam, lparam, result)) return result;
    switch (message) {
        case platform::WM_DESTROY: platform::PostQuitMessage(0); return 0;
        case platform::WM_SIZE:
        case platform::WM_PAINT: return 0;
        case platform::WM_SYSCOMMAND: return HandleSysCommand(window, wparam, lparam);
        default: return platform::DefWindowProc(window, message, wparam, lparam);
    }
}

platform::LResult v3d_CDrvWinCtxCtx::HandleSysCommand(platform::Window& window, platform::WParam wparam,
                                                      platform::LParam lparam) {
    // The whole word parameter is compared, as the system sends these codes unmasked.
    switch (wparam) {
        case platform::SC_KEYMENU: return 0;
        case platform::SC_SCREENSAVE:
        case platform::SC_MONITORPOWER: return -1;
        // Needs no break, as ExitOnClose does not return.
        case platform::SC_CLOSE: ExitOnClose();
        default: return platform::DefWindowProc(window, platform::WM_SYSCOMMAND, wparam, lparam);
    }
}

// The evaluators are flushed first because the process ends at once afterwards and leaves no later
// chance to write buffered messages. Without a handler there is nothing to flush.
void v3d_CDrvWinCtxCtx::ExitOnClose() {
    if (m_handler != nullptr) {
        for (v3d_CUtilMsgEval* eval = m_handler->GetFirstEval(); eval != nullptr; eval = eval->GetNextEval()) {
            eval->Flush();
        }
    }
    platform::ExitImmediately(0);
}
