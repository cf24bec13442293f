/// The per-step sender ("mod_core.onaction"): sends its command to its target on every `Action`,
/// as `call`, or as `callFloat` with the frame time.
///
///     type "mod_core.onaction"
///     param { name "spin" target "wheel" cmd "turn" supply_delta_time 1 activate_now 0 }
///
/// It does not look at its own state when stepped: its owner steps it only while it is active, which
/// "activate_now" (default 1) and the commands "activate" and "deactivate" control; "is_active"
/// answers 1 while it is. The target is looked up at the first step and again at every step while
/// it is missing, each failed look-up reported by the scope. The name is optional.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CModCoreOnAction final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    /// The scope, the name registration, the target's position, name and eye, the command and the
    /// delta-time flag.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_targetInfo;
    v3d_CUtilStr m_targetName;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilStr m_cmd;
    bool m_supplyDeltaTime = false;
};
