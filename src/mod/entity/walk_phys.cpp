/*
 * Collects motion requests, a jump flag and elapsed time between updates, then turns them into one
 * motion for the motion actor. Look and speed are not kept here: each update fetches them from the
 * look and velocity actors, changes them and sends them back, so these actors carry them to the
 * next update. Action merely adds up time; the "update" command does the physics, so the two must
 * both be called for anything that depends on time to move.
 */
#include "mod/entity/walk_phys.h"
#include "frm/actor/cmd_table.h"

#include <algorithm>
#include <cmath>

// For a unit quaternion w is the cosine and |v| the sine of half the angle, so w at least |v|
// means half the angle is at most 45 degrees. Example: (0.8, 0, 0, 0.6), about 106 degrees, gets m
// = 0.8 and n = 1.131 and becomes (0.707, 0, 0, 0.707), which is 90 degrees. The input needn't
// have unit length but must not be all zero, as n divides.
v3d_FrmQuatf v3d_CModEntityWalkPhys::Clamp90(const v3d_FrmQuatf& q) {
    // q and -q are the same rotation; the one with w not negative describes it by the shorter way
    // round.
    const v3d_FrmQuatf p = q.w < 0 ? -q : q;
    const v3d_FrmVec3f v = p.GetVector();
    const float m = std::max(v.GetLength(), p.w);
    const float n = std::sqrt(v.Dot(v) + m * m);
    return {v.x / n, v.y / n, v.z / n, m / n};
}

void v3d_CModEntityWalkPhys::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    const v3d_CModEntityActorName motion = v3d_ModEntityReadActorName(cfg, "motion_actor", true);
    Mode mode = Mode::None;
    bool known = true;
    {
        v3d_CUtilStr word, info;
        cfg.ExtractStr(word, info, "mode", false, {});
        v3d_CUtilQlmEnumExtract match;
        match.Init(cfg.GetMsgHandler(), info, word);
        constexpr v3d_UtilQlmEnumItem<Mode> kModes[] = {
            {"", Mode::None}, {"none", Mode::None}, {"direct", Mode::Direct}, {"walk", Mode::Walk}, {"fly", Mode::Fly}};
        known = false;
        for (const auto& item : kModes) {
            if (match.Match(item.name)) {
                mode = item.value;
                known = true;
                break;
            }
        }
        if (!known) match.ReportUnknown();
    }
    const v3d_CModEntityActorName look = v3d_ModEntityReadActorName(cfg, "look_actor", true);
    const v3d_CModEntityActorName vel = v3d_ModEntityReadActorName(cfg, "vel_actor", true);
    cfg.Require("gravity", m_gravity, 0.0f).Require("jump_vel", m_jumpVel, 0.0f);
    const v3d_CModEntityActorName notify = v3d_ModEntityReadActorName(cfg, "notify_target", true);
    cfg.Require("notify_cmd_move_forw", m_cmdForw)
        .Require("notify_cmd_move_back", m_cmdBack)
        .Require("notify_cmd_move_stop", m_cmdStop)
        .Require("notify_cmd_floor_begin", m_cmdFloorBegin)
        .Require("notify_cmd_floor_end", m_cmdFloorEnd)
        .Finish();
    Register(cfg);
    m_motionActor = motion.Find(scope);
    m_lookActor = look.Find(scope);
    m_velActor = vel.Find(scope);
    m_notifyTarget = notify.Find(scope);
    // An unknown word has been reported by now; the mode then stays as it was and the actor state
    // isn't touched.
    if (known) SetMode(mode);
}

void v3d_CModEntityWalkPhys::SetMode(Mode mode) {
    m_mode = mode;
    SetActorState(mode == Mode::None ? v3d_FrmActorState::Deactive : v3d_FrmActorState::Active);
}

void v3d_CModEntityWalkPhys::Action(float frameTime) {
    // Frames add up until the next update: 0.01 and 0.02 before one update give it a dt of 0.03.
    m_elapsed += frameTime;
}

void v3d_CModEntityWalkPhys::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityWalkPhys;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"update", [](Self& self, v3d_FrmCaller) { self.Update(); }},
        {"set_mode_none", [](Self& self, v3d_FrmCaller) { self.SetMode(Mode::None); }},
        {"set_mode_direct", [](Self& self, v3d_FrmCaller) { self.SetMode(Mode::Direct); }},
        {"set_mode_walk", [](Self& self, v3d_FrmCaller) { self.SetMode(Mode::Walk); }},
        {"set_mode_fly", [](Self& self, v3d_FrmCaller) { self.SetMode(Mode::Fly); }},
        {"jump", [](Self& self, v3d_FrmCaller) { self.m_jump = true; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}

void v3d_CModEntityWalkPhys::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = v3d_CModEntityWalkPhys;
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"set_gravity", [](Self& self, v3d_FrmCaller, float gravity) { self.m_gravity = gravity; }},
        {"set_jump_vel", [](Self& self, v3d_FrmCaller, float vel) { self.m_jumpVel = vel; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callFloat(info, sender, cmd, param);
}

v3d_FrmTranslQuatf v3d_CModEntityWalkPhys::GetTransf(v3d_CFrmActor*) {
    const v3d_CFrmActorHold held(m_motionActor.Get());
    return held ? held->translquatfCall(GetName(), this, "get_transf") : v3d_FrmTranslQuatf{};
}

v3d_FrmTranslQuatf v3d_CModEntityWalkPhys::GetTotalTransf(v3d_CFrmActor*) {
    return v3d_ModEntityGetTotalTransf(m_motionActor.Get(), GetName(), this);
}

void v3d_CModEntityWalkPhys::UpdateTransf(v3d_CFrmActor*, const v3d_FrmTranslQuatf& transf) {
    Send(m_motionActor.Get(), "update_transf", transf);
}

void v3d_CModEntityWalkPhys::JumpTransf(v3d_CFrmActor*) {
    Send(m_motionActor.Get(), "jump_transf");
}

v3d_FrmTranslQuatf v3d_CModEntityWalkPhys::GetMotionTransf(v3d_CFrmActor* requester) {
    return GetTransf(requester).Concat(m_motion);
}

void v3d_CModEntityWalkPhys::AddMotion(v3d_CFrmActor*, const v3d_FrmTranslQuatf& motion) {
    // The new motion is appended on the right, so it applies in the frame reached by the motions
    // before it. Swapping the operands would change the path as soon as a turn is involved.
    m_motion = m_motion.Concat(motion);
}

void v3d_CModEntityWalkPhys::Update() {
    const float dt = m_elapsed;
    const v3d_FrmTranslQuatf m = m_motion;
    const bool jump = m_jump;
    // The requests are taken and cleared before the early return and before anything is sent.
    // Motions asked for in mode none are thus dropped instead of piling up for a later mode, and a
    // jump asked for in the air isn't kept for the landing.
    m_elapsed = 0;
    m_motion = v3d_FrmTranslQuatf::Identity();
    m_jump = false;
    const v3d_CFrmActorHold motionActor(m_motionActor.Get());
    if (m_mode == Mode::None || !motionActor) return;

    const v3d_CUtilStr& name = GetName();
    const v3d_FrmTranslQuatf t = motionActor->translquatfCall(name, this, "get_totaltransf");
    const bool floor = motionActor->intCall(name, this, "is_on_floor") != 0;
    const v3d_FrmVec3f n = motionActor->vec3fCall(name, this, "get_floor_ortho");
    const v3d_FrmVec3f u = motionActor->vec3fCall(name, this, "get_updir");
    // The motion actor gives its up direction in its own coordinates; turned by its orientation it
    // can be combined with the speed v.
    const v3d_FrmVec3f up = t.q.RotateVector(u);

    v3d_FrmQuatf look = v3d_FrmQuatf::Identity();
    if (const v3d_CFrmActorHold held(m_lookActor.Get()); held) look = held->quatfCall(name, this, "get_look");
    v3d_FrmVec3f v{};
    // Without a velocity actor v starts from zero at each update, so a fall doesn't gain speed
    // from one update to the next.
    if (const v3d_CFrmActorHold held(m_velActor.Get()); held) v = held->vec3fCall(name, this, "get_vel");

    v3d_FrmTranslQuatf out = v3d_FrmTranslQuatf::Identity();
    const auto pitchAndTurn = [&] {
        const v3d_FrmQuatf pitch{m.q.x, 0, 0, 1};
        // The limit applies to the whole look after the pitch, not to the single request. Clamp90
        // also normalises, which the pitch with its w of 1 needs. Without a pitch the look passes
        // unchanged.
        if (!(pitch == v3d_FrmQuatf::Identity())) look = Clamp90(pitch * look);
        // Keeps the part of the requested rotation that lies along up. For a vector part (0.1, 0,
        // 0.2) and u = (0, 0, 1) s is 0.2, so the body turns by (0, 0, 0.2, 1) normalised, while
        // the 0.1 goes to the pitch. Dividing by u.Dot(u) allows a u of any length but zero.
        const float s = m.q.GetVector().Dot(u) / u.Dot(u);
        const v3d_FrmVec3f axis = u * s;
        out.q = v3d_FrmQuatf{axis.x, axis.y, axis.z, 1}.GetNormalized();
    };
    // An all-zero transformation gives no orientation to work with: the motion stays the identity,
    // and look and speed are reset.
    if (t.IsAllZero()) {
        look = v3d_FrmQuatf::Identity();
        v = {};
    } else if (m_mode == Mode::Direct) {
        look = v3d_FrmQuatf::Identity();
        v = {};
        out = m;
    } else if (m_mode == Mode::Walk) {
        if (jump && floor) {
            // The jump replaces the whole speed, including any sideways part, and gravity sets in
            // with the next update.
            v = up * m_jumpVel;
        } else {
            v = v - up * (dt * m_gravity);
            // Stops a speed that runs into or along the floor, so gravity doesn't build up while
            // standing. A speed away from it stays: after a jump at 4 with gravity 9.81 and dt
            // 0.01, v is 3.9019 upwards and survives even if the floor is still reported.
            if (floor && n.Dot(v) <= 0) v = {};
        }
        pitchAndTurn();
        const v3d_FrmVec3f along = up * (m.t.Dot(up) / up.Dot(up));
        out.t = (m.t - along) + t.q.GetInverse().RotateVector(v * dt);
    } else {
        v = {};
        pitchAndTurn();
        // Needs the look that pitchAndTurn has just updated, hence the order.
        out.t = look.RotateVector(m.t);
    }
    // The commands of every frame, made once: a string from a literal takes a block of the heap.
    static const v3d_CUtilStr kAddMotion("add_motion");
    static const v3d_CUtilStr kSetLook("set_look");
    static const v3d_CUtilStr kSetVel("set_vel");
    Send(motionActor.Get(), kAddMotion, out);

    // Only the sign of the forward part counts; a purely sideways request is 0 and reports a stop
    // if the character was moving before.
    const int d = m.t.y < 0 ? -1 : m.t.y > 0 ? 1 : 0;
    if (d != m_moveDir) {
        m_moveDir = d;
        const v3d_CUtilStr& cmd = d < 0 ? m_cmdBack : d == 0 ? m_cmdStop : m_cmdForw;
        if (!cmd.IsEmpty()) Send(m_notifyTarget.Get(), cmd);
    }
    // The floor contact was asked for before this update's motion went out, so a jump shows up
    // here in a later update at the earliest.
    if (floor != m_onFloor) {
        m_onFloor = floor;
        const v3d_CUtilStr& cmd = floor ? m_cmdFloorBegin : m_cmdFloorEnd;
        if (!cmd.IsEmpty()) Send(m_notifyTarget.Get(), cmd);
    }
    if (m_lookActor.Get() != nullptr) Send(m_lookActor.Get(), kSetLook, look);
    if (m_velActor.Get() != nullptr) Send(m_velActor.Get(), kSetVel, v);
}

void v3d_CModEntityWalkPhys::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeShape(ctx, info);
    int mode = static_cast<int>(m_mode);
    v3d_CompSer(ctx, GetName(), m_motionActor, m_lookActor, m_velActor, m_notifyTarget, m_gravity, m_jumpVel, m_cmdForw,
                m_cmdBack, m_cmdStop, m_cmdFloorBegin, m_cmdFloorEnd, mode, m_elapsed, m_motion, m_jump, m_moveDir,
                m_onFloor);
    // The mode travels as an int, and a number outside the enum, such as 4 or -1, becomes None. A
    // new mode needs the upper bound raised with it.
    if (!ctx.IsWriting()) m_mode = mode >= 0 && mode <= 3 ? static_cast<Mode>(mode) : Mode::None;
}
