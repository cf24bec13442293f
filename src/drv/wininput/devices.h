/// The two devices of the window-message input driver (drv/wininput/input_mgr.h): the keyboard, 101
/// keys (drv/wininput/keys.h) and typed characters, and the mouse, three buttons ("Left Button",
/// "Middle Button", "Right Button") and the "X Axis" and "Y Axis" as motions and positions.
///
/// Each holds its driver counted and a queue that the driver fills; the queue grows without limit.
/// A device whose queue is empty pumps the window context first when asked for its next event, so that
/// pending messages can fill it. Main thread only.
#pragma once

#include "drv/interf/input_dev.h"
#include "drv/wininput/input_mgr.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/cont/deque.h"

/// The shape both devices share: the driver, the queue and its draining.
class v3d_CDrvWinInputDev : public v3d_CDrvInputDev, public v3d_CUtilEyeBase {
public:
    explicit v3d_CDrvWinInputDev(v3d_CDrvWinInputInputMgr* driver) : m_driver(driver) {}

    bool IsLost() override { return false; }
    void Update() override {}
    bool NextEvt(v3d_CDrvInputEvt& out) override;
    void UserFunc(std::string_view) override {}

    void Queue(const v3d_CDrvInputEvt& evt) { m_queue.PushBack(evt); }

protected:
    v3d_CUtilPtr<v3d_CDrvWinInputInputMgr> m_driver;
    v3d_CUtilDeque<v3d_CDrvInputEvt> m_queue;
};

class v3d_CDrvWinInputKeyboard final : public v3d_CDrvWinInputDev {
public:
    using v3d_CDrvWinInputDev::v3d_CDrvWinInputDev;

    void GetName(v3d_CUtilStr& out) override { out = "Keyboard"; }
    int GetButtonCount() override;
    void GetButtonName(int index, v3d_CUtilStr& out) override;
    int GetMotionCount() override { return 0; }
    void GetMotionName(int, v3d_CUtilStr& out) override { out = v3d_CUtilStr(); }
    int GetPosCount() override { return 0; }
    void GetPosName(int, v3d_CUtilStr& out) override { out = v3d_CUtilStr(); }
    bool HasEvtKind(v3d_DrvInputKind kind) override;
    /// The mouse commands of the driver.
    void UserFunc(std::string_view text) override;
};

class v3d_CDrvWinInputMouse final : public v3d_CDrvWinInputDev {
public:
    using v3d_CDrvWinInputDev::v3d_CDrvWinInputDev;

    void GetName(v3d_CUtilStr& out) override { out = "Mouse"; }
    int GetButtonCount() override { return 3; }
    void GetButtonName(int index, v3d_CUtilStr& out) override;
    int GetMotionCount() override { return 2; }
    void GetMotionName(int index, v3d_CUtilStr& out) override;
    int GetPosCount() override { return 2; }
    void GetPosName(int index, v3d_CUtilStr& out) override { GetMotionName(index, out); }
    bool HasEvtKind(v3d_DrvInputKind kind) override;
};
