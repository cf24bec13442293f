/// The window context of the application window ("drv_winctx.ctx"): holds the settings of the window,
/// creates it when the graphics driver asks, re-places it on a mode change, pumps its messages and
/// hands every message to the listeners before its own handling.
///
/// Message handling: WM_ACTIVATE keeps the active flag (set at creation); then every listener gets the
/// message in list order, all of them even after one answered true; when one did, its result is the
/// answer. Otherwise WM_DESTROY posts WM_QUIT, which the pump turns into the break signal, so the frame
/// loop ends regularly; the system menu opened by Alt is suppressed and the screen saver and monitor
/// power-off refused; closing the window (SC_CLOSE) flushes every evaluator of the handler, so the log is
/// on disk, and ends the process at once with exit code 0.
///
/// Full screen never changes the display's own mode: a "display mode" here is the size of the back
/// buffer, which the window shows scaled. A refused size is reported and leaves the display's size.
/// Hot keys, the icon and the driver descriptions of the registry do not exist here; the information
/// on the monitor's driver names the window system's video driver. Main thread only.
#pragma once

#include "drv/winctx/wnd_handle.h"
#include "platform/window.h"
#include "util/base/msg.h"

inline constexpr v3d_UtilMsgDef kDrvWinCtxAlreadyHandle{"drv/imp/win/drv_winhandle.already_handle",
                                                        "[0:]Window already created."};
// Both refused mode changes share one key; the one after creation carries no location.
inline constexpr v3d_UtilMsgDef kDrvWinCtxChangeDisplayAtCreate{"drv_imp/win/drv_winctx.change_display_settings.",
                                                                "[0:]Cannot change into desired fullscreen mode."};
inline constexpr v3d_UtilMsgDef kDrvWinCtxChangeDisplay{"drv_imp/win/drv_winctx.change_display_settings.",
                                                        "Cannot change into desired fullscreen mode."};
inline constexpr v3d_UtilMsgDef kDrvWinCtxWinError{"drv_imp/win/drv_winctx.winerror", "CreateWindow failed([0])"};
inline constexpr v3d_UtilMsgDef kDrvWinCtxDriverInfo{
    "drv/imp/win/drv_winctx.gfxdriver_info",
    "[0:]Monitor \"[1]\" driver: Provider \"[2]\". Description \"[3]\". Version \"[4]\". "};

/// The caption of a window whose settings name none.
inline constexpr const char* kDrvWinCtxDefaultCaption = "Vorak 3D Engine";

class v3d_CDrvWinCtxCtx final : public v3d_CDrvWinCtxWndHandle, private platform::WindowSink {
public:
    v3d_CDrvWinCtxCtx() = default;
    /// `Done`, then every listener is unlinked.
    ~v3d_CDrvWinCtxCtx() override;

    /// Takes the handler and the settings; a window that exists already is kept.
    void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
              v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CDrvResMgr* resMgr, v3d_CFrmAdmin* scope,
              v3d_CUtilQlmChunk* settings) override;
    void Done() override;
    /// Sleeps the inactive sleep time first while inactive; then handles every pending message.
    int PumpMessages() override;
    /// "application".
    void GetKind(v3d_CUtilStr& out) override;

    void CreateWnd(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, bool fullscreen, v3d_DrvMonitor monitor,
                   int width, int height, int bitsPerPixel, int refreshRate) override;
    void NotifyWndCreated() override;
    void NotifyWndDestroyed() override;
    void AddListener(v3d_CDrvWin32CtxInterfMsgListener* listener) override;
    /// A windowed window that already stands on the monitor stays where it is.
    void SetDisplayMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, bool fullscreen, v3d_DrvMonitor monitor,
                        int width, int height, int bitsPerPixel, int refreshRate) override;

    bool IsActive() const { return m_active; }
    /// True while a back-buffer size set by this context is in force.
    bool IsDisplayModeChanged() const { return m_displayModeChanged; }
    int GetListenerCount() const { return m_listeners.GetCount(); }

private:
    platform::LResult OnWindowMessage(platform::Window& window, std::uint32_t message, platform::WParam wparam,
                                      platform::LParam lparam) override;
    bool CallListeners(platform::Window& window, std::uint32_t message, platform::WParam wparam,
                       platform::LParam lparam, platform::LResult& result);
    platform::LResult HandleSysCommand(platform::Window& window, platform::WParam wparam, platform::LParam lparam);
    [[noreturn]] void ExitOnClose();
    void ReportDriverInfo(const v3d_CUtilStr& info, int display);
    template <class F>
    void ForEachListener(F&& call);

    v3d_CUtilStr m_caption = kDrvWinCtxDefaultCaption;
    v3d_CUtilDList m_listeners;
    bool m_topmost = false;
    bool m_disableHotKeys = false;
    bool m_active = false;
    float m_inactiveSleep = 0;
    bool m_displayModeChanged = false;
};
