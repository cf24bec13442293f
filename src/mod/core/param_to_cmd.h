/// The parameter-to-command converter ("mod_core.paramtocmd"): `callStr` "convert" sends the string
/// it receives as the name of a `call` to its target.
///
///     type "mod_core.paramtocmd"  param { name "menu_cmds" target "menu" }
///
/// An empty string sends nothing. The target is resolved once, at set-up (a missing one is reported
/// by the scope); after it has died nothing is sent.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

class v3d_CModCoreParamToCmd final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// "Target='name'.", empty quotes without a target.
    void DumpInfo(v3d_FrmLines& lines) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    /// The scope, the name registration and the target.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
};
