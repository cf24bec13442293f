/*
 * Connects input devices to actors: it collects devices from the drivers that suit the current
 * context, and turns their events into commands sent to the actors bound to each control. A client
 * first fills the selection (device, mode, event, command, target) and then sends "register",
 * which stores a binding in the device's table for that kind of control. Each "update" takes in
 * new devices, drops lost ones and dispatches the waiting events. Targets may call back into this
 * actor from any command they receive, so the loops that call them work on copies, held entries or
 * indices that are looked up again.
 */
#include "mod/io/input.h"

#include <algorithm>
#include <vector>

#include "drv/interf/ctx.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/io/driver_env.h"
#include "mod/io/ext_config.h"
#include "util/pattern/wildcard.h"
#include "util/quilm/extract.h"

namespace {

// In characters; a longer name is cut, not refused.
constexpr int kComposedNameLimit = 199;

/// The kind of controls a binding mode names, or none for an unknown mode.
bool KindOfMode(const v3d_CUtilStr& mode, v3d_DrvInputKind& kind) {
    // Both modes use the button controls and the button table. They differ only in the binding's
    // trigger flag, which decides what is sent on a press and a release.
    if (mode == "button" || mode == "trigger") {
        kind = v3d_DrvInputKind::Button;
    } else if (mode == "motion") {
        kind = v3d_DrvInputKind::Motion;
    } else if (mode == "position") {
        kind = v3d_DrvInputKind::Position;
    } else {
        return false;
    }
    return true;
}

int ControlCount(v3d_CDrvInputDev& device, v3d_DrvInputKind kind) {
    switch (kind) {
        case v3d_DrvInputKind::Button: return device.GetButtonCount();
        case v3d_DrvInputKind::Motion: return device.GetMotionCount();
        case v3d_DrvInputKind::Position: return device.GetPosCount();
        // Kinds without listed controls, such as characters, count as 0, so loops over their
        // controls do not run.
        default: return 0;
    }
}

v3d_CUtilStr ControlName(v3d_CDrvInputDev& device, v3d_DrvInputKind kind, int index) {
    v3d_CUtilStr name;
    switch (kind) {
        case v3d_DrvInputKind::Button: device.GetButtonName(index, name); break;
        case v3d_DrvInputKind::Motion: device.GetMotionName(index, name); break;
        case v3d_DrvInputKind::Position: device.GetPosName(index, name); break;
        default: break;
    }
    return name;
}

/// The index of the first control of that kind with exactly that name, -1 when there is none.
int FindControl(v3d_CDrvInputDev& device, v3d_DrvInputKind kind, const v3d_CUtilStr& name) {
    const int count = ControlCount(device, kind);
    for (int i = 0; i < count; ++i) {
        if (ControlName(device, kind, i) == name) return i;
    }
    return -1;
}

// Null means that the kind has no table, and DispatchEvents ignores such events. Register can use
// the result unchecked because KindOfMode yields only the three kinds that have one.
v3d_CModIoInputDevEntry::Bindings* BindingsOf(v3d_CModIoInputDevEntry& entry, v3d_DrvInputKind kind) {
    switch (kind) {
        case v3d_DrvInputKind::Button: return &entry.buttons;
        case v3d_DrvInputKind::Motion: return &entry.motions;
        case v3d_DrvInputKind::Position: return &entry.positions;
        default: return nullptr;
    }
}

v3d_CUtilStr DeviceName(v3d_CDrvInputDev& device) {
    v3d_CUtilStr name;
    device.GetName(name);
    return name;
}

}  // namespace

v3d_CModIoInput::v3d_CModIoInput() = default;

v3d_CModIoInput::~v3d_CModIoInput() = default;

void v3d_CModIoInput::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    m_selection.mode = {};
    m_selection.device = {};
    m_selection.event = {};
    m_selection.command = {};

    v3d_CUtilStr ctxName, ctxInfo, configName, configInfo, listEntry;
    v3d_CUtilStr foundName, foundInfo, lostName, lostInfo, charName, charInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(ctxName, ctxInfo, "ctx", true, {});
    cfg.ExtractStr(configName, configInfo, "extconfig_actor", true, {});
    cfg.Require("extconfig_entry_driverlist", listEntry);
    cfg.ExtractStr(foundName, foundInfo, "found_target", true, {});
    cfg.Require("found_cmd", m_foundCmd);
    cfg.ExtractStr(lostName, lostInfo, "lost_target", true, {});
    cfg.Require("lost_cmd", m_lostCmd);
    cfg.ExtractStr(charName, charInfo, "char_target", true, {});
    cfg.Require("char_cmd", m_charCmd);
    // The only optional target: its name may stay empty, which turns the catch-all off. It is
    // looked up during updates instead of here, so the actor may be created after this one.
    cfg.ExtractStr(m_catchAllName, m_catchAllInfo, "unknown_input_actor", false, {});
    cfg.Finish();
    cfg.Register(m_entry);

    if (scope != nullptr) {
        // These are looked up once, so the named actors have to be in the scope before this set-up
        // runs.
        m_foundTarget = scope->FindActorReq(foundInfo, foundName.View());
        m_lostTarget = scope->FindActorReq(lostInfo, lostName.View());
        m_charTarget = scope->FindActorReq(charInfo, charName.View());
    }
    v3d_CFrmActor* ctxActor = v3d_FrmFindActorReq(scope, ctxInfo, ctxName.View());
    const v3d_CUtilPtr<v3d_CDrvCtx> ctx =
        FrmActorUtil_CallObj<v3d_CDrvCtx>(GetMsgHandler(), GetName(), ctxActor, this, v3d_DrvCtxObjCall.data());
    CreateDrivers(scope, configInfo, configName, listEntry, ctx.Get());
}

void v3d_CModIoInput::CreateDrivers(v3d_CFrmAdmin* scope, const v3d_CUtilStr& configInfo,
                                    const v3d_CUtilStr& configName, const v3d_CUtilStr& listEntry, v3d_CDrvCtx* ctx) {
    v3d_CUtilStr kind;
    // Without a context the kind stays empty, and the patterns are matched against empty text.
    if (ctx != nullptr) ctx->GetKind(kind);
    const v3d_CModIoDriverEnv drv(*this);
    const v3d_CModIoExtConfig ext(*this, scope, configInfo, configName);
    for (const v3d_CUtilQlmChunkPtr& chunk : ext.ChunkList(listEntry)) {
        v3d_CUtilStr pattern, patternInfo, type, typeInfo;
        v3d_CUtilQlmChunkPtr driverParam;
        v3d_CUtilQlmExtract read(drv.handler, chunk);
        read.ExtractStr(pattern, patternInfo, "ctx_pattern", true, {});
        read.ExtractStr(type, typeInfo, "type", true, {});
        read.Require("param", driverParam).Finish();
        // One list can serve several kinds of context: entries whose pattern does not fit are
        // passed over, and every fitting entry gets its driver, not just the first.
        if (!v3d_UtilWildcardMatch(drv.handler, patternInfo, pattern.View(), kind.View())) continue;
        v3d_CUtilPtr<v3d_CDrvInputMgr> driver = drv.Create<v3d_CDrvInputMgr>(typeInfo, type);
        // A driver that cannot be created is left out and the remaining entries are still tried.
        if (!driver) continue;
        driver->Init(drv.handler, typeInfo, drv.factory, drv.memStack, drv.storage, drv.resMgr, ctx, scope,
                     driverParam.Get());
        // The list order is also the order in which drivers are asked for new devices, and so it
        // affects the order of the device list.
        m_drivers.PushBack(driver.Get());
    }
}

v3d_CUtilStr v3d_CModIoInput::strCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModIoInput;
    static constexpr v3d_FrmValueRow<Self, v3d_CUtilStr> kRows[] = {
        {"get_next_result",
         [](Self& self, v3d_FrmCaller) {
             // Hands out the last enumeration one name per call, and an empty answer marks its
             // end. After "enum_dev" with two devices, the first two calls give their names and
             // the third gives an empty string.
             return self.m_results.IsEmpty() ? v3d_CUtilStr() : self.m_results.TakeFront();
         }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

void v3d_CModIoInput::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModIoInput;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"update", [](Self& self, v3d_FrmCaller) { self.Update(); }},
        {"enum_dev",
         [](Self& self, v3d_FrmCaller) {
             // A new enumeration replaces the old one, including names nobody has fetched yet.
             self.m_results.Clear();
             for (const v3d_CUtilPtr<v3d_CModIoInputDevEntry>& entry : self.m_devices) {
                 if (entry->device) self.m_results.PushBack(DeviceName(*entry->device));
             }
         }},
        {"register", [](Self& self, v3d_FrmCaller caller) { self.Register(caller.sender, false); }},
        {"register_soft", [](Self& self, v3d_FrmCaller caller) { self.Register(caller.sender, true); }},
        {"unregister", [](Self& self, v3d_FrmCaller) { self.Unregister(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

// Selected values stay until they are overwritten, so a client that binds several controls of one
// device has to send only what changes, such as "select_evt" and "select_cmd", before each
// "register".
void v3d_CModIoInput::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModIoInput;
    using Text = const v3d_CUtilStr&;
    // clang-format off
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"select_info",     [](Self& self, v3d_FrmCaller, Text v) { self.m_selection.info = v; }},
        {"select_dev",      [](Self& self, v3d_FrmCaller, Text v) { self.m_selection.device = v; }},
        {"select_mode",     [](Self& self, v3d_FrmCaller, Text v) { self.m_selection.mode = v; }},
        {"select_evt",      [](Self& self, v3d_FrmCaller, Text v) { self.m_selection.event = v; }},
        {"select_cmd",      [](Self& self, v3d_FrmCaller, Text v) { self.m_selection.command = v; }},
        {"enum_button_evt", [](Self& self, v3d_FrmCaller, Text v) { self.EnumEvents(v, v3d_DrvInputKind::Button); }},
        {"enum_motion_evt", [](Self& self, v3d_FrmCaller, Text v) { self.EnumEvents(v, v3d_DrvInputKind::Motion); }},
        {"enum_pos_evt",    [](Self& self, v3d_FrmCaller, Text v) { self.EnumEvents(v, v3d_DrvInputKind::Position); }},
    };
    // clang-format on
    if (v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) return;
    // The drivers name the command that reaches every device.
    if (cmd.View() == v3d_DrvInputUserFuncAllCmd) {
        // A device's command may drop devices; the copy keeps the walk valid.
        const v3d_CUtilPtrArrayBase<v3d_CModIoInputDevEntry> devices(m_devices);
        for (const v3d_CUtilPtr<v3d_CModIoInputDevEntry>& entry : devices) {
            if (entry->device) entry->device->UserFunc(param.View());
        }
    } else {
        v3d_CFrmActor::callStr(info, sender, cmd, param);
    }
}

// The character target found at set-up can be replaced here, while the command sent to it stays
// the configured one.
void v3d_CModIoInput::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModIoInput;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"select_target", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) { self.m_selection.target = target; }},
        {"set_char_target", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) { self.m_charTarget = target; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

// The order matters. The catch-all is sought first so that it can receive this round's events; new
// devices are announced before dispatch so that bindings made in answer already apply; and the
// pass for lost devices also updates each device before its events are read.
void v3d_CModIoInput::Update() {
    FindCatchAll();
    TakeNewDevices();
    DropLostDevices();
    // The count is read again on every turn and the entry is held locally, since a target's
    // command may lead back here and change the list.
    for (int i = 0; i < m_devices.GetCount(); ++i) {
        const v3d_CUtilPtr<v3d_CModIoInputDevEntry> entry = m_devices[i];
        DispatchEvents(*entry);
    }
}

void v3d_CModIoInput::FindCatchAll() {
    // The search is repeated on each update while no actor is held, and ends once one is found.
    if (m_catchAll || m_catchAllName.IsEmpty() || m_scope == nullptr) return;
    m_catchAll = m_scope->FindActorReq(m_catchAllInfo, m_catchAllName.View());
}

void v3d_CModIoInput::TakeNewDevices() {
    for (int d = 0; d < m_drivers.GetCount(); ++d) {
        const v3d_CUtilPtr<v3d_CDrvInputMgr> driver = m_drivers[d];
        // A driver may have several devices waiting; all of them are taken in the same update.
        while (v3d_CUtilPtr<v3d_CDrvInputDev> device = driver->NextDevice()) {
            v3d_CUtilPtr<v3d_CModIoInputDevEntry> entry = new v3d_CModIoInputDevEntry;
            // Kept as a copy taken on arrival; this is the name that FindDevice compares.
            entry->name = DeviceName(*device);
            entry->device = device;
            // Listed before it is announced, because the found target may register controls at
            // once and Register looks only at listed devices.
            m_devices.PushBack(entry.Get());
            Announce(*entry);
        }
    }
}

// Reports the device and each of its controls by name, which are the names "select_evt" expects,
// and then passes the device to the found target.
void v3d_CModIoInput::Announce(v3d_CModIoInputDevEntry& entry) {
    v3d_CDrvInputDev& device = *entry.device;
    ReportInfo(kModIoInputDevFound, entry.name);
    const struct {
        v3d_DrvInputKind kind;
        const v3d_UtilMsgDef& def;
    } kinds[] = {
        {v3d_DrvInputKind::Motion, kModIoInputDevFoundMotion},
        {v3d_DrvInputKind::Position, kModIoInputDevFoundPos},
        {v3d_DrvInputKind::Button, kModIoInputDevFoundButton},
    };
    for (const auto& k : kinds) {
        const int count = ControlCount(device, k.kind);
        for (int i = 0; i < count; ++i) ReportInfo(k.def, entry.name, ControlName(device, k.kind, i));
    }
    const v3d_CFrmActorHold target(m_foundTarget.Get());
    if (target && !m_foundCmd.IsEmpty()) target->callObj(GetName(), this, m_foundCmd, entry.device.Get());
}

void v3d_CModIoInput::DropLostDevices() {
    for (int i = 0; i < m_devices.GetCount();) {
        const v3d_CUtilPtr<v3d_CModIoInputDevEntry> entry = m_devices[i];
        const v3d_CUtilPtr<v3d_CDrvInputDev> device = entry->device;
        // Every device is updated here, lost or not, before it is asked whether it is lost.
        if (device) device->Update();
        if (!device || !device->IsLost()) {
            ++i;
            continue;
        }
        ReportInfo(kModIoInputDevLost, entry->name);
        if (const v3d_CFrmActorHold target(m_lostTarget.Get()); target && !m_lostCmd.IsEmpty()) {
            target->callObj(GetName(), this, m_lostCmd, device.Get());
        }
        // The position is looked up again because the lost target's command may have changed the
        // list since i was read.
        const int at = m_devices.Find(entry.Get());
        if (at >= 0) m_devices.RemoveAt(at);
        // After a removal the next device has moved into the freed place, so the index must not
        // advance: with A, B, C and B lost at 1, C is now at 1 and is checked next. Only when the
        // entry was already gone does the walk step on.
        i = at >= 0 ? at : i + 1;
        ReleaseControls(*entry);
    }
}

void v3d_CModIoInput::ReleaseControls(const v3d_CModIoInputDevEntry& entry) {
    // The entry is no longer listed: what its targets register or unregister meanwhile leaves it be.
    const v3d_CModIoInputDevEntry::Bindings& buttons = entry.buttons;
    // Motions are left out because a movement has no held value to return to rest; positions and
    // buttons could otherwise stay at their last value for good.
    const v3d_CModIoInputDevEntry::Bindings& positions = entry.positions;
    for (int i = 0; i < positions.GetCount(); ++i) {
        const v3d_CModIoInputTarget& binding = positions[i].value;
        const v3d_CFrmActorHold target(binding.target.Get());
        if (target) target->callFloat(GetName(), this, binding.command, 0.0f);
    }
    for (int i = 0; i < buttons.GetCount(); ++i) {
        const v3d_CModIoInputTarget& binding = buttons[i].value;
        const v3d_CFrmActorHold target(binding.target.Get());
        // A trigger is told only of presses, so it has nothing to release.
        if (target && !binding.trigger) target->callInt(GetName(), this, binding.command, 0);
    }
}

void v3d_CModIoInput::DispatchEvents(v3d_CModIoInputDevEntry& entry) {
    const v3d_CUtilPtr<v3d_CDrvInputDev> device = entry.device;
    if (!device) return;
    v3d_CDrvInputEvt evt;
    // Empties the device's queue, so several events of one control within an update all arrive, in
    // the order the device gives them.
    while (device->NextEvt(evt)) {
        if (evt.kind == v3d_DrvInputKind::Char) {
            const v3d_CFrmActorHold target(m_charTarget.Get());
            // Characters bypass the bindings; the event's state is passed on as the command's
            // number.
            if (target && !m_charCmd.IsEmpty()) target->callInt(GetName(), this, m_charCmd, evt.state);
        } else if (const v3d_CModIoInputDevEntry::Bindings* bindings = BindingsOf(entry, evt.kind)) {
            Dispatch(*device, *bindings, evt);
        }
    }
}

void v3d_CModIoInput::Dispatch(v3d_CDrvInputDev& device, const v3d_CModIoInputDevEntry::Bindings& bindings,
                               const v3d_CDrvInputEvt& evt) {
    // A control can have several bindings, and all of them get the event. The catch-all hears only
    // of controls without any binding; one whose target no longer exists still counts as a binding
    // here.
    const auto range = bindings.EqualRange(evt.index);
    if (range.empty()) {
        const v3d_CFrmActorHold catchAll(m_catchAll.Get());
        if (!catchAll) return;
        const v3d_CUtilStr name = ComposedName(device, evt);
        if (evt.kind == v3d_DrvInputKind::Button) {
            catchAll->callInt(GetName(), this, name, evt.state);
        } else {
            catchAll->callFloat(GetName(), this, name, evt.value);
        }
        return;
    }
    // Copied before the first call because a command may register or unregister and so change the
    // table the range points into. The event therefore still goes to every binding that existed
    // when it arrived.
    std::vector<v3d_CModIoInputTarget> calls;
    calls.reserve(range.size());
    for (const auto& binding : range) calls.push_back(binding.value);
    for (const v3d_CModIoInputTarget& binding : calls) {
        const v3d_CFrmActorHold target(binding.target.Get());
        if (!target) continue;
        // For a press and a release with states 1 and 0, a "button" binding receives its command
        // twice, with 1 and then 0, while a "trigger" binding receives it once, without a number,
        // on the press. Motions and positions pass their float value.
        if (evt.kind != v3d_DrvInputKind::Button) {
            target->callFloat(GetName(), this, binding.command, evt.value);
        } else if (!binding.trigger) {
            target->callInt(GetName(), this, binding.command, evt.state);
        } else if (evt.state != 0) {
            target->call(GetName(), this, binding.command);
        }
    }
}

v3d_CUtilStr v3d_CModIoInput::ComposedName(v3d_CDrvInputDev& device, const v3d_CDrvInputEvt& evt) {
    const v3d_CUtilStr deviceName = DeviceName(device);
    // Every device other than these two is called "Pad", so the catch-all needs no device names:
    // "Space" on the keyboard becomes "Keyboard Space", and "Start" on any controller becomes "Pad
    // Start". The pointer may refer to the text of deviceName, which therefore has to live until
    // the name is built.
    const char* kind = deviceName == "Keyboard" || deviceName == "Mouse" ? deviceName.GetChars() : "Pad";
    v3d_CUtilStr name = v3d_CUtilStr(kind) + " " + ControlName(device, evt.kind, evt.index);
    if (name.GetLength() > kComposedNameLimit) name = v3d_CUtilStr(name.View().substr(0, kComposedNameLimit));
    return name;
}

// With equal names the device that comes first in the list is the one found.
v3d_CModIoInputDevEntry* v3d_CModIoInput::FindDevice(const v3d_CUtilStr& name) const {
    for (const v3d_CUtilPtr<v3d_CModIoInputDevEntry>& entry : m_devices) {
        if (entry->name == name) return entry.Get();
    }
    return nullptr;
}

// Checks the selection step by step and binds only when device, mode and event are all known. The
// soft form changes just one thing: an unknown device is reported as information instead of an
// error, which suits devices that may not be plugged in.
void v3d_CModIoInput::Register(v3d_CFrmActor* sender, bool soft) {
    const Selection& s = m_selection;
    // Messages name the selected info or, when none was selected, the sending actor.
    const v3d_CUtilStr info = s.info.IsEmpty() ? v3d_FrmGetActorName(sender) : s.info;
    v3d_CFrmActor* target = s.target.Get();
    if (target == nullptr) return;
    const v3d_CUtilPtr<v3d_CModIoInputDevEntry> entry = FindDevice(s.device);
    if (!entry) {
        const v3d_CUtilMsg msg(kModIoInputUnknownDevice, info, s.device);
        return soft ? ReportInfo(msg) : ReportError(msg);
    }
    if (!entry->device) return;
    v3d_DrvInputKind kind = v3d_DrvInputKind::Button;
    if (!KindOfMode(s.mode, kind)) return ReportError(kModIoInputUnknownMode, info, s.mode);
    const int index = FindControl(*entry->device, kind, s.event);
    if (index < 0) return ReportError(kModIoInputUnknownEvt, info, s.device, s.mode, s.event);
    // Tested after the names, so a wrong mode or event is reported even when there is no command
    // to bind.
    if (s.command.IsEmpty()) return;

    // Copied because s refers to the live selection, which the target may change while it handles
    // the command below.
    const v3d_CUtilStr command = s.command;
    BindingsOf(*entry, kind)->Insert(index, v3d_CModIoInputTarget{s.mode == "trigger", target, command});
    const v3d_CFrmActorHold held(target);
    // Starts the target from the resting value, the same one it receives when the device is lost.
    // Motions and triggers have no such value and hear nothing until an event arrives.
    if (s.mode == "button") held->callInt(GetName(), this, command, 0);
    if (s.mode == "position") held->callFloat(GetName(), this, command, 0.0f);
}

// Removes the selected target's bindings from all devices, whatever device or mode is selected,
// and with them the bindings whose target no longer exists. Without a selected target only the
// latter go.
void v3d_CModIoInput::Unregister() {
    struct Reset {
        v3d_CUtilEye<v3d_CFrmActor> target;
        v3d_CUtilStr command;
        bool position;
    };
    // The targets hear of it only once every table is consistent again: they may register anew.
    std::vector<Reset> resets;
    v3d_CFrmActor* selected = m_selection.target.Get();
    for (const v3d_CUtilPtr<v3d_CModIoInputDevEntry>& entry : m_devices) {
        for (v3d_CModIoInputDevEntry::Bindings* table : {&entry->motions, &entry->positions, &entry->buttons}) {
            // Walks backwards because a removal shifts the later entries down: removing 2 of 0 to
            // 3 moves the old 3 to 2, which has been checked already, and the walk goes on at 1.
            for (int i = table->GetCount() - 1; i >= 0; --i) {
                const v3d_CModIoInputTarget& binding = (*table)[i].value;
                v3d_CFrmActor* target = binding.target.Get();
                if (target != nullptr && target != selected) continue;
                // Noted before the removal below, since binding refers to the table's own element.
                if (target != nullptr && table == &entry->positions) resets.push_back({target, binding.command, true});
                if (target != nullptr && table == &entry->buttons && !binding.trigger) {
                    resets.push_back({target, binding.command, false});
                }
                table->RemoveAt(i);
            }
        }
    }
    for (const Reset& reset : resets) {
        // Checked once more, as an earlier reset command may have ended this target.
        const v3d_CFrmActorHold target(reset.target.Get());
        if (!target) continue;
        if (reset.position) {
            target->callFloat(GetName(), this, reset.command, 0.0f);
        } else {
            target->callInt(GetName(), this, reset.command, 0);
        }
    }
}

void v3d_CModIoInput::EnumEvents(const v3d_CUtilStr& deviceName, v3d_DrvInputKind kind) {
    // Cleared before the device is looked up, so an unknown name gives an empty list and not the
    // names of the previous enumeration.
    m_results.Clear();
    v3d_CModIoInputDevEntry* entry = FindDevice(deviceName);
    if (entry == nullptr || !entry->device) return;
    const int count = ControlCount(*entry->device, kind);
    for (int i = 0; i < count; ++i) m_results.PushBack(ControlName(*entry->device, kind, i));
}
