/// A game controller of the DirectInput driver ("dev", its number, ":" and the pad's name), made from
/// the objects its buffered pad reports (platform/input_devices.h), one input device per pad found when
/// the driver started.
///
/// Buttons are named as the pad names them; axes are positions, and each hat two more ("POV X Axis",
/// "POV Y Axis"), in the order of their record offsets, so an axis found after a hat comes after the
/// hat's two. The pads have no relative axes, so a controller has no motions. The axes X, Y, Z and their rotations are
/// named "X Axis" to "Z Rotation Axis"; others keep the pad's names ("Slider"). Every axis spans -1000 to 1000 with a
/// dead zone of a tenth; positions are the value times 0.001, so -1 to 1. A hat gives x = sin and
/// y = -cos of its angle clockwise from north (north is y = -1, east x = 1), 0 and 0 when centred.
///
/// With a "thread_period" above 0 the pad is read on a thread of its own, the only one the system
/// makes: it wakes once per period, or at once when `Update` signals it, reads without the lock and
/// converts the records under it. `NextEvt` takes the lock, signals the thread when the
/// queue is empty and answers what is queued, so the events of a wake arrive for a later call. Without
/// a period `Update` reads on the main thread. The queue holds at most 256 events; more are dropped
/// until the game takes some. Stopping (when the graphics device goes, and at destruction) sets the
/// stop flag and waits for the thread, which ends after its current wait and one more read, at most one
/// period later. An unplugged pad gives no more events and is never reported lost.
///
/// It holds the environment and the context counted and needs a window context: another context
/// throws "No Win32 context.". Creation, `Update`, `NextEvt` and destruction are the main thread's.
#pragma once

#include <memory>
#include <vector>

#include "drv/dinput/dev.h"
#include "drv/dinput/wake_event.h"
#include "drv/interf/ctx.h"
#include "drv/interf/input_dev.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/cont/deque.h"
#include "util/os/lock.h"
#include "util/os/thread.h"

inline constexpr v3d_UtilMsgDef kDrvDinputCtrlWrongContext{"drv_imp/directx/drv_di_ctrl.wrong_context",
                                                           "No Win32 context."};

class v3d_CDrvDinputCtrl final : public v3d_CDrvInputDev,
                                 public v3d_CUtilEyeBase,
                                 public v3d_CUtilThread,
                                 public v3d_CDrvWin32CtxInterfMsgListener {
public:
    /// With inputStarted false, or a pad that has gone, no device is made: no controls, no events.
    v3d_CDrvDinputCtrl(v3d_CDrvDinputEnv* env, v3d_CDrvCtx* ctx, v3d_DrvWnd window, bool inputStarted,
                       float threadPeriod, std::int32_t instance, const v3d_CUtilStr& name);
    ~v3d_CDrvDinputCtrl() override;

    bool IsLost() override { return false; }
    void GetName(v3d_CUtilStr& out) override { out = m_name; }
    int GetButtonCount() override { return static_cast<int>(m_buttonNames.size()); }
    void GetButtonName(int index, v3d_CUtilStr& out) override { out = NameAt(m_buttonNames, index); }
    int GetMotionCount() override { return 0; }
    void GetMotionName(int, v3d_CUtilStr& out) override { out = v3d_CUtilStr(); }
    int GetPosCount() override { return static_cast<int>(m_posNames.size()); }
    void GetPosName(int index, v3d_CUtilStr& out) override { out = NameAt(m_posNames, index); }
    bool HasEvtKind(v3d_DrvInputKind kind) override;
    void Update() override;
    bool NextEvt(v3d_CDrvInputEvt& out) override;
    void UserFunc(std::string_view) override {}

    void OnWndCreated() override {}
    /// Stops the thread and releases the device; later updates read on the main thread and find nothing.
    void OnWndDestroyed() override;
    bool OnWndMsg(std::intptr_t&, v3d_DrvWnd, std::uint32_t, std::uintptr_t, std::intptr_t) override { return false; }

    bool HasThread() const { return m_wake != nullptr; }

protected:
    int Run() override;

private:
    struct AxisSlot {
        std::uint32_t offset;
        int index;
    };

    static v3d_CUtilStr NameAt(const std::vector<v3d_CUtilStr>& names, int index);
    void AddObject(const platform::PadObject& object);
    void StopThread();
    /// Up to 256 records of the pad into events; the caller holds the lock or has no thread.
    void Convert(std::span<const platform::InputRecord> records);
    void Queue(const v3d_CDrvInputEvt& evt);

    v3d_CUtilPtr<v3d_CDrvDinputEnv> m_env;
    v3d_CUtilPtr<v3d_CDrvCtx> m_ctx;
    v3d_CUtilStr m_name;
    std::vector<v3d_CUtilStr> m_buttonNames;
    std::vector<v3d_CUtilStr> m_posNames;
    v3d_CDrvDinputDev m_device;
    float m_threadPeriod = 0;
    std::vector<std::uint32_t> m_buttonOffsets;
    std::vector<AxisSlot> m_hats;
    std::vector<AxisSlot> m_positions;
    // Guards the queue and the stop flag.
    v3d_CUtilCritSect m_lock;
    v3d_CUtilDeque<v3d_CDrvInputEvt> m_queue;
    bool m_stop = false;
    std::unique_ptr<v3d_CDrvDinputWakeEvent> m_wake;
};
