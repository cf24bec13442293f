/// The keyboard of the DirectInput driver: 101 keys (drv/dinput/keys.h) read from the buffered
/// keyboard, and the typed characters its driver passes on from the window's messages.
///
/// `Update` reads the key records into button events, one per change of a key's state; a scan code
/// without a key gives index -1. A held key stays held however long no record comes, unless the
/// updates themselves pause: when more than "reset_time_limit" seconds (above 0) have passed since the
/// previous `Update`, every key still marked down is released first, since its release may have
/// happened while nobody read. `NextEvt` only takes queued events.
///
/// It holds the environment and the context counted, listens to the context (its device goes with the
/// graphics device) and needs a window context: another context throws "No Win32 context.". Main
/// thread only.
#pragma once

#include <functional>
#include <vector>

#include "drv/dinput/dev.h"
#include "drv/interf/ctx.h"
#include "drv/interf/input_dev.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/cont/deque.h"

inline constexpr v3d_UtilMsgDef kDrvDinputKeyboardWrongContext{"drv_imp/directx/drv_di_keyboard.wrong_context",
                                                               "No Win32 context."};

/// Seconds from an arbitrary start that never go back.
using v3d_DrvDinputClock = std::function<double()>;

class v3d_CDrvDinputKeyboard final : public v3d_CDrvInputDev,
                                     public v3d_CUtilEyeBase,
                                     public v3d_CDrvWin32CtxInterfMsgListener {
public:
    /// With inputStarted false no device is made and no key ever changes.
    v3d_CDrvDinputKeyboard(v3d_CDrvDinputEnv* env, v3d_CDrvCtx* ctx, v3d_DrvWnd window, bool inputStarted,
                           float resetTimeLimit, v3d_DrvDinputClock clock);
    ~v3d_CDrvDinputKeyboard() override;

    bool IsLost() override { return false; }
    void GetName(v3d_CUtilStr& out) override { out = "Keyboard"; }
    int GetButtonCount() override;
    void GetButtonName(int index, v3d_CUtilStr& out) override;
    int GetMotionCount() override { return 0; }
    void GetMotionName(int, v3d_CUtilStr& out) override { out = v3d_CUtilStr(); }
    int GetPosCount() override { return 0; }
    void GetPosName(int, v3d_CUtilStr& out) override { out = v3d_CUtilStr(); }
    bool HasEvtKind(v3d_DrvInputKind kind) override;
    void Update() override;
    bool NextEvt(v3d_CDrvInputEvt& out) override;
    void UserFunc(std::string_view) override {}

    void OnWndCreated() override {}
    void OnWndDestroyed() override { m_device.ReleaseDevice(); }
    bool OnWndMsg(std::intptr_t&, v3d_DrvWnd, std::uint32_t, std::uintptr_t, std::intptr_t) override { return false; }

    /// A typed character (or one UTF-16 unit of an input-method result).
    void QueueChar(int code);
    bool HasDevice() const { return m_device.GetDevice() != nullptr; }

private:
    void ReleaseAll();
    void Queue(int code, int state);

    v3d_CUtilPtr<v3d_CDrvDinputEnv> m_env;
    v3d_CUtilPtr<v3d_CDrvCtx> m_ctx;
    v3d_CDrvDinputDev m_device;
    std::uint8_t m_down[256] = {};
    v3d_DrvDinputClock m_clock;
    double m_lastUpdate = 0;
    float m_resetTimeLimit = 0;
    v3d_CUtilDeque<v3d_CDrvInputEvt> m_queue;
};
