/*
 * Moves a position on the client image ahead of the server's confirmation and later reconciles the
 * two. Motions gather in m_motion; PerformMotion joins them to the unsent m_raw, predicts the
 * result with collisions, and sends it with a sequence number when the rate limit allows. Sent
 * motions wait in m_pending until Ack removes them, and UpdateAntiRaw replays the waiting ones on
 * top of the newest received position. UpdateAntiCur lets the shown position follow the floor that
 * the server named. Prediction and replay share Step, so both treat collisions alike, and the
 * results reach the image as position offsets.
 */
#include "mod/entity/motion_client.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/env.h"
#include "mod/entity/motion_math.h"
#include "util/base/str_buf.h"
#include "util/mem/mem_stack.h"

namespace {

using Transf = v3d_FrmTranslQuatf;
using Client = v3d_CModEntityMotionClient;

// Lets the callers skip corrections and messages that would change nothing.
bool IsIdentity(const Transf& t) {
    return t.EqualsScalar(1);
}

}  // namespace

void v3d_CModEntityMotionClient::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    const v3d_CModEntityActorName target = v3d_ModEntityReadActorName(cfg, "motion_target", true);
    cfg.Require("motion_cmd", m_motionCmd).Require("seq_cmd", m_seqCmd);
    const v3d_CModEntityActorName collector = v3d_ModEntityReadActorName(cfg, "infocollect", false);
    const v3d_CModEntityActorName config = v3d_ModEntityReadActorName(cfg, "extconfig_actor", true);
    v3d_CUtilStr infoField, periodField, limitField;
    cfg.Require("extconfig_entry_info", infoField)
        .Require("extconfig_entry_period", periodField)
        .Require("extconfig_entry_limit", limitField)
        .Finish();
    Register(cfg);
    m_motionTarget = target.Find(scope);
    if (v3d_CFrmActor* actor = collector.Find(scope))
        m_infoCollect = FetchObj<v3d_CFrmInfoCollect>(collector.info, actor, "get_infocollectobj");
    // These defaults stay when the configuration actor is missing. A limit of 0 switches off the
    // rate limit in PerformMotion.
    m_info = false;
    m_period = 0;
    m_limit = 0;
    if (const v3d_CFrmActorHold held(config.Find(scope)); held) {
        const v3d_CUtilStr& name = GetName();
        // Each access reads the field selected just before it, so every select and its read must
        // stay together as a pair.
        held->callStr(config.info, this, "select_field_req", infoField);
        m_info = held->intCall(name, this, "field_access_int") != 0;
        held->callStr(config.info, this, "select_field_req", periodField);
        m_period = held->floatCall(name, this, "field_access_float");
        held->callStr(config.info, this, "select_field_req", limitField);
        m_limit = held->intCall(name, this, "field_access_int");
    }
    SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModEntityMotionClient::Action(float frameTime) {
    // A step only advances the time used for the rate limit and the reported age; prediction and
    // sending wait for commands.
    m_clock += frameTime;
}

// --- commands --------------------------------------------------------------------------------------

int v3d_CModEntityMotionClient::intCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Client, int> kRows[] = {
        {"is_on_floor", [](Client& self, v3d_FrmCaller) -> int { return self.m_onFloor; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilTransfBase::intCall(info, sender, cmd);
}

v3d_FrmVec3f v3d_CModEntityMotionClient::vec3fCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Client, v3d_FrmVec3f> kRows[] = {
        {"get_updir", [](Client& self, v3d_FrmCaller) { return self.m_upDir; }},
        {"get_floor_ortho", [](Client& self, v3d_FrmCaller) { return self.m_floorOrtho; }},
    };
    v3d_FrmVec3f answer{};
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilTransfBase::vec3fCall(info, sender, cmd);
}

void v3d_CModEntityMotionClient::call(V3D_FRM_SLOT_PARAMS()) {
    // clang-format off
    static constexpr v3d_FrmCmdRow<Client> kRows[] = {
        {"set_info_off",    [](Client& self, v3d_FrmCaller) { self.m_info = false; }},
        {"set_info_on",     [](Client& self, v3d_FrmCaller) { self.m_info = true; }},
        {"reset",           [](Client& self, v3d_FrmCaller) { self.Reset(); }},
        {"reset_anti",      [](Client& self, v3d_FrmCaller) { self.ResetAnti(); }},
        {"update_anti_raw", [](Client& self, v3d_FrmCaller) { self.UpdateAntiRaw(); }},
        {"update_anti_cur", [](Client& self, v3d_FrmCaller) { self.UpdateAntiCur(); }},
        {"perform_motion",  [](Client& self, v3d_FrmCaller) { self.PerformMotion(); }},
        {"update_info",     [](Client& self, v3d_FrmCaller) { self.UpdateInfo(); }},
    };
    // clang-format on
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}

void v3d_CModEntityMotionClient::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    // clang-format off
    static constexpr v3d_FrmCmdRow<Client, int> kRows[] = {
        {"ack_motion_seq",         [](Client& self, v3d_FrmCaller, int seq) { self.Ack(seq); }},
        {"set_motion_posid",       [](Client& self, v3d_FrmCaller, int id) { self.SetPosId(id); }},
        {"set_motion_boxid",       [](Client& self, v3d_FrmCaller, int id) { self.m_boxId = id; }},
        {"set_motion_ilk_mask",    [](Client& self, v3d_FrmCaller, int mask) { self.m_ilkMask = mask; }},
        {"set_motion_ilk_value",   [](Client& self, v3d_FrmCaller, int value) { self.m_ilkValue = value; }},
        {"set_motion_floor_posid", [](Client& self, v3d_FrmCaller, int id) { self.SetServerFloor(id); }},
    };
    // clang-format on
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callInt(info, sender, cmd, param);
}

void v3d_CModEntityMotionClient::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    // clang-format off
    static constexpr v3d_FrmCmdRow<Client, float> kRows[] = {
        {"set_motion_collprec",   [](Client& self, v3d_FrmCaller, float v) { self.m_collPrec = v; }},
        {"set_motion_maxmoveout", [](Client& self, v3d_FrmCaller, float v) { self.m_maxMoveOut = v; }},
        {"set_motion_floor_eps",  [](Client& self, v3d_FrmCaller, float v) { self.m_floorEps = v; }},
        {"set_motion_floor_step", [](Client& self, v3d_FrmCaller, float v) { self.m_floorStep = v; }},
    };
    // clang-format on
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callFloat(info, sender, cmd, param);
}

// The new position starts without an offset. Motions predicted for the former one are dropped,
// since replaying them here would move the wrong position.
void v3d_CModEntityMotionClient::SetPosId(int id) {
    m_posId = id;
    if (v3d_CEngClientImage* image = m_image.Get()) image->SetPosOffset(m_posId, Transf::Identity());
    ResetAnti();
}

void v3d_CModEntityMotionClient::callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) {
    static constexpr v3d_FrmCmdRow<Client, const v3d_FrmVec3f&> kRows[] = {
        {"set_motion_updir", [](Client& self, v3d_FrmCaller, const v3d_FrmVec3f& upDir) { self.m_upDir = upDir; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callVec3f(info, sender, cmd, param);
}

void v3d_CModEntityMotionClient::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<Client, v3d_CCompObj*> kRows[] = {
        {"set_clientimageobj",
         [](Client& self, v3d_FrmCaller, v3d_CCompObj* image) {
             // An object of another class becomes null, after which Shown answers zero and the
             // prediction does nothing. Waiting motions belong to the former image, so they are
             // dropped as well.
             self.m_image = dynamic_cast<v3d_CEngClientImage*>(image);
             self.ResetAnti();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callObj(info, sender, cmd, param);
}

// --- transformation slots ------------------------------------------------------------------------------

v3d_FrmTranslQuatf v3d_CModEntityMotionClient::GetTransf(v3d_CFrmActor*) {
    return m_posId != 0 ? Shown(m_posId) : Transf{};
}

void v3d_CModEntityMotionClient::UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) {
    UpdateTransfUnsupported(requester, transf);
}

void v3d_CModEntityMotionClient::JumpTransf(v3d_CFrmActor*) {}

v3d_FrmTranslQuatf v3d_CModEntityMotionClient::GetMotionTransf(v3d_CFrmActor* requester) {
    return GetTransf(requester).Concat(m_raw).Concat(m_motion);
}

void v3d_CModEntityMotionClient::AddMotion(v3d_CFrmActor*, const v3d_FrmTranslQuatf& motion) {
    // Each motion is taken in the frame left by the earlier ones, so the order of arrival matters.
    // The sum waits until PerformMotion takes it.
    m_motion = m_motion.Concat(motion);
}

// --- the exchange ------------------------------------------------------------------------------------

v3d_FrmTranslQuatf v3d_CModEntityMotionClient::Shown(int posId) {
    v3d_CEngClientImage* image = m_image.Get();
    return image != nullptr ? image->GetPosTotalTransf(posId) : Transf{};
}

// Prefers the environment's stack and falls back to the image's. Without either, Predict moves
// nothing and UpdateAntiRaw returns at once.
v3d_CUtilMemStack* v3d_CModEntityMotionClient::GetStack() {
    v3d_CUtilMemStack* stack = GetEnv() != nullptr ? GetEnv()->GetMemStack() : nullptr;
    if (stack == nullptr && m_image.Get() != nullptr) stack = m_image.Get()->GetMemStack();
    return stack;
}

// Clock and queue are cleared together because queued times are read against this clock. The
// image, the target, the info switch and the rate limit stay as they are.
void v3d_CModEntityMotionClient::Reset() {
    m_clock = 0;
    m_pending.Clear();
    m_raw = m_cur = m_motion = Transf::Identity();
    m_seq = 0;
    m_posId = m_boxId = m_serverFloorId = m_predFloorId = 0;
    m_serverFloorTransf = m_predFloorTransf = {};
    m_collPrec = m_maxMoveOut = m_floorEps = m_floorStep = 0;
    m_ilkMask = m_ilkValue = 0;
    m_upDir = {};
    m_onFloor = 0;
    m_floorOrtho = {};
}

// Keeps m_seq, so numbering goes on and a late acknowledgement of a dropped motion finds nothing
// to remove in Ack.
void v3d_CModEntityMotionClient::ResetAnti() {
    m_pending.Clear();
    m_raw = m_cur = Transf::Identity();
}

// Adds t to the offset the position already has and tells the image of the change. Non-finite
// values become the identity, because each offset builds on the last and one bad value would
// otherwise stay in it for good.
void v3d_CModEntityMotionClient::Correct(v3d_FrmTranslQuatf t) {
    v3d_CEngClientImage* image = m_image.Get();
    if (image == nullptr) return;
    if (!t.IsFinite()) t = Transf::Identity();
    Transf c = image->GetPosOffset(m_posId).Concat(t);
    if (!c.IsFinite()) c = Transf::Identity();
    image->SetPosOffset(m_posId, c);
    image->CorrectPos(m_posId, t);
}

// Applies one relative motion m to e, with collision if an image and a box are set. Contacts go to
// the caller's list, whose memory comes from the stack.
void v3d_CModEntityMotionClient::Step(v3d_CUtilMemStack& stack, v3d_FrmTranslQuatf& e, const v3d_FrmTranslQuatf& m,
                                      v3d_CEngFrmCollTouches& contacts) {
    // The motion's translation is relative, so it is turned by the rotation e has before this
    // step's own turn.
    const v3d_FrmVec3f d = e.q.RotateVector(m.t);
    v3d_CEngClientImage* image = m_image.Get();
    if (image != nullptr && m_boxId != 0) {
        v3d_EngVec3f c;
        v3d_CUtilMat3x3<float> axes;
        FrmColl_TransformQuery(c, axes, *image, m_boxId);
        const int boxPos = image->GetBoxPos(m_boxId);
        v3d_EngVec3f displacement;
        // The query is given both e.t and d, so this branch adds no displacement itself.
        FrmColl_QueryB(contacts, displacement, stack, e.t, *image, 0, m_collPrec, c, axes, boxPos, 0, m_ilkMask,
                       m_ilkValue, d, 1 + 2 * m_floorEps, m_maxMoveOut);
    } else {
        e.t += d;
    }
    // The turn is applied without a collision test. Normalizing keeps rounding errors from growing
    // when many motions are replayed in a row.
    e.q = (e.q * m.q).GetNormalized();
}

// Moves the shown position by the whole of m_raw and looks for the floor among the contacts. The
// floor found replaces the last one; a non-finite m_raw leaves floor and position as they were.
void v3d_CModEntityMotionClient::Predict() {
    if (!m_raw.IsFinite()) return;
    // Saved before the reset, for the floor comparison at the end.
    const Transf previous = m_predFloorTransf;
    m_predFloorId = 0;
    m_predFloorTransf = {};
    m_floorOrtho = {};
    v3d_CEngClientImage* image = m_image.Get();
    v3d_CUtilMemStack* stack = GetStack();
    if (image != nullptr && m_posId != 0 && stack != nullptr) {
        // Gives the stack memory back at the end of the block. The contacts are declared later and
        // so are destroyed before it.
        const v3d_CUtilMemStackFrame frame(*stack);
        const Transf t = Shown(m_posId);
        const v3d_FrmVec3f up = t.q.RotateVector(m_upDir);
        Transf e = t;
        v3d_CEngFrmCollTouches contacts;
        Step(*stack, e, m_raw, contacts);
        v3d_EngVec3f c{};
        v3d_CUtilMat3x3<float> axes{};
        if (m_boxId != 0) FrmColl_TransformQuery(c, axes, *image, m_boxId);
        // The starting value is the threshold, so the contact facing up the most wins only if it
        // also beats that. With a threshold of 0.7 and contacts at 0.6, 0.9 and 0.8, the second
        // becomes the floor.
        float best = v3d_ModEntityFloorCos(axes, up, m_floorStep);
        for (const v3d_CEngFrmCollQuTouch& contact : contacts) {
            // A zero normal has no direction to normalize.
            if (contact.normal.IsZero()) continue;
            const float k = contact.normal.GetNormalized().Dot(up);
            if (k > best) {
                best = k;
                m_predFloorId = contact.posId;
                m_predFloorTransf = Shown(contact.posId);
                m_floorOrtho = contact.normal;
            }
        }
        Correct(v3d_ModEntityRelative(t, e));
    }
    // A floor counts at once if the server named it too, or if its transformation equals that of
    // the last predicted floor. Otherwise m_onFloor keeps its former value, so a change to a
    // moving, unconfirmed floor does not switch it.
    if (m_predFloorId == 0) {
        m_onFloor = 0;
    } else if (m_predFloorTransf == previous || m_predFloorId == m_serverFloorId) {
        m_onFloor = 1;
    }
}

void v3d_CModEntityMotionClient::PerformMotion() {
    // Takes back the last prediction of a motion not yet sent, so that the grown m_raw is
    // predicted again as one move. If 1 was predicted but held back and 1 more arrives, the
    // position returns to its start and is then moved by 2.
    if (!IsIdentity(m_cur)) Correct(m_cur);
    m_raw = m_raw.Concat(m_motion);
    if (m_image.Get() != nullptr && m_posId != 0) {
        const Transf before = Shown(m_posId);
        Predict();
        const Transf after = Shown(m_posId);
        // The way back from the predicted to the former position, which the next call applies if
        // nothing is sent now.
        m_cur = v3d_ModEntityRelative(after, before);
    }
    m_motion = Transf::Identity();

    if (!m_pending.IsEmpty() && m_limit > 0) {
        const int n = m_pending.GetCount();
        const float e = static_cast<float>(m_clock - m_pending.GetBack().time);
        // The wait since the newest queued motion must reach limit * period / (limit - n). With
        // limit 4 and period 0.1 that is about 0.13 for one waiting motion and 0.4 for three; with
        // four, nothing is sent until an acknowledgement comes. Returning here keeps m_raw and
        // m_cur for the next call.
        if (static_cast<float>(m_limit) * m_period > static_cast<float>(m_limit - n) * e) return;
    }
    // Both are tested because a collision can shift the position even without a motion of its own;
    // that case is still sent.
    if (IsIdentity(m_raw) && IsIdentity(m_cur)) return;
    const Transf sent = m_raw;
    // Queue, number and resets are settled before any message goes out, so that an acknowledgement
    // arriving during the sends already counts this motion.
    m_pending.PushBack({m_clock, sent});
    ++m_seq;
    m_raw = m_cur = Transf::Identity();
    const int seq = m_seq;
    // Held for both messages: the target may drop its last other reference in the first.
    const v3d_CFrmActorHold target(m_motionTarget.Get());
    if (!m_motionCmd.IsEmpty()) Send(target.Get(), m_motionCmd, sent);
    if (!m_seqCmd.IsEmpty()) {
        // Copied so that the called actor may change the member during the call.
        const v3d_CUtilStr cmd = m_seqCmd;
        if (target) target->callInt(GetName(), this, cmd, seq);
    }
}

void v3d_CModEntityMotionClient::Ack(int v) {
    // The queue ends with number m_seq, so m_seq - v entries are newer than v and must stay. With
    // 5, 6 and 7 waiting, v = 5 gives 3 - 2 = 1 and removes one entry; a repeated or older number
    // gives 0 or less and removes none.
    const int n = m_pending.GetCount() - (m_seq - v);
    if (n > 0) m_pending.PopFront(n);
}

// Rebuilds the offset from the newest received position: carry it along with the predicted floor,
// replay the waiting motions oldest first, then add the unsent one. Acknowledgements should be
// handled before this, or motions already contained in that position are applied twice.
void v3d_CModEntityMotionClient::UpdateAntiRaw() {
    v3d_CEngClientImage* image = m_image.Get();
    v3d_CUtilMemStack* stack = GetStack();
    if (image == nullptr || m_posId == 0 || stack == nullptr) return;
    const v3d_CUtilMemStackFrame frame(*stack);
    const Transf a = image->GetNewestPosTransf(m_predFloorId);
    const Transf b = Shown(m_predFloorId);
    const Transf s = image->GetNewestPosTransf(m_posId);
    const v3d_FrmVec3f up = s.q.RotateVector(m_upDir);
    Transf e = v3d_ModEntityCarryAlong(s, up, a, b);
    v3d_CEngFrmCollTouches contacts;
    for (const v3d_CModEntityMotionClientEntry& entry : m_pending) {
        // The replay needs only the movement, so the contacts of each step are discarded.
        contacts.Resize(*stack, 0);
        Step(*stack, e, entry.motion, contacts);
    }
    if (!IsIdentity(m_raw)) {
        const Transf e0 = e;
        contacts.Resize(*stack, 0);
        Step(*stack, e, m_raw, contacts);
        // Renewed because the unsent motion now starts from another place; PerformMotion uses it
        // to take that motion back.
        m_cur = v3d_ModEntityRelative(e, e0);
    }
    Transf c = v3d_ModEntityRelative(s, e);
    if (!c.IsFinite()) c = Transf::Identity();
    // Replaces the offset instead of extending it through Correct, since c was worked out from the
    // received position and not from the shown one.
    image->SetPosOffset(m_posId, c);
}

void v3d_CModEntityMotionClient::UpdateAntiCur() {
    if (m_image.Get() == nullptr) return;
    const Transf previous = m_serverFloorTransf;
    // Stored even if no correction follows, so that the next call sees only the floor's movement
    // since this one.
    m_serverFloorTransf = m_serverFloorId > 0 ? Shown(m_serverFloorId) : Transf{};
    const Transf t = Shown(m_posId);
    const v3d_FrmVec3f up = t.q.RotateVector(m_upDir);
    const Transf e = v3d_ModEntityCarryAlong(t, up, previous, m_serverFloorTransf);
    const Transf c = v3d_ModEntityRelative(t, e);
    if (!c.IsFinite() || IsIdentity(c)) return;
    Correct(c);
}

void v3d_CModEntityMotionClient::SetServerFloor(int id) {
    m_serverFloorId = id;
    // With no motion waiting there is nothing predicted beyond the server's state, so its floor
    // serves for the next replay too.
    if (m_pending.IsEmpty()) m_predFloorId = id;
    // Taken now as the starting point, so that UpdateAntiCur does not mistake the change of floor
    // for a movement.
    m_serverFloorTransf = m_image.Get() != nullptr && id > 0 ? Shown(id) : Transf{};
}

void v3d_CModEntityMotionClient::UpdateInfo() {
    if (!m_infoCollect || !m_info) return;
    // Age of the oldest unacknowledged motion in milliseconds: clock 12.5 and time 12.25 give 250.
    // An empty queue gives 0.
    const double age = m_pending.IsEmpty() ? 0.0 : (m_clock - m_pending.RefFront().time) * 1000.0;
    v3d_CUtilStrBuf& text = m_infoCollect->m_Text;
    text.Append("anti=");
    text.AppendInt(m_pending.GetCount());
    text.Append(" ");
    text.AppendFloat(static_cast<float>(age), 5, 0, 1);
    text.Append(" ms\n");
}
