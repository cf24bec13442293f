/*
 * Spreads a move over several frames: StartMove fixes a world velocity and a time, and Action pays
 * it out to the motion actor until the time is used up. A positive m_remainingTime is what marks a
 * running move, so a new StartMove replaces the old one. InitActor has to run first, as it finds
 * the motion actor.
 */
#include "game/input/movement_helper.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"

namespace input {

namespace {

/// The unit step of each direction in the reference frame: +y, -y, -x, +x.
v3d_CUtilVec3<float> DirectionAxis(int direction) {
    switch (direction) {
        case MovementHelper::Forward: return {0.0f, 1.0f, 0.0f};
        case MovementHelper::Backward: return {0.0f, -1.0f, 0.0f};
        case MovementHelper::Left: return {-1.0f, 0.0f, 0.0f};
        case MovementHelper::Right: return {1.0f, 0.0f, 0.0f};
        default: return {0.0f, 0.0f, 0.0f};
    }
}

}  // namespace

void MovementHelper::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr actorName, actorInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(actorName, actorInfo, "motion_actor", true, {});
    cfg.Finish();
    m_motionActor = v3d_FrmFindActorReq(scope, actorInfo, actorName);
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
}

void MovementHelper::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry);
}

void MovementHelper::StartMove(v3d_CFrmActor* reference, int direction, float distance, float time) {
    // The negated comparisons also turn away NaN, and the division below needs a positive time.
    if (!(distance > 0.0f) || !(time > 0.0f)) return;
    if (reference == nullptr) reference = m_motionActor.Get();
    const v3d_CUtilVec3<float> local = DirectionAxis(direction) * (distance / time);
    v3d_CUtilVec3<float> world = local;
    if (reference != nullptr) {
        const v3d_CFrmActorHold hold(reference);
        // The direction is turned into the world once, here, so the path stays straight even if
        // the reference actor turns later.
        world = hold->translquatfCall(GetName(), this, "get_totaltransf").RotateVector(local);
    }
    m_velocity = world;
    m_remainingTime = time;
}

void MovementHelper::Action(float frameTime) {
    if (!(m_remainingTime > 0.0f)) return;
    // Distance 2 over time 0.5 gives velocity 4; frames of 0.2 then send 0.8, 0.8 and, cut to the
    // 0.1 left, 0.4.
    const float span = frameTime < m_remainingTime ? frameTime : m_remainingTime;
    m_remainingTime -= frameTime;
    const v3d_FrmTranslQuatf step{m_velocity * span, {0.0f, 0.0f, 0.0f, 1.0f}};
    const v3d_CFrmActorHold target(m_motionActor.Get());
    if (target) target->callTranslquatf(GetName(), this, "add_raw_motion", step);
}

}  // namespace input
