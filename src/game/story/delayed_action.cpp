/*
 * Restarts an animation mode and has the event manager send a command when the mode is due to
 * arrive. InitActor resolves the actors and reads the phases, "activate" reaches Activate through
 * the command table, and the event manager does the waiting, so nothing here is updated per frame.
 */
#include "game/story/delayed_action.h"

#include "eng/interf/eng_mode.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/evt_mgr.h"
#include "mod/engbase/pos_base.h"

zt_CModDelayedAction::zt_CModDelayedAction() = default;
zt_CModDelayedAction::~zt_CModDelayedAction() = default;

void zt_CModDelayedAction::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr evtMgr, evtMgrInfo, modeActor, modeInfo, target, targetInfo;
    cfg.ExtractStr(evtMgr, evtMgrInfo, "evtmgr", true, {});
    m_evtMgr = FrmActorUtil_CallObj<v3d_CFrmEvtMgr>(
        cfg.GetMsgHandler(), evtMgrInfo, v3d_FrmFindActorReq(scope, evtMgrInfo, evtMgr), this, "get_evtmgrobj");
    cfg.ExtractStr(modeActor, modeInfo, "mode_actor", true, {});
    m_mode = v3d_ModEngUtilGetModeObj(modeInfo, this, v3d_FrmFindActorReq(scope, modeInfo, modeActor));
    cfg.Require("cmd", m_cmd, v3d_CUtilStr())
        .Get("param", m_param, v3d_CUtilStr())
        .Get("start_phase", m_startPhase, 0.0f)
        .Get("target_phase", m_targetPhase, 1.0f);
    cfg.ExtractStr(target, targetInfo, "targets", true, {});
    m_target = v3d_FrmFindActorReq(scope, targetInfo, target);
    cfg.Name().Finish();
    // Registered last, when the references and phases are already in place.
    cfg.Register(m_entry);
}

void zt_CModDelayedAction::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<zt_CModDelayedAction> kRows[] = {
        {"activate", [](zt_CModDelayedAction& self, v3d_FrmCaller) { self.Activate(); }},
    };
    // Commands that are not in the table go on to the base class.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void zt_CModDelayedAction::Activate() {
    if (m_mode == nullptr || m_evtMgr == nullptr) return;
    // The order matters: the duration depends on where the mode stands and where it is going, so
    // it is read only after the jump and the new target.
    m_mode->JumpPhase(m_startPhase);
    m_mode->MarkJump();
    m_mode->SetTarget(m_targetPhase);
    const float duration = m_mode->GetDuration();
    // A duration that is not a number would never come due: it counts as none.
    m_evtMgr->InsertEvent(duration > 0.0f ? duration : 0.0f, m_target.Get(), GetName(), this, m_cmd);
}
