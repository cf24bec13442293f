/// The switch ("mod_core.switch"): an on/off value that sends one of two commands to its target when
/// the value is set or refreshed.
///
///     type "mod_core.switch"
///     param { name "light" target "lamp" cmd_on "glow" cmd_off "dim" value 0 }
///
/// Commands: "set_value_on" and "set_value_off" send only on a change; "toggle_value",
/// "set_value_on_refresh", "set_value_off_refresh" and "refresh" always send; `intCall` "get_value"
/// answers 1 for on. Nothing is sent at set-up, nor for an empty command. The target is resolved
/// once, at set-up (a missing one is reported by the scope); after it has died nothing is sent.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/str.h"

class v3d_CModCoreSwitch final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// "Value=on." or "Value=off.", then the target's name and both commands, quoted.
    void DumpInfo(v3d_FrmLines& lines) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    /// The name registration, the target, the off and on commands and the value.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    bool IsOn() const noexcept { return m_on; }

private:
    /// Stores the value and sends its command; unless always, only when the value changes.
    void Set(bool on, bool always);
    void SendCurrent();

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilStr m_offCmd;
    v3d_CUtilStr m_onCmd;
    bool m_on = false;
};
