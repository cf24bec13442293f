/*
 * Sums how far one observed actor travels and turns, and fires one of two signals at the end of
 * each period. Action() adds the time, has Measure() update the sums and then has Decide() compare
 * and clear them, so the step that ends a period counts towards it. Arm() clears the sums too,
 * which gives a new listener a full period.
 */
#include "mod/entity/detect_motion.h"
#include "frm/actor/cmd_table.h"

#include <cmath>

void v3d_CModEntityDetectMotion::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    const v3d_CModEntityActorName evtMgr = v3d_ModEntityReadActorName(cfg, "evtmgr", true);
    const v3d_CModEntityActorName observe = v3d_ModEntityReadActorName(cfg, "observe", true);
    cfg.Require("check_period", m_checkPeriod, 0.0f)
        .Require("check_move", m_checkMove, 0.0f)
        .Require("check_rot", m_checkRot, 0.0f)
        .Finish();
    m_evtMgr = FetchObj<v3d_CFrmEvtMgr>(evtMgr.info, evtMgr.Find(scope), "get_evtmgrobj");
    Register(cfg);
    m_observed = observe.Find(scope);
    SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModEntityDetectMotion::Action(float frameTime) {
    m_elapsed += frameTime;
    Measure();
    if (m_elapsed >= m_checkPeriod) Decide();
}

void v3d_CModEntityDetectMotion::Measure() {
    v3d_CFrmActor* observed = m_observed.Get();
    // The time still runs without an observed actor, so with thresholds above 0 the detector goes
    // on to report rest.
    if (observed == nullptr) return;
    const v3d_FrmTranslQuatf cur = v3d_ModEntityGetTotalTransf(observed, GetName(), this);
    // This is path length, not displacement: 0.1 out and 0.1 back add 0.2.
    m_moved += (cur.t - m_last.t).GetLength();
    v3d_FrmQuatf step = m_last.q.GetInverse() * cur.q;
    // A non-finite step would spoil the sum for the whole period; the identity adds 0.
    if (!step.IsFinite()) step = v3d_FrmQuatf::Identity();
    m_last = cur;
    // A quarter turn in one step adds 1, a turn of 0.1 radians about 0.05.
    if (step.w > 0) m_rotated += step.GetVector().GetLength() / step.w;
}

void v3d_CModEntityDetectMotion::Decide() {
    // Reaching a threshold is enough, so a threshold of 0 makes each decision a move.
    if (m_moved >= m_checkMove || m_rotated >= m_checkRot) {
        m_move.Fire();
    } else {
        m_rest.Fire();
    }
    m_elapsed = m_moved = m_rotated = 0;
}

void v3d_CModEntityDetectMotion::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEntityDetectMotion;
    using Text = const v3d_CUtilStr&;
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"init_evt_rest", [](Self& self, v3d_FrmCaller c, Text evt) { self.Arm(self.m_rest, c.sender, evt); }},
        {"init_evt_move", [](Self& self, v3d_FrmCaller c, Text evt) { self.Arm(self.m_move, c.sender, evt); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModEntityDetectMotion::Arm(v3d_CFrmEvtSig& sig, v3d_CFrmActor* receiver, const v3d_CUtilStr& cmd) {
    m_elapsed = m_moved = m_rotated = 0;
    if (m_evtMgr) m_evtMgr->RegisterSig(sig, receiver, GetName(), this, cmd);
}

void v3d_CModEntityDetectMotion::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeShape(ctx, info);
    v3d_CompSer(ctx, GetName(), m_evtMgr, m_checkPeriod, m_checkMove, m_checkRot, m_last, m_observed, m_elapsed,
                m_moved, m_rotated, m_rest, m_move);
}
