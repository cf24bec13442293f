/// The inform switch ("mod_engobj.oninformswitch") and its delegate ("mod_engobj.oninformswitch_del").
///
///     type "mod_engobj.oninformswitch"
///     param { name "sw" deleg_name "sw_target" target "day"
///             entries { cmd "to_day" target "day" } { cmd "to_night" target "night" } }
///
/// An inform target that passes the informed actor it was handed on to a target of its own. A plain
/// `call` of a command of "entries" switches to the mapped target: while there is an informed actor,
/// the old target gets "assign_inform" with null and the new one "assign_inform" with the informed
/// actor (switching to the current target hands it over anew). "assign_inform" and "set_inform"
/// received are forwarded to the current target. The current target is the target of the owned
/// delegate, registered under "deleg_name"; it reports calls forwarded without target.
///
/// Ownership: the switch holds the only counted reference to its delegate; targets and the informed
/// actor are watched. Missing keys and names are reported at set-up and leave empty values; a command
/// named twice keeps its last target. Not set active: it has no step.
#pragma once

#include <map>
#include <string>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/deleg.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CModEngObjOnInformSwitchDel final : public v3d_CFrmDeleg {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
};

class v3d_CModEngObjOnInformSwitch final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

    v3d_CModEngObjOnInformSwitchDel* GetDeleg() const noexcept { return m_deleg.Get(); }
    v3d_CFrmActor* GetTarget() const noexcept { return m_deleg ? m_deleg->GetTarget() : nullptr; }
    v3d_CFrmActor* GetInform() const noexcept { return m_inform.Get(); }

private:
    void SetTarget(v3d_CFrmActor* target);
    /// Keeps the informed actor and hands it on to the target under the same command.
    void Inform(const char* cmd, v3d_CFrmActor* inform);

    v3d_CFrmAdminEntry m_entry;
    v3d_CFrmAdminEntry m_delegEntry;
    v3d_CUtilPtr<v3d_CModEngObjOnInformSwitchDel> m_deleg;
    v3d_CUtilEye<v3d_CFrmActor> m_inform;
    /// In byte order of the command names, as stored.
    std::map<std::string, v3d_CUtilEye<v3d_CFrmActor>> m_entries;
};
