/// The window context: owns the one application window, pumps its messages once per frame step and
/// lets the other drivers reach the window (`v3d_CDrvWin32CtxInterf`).
///
/// The context holder of the I/O module creates it by type name, calls `Init` and then
/// `PumpMessages` once per step; the holder hands it out on the object call "get_ctxobj". `Init`
/// does not create the window: the graphics driver does (`CreateWnd`) when it makes its device, and
/// announces the device to the listeners (`NotifyWndCreated`, `NotifyWndDestroyed`). The graphics,
/// input and sound drivers that need the window side take it from the `v3d_CDrvCtx` they were given
/// by `dynamic_cast`; a driver that needs it and does not find it refuses to start by throwing its own
/// error. Input drivers attach themselves as listeners and see every window message before the
/// context's own handling.
///
/// Ownership: the holder and every driver given the context hold it counted. Listeners are linked,
/// not held: a listener leaves the list when it is destroyed. Window and monitor handles are the
/// window system's, opaque here; the context owns the window until `Done`.
///
/// Failure: every report goes to the handler the operation was given (thrown without one); a
/// context that cannot make its window leaves the handle null and goes on. Main thread only; the
/// listener list is not locked.
#pragma once

#include <cstdint>
#include <string_view>

#include "comp/core/comp_obj.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/cont/dlist.h"

class v3d_CCompFactoryDisp;
class v3d_CDrvResMgr;
class v3d_CFrmAdmin;
class v3d_CUtilMemStack;
class v3d_CUtilQlmChunk;
class v3d_CUtilStorageMgr;

/// The object call through which the context holder hands out its context.
inline constexpr std::string_view v3d_DrvCtxObjCall = "get_ctxobj";

/// A window of the window system; the zero value is no window.
enum class v3d_DrvWnd : std::uintptr_t { None = 0 };
/// A display monitor of the window system; the zero value stands for the primary monitor.
enum class v3d_DrvMonitor : std::uintptr_t { Primary = 0 };

/// The message class of the window context's own errors, such as a window that cannot be created.
class v3d_CDrvCtxError : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};

class v3d_CDrvCtx : public v3d_CCompObj {
public:
    ~v3d_CDrvCtx() override;

    /// The eight arguments of every driver's `Init`; reads the context's settings from the chunk.
    /// Creates no window.
    virtual void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
                      v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CDrvResMgr* resMgr,
                      v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) = 0;
    /// Destroys the window and restores a display mode the context changed; the destructor runs it
    /// again.
    virtual void Done() = 0;
    /// Handles every pending window message. A request to quit raises the break signal, so that the
    /// frame loop ends regularly. Answers 0; callers ignore the answer.
    virtual int PumpMessages() = 0;
    /// Replaces out by the context's kind, which input driver entries match their patterns against
    /// ("application" for the application window).
    virtual void GetKind(v3d_CUtilStr& out) = 0;
};

/// Told of the graphics device's life and of every window message, in the order listeners were added.
/// Constructing one only prepares its list node; `AddListener` links it.
class v3d_CDrvWin32CtxInterfMsgListener {
public:
    v3d_CDrvWin32CtxInterfMsgListener() noexcept : m_node(this) {}
    v3d_CDrvWin32CtxInterfMsgListener(const v3d_CDrvWin32CtxInterfMsgListener&) = delete;
    v3d_CDrvWin32CtxInterfMsgListener& operator=(const v3d_CDrvWin32CtxInterfMsgListener&) = delete;
    /// Leaves the context's list, so a destroyed listener is never called.
    virtual ~v3d_CDrvWin32CtxInterfMsgListener();

    /// After the graphics driver has made its device for the window.
    virtual void OnWndCreated() = 0;
    /// Before the graphics driver releases its device; listeners drop their device objects here.
    virtual void OnWndDestroyed() = 0;
    /// True when the listener handled the message; result then holds what the window procedure returns.
    /// Every listener is called even after one has answered true. Codes and parameters are the window
    /// system's own.
    virtual bool OnWndMsg(std::intptr_t& result, v3d_DrvWnd window, std::uint32_t message, std::uintptr_t wparam,
                          std::intptr_t lparam) = 0;

    /// The node a context links; its owner is this listener.
    v3d_CUtilDListNode& GetListNode() noexcept { return m_node; }

private:
    v3d_CUtilDListNode m_node;
};

/// The window side of a context, reached from a `v3d_CDrvCtx` by `dynamic_cast`.
class v3d_CDrvWin32CtxInterf {
public:
    virtual ~v3d_CDrvWin32CtxInterf();

    /// Replaces out by every display monitor, in the window system's order, and reports their number
    /// as information.
    virtual void EnumMonitors(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                              v3d_CUtilArray<v3d_DrvMonitor>& out) = 0;
    /// The window; without one reports "[0:]No window created yet." and answers `v3d_DrvWnd::None`.
    virtual v3d_DrvWnd GetWnd(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info) = 0;
    /// Creates the window: full screen on the monitor (switching its display mode when width and height
    /// are both given), or windowed with that client size. An extent, bit depth or refresh rate (hertz)
    /// of 0 or less counts as not given. A second call reports "[0:]Window already created." and keeps
    /// the first window.
    virtual void CreateWnd(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, bool fullscreen,
                           v3d_DrvMonitor monitor, int width, int height, int bitsPerPixel, int refreshRate) = 0;
    /// After each presented frame: stores a screenshot when automatic screenshots are on.
    virtual void StoreScreenshotIfDue() = 0;
    /// Stores one screenshot file now; nothing without a file pattern.
    virtual void StoreScreenshot() = 0;
    /// Calls `OnWndCreated` of every listener, in list order.
    virtual void NotifyWndCreated() = 0;
    /// Calls `OnWndDestroyed` of every listener, in list order.
    virtual void NotifyWndDestroyed() = 0;
    /// Links the listener last; one already last here stays, one in another list moves here.
    virtual void AddListener(v3d_CDrvWin32CtxInterfMsgListener* listener) = 0;
    /// Restores a display mode changed before, then switches to the requested one and re-styles and
    /// places the existing window as `CreateWnd` would have. A refused full-screen mode is reported and
    /// leaves the window untouched. Nothing in this base.
    virtual void SetDisplayMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, bool fullscreen,
                                v3d_DrvMonitor monitor, int width, int height, int bitsPerPixel, int refreshRate);
};
