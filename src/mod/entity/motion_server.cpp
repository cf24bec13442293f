/*
 * Gathers relative motions and applies their sum to a position in one move, freely or as a box
 * with collision. AddMotion only collects; Move takes the sum, carries the position along with the
 * floor of the last move, resolves collisions, picks the new floor and writes the position.
 * GetTransf and GetTotalTransf perform pending motion first, so a reader sees its effect. Floor,
 * floor transformation and squeeze state last from one move to the next, which is how Move finds
 * the changes it reports. Commands sent during a move may call back into this actor, so Move does
 * not run inside itself.
 */
#include "mod/entity/motion_server.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/env.h"
#include "frm/eng/coll/frm_coll.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/entity/motion_math.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

namespace {

// A position with a generator and one with modes share one key; the texts tell them apart.
constexpr v3d_UtilMsgDef kPosHasPosGen{
    "mod/entity/mod_entity_motionserver.pos_has_modes",
    "[0:]Cannot move an position object having a position generation object (e.g. animation)."};
constexpr v3d_UtilMsgDef kPosHasModes{"mod/entity/mod_entity_motionserver.pos_has_modes",
                                      "[0:]Cannot move an position object having animation modes."};
constexpr v3d_UtilMsgDef kPosHasParents{"mod/entity/mod_entity_motionserver.pos_has_parents",
                                        "[0:]Cannot move an position object having parent position objects."};
constexpr v3d_UtilMsgDef kBoxPos{"mod/entity/mod_entity_motionserver.pos_posid",
                                 "[0:]Box has a different position object than the object which is moved."};
constexpr v3d_UtilMsgDef kSqueezeBegin{"mod/entity/mod_entity_motionserver.squeeze_begin", "[0:]Squeeze begin."};
constexpr v3d_UtilMsgDef kSqueezeEnd{"mod/entity/mod_entity_motionserver.squeeze_end", "[0:]Squeeze end."};

}  // namespace

void v3d_CModEntityMotionServer::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    const v3d_CModEntityActorName state = v3d_ModEntityReadActorName(cfg, "state", true);
    const v3d_CModEntityActorName posActor = v3d_ModEntityReadActorName(cfg, "pos_actor", true);
    v3d_CUtilStr posName;
    cfg.Get("pos_name", posName);
    const v3d_CModEntityActorName boxActor = v3d_ModEntityReadActorName(cfg, "box_actor", false);
    cfg.Get("coll_enable", m_collEnable, false)
        .Require("collprec", m_collPrec, 0.0f)
        .Require("maxmoveout", m_maxMoveOut, 0.0f)
        .Get("ilk_mask", m_ilkMask, 0)
        .Get("ilk_value", m_ilkValue, 0)
        .Require("updir", m_upDir, {})
        .Require("floor_eps", m_floorEps, 0.0f)
        .Require("floor_step", m_floorStep, 0.0f)
        .Require("squeeze_limit", m_squeezeLimit, 0.0f)
        .Require("squeeze_cmd_begin", m_squeezeBegin)
        .Require("squeeze_cmd_end", m_squeezeEnd)
        .Get("inform_cmd_posid", m_informPosId)
        .Get("inform_cmd_boxid", m_informBoxId)
        .Get("inform_cmd_collprec", m_informCollPrec)
        .Get("inform_cmd_maxmoveout", m_informMaxMoveOut)
        .Get("inform_cmd_ilk_mask", m_informIlkMask)
        .Get("inform_cmd_ilk_value", m_informIlkValue)
        .Get("inform_cmd_updir", m_informUpDir)
        .Get("inform_cmd_floor_eps", m_informFloorEps)
        .Get("inform_cmd_floor_step", m_informFloorStep)
        .Get("inform_cmd_floor_posid", m_informFloorPosId);
    const v3d_CModEntityActorName sender = v3d_ModEntityReadActorName(cfg, "sender", false);
    v3d_CUtilStr touchBegin, touchEnd, touchKind, floorBegin, floorEnd, floorKind;
    cfg.Get("touch_cmd_begin", touchBegin).Get("touch_cmd_end", touchEnd);
    const v3d_CModEntityActorName touchTarget = v3d_ModEntityReadActorName(cfg, "touch_target", false);
    cfg.Get("touch_kind", touchKind).Get("floor_cmd_begin", floorBegin).Get("floor_cmd_end", floorEnd);
    const v3d_CModEntityActorName floorTarget = v3d_ModEntityReadActorName(cfg, "floor_target", false);
    cfg.Get("floor_kind", floorKind);
    const v3d_CModEntityActorName collTarget = v3d_ModEntityReadActorName(cfg, "coll_target", false);
    cfg.Get("coll_cmd", m_collCmd);
    const v3d_CModEntityActorName ctrlTarget = v3d_ModEntityReadActorName(cfg, "ctrl_target", false);
    cfg.Finish();

    Register(cfg);
    // The position is optional: without one Move skips all geometry and the getters return an
    // all-zero transformation.
    if (v3d_CFrmActor* holder = posActor.Find(scope))
        m_pos = v3d_ModEngUtilSelectPosObj(posActor.info, this, holder, posName);
    if (v3d_CFrmActor* holder = boxActor.Find(scope))
        m_box = FetchObj<v3d_CEngBox>(boxActor.info, holder, "get_boxobj");
    m_motion = v3d_FrmTranslQuatf::Identity();
    v3d_CFrmActor* stateActor = state.Find(scope);
    m_state = FetchObj<v3d_CEngState>(state.info, stateActor, "get_stateobj");
    m_resp = FetchObj<v3d_CModEngUtilResp>(state.info, stateActor, "get_respobj");
    v3d_CFrmActor* named = sender.Find(scope);
    // Both watches take the response object, so it has to be fetched before them.
    m_touchWatch.Init(m_resp.Get(), named, touchBegin, touchEnd, GetName(), touchTarget.Find(scope), touchKind);
    m_floorWatch.Init(m_resp.Get(), named, floorBegin, floorEnd, GetName(), floorTarget.Find(scope), floorKind);
    m_collTarget = collTarget.Find(scope);
    m_ctrlTarget = ctrlTarget.Find(scope);
    // Comes after position, box and collision flag are set, because it reads all three.
    AttachBox();
}

void v3d_CModEntityMotionServer::DoneActor() {
    // The watches are emptied while the base part of the actor is still set up.
    m_floorWatch.ClearCurrent();
    m_touchWatch.Clear();
    v3d_CModEngUtilPosBase::DoneActor();
}

void v3d_CModEntityMotionServer::AttachBox() {
    // The box is tied to the position only while collision is on; otherwise it is given no
    // position. Run this again after a change of the flag.
    if (m_box) m_box->SetPos(m_collEnable ? m_pos.Get() : nullptr);
}

int v3d_CModEntityMotionServer::GetBoxId() const {
    // 0 stands for no box as well as for collision switched off. Move applies the same rule to the
    // box it holds.
    return m_box && m_collEnable ? m_box->GetId() : 0;
}

// --- commands --------------------------------------------------------------------------------------

int v3d_CModEntityMotionServer::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityMotionServer;
    // Answers from the last move. Pending motion is not performed first, so a caller that needs
    // the newest state sends "flush_motion" before asking.
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"is_on_floor", [](Self& self, v3d_FrmCaller) { return self.m_floor.Get() != nullptr ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilPosBase::intCall(info, sender, cmd);
}

v3d_FrmVec3f v3d_CModEntityMotionServer::vec3fCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityMotionServer;
    // The floor normal is zero when the last move found no floor, and has the length the contact
    // gave it. The collision normal is not reset by a move, so it stays that of the latest
    // contact, however old.
    static constexpr v3d_FrmValueRow<Self, v3d_FrmVec3f> kRows[] = {
        {"get_updir", [](Self& self, v3d_FrmCaller) { return self.m_upDir; }},
        {"get_floor_ortho", [](Self& self, v3d_FrmCaller) { return self.m_floorOrtho; }},
        {"get_coll_ortho", [](Self& self, v3d_FrmCaller) { return self.m_collOrtho; }},
    };
    v3d_FrmVec3f answer{};
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilPosBase::vec3fCall(info, sender, cmd);
}

void v3d_CModEntityMotionServer::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityMotionServer;
    // "update" moves even without pending motion, so that a position standing still follows its
    // floor; "flush_motion" does nothing when no motion is pending.
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"update", [](Self& self, v3d_FrmCaller) { self.Move(); }},
        {"flush_motion", [](Self& self, v3d_FrmCaller) { self.PerformPending(); }},
        {"jump_transf", [](Self& self, v3d_FrmCaller caller) { self.JumpTransf(caller.sender); }},
        {"set_coll_enable_off", [](Self& self, v3d_FrmCaller) { self.SetCollEnable(false); }},
        {"set_coll_enable_on", [](Self& self, v3d_FrmCaller) { self.SetCollEnable(true); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilPosBase::call(info, sender, cmd);
}

void v3d_CModEntityMotionServer::SetCollEnable(bool on) {
    // The flag goes first, since both calls below read it. The report then carries box id 0 when
    // collision was switched off.
    m_collEnable = on;
    AttachBox();
    Inform(Report::BoxId);
}

void v3d_CModEntityMotionServer::callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) {
    using Self = v3d_CModEntityMotionServer;
    static constexpr v3d_FrmCmdRow<Self, const v3d_FrmTranslQuatf&> kRows[] = {
        {"add_perform_motion",
         [](Self& self, v3d_FrmCaller caller, const v3d_FrmTranslQuatf& motion) {
             // A motion that is not finite would leave the position at NaN for good.
             self.AddMotionChecked(caller.sender, motion);
             // Motions added earlier go out in the same move. If this arrives while a move runs,
             // nothing happens here and the motion stays in m_motion for the next one.
             self.PerformPending();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilPosBase::callTranslquatf(info, sender, cmd, param);
}

void v3d_CModEntityMotionServer::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEntityMotionServer;
    // "assign_inform" sends the whole report to the new target at once; "set_inform" only changes
    // the target, which then hears of later changes.
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"assign_inform",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) {
             // Set before the report, because Inform reads its target from here.
             self.m_informTarget = target;
             self.Inform(Report::All);
         }},
        {"set_inform", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) { self.m_informTarget = target; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilPosBase::callActor(info, sender, cmd, param);
}

// Sends the collision parameters under the configured command names. All sends every item, BoxId
// just the box id and FloorId just the floor id, which is why the conditions below test for the
// excluded case.
void v3d_CModEntityMotionServer::Inform(Report which) {
    v3d_CFrmActor* target = m_informTarget.Get();
    if (target == nullptr) return;
    const auto sendInt = [&](const v3d_CUtilStr& cmd, int v) {
        // An empty command name switches this item of the report off.
        if (cmd.IsEmpty()) return;
        const v3d_CFrmActorHold held(target);
        held->callInt(GetName(), this, cmd, v);
    };
    const auto sendFloat = [&](const v3d_CUtilStr& cmd, float v) {
        if (cmd.IsEmpty()) return;
        const v3d_CFrmActorHold held(target);
        held->callFloat(GetName(), this, cmd, v);
    };
    if (which == Report::All) sendInt(m_informPosId, m_pos ? m_pos->GetId() : 0);
    if (which != Report::FloorId) sendInt(m_informBoxId, GetBoxId());
    if (which == Report::All) {
        sendFloat(m_informCollPrec, m_collPrec);
        sendFloat(m_informMaxMoveOut, m_maxMoveOut);
        sendInt(m_informIlkMask, m_ilkMask);
        sendInt(m_informIlkValue, m_ilkValue);
        if (!m_informUpDir.IsEmpty()) Send(target, m_informUpDir, m_upDir);
        sendFloat(m_informFloorEps, m_floorEps);
        sendFloat(m_informFloorStep, m_floorStep);
    }
    // The floor is sent as its position id, with 0 for no floor.
    if (which != Report::BoxId) sendInt(m_informFloorPosId, m_floor.Get() != nullptr ? m_floor.Get()->GetId() : 0);
}

void v3d_CModEntityMotionServer::Squeeze(bool now) {
    // Move calls this only when the state changes, so begin and end alternate. The message is
    // reported only when a command is sent.
    const v3d_CUtilStr& cmd = now ? m_squeezeBegin : m_squeezeEnd;
    v3d_CFrmActor* target = m_ctrlTarget.Get();
    if (target == nullptr || cmd.IsEmpty()) return;
    Send(target, cmd);
    ReportInfo(now ? kSqueezeBegin : kSqueezeEnd, GetName());
}

// --- transformation slots ------------------------------------------------------------------------------

void v3d_CModEntityMotionServer::PerformPending() {
    // The test is exact: only a sum of precisely the identity is skipped, while a tiny remainder
    // still causes a move.
    if (v3d_ModEntityIsMotionPending(m_motion)) Move();
}

v3d_FrmTranslQuatf v3d_CModEntityMotionServer::GetTransf(v3d_CFrmActor*) {
    // When a receiver asks during a move, this returns at once and the answer is the position as
    // it stands at that moment.
    PerformPending();
    return m_pos ? m_pos->GetTransf() : v3d_FrmTranslQuatf{};
}

v3d_FrmTranslQuatf v3d_CModEntityMotionServer::GetTotalTransf(v3d_CFrmActor*) {
    PerformPending();
    return m_pos ? m_pos->GetTotalTransf() : v3d_FrmTranslQuatf{};
}

void v3d_CModEntityMotionServer::UpdateTransf(v3d_CFrmActor*, const v3d_FrmTranslQuatf& transf) {
    // Pending motion is neither performed nor dropped; it will be applied on top of the new
    // transformation.
    if (m_pos) m_pos->SetTransf(transf);
}

void v3d_CModEntityMotionServer::JumpTransf(v3d_CFrmActor*) {
    if (m_pos) m_pos->IncJumpCount();
}

v3d_FrmTranslQuatf v3d_CModEntityMotionServer::GetMotionTransf(v3d_CFrmActor* requester) {
    // GetTransf runs first and normally uses the pending motion up, so m_motion adds only what
    // still waits, such as a motion that arrived during a running move.
    return GetTransf(requester).Concat(m_motion);
}

void v3d_CModEntityMotionServer::AddMotion(v3d_CFrmActor*, const v3d_FrmTranslQuatf& motion) {
    // The new motion is relative to the pose after those already collected, so the order matters:
    // with a quarter turn about z pending, a step of 1 along x ends up along y.
    m_motion = m_motion.Concat(motion);
}

void v3d_CModEntityMotionServer::SetPos(v3d_CFrmActor*, v3d_CEngPos* pos) {
    m_pos = pos;
}

v3d_CUtilPtr<v3d_CEngPos> v3d_CModEntityMotionServer::GetPos(v3d_CFrmActor*) {
    return m_pos;
}

// --- the move --------------------------------------------------------------------------------------

void v3d_CModEntityMotionServer::Move() {
    // A receiver of a command sent below may call GetTransf and so come back here. A nested move
    // would work on half-changed floor and position state.
    if (m_moving) return;
    m_moving = true;
    struct Done {
        bool& moving;
        ~Done() { moving = false; }
    } done{m_moving};
    // Held for the move: a receiver may drop the actor's own references meanwhile.
    const v3d_CFrmActorHold self(this);
    const v3d_CUtilPtr<v3d_CEngState> state = m_state;
    const v3d_CUtilPtr<v3d_CEngPos> pos = m_pos;
    const v3d_CUtilPtr<v3d_CEngBox> box = m_box;
    // Taken now, so that what arrives during the move waits for the next one instead of being lost.
    const v3d_FrmTranslQuatf motion = m_motion;
    m_motion = v3d_FrmTranslQuatf::Identity();

    // The environment's stack is preferred and the state's is the fallback; without either the
    // geometry is skipped.
    v3d_CUtilMemStack* stack = GetEnv() != nullptr ? GetEnv()->GetMemStack() : nullptr;
    if (stack == nullptr && state) stack = state->GetMemStack();

    // The old values serve twice: the floor carries the position below, and floor and squeeze
    // state are compared at the end. The members are then cleared, so a move without a floor
    // contact leaves the actor on no floor.
    const bool oldSqueezed = m_squeezed;
    const v3d_CUtilPtr<v3d_CEngPos> oldFloor = m_floor.Get();
    const v3d_FrmTranslQuatf oldFloorTransf = m_floorTransf;
    m_squeezed = false;
    m_floor = nullptr;
    m_floorTransf = {};
    m_floorOrtho = {};

    // Stays all zero without a position, which makes the test below skip the geometry.
    v3d_FrmTranslQuatf t{};
    if (pos) {
        // The total transformation is read but SetTransf writes it back. The errors name the cases
        // in which these two can differ; the move goes on after them.
        t = pos->GetTotalTransf();
        if (pos->GetPosGen() != nullptr) ReportError(kPosHasPosGen, GetName());
        if (pos->GetModeCount() != 0) ReportError(kPosHasModes, GetName());
        if (pos->GetParentCount() != 0) ReportError(kPosHasParents, GetName());
    }
    if (!t.IsAllZero() && stack != nullptr) {
        // The touched ids live in this frame, so they must not be used after the block.
        const v3d_CUtilMemStackFrame frame(*stack);
        // The configured up direction belongs to the position's own frame and is turned into the
        // frame of t. It keeps its direction through the carrying below, which turns only about
        // up.
        const v3d_FrmVec3f up = t.q.RotateVector(m_upDir);
        // Adds what the floor did since the last move: if it went 0.2 along x without turning, t
        // goes 0.2 along x as well.
        if (oldFloor && oldFloor->IsValid())
            t = v3d_ModEntityCarryAlong(t, up, oldFloorTransf, oldFloor->GetTotalTransf());
        // Computed after the carrying and before motion.q is applied, so the step follows the
        // carried orientation. With t turned a quarter about z, a motion of (1, 0, 0) gives d =
        // (0, 1, 0).
        const v3d_FrmVec3f d = t.q.RotateVector(motion.t);
        v3d_CUtilMemStackArray<int> touched;
        const int boxId = box && m_collEnable ? box->GetId() : 0;
        if (boxId != 0 && state) {
            const int boxPos = state->GetBoxPos(boxId);
            // The error does not stop the move; the query runs with the position the box really
            // has.
            if (boxPos != pos->GetId()) ReportError(kBoxPos, GetName());
            v3d_EngVec3f c;
            v3d_CUtilMat3x3<float> m;
            FrmColl_TransformQuery(c, m, *state, boxId);
            v3d_CEngFrmCollTouches contacts;
            v3d_EngVec3f displacement;
            // The query takes the wanted step d and moves t.t itself, so d is not added in this
            // branch.
            const float result = FrmColl_QueryB(contacts, displacement, *stack, t.t, *state, 0, m_collPrec, c, m,
                                                boxPos, 0, m_ilkMask, m_ilkValue, d, 1 + m_floorEps, m_maxMoveOut);
            m_squeezed = result > m_squeezeLimit;
            // Starting from the limit keeps steeper contacts out, and each better contact raises
            // the bar. With limit 0.5 and cosines 0.3, 0.9 and 0.7 the second contact becomes the
            // floor; on a tie the earlier one stays. A NaN limit, as for a zero up, fails every
            // comparison and leaves no floor.
            float best = v3d_ModEntityFloorCos(m, up, m_floorStep);
            for (int i = 0; i < contacts.GetCount(); ++i) {
                const v3d_CEngFrmCollQuTouch contact = contacts[i];
                // Each contact counts as a touch, whether it is floor or wall.
                touched.PushBack(*stack, contact.posId);
                // A zero normal has no direction to compare; such a contact is touched and
                // reported but cannot become the floor.
                if (!contact.normal.IsZero()) {
                    const float k = contact.normal.GetNormalized().Dot(up);
                    if (k > best) {
                        best = k;
                        m_floor = state->FindPos(contact.posId);
                        // Remembered as the starting point for the next move, which carries the
                        // position by the difference from here.
                        m_floorTransf = state->GetPosTotalTransf(contact.posId);
                        m_floorOrtho = contact.normal;
                    }
                }
                // Set before the command goes out, so that its receiver can ask "get_coll_ortho"
                // for this very contact. After the loop the last contact's normal remains.
                m_collOrtho = contact.normal;
                if (m_collTarget.Get() != nullptr && !m_collCmd.IsEmpty()) Send(m_collTarget.Get(), m_collCmd);
            }
        } else {
            // Without a box nothing limits the step, and with no contacts there is no floor and no
            // touch.
            t.t += d;
        }
        // The turn is applied after the collision query, which is not given it. Normalising keeps
        // rounding errors from building up over many moves.
        t.q = (t.q * motion.q).GetNormalized();
        // Also runs after a free move, then with an empty list, so that the watch learns that
        // nothing is touched any more.
        m_touchWatch.Update(touched);
        m_floorWatch.SetCurrent(m_floor.Get());
        // Written last: a receiver of the collision command that reads the position still gets the
        // one from before the move.
        pos->SetTransf(t);
    }
    // Sent after the position is written and only when the floor object changed, so standing on
    // the same floor causes no traffic.
    if (m_floor.Get() != oldFloor.Get()) Inform(Report::FloorId);
    // Compares with the last move: a squeeze lasting five moves sends one begin, and one end when
    // it is over.
    if (m_squeezed != oldSqueezed) Squeeze(m_squeezed);
}

// --- storing ---------------------------------------------------------------------------------------

void v3d_CModEntityMotionServer::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    // The sequence of these calls fixes the stored form, so a new or reordered field changes it.
    SerializeShape(ctx, info);
    const v3d_CUtilStr& name = GetName();
    EngSer_State(ctx, name, m_state);
    v3d_CompSerRespObj(ctx, name, m_resp);
    v3d_CompSer(ctx, name, m_ctrlTarget, m_collPrec, m_maxMoveOut, m_ilkMask, m_ilkValue, m_upDir, m_floorEps,
                m_floorStep, m_squeezeLimit, m_squeezeBegin, m_squeezeEnd, m_informPosId, m_informBoxId,
                m_informCollPrec, m_informMaxMoveOut, m_informIlkMask, m_informIlkValue, m_informUpDir,
                m_informFloorEps, m_informFloorStep, m_informFloorPosId);
    EngSer_PosPtr(ctx, name, m_pos);
    EngSer_BoxPtr(ctx, name, m_box);
    // The pending motion is stored, so it is not lost, and so is the squeeze state, so that a
    // squeeze begun before storing can still be ended by a later move.
    v3d_CompSer(ctx, name, m_collEnable, m_motion, m_squeezed);
    EngSer_PosEye(ctx, name, m_floor);
    // The floor's transformation belongs with the floor stored above it; together they let the
    // next move carry the position on.
    v3d_CompSer(ctx, name, m_floorTransf, m_floorOrtho, m_informTarget);
    m_floorWatch.SerializeCurrent(ctx, name);
    m_touchWatch.SerializeList(ctx, name);
    v3d_CompSer(ctx, name, m_collCmd, m_collTarget, m_collOrtho);
}
