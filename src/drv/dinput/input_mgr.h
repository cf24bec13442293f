/// The DirectInput driver ("drv_dinput.inputmgr"): the keyboard, the mouse and every game controller
/// found at `Init`, read from the platform's buffered devices (drv/dinput/keyboard.h, mouse.h, ctrl.h),
/// and the typed text of the window's messages.
///
/// Settings: "no_keyboard_mouse" (offer only controllers), "ignore_di_errors" (failing device calls
/// are information, not errors), "attached_only" (every pad found is attached anyway),
/// "reset_time_limit" (seconds without a keyboard update after which held keys are released; 0 or
/// less: never) and "thread_period" (seconds between reads of a controller's thread; 0 or less: no
/// thread). `NextDevice` offers the keyboard, the mouse, then controller i as "dev" i ":" and its
/// name, each once; pads plugged in later are never offered.
///
/// When the graphics device goes (`OnWndDestroyed`), the driver forgets its devices, the context and
/// its environment; devices made after that have no device and a keyboard or mouse made then throws.
/// A second `Init` throws "DirectInput input manager already initialized.", a context that is not a
/// window context "No Win32 context.", both without the handler. Main thread only.
#pragma once

#include <vector>

#include "drv/dinput/env.h"
#include "drv/dinput/keyboard.h"
#include "drv/interf/ctx.h"
#include "drv/interf/input_mgr.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"

inline constexpr v3d_UtilMsgDef kDrvDinputAlreadyInitialized{"drv_imp/directx/drv_di.already_initialized",
                                                             "DirectInput input manager already initialized."};
inline constexpr v3d_UtilMsgDef kDrvDinputWrongContext{"drv_imp/directx/drv_di.wrong_context", "No Win32 context."};

class v3d_CDrvDinputMouse;
class v3d_CDrvDinputCtrl;

class v3d_CDrvDinputInputMgr final : public v3d_CDrvInputMgr, public v3d_CDrvWin32CtxInterfMsgListener {
public:
    v3d_CDrvDinputInputMgr();
    ~v3d_CDrvDinputInputMgr() override;

    void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
              v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CDrvResMgr* resMgr, v3d_CDrvCtx* ctx,
              v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) override;
    /// Does nothing: the driver keeps its context until the graphics device goes.
    void ReleaseCtx() override {}
    v3d_CUtilPtr<v3d_CDrvInputDev> NextDevice() override;

    void OnWndCreated() override {}
    void OnWndDestroyed() override;
    /// WM_CHAR and input-method results become characters of the keyboard.
    bool OnWndMsg(std::intptr_t& result, v3d_DrvWnd window, std::uint32_t message, std::uintptr_t wparam,
                  std::intptr_t lparam) override;

    /// The time the keyboards made from now on measure their pauses by.
    void SetClock(v3d_DrvDinputClock clock) { m_clock = std::move(clock); }
    int GetControllerCount() const { return static_cast<int>(m_padInstances.size()); }

private:
    v3d_CUtilPtr<v3d_CDrvDinputEnv> m_env;
    v3d_CUtilPtr<v3d_CDrvCtx> m_ctx;
    v3d_DrvWnd m_window = v3d_DrvWnd::None;
    bool m_inputStarted = false;
    bool m_noKeyboardMouse = false;
    float m_resetTimeLimit = 0;
    float m_threadPeriod = 0;
    std::vector<std::int32_t> m_padInstances;
    std::vector<v3d_CUtilStr> m_padNames;
    bool m_keyboardOffered = false;
    bool m_mouseOffered = false;
    int m_nextController = 0;
    v3d_CUtilEye<v3d_CDrvDinputKeyboard> m_keyboard;
    v3d_CUtilEye<v3d_CDrvDinputMouse> m_mouse;
    std::vector<v3d_CUtilEye<v3d_CDrvDinputCtrl>> m_controllers;
    v3d_DrvDinputClock m_clock;
};
