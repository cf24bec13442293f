/// The input configuration ("mod_io.inputcfg"): reads a table of input bindings once, at set-up, and
/// registers the matching rows at the input actor for every device that actor announces to it.
///
///     own chunk: name "inputcfg" input "input" target "converter" extconfig_actor "config"
///                extconfig_entry_mapping "mapping"
///     mapping:   button "Keyboard" "Escape" "Escape"
///                position "*XBOX 360 For Windows*" "X Axis" "ctrl_left_stick_x" ...
///
/// Each field of the mapping is a row: its name is the mode ("button", "trigger", "motion" or
/// "position") and its three strings are a device pattern (a wildcard expression), the event's name
/// and the command that the one configured target receives. A field without exactly three strings is
/// thrown as "mod/io/mod_io_inputcfg.wrong_syntax", with or without a handler, and ends the set-up; a
/// field of another name is reported under the same key and kept with an empty mode, which the input
/// actor then refuses.
///
/// `callObj` "configure_dev" with a device: every row whose pattern matches the device's name is logged
/// and registered through the input actor's selection commands and "register_soft", in row order; a
/// device found again is bound again. The actor records nothing of what it registered and never
/// unregisters. The input actor and the target are watched, so one may be a delegate or dispatcher
/// made before the other. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/base/str.h"
#include "util/cont/array.h"

// A malformed row and a row of another name share one key; the texts tell them apart.
inline constexpr v3d_UtilMsgDef kModIoInputCfgWrongSyntax{
    "mod/io/mod_io_inputcfg.wrong_syntax",
    "[0:]Field \"[1]\" must be \"button|motion|position|trigger <device> <event> <command>\""};
inline constexpr v3d_UtilMsgDef kModIoInputCfgUnexpectedField{
    "mod/io/mod_io_inputcfg.wrong_syntax",
    "[0:]Unexpected field name \"[1]\" in Input configuration. Must be \"button\", \"motion\", \"trigger\" or "
    "\"position\"."};
inline constexpr v3d_UtilMsgDef kModIoInputCfgBind{
    "mod/io/mod_io_inputcfg.bind", "Input device \"[0]\": Binding mode \"[1]\" event \"[2]\" to command \"[3]\"."};

/// One row of the table.
struct v3d_CModIoInputCfgEntry {
    /// Where the row was written, for reports about it.
    v3d_CUtilStr info;
    v3d_CUtilStr devicePattern;
    /// Empty for a row of an unexpected field name.
    v3d_CUtilStr mode;
    v3d_CUtilStr event;
    v3d_CUtilStr command;
};

class v3d_CModIoInputCfg final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    const v3d_CUtilArray<v3d_CModIoInputCfgEntry>& GetRows() const noexcept { return m_rows; }

private:
    void ReadRows(v3d_CUtilQlmChunk* mapping);
    void ConfigureDevice(v3d_CCompObj* object);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_input;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilArray<v3d_CModIoInputCfgEntry> m_rows;
};
