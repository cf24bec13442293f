/// The input actor ("mod_io.input"): creates the input drivers of its configuration, collects the
/// devices they offer, and on every "update" passes each device event to the actors bound to it.
///
///     own chunk: name "input" ctx "ctx" extconfig_actor "config" extconfig_entry_driverlist "input.driverlist"
///                found_target "input_found" found_cmd "configure_dev" lost_target "" lost_cmd ""
///                char_target "" char_cmd "" unknown_input_actor ""
///     driver list: { ctx_pattern "application" type "drv_dinput.inputmgr" param { ... } } ...
///
/// A driver is made only when its "ctx_pattern" (a wildcard expression) matches the kind of the "ctx"
/// actor's window context (the empty kind without one). Devices arrive at "update": each new one is
/// announced in the log, with every control it names, and told to the found target as `callObj`; each
/// lost one is announced, told to the lost target and dropped with all its bindings, which then send
/// their rest values as "unregister" does (0 to buttons, 0.0 to positions).
///
/// Bindings are made by selecting info, device, mode, event, command and target ("select_..."), then
/// "register" (a missing device is an error) or "register_soft" (only information); the selection
/// stays after registering. A new "button" binding sends its command with 0 at once, a new "position"
/// binding its command with 0.0. Per event: a "button" binding gets `callInt` with the state, a
/// "trigger" binding `call` on a non-zero state only, "motion" and "position" bindings `callFloat`
/// with the value; bindings of one event run in registration order. An event with no binding goes to
/// the catch-all actor under the composed name "Keyboard ...", "Mouse ..." or "Pad ..." and the event's
/// name; a binding whose target has died still counts, so its event is dropped. Characters go only to
/// the character target. Bindings may be registered and removed by the targets while they are called:
/// each event is dispatched to the bindings it had when it arrived.
///
/// Also: "unregister" (the selected target's bindings and those of dead targets; buttons and positions
/// that had a live target are set back to 0), "enum_dev", "enum_button_evt", "enum_motion_evt",
/// "enum_pos_evt" (fill the results that `strCall` "get_next_result" hands out one by one),
/// "userfunc_all" and "set_char_target". Targets are watched, never owned; devices and drivers are
/// owned. Errors go to the environment's handler (thrown without one); information never throws. The
/// actor never changes its own state. Main thread only; a device filled by a thread of its own locks
/// its queue itself.
#pragma once

#include "drv/interf/input_dev.h"
#include "drv/interf/input_mgr.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/deque.h"
#include "util/cont/key_array.h"
#include "util/cont/ptr_array.h"

inline constexpr v3d_UtilMsgDef kModIoInputDevFound{"mod/io/mod_io_input.dev_found", "Found input device \"[0]\"."};
inline constexpr v3d_UtilMsgDef kModIoInputDevFoundMotion{"mod/io/mod_io_input.dev_found_motion",
                                                          "Input device \"[0]\": Found motion control \"[1]\"."};
inline constexpr v3d_UtilMsgDef kModIoInputDevFoundPos{"mod/io/mod_io_input.dev_found_pos",
                                                       "Input device \"[0]\": Found position control \"[1]\"."};
inline constexpr v3d_UtilMsgDef kModIoInputDevFoundButton{"mod/io/mod_io_input.dev_found_button",
                                                          "Input device \"[0]\": Found button \"[1]\"."};
inline constexpr v3d_UtilMsgDef kModIoInputDevLost{"mod/io/mod_io_input.dev_lost", "Lost input device \"[0]\"."};
inline constexpr v3d_UtilMsgDef kModIoInputUnknownDevice{"mod/io/mod_io_input.unknown_device",
                                                         "[0:]No input device matching pattern \"[1]\" found."};
inline constexpr v3d_UtilMsgDef kModIoInputUnknownMode{"mod/io/mod_io_input.unknown_mode",
                                                       "[0:]Unknown argument \"[1]\" for 'select_mode'."};
inline constexpr v3d_UtilMsgDef kModIoInputUnknownEvt{"mod/io/mod_io_input.unknown_evt",
                                                      "[0:]Device \"[1]\" has no \"[2]\" input event \"[3]\"."};

/// One binding of a device event.
struct v3d_CModIoInputTarget {
    /// Sends only on presses, as `call`.
    bool trigger = false;
    v3d_CUtilEye<v3d_CFrmActor> target;
    v3d_CUtilStr command;
};

/// A device and its bindings, by control index in registration order.
struct v3d_CModIoInputDevEntry : v3d_CUtilPtrBase {
    using Bindings = v3d_CUtilKeyArray<int, v3d_CModIoInputTarget>;

    /// The device's name when it was found; registration looks devices up by it.
    v3d_CUtilStr name;
    v3d_CUtilPtr<v3d_CDrvInputDev> device;
    Bindings buttons;
    Bindings motions;
    Bindings positions;
};

class v3d_CModIoInput final : public v3d_CFrmActor {
public:
    v3d_CModIoInput();
    ~v3d_CModIoInput() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

    int GetDriverCount() const noexcept { return m_drivers.GetCount(); }
    v3d_CDrvInputMgr* GetDriver(int i) const { return m_drivers[i]; }
    int GetDeviceCount() const noexcept { return m_devices.GetCount(); }
    const v3d_CModIoInputDevEntry* GetDevice(int i) const { return m_devices[i]; }

private:
    /// What "register" uses; each part keeps its value until selected again.
    struct Selection {
        v3d_CUtilStr info;
        v3d_CUtilStr mode;
        v3d_CUtilStr device;
        v3d_CUtilStr event;
        v3d_CUtilStr command;
        v3d_CUtilEye<v3d_CFrmActor> target;
    };

    void CreateDrivers(v3d_CFrmAdmin* scope, const v3d_CUtilStr& configInfo, const v3d_CUtilStr& configName,
                       const v3d_CUtilStr& listEntry, v3d_CDrvCtx* ctx);
    void Update();
    void FindCatchAll();
    void TakeNewDevices();
    void Announce(v3d_CModIoInputDevEntry& entry);
    void DropLostDevices();
    /// What a lost device's bindings last sent goes back to rest: every position binding gets 0.0 and
    /// every button binding 0, so that no stick or button of a device that is gone stays held.
    void ReleaseControls(const v3d_CModIoInputDevEntry& entry);
    void DispatchEvents(v3d_CModIoInputDevEntry& entry);
    void Dispatch(v3d_CDrvInputDev& device, const v3d_CModIoInputDevEntry::Bindings& bindings,
                  const v3d_CDrvInputEvt& evt);
    void Register(v3d_CFrmActor* sender, bool soft);
    void Unregister();
    v3d_CModIoInputDevEntry* FindDevice(const v3d_CUtilStr& name) const;
    void EnumEvents(const v3d_CUtilStr& deviceName, v3d_DrvInputKind kind);
    /// The device's kind ("Keyboard", "Mouse" or "Pad"), a blank and the control's name, at most 199
    /// characters.
    static v3d_CUtilStr ComposedName(v3d_CDrvInputDev& device, const v3d_CDrvInputEvt& evt);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CUtilEye<v3d_CFrmActor> m_foundTarget;
    v3d_CUtilStr m_foundCmd;
    v3d_CUtilEye<v3d_CFrmActor> m_lostTarget;
    v3d_CUtilStr m_lostCmd;
    v3d_CUtilEye<v3d_CFrmActor> m_charTarget;
    v3d_CUtilStr m_charCmd;
    v3d_CUtilEye<v3d_CFrmActor> m_catchAll;
    v3d_CUtilStr m_catchAllName;
    v3d_CUtilStr m_catchAllInfo;
    v3d_CUtilPtrArrayBase<v3d_CDrvInputMgr> m_drivers;
    v3d_CUtilPtrArrayBase<v3d_CModIoInputDevEntry> m_devices;
    v3d_CUtilDeque<v3d_CUtilStr> m_results;
    Selection m_selection;
};
