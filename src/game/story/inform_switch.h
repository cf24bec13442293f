/// The game's inform switch ("mod_engobj_zantor.oninformswitch") and its delegate
/// ("mod_engobj_zantor.oninformswitch_del"): one of several value sources is the current target, and
/// the consumer (the inform actor) is fed by it.
///
///     type "mod_engobj_zantor.oninformswitch"
///     param { name "camswitch"  deleg_name "camswitch_target"  target "cam_a" }
///
/// The delegate, registered under "deleg_name", passes everything to the current target. When the
/// target changes while a consumer is set, the old target gets `callActor` "assign_inform" with null
/// and the new one "assign_inform" with the consumer (switching to the current target hands it over
/// anew). Commands: `callStr` "switchto_camera" with an actor name of the scope (a missing name is
/// reported and leaves no target); `call` "$switchto_camera|<name>" the same (another command in that
/// form does nothing); `call` of a name in the switch table; `callActor` "set_target", and
/// "assign_inform" and "set_inform", which set the consumer and pass the command to the current target;
/// `actorCall` "get_target". The switch table is filled only from a stored state. After a stored state
/// is read, the scope is the one its own name entry was restored into.
#pragma once

#include <map>
#include <string>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/deleg.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class zt_CModEngObjOnInformSwitchDel final : public v3d_CFrmDeleg {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
};

class zt_CModEngObjOnInformSwitch final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

    zt_CModEngObjOnInformSwitchDel* GetDeleg() const noexcept { return m_deleg.Get(); }
    v3d_CFrmActor* GetTarget() const noexcept { return m_deleg ? m_deleg->GetTarget() : nullptr; }
    v3d_CFrmActor* GetInform() const noexcept { return m_inform.Get(); }

    void SwitchTo(v3d_CFrmActor* target);
    /// Switches to the actor of that name in the scope (reported when missing).
    void SwitchToNamed(const v3d_CUtilStr& info, std::string_view name);

private:
    void SetInform(v3d_CFrmActor* inform, const char* command);

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CFrmAdminEntry m_delegEntry;
    v3d_CUtilPtr<zt_CModEngObjOnInformSwitchDel> m_deleg;
    v3d_CUtilEye<v3d_CFrmActor> m_inform;
    /// In byte order of the names, as stored.
    std::map<std::string, v3d_CUtilEye<v3d_CFrmActor>> m_table;
};
