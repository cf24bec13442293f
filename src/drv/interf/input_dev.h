/// Input devices and their events. An input driver (drv/interf/input_mgr.h) offers devices; each names
/// its controls and hands out its pending events one at a time, oldest first.
///
/// Per frame the input actor calls `Update`, then `IsLost` (a lost device is dropped), then `NextEvt`
/// until it answers false, and looks bindings up by (device, event kind, control index). A control's
/// index is its place in the device's list of that kind and stays fixed for the device's life. Whoever
/// takes a device from the driver owns it; the driver only watches it. Main thread only; a device that
/// gathers input on a thread of its own guards its queue itself.
#pragma once

#include <string_view>

#include "comp/core/comp_obj.h"
#include "util/base/msg.h"
#include "util/base/str.h"

/// The input actor's command that hands its text to `UserFunc` of every current device.
inline constexpr std::string_view v3d_DrvInputUserFuncAllCmd = "userfunc_all";

enum class v3d_DrvInputKind : int { Button = 1, Motion = 2, Position = 3, Char = 4 };

/// One input event: a plain value.
struct v3d_CDrvInputEvt {
    v3d_DrvInputKind kind = v3d_DrvInputKind::Button;
    /// Index of the control among the device's controls of this kind; 0 for characters.
    int index = 0;
    /// Button: 1 pressed, 0 released (an event comes only on a change). Char: the character code, a byte
    /// of the window's code page for typed characters or one UTF-16 unit of an input-method result.
    /// Otherwise 0.
    int state = 0;
    /// Motion: change since the control's previous event, in the driver's own scale. Position: absolute,
    /// -1 to 1 across the range (the mouse across the client area, an axis, each hat direction pair).
    /// Otherwise 0.
    float value = 0;

    friend bool operator==(const v3d_CDrvInputEvt&, const v3d_CDrvInputEvt&) = default;
};

class v3d_CDrvInputDev : public v3d_CCompObj {
public:
    ~v3d_CDrvInputDev() override;

    /// True when the device has gone and should be dropped.
    virtual bool IsLost() = 0;
    virtual void GetName(v3d_CUtilStr& out) = 0;
    virtual int GetButtonCount() = 0;
    /// Empty for an index outside 0 to count - 1; so are the other names.
    virtual void GetButtonName(int index, v3d_CUtilStr& out) = 0;
    virtual int GetMotionCount() = 0;
    virtual void GetMotionName(int index, v3d_CUtilStr& out) = 0;
    virtual int GetPosCount() = 0;
    virtual void GetPosName(int index, v3d_CUtilStr& out) = 0;
    /// Whether the device produces events of that kind.
    virtual bool HasEvtKind(v3d_DrvInputKind kind) = 0;
    /// Gathers new input into the queue; once per frame.
    virtual void Update() = 0;
    /// Takes the oldest pending event; false, with out unchanged, when none is pending.
    virtual bool NextEvt(v3d_CDrvInputEvt& out) = 0;
    /// A device-specific text command (the input actor's "userfunc_all"); devices ignore commands they
    /// do not know.
    virtual void UserFunc(std::string_view text) = 0;
};

/// The message class of the input drivers' errors.
class v3d_CDrvInputError : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};
