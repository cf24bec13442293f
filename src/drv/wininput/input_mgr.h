/// The window-message input driver ("drv_wininput.inputmgr"): a keyboard and a mouse made from the
/// window's own key and mouse messages (drv/wininput/devices.h), and the catching of the mouse.
///
/// The driver listens to the window context's messages from `Init` until it is destroyed and queues
/// events on the devices it has offered; messages for a device not offered (or gone) are handled and
/// dropped. Key messages give button events on changes only: automatic repeats give none, "Right
/// Shift" never occurs (both Shift keys report as left), the Alt keys and F10 arrive as system keys,
/// which are not handled. Typed characters, and each UTF-16 unit of an input-method result, are
/// character events. The mouse reports its position across the client area as -1 to 1 while it is not
/// caught, and its movement (2 for the whole width or height) while the left button is held or while
/// caught: hidden, held at the window's centre and given back when the window loses focus. A client
/// area of no width or height gives no mouse events.
///
/// A context that is not a window context makes `Init` throw "No Win32 ctx.". Main thread only.
#pragma once

#include "drv/interf/ctx.h"
#include "drv/interf/input_mgr.h"
#include "platform/window.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"

inline constexpr v3d_UtilMsgDef kDrvWinInputWrongContext{"drv_imp/win/drv_winctx.wrong_context", "No Win32 ctx."};

class v3d_CDrvWinInputKeyboard;
class v3d_CDrvWinInputMouse;

class v3d_CDrvWinInputInputMgr final : public v3d_CDrvInputMgr, public v3d_CDrvWin32CtxInterfMsgListener {
public:
    v3d_CDrvWinInputInputMgr();
    ~v3d_CDrvWinInputInputMgr() override;

    void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
              v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CDrvResMgr* resMgr, v3d_CDrvCtx* ctx,
              v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) override;
    void ReleaseCtx() override;
    /// The keyboard, then the mouse, then null.
    v3d_CUtilPtr<v3d_CDrvInputDev> NextDevice() override;

    void OnWndCreated() override {}
    void OnWndDestroyed() override {}
    bool OnWndMsg(std::intptr_t& result, v3d_DrvWnd window, std::uint32_t message, std::uintptr_t wparam,
                  std::intptr_t lparam) override;

    /// "catch_mouse_off", "catch_mouse_on" and "catch_mouse_toggle"; other texts do nothing.
    void MouseCommand(std::string_view text);
    /// The context's pump, for devices that find their queues empty; nothing without a context.
    void PumpCtx();

    bool IsCaught() const { return m_caught; }
    bool IsCatchRequested() const { return m_catchRequested; }

private:
    void CatchMouse();
    void ReleaseMouse();
    void OnKey(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
    void OnChars(v3d_DrvWnd window, std::intptr_t lparam);
    void OnMouseMove(v3d_DrvWnd window, std::uintptr_t wparam, std::intptr_t lparam);
    void OnMouseButton(int button, bool down);
    platform::Point WindowCentre() const;

    v3d_CUtilPtr<v3d_CDrvCtx> m_ctx;
    v3d_DrvWnd m_window = v3d_DrvWnd::None;
    bool m_catchRequested = false;
    platform::Point m_last;
    bool m_caught = false;
    int m_offered = 0;
    v3d_CUtilEye<v3d_CDrvWinInputKeyboard> m_keyboard;
    v3d_CUtilEye<v3d_CDrvWinInputMouse> m_mouse;
};
