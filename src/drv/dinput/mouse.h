/// The mouse of the DirectInput driver: up to 8 buttons ("Left Button", "Right Button", "Middle
/// Button", "Button 4" to "Button 8") and up to 3 axes ("X Axis", "Y Axis", "Z Axis", the wheel) as
/// reported by the buffered mouse, which is taken exclusively while the window is in front.
///
/// `Update` reads the records into motion events (the counts times 0.004, 0.48 for a wheel notch) and
/// button events; the axes are named as positions too, but no position event is ever made. At most 256
/// events wait; further ones of a read are dropped. `NextEvt` on an empty queue reads first.
///
/// It holds the environment and the context counted, listens to the context and needs a window
/// context: another context throws "No Win32 context.". Main thread only.
#pragma once

#include "drv/dinput/dev.h"
#include "drv/interf/ctx.h"
#include "drv/interf/input_dev.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/cont/deque.h"

inline constexpr v3d_UtilMsgDef kDrvDinputMouseWrongContext{"drv_imp/directx/drv_di_mouse.wrong_context",
                                                            "No Win32 context."};

class v3d_CDrvDinputMouse final : public v3d_CDrvInputDev,
                                  public v3d_CUtilEyeBase,
                                  public v3d_CDrvWin32CtxInterfMsgListener {
public:
    v3d_CDrvDinputMouse(v3d_CDrvDinputEnv* env, v3d_CDrvCtx* ctx, v3d_DrvWnd window, bool inputStarted);
    ~v3d_CDrvDinputMouse() override;

    bool IsLost() override { return false; }
    void GetName(v3d_CUtilStr& out) override { out = "Mouse"; }
    int GetButtonCount() override { return m_buttonCount; }
    /// Names 0 to 7 whatever the count.
    void GetButtonName(int index, v3d_CUtilStr& out) override;
    int GetMotionCount() override { return m_axisCount; }
    void GetMotionName(int index, v3d_CUtilStr& out) override;
    int GetPosCount() override { return m_axisCount; }
    void GetPosName(int index, v3d_CUtilStr& out) override { GetMotionName(index, out); }
    bool HasEvtKind(v3d_DrvInputKind kind) override;
    void Update() override;
    bool NextEvt(v3d_CDrvInputEvt& out) override;
    void UserFunc(std::string_view) override {}

    void OnWndCreated() override {}
    void OnWndDestroyed() override { m_device.ReleaseDevice(); }
    bool OnWndMsg(std::intptr_t&, v3d_DrvWnd, std::uint32_t, std::uintptr_t, std::intptr_t) override { return false; }

private:
    void Queue(const v3d_CDrvInputEvt& evt);

    v3d_CUtilPtr<v3d_CDrvDinputEnv> m_env;
    v3d_CUtilPtr<v3d_CDrvCtx> m_ctx;
    v3d_CDrvDinputDev m_device;
    v3d_CUtilDeque<v3d_CDrvInputEvt> m_queue;
    int m_buttonCount = 0;
    int m_axisCount = 0;
};
