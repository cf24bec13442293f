#include "mod/core/on_action.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/core/target.h"

void v3d_CModCoreOnAction::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    bool activateNow = true;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name(false).ExtractStr(m_targetName, m_targetInfo, "target", true, {});
    cfg.Require("cmd", m_cmd).Get("activate_now", activateNow, true).Get("supply_delta_time", m_supplyDeltaTime, false);
    cfg.Finish();
    cfg.Register(m_entry);
    if (activateNow) SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModCoreOnAction::Action(float frameTime) {
    if (!m_target) m_target = v3d_FrmFindActorReq(m_scope.Get(), m_targetInfo, m_targetName);
    const v3d_CFrmActorHold target(m_target.Get());
    if (!target) return;
    const v3d_CUtilStr info = m_targetInfo;
    const v3d_CUtilStr cmd = m_cmd;
    if (m_supplyDeltaTime) {
        target->callFloat(info, this, cmd, frameTime);
    } else {
        target->call(info, this, cmd);
    }
}

int v3d_CModCoreOnAction::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModCoreOnAction;
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"is_active", [](Self& self, v3d_FrmCaller) { return self.IsActive() ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

void v3d_CModCoreOnAction::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModCoreOnAction;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"activate", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Active); }},
        {"deactivate", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Deactive); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModCoreOnAction::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    // The registration follows the scope, so that a loaded actor is found under its name again.
    v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_targetInfo, m_targetName, m_target, m_cmd, m_supplyDeltaTime);
}
