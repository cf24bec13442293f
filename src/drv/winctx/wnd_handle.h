/// The part of the window context that holds the window and stores its screenshots.
///
/// The window belongs to this object from creation (by the context, `v3d_CDrvWinCtxCtx`) until the
/// context's `Done`. A screenshot is the last frame the graphics driver presented and handed to the
/// window (`platform::Window::KeepPresentedFrame`), in back-buffer pixels, never the desktop around or
/// over the window; it is written as a 24-bit bitmap under the name the file pattern gives
/// (drv/winctx/screenshot.h). Without a window or a presented frame nothing is stored, after the
/// information that names the file. File errors are reported to the context's handler by the file
/// layer (thrown without one). Main thread only.
#pragma once

#include <memory>

#include "drv/interf/ctx.h"
#include "platform/window.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

inline constexpr v3d_UtilMsgDef kDrvWinCtxNoHandle{"drv/imp/win/drv_winhandle.nohandle", "[0:]No window created yet."};
inline constexpr v3d_UtilMsgDef kDrvWinCtxMonitorCount{"drv/imp/win/drv_winhandle.enum_monitor_count",
                                                       "[0:]Found [1] monitors."};
inline constexpr v3d_UtilMsgDef kDrvWinCtxScreenshot{"drv_imp/win/drv_winctx.screenshot",
                                                     "Storing screenshot \"[0]\"."};

class v3d_CDrvWinCtxWndHandle : public v3d_CDrvCtx, public v3d_CDrvWin32CtxInterf {
public:
    ~v3d_CDrvWinCtxWndHandle() override;

    void EnumMonitors(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                      v3d_CUtilArray<v3d_DrvMonitor>& out) override;
    v3d_DrvWnd GetWnd(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info) override;
    /// With "auto_screenshot" on, `StoreScreenshot`.
    void StoreScreenshotIfDue() override;
    /// The next free name of the pattern, the information "Storing screenshot ...", then the file.
    void StoreScreenshot() override;

    /// Null while there is no window.
    platform::Window* GetWindow() const { return m_window.get(); }
    /// The value the next screenshot's name starts from.
    int GetScreenshotCounter() const { return m_screenshotCounter; }

    /// A monitor handle and the display it stands for; `Primary` is the first display.
    static v3d_DrvMonitor MonitorOfDisplay(int display);
    static int DisplayOfMonitor(v3d_DrvMonitor monitor);

protected:
    void WriteScreenshot(const v3d_CUtilStr& path);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    std::unique_ptr<platform::Window> m_window;
    v3d_CUtilStr m_screenshotPattern;
    bool m_autoScreenshot = false;
    int m_screenshotCounter = 0;
};
