/*
 * Turns a target actor into small motion requests for a physics actor, one per step. Commands and
 * set-up merely store the target and two flags; Action does the work, from the target's position
 * as seen by the character, where y is forwards and x is sideways. It also compares the arrived
 * state with that of the step before, so that the notify target hears changes and not every step.
 */
#include "mod/entity/walk_goto.h"
#include "frm/actor/cmd_table.h"

#include <algorithm>
#include <cmath>

void v3d_CModEntityWalkGoto::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    const v3d_CModEntityActorName phys = v3d_ModEntityReadActorName(cfg, "phys_actor", true);
    cfg.Require("max_vel", m_maxVel, 0.0f)
        .Require("max_spin", m_maxSpin, 0.0f)
        .Require("walk_opening", m_walkOpening, 1.0f)
        .Require("aim_dist", m_aimDist, 0.0f);
    const v3d_CModEntityActorName moveTo = v3d_ModEntityReadActorName(cfg, "move_to", false);
    const v3d_CModEntityActorName notify = v3d_ModEntityReadActorName(cfg, "notify_target", true);
    cfg.Require("notify_cmd_arrived_on", m_cmdArrivedOn).Require("notify_cmd_arrived_off", m_cmdArrivedOff).Finish();
    Register(cfg);
    m_physActor = phys.Find(scope);
    // Without a first target nothing is steered, and Action returns early until a command names
    // one.
    if (v3d_CFrmActor* first = moveTo.Find(scope)) Steer(first, true);
    m_notifyTarget = notify.Find(scope);
    SetActorState(v3d_FrmActorState::Active);
}

// Leaves m_arrived alone, so the next step compares the new target's state with the old one and
// reports a change if there is one.
void v3d_CModEntityWalkGoto::Steer(v3d_CFrmActor* target, bool move) {
    m_target = target;
    m_active = true;
    m_move = move;
}

int v3d_CModEntityWalkGoto::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityWalkGoto;
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"is_arrived", [](Self& self, v3d_FrmCaller) { return self.m_arrived ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

void v3d_CModEntityWalkGoto::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityWalkGoto;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"disable",
         [](Self& self, v3d_FrmCaller) {
             // With the target gone Action returns before its arrival test: no notification
             // follows, and "is_arrived" keeps its last answer.
             self.m_active = self.m_move = false;
             self.m_target = nullptr;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEntityWalkGoto::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEntityWalkGoto;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"move_to", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) { self.Steer(target, true); }},
        {"rotate_to", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) { self.Steer(target, false); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModEntityWalkGoto::Action(float dt) {
    const v3d_CFrmActorHold phys(m_physActor.Get());
    const v3d_CFrmActorHold target(m_target.Get());
    if (!phys || !target) return;
    const v3d_FrmTranslQuatf p = v3d_ModEntityGetTotalTransf(phys.Get(), GetName(), this);
    if (p.IsAllZero()) return;
    const v3d_FrmTranslQuatf g = v3d_ModEntityGetTotalTransf(target.Get(), GetName(), this);
    if (g.IsAllZero()) return;
    // The target's transformation relative to the character, so r.t can be read directly as
    // sideways and forward distance.
    const v3d_FrmTranslQuatf r = p.InvConcat(g);
    if (!r.IsFinite()) return;
    const v3d_FrmVec3f dir = r.t.GetNormalized();
    if (!dir.IsFinite()) return;

    v3d_FrmTranslQuatf out = v3d_FrmTranslQuatf::Identity();
    if (m_active) {
        const float limit = m_maxSpin * dt;
        // For a target ahead, dir.x is the sine of the sideways angle and stands in for the angle
        // itself. With max_spin 2 and dt 0.01 the limit is 0.02: dir.x 0.5 gives -0.02, dir.x 0.01
        // gives -0.01. std::clamp needs a limit that isn't negative.
        const float a = std::clamp(-dir.x, -limit, limit);
        // Half the angle over a w of 1 is the small-angle form of a rotation about z; normalising
        // makes it a unit quaternion.
        out.q = v3d_FrmQuatf{0, 0, a / 2, 1}.GetNormalized();
    }
    bool arrived = true;
    if (m_move) {
        arrived = false;
        // Squaring compares sizes without regard to side. With an opening of 0.5, dir.x 0.6 fails
        // (0.25 against 0.36), so the character turns on the spot and doesn't count as arrived,
        // however near the target is.
        if (m_walkOpening * m_walkOpening >= dir.x * dir.x) {
            float d = r.t.y;
            if (d < m_aimDist) {
                d = 0;
                arrived = true;
            }
            // The distance itself is a cap too: at max_vel 3 and dt 0.25 the step could be 0.75,
            // but a target 0.6 ahead gives 0.6.
            out.t.y = std::min(d, m_maxVel * dt);
        }
    }
    if (arrived != m_arrived) {
        const v3d_CUtilStr& cmd = arrived ? m_cmdArrivedOn : m_cmdArrivedOff;
        if (!cmd.IsEmpty()) Send(m_notifyTarget.Get(), cmd);
        // Updated even when the command is empty, because "is_arrived" answers from it.
        m_arrived = arrived;
    }
    if (out.IsFinite()) Send(phys.Get(), "add_motion", out);
}

void v3d_CModEntityWalkGoto::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeShape(ctx, info);
    v3d_CompSer(ctx, GetName(), m_physActor, m_target, m_active, m_move, m_maxVel, m_maxSpin, m_walkOpening, m_aimDist,
                m_notifyTarget, m_cmdArrivedOn, m_cmdArrivedOff);
}
