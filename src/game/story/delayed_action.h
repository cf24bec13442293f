/// `zt_CModDelayedAction` ("mod_engobj_zantor.delayed_action"): on "activate", runs an animation mode
/// from a start phase towards a target phase and sends a command to a target once the mode will have
/// arrived, through an event manager.
///
///     type "mod_engobj_zantor.delayed_action"
///     param { name "door_delay"  evtmgr "events"  mode_actor "door_mode"  cmd "open"  targets "door"
///             start_phase 0.0  target_phase 1.0 }
///
/// Each "activate" jumps the mode to the start phase (without interpolation), sets its target and
/// schedules `call` of "cmd" to the target after the mode's duration (at once for a duration of 0 or
/// below); events still pending fire as well. Without its mode or event manager (a failed look-up at
/// set-up, reported then) "activate" does nothing. "param" is kept and has no effect.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CEngMode;
class v3d_CFrmEvtMgr;

class zt_CModDelayedAction final : public v3d_CFrmActor {
public:
    zt_CModDelayedAction();
    ~zt_CModDelayedAction() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

    void Activate();

private:
    v3d_CUtilPtr<v3d_CFrmEvtMgr> m_evtMgr;
    v3d_CUtilPtr<v3d_CEngMode> m_mode;
    v3d_FrmActorPtr m_target;
    v3d_CUtilStr m_cmd;
    v3d_CUtilStr m_param;
    v3d_CFrmAdminEntry m_entry;
    float m_startPhase = 0.0f;
    float m_targetPhase = 1.0f;
};
