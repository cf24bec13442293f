/*
 * Pulls a target actor towards an aim actor by relative motions, smoothing in two stages.
 * InitActor resolves both names and starts with no remaining offset; the command slots later swap
 * actors, times and activity. Action asks both actors for their total transformations, blends the
 * stored offset towards the measured gap, sends a share of it to the target and keeps what is left
 * in m_rest. That offset links one step to the next, so it is part of the stored state.
 */
#include "mod/entity/follow_transf.h"

#include "eng/interf/transf_interpolate.h"
#include "frm/actor/cmd_table.h"

namespace {

/// The share of the remaining offset that one step of dt covers.
float StepFraction(float dt, float time) {
    // Time 0.5 with dt 0.1 gives 0.1 / 0.25 = 0.4, and a dt of 0.25 or more gives 1. The
    // comparison also keeps a zero time away from the division.
    const float half = 0.5f * time;
    return half > dt ? dt / half : 1.0f;
}

}  // namespace

void v3d_CModEntityFollowTransf::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    const v3d_CModEntityActorName aim = v3d_ModEntityReadActorName(cfg, "aim_name", true);
    const v3d_CModEntityActorName target = v3d_ModEntityReadActorName(cfg, "target_name", true);
    bool activateNow = true;
    cfg.Require("transl_time", m_translTime, 0.0f)
        .Require("quat_time", m_quatTime, 0.0f)
        .Get("activate_now", activateNow, true)
        .Finish();
    Register(cfg);
    // A look-up that fails leaves null here, which Action answers by doing nothing until a command
    // supplies an actor.
    m_target = target.Find(scope);
    m_aim = aim.Find(scope);
    m_rest = v3d_FrmTranslQuatf::Identity();
    if (activateNow) SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModEntityFollowTransf::Action(float frameTime) {
    v3d_CFrmActor* target = m_target.Get();
    v3d_CFrmActor* aim = m_aim.Get();
    // Leaves before m_rest is touched, so the offset waits unchanged while either actor is
    // missing.
    if (target == nullptr || aim == nullptr) return;
    const v3d_FrmTranslQuatf tt = v3d_ModEntityGetTotalTransf(target, GetName(), this);
    const v3d_FrmTranslQuatf ta = v3d_ModEntityGetTotalTransf(aim, GetName(), this);
    const v3d_FrmTranslQuatf goal = (!ta.q.IsZero() && !tt.q.IsZero()) ? tt.InvConcat(ta) : m_rest;

    // Without rotation, a gap of 10, an empty m_rest and ft = 0.4 make m_rest 4; 1.6 of it is sent
    // and 2.4 stays for later steps.
    const float ft = StepFraction(frameTime, m_translTime);
    m_rest.t = m_rest.t + (goal.t - m_rest.t) * ft;
    const float fq = StepFraction(frameTime, m_quatTime);
    m_rest.q = v3d_EngTransfInterpolate(m_rest.q, goal.q, fq);
    const v3d_FrmTranslQuatf motion{m_rest.t * ft, v3d_EngTransfInterpolate(v3d_FrmQuatf::Identity(), m_rest.q, fq)};

    // The reference is read again because the two queries above ran other actors' code; Send drops
    // a null target.
    Send(m_target.Get(), "add_motion", motion);
    // The unsent part is expressed in the frame the target has after the motion, because the next
    // step measures its gap in that frame. Subtracting the parts would go wrong as soon as the
    // motion turns.
    m_rest = motion.InvConcat(m_rest);
}

int v3d_CModEntityFollowTransf::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityFollowTransf;
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"is_active", [](Self& self, v3d_FrmCaller) { return self.IsActive() ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

void v3d_CModEntityFollowTransf::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityFollowTransf;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"activate", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Active); }},
        {"deactivate", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Deactive); }},
        {"stop", [](Self& self, v3d_FrmCaller) { self.m_rest = v3d_FrmTranslQuatf::Identity(); }},
        {"set_target_none", [](Self& self, v3d_FrmCaller) { self.m_target = nullptr; }},
        {"set_aim_none", [](Self& self, v3d_FrmCaller) { self.m_aim = nullptr; }},
        {"set_transl_time_zero", [](Self& self, v3d_FrmCaller) { self.m_translTime = 0; }},
        {"set_quat_time_zero", [](Self& self, v3d_FrmCaller) { self.m_quatTime = 0; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEntityFollowTransf::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = v3d_CModEntityFollowTransf;
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"set_transl_time", [](Self& self, v3d_FrmCaller, float time) { self.m_translTime = time; }},
        {"set_quat_time", [](Self& self, v3d_FrmCaller, float time) { self.m_quatTime = time; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void v3d_CModEntityFollowTransf::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEntityFollowTransf;
    // Swapping an actor leaves m_rest alone, so the old offset blends into the new gap; "stop"
    // discards it.
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_aim", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* aim) { self.m_aim = aim; }},
        {"set_target", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) { self.m_target = target; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModEntityFollowTransf::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeShape(ctx, info);
    v3d_CompSer(ctx, GetName(), m_aim, m_target, m_translTime, m_quatTime, m_rest);
}
