/*
 * Builds a character's skeleton position with its control positions and modes at set-up, then
 * refreshes them on each "update". Action only stores the frame time; Update caches the world
 * rotation and velocity, runs the IK trackers, hands the physics share they return to the physics
 * tracker, and attaches the control positions again. The trackers write straight into the objects
 * that MakeControls attached to the skeleton. Where set-up could make no controls, m_trackers and
 * m_physics stay null, and the later steps test for that.
 */
#include "game/anim/bones_skel_extend.h"

#include <cmath>
#include <optional>

#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "frm/eng/ser/eng_ser.h"
#include "game/anim/ik_toggles.h"
#include "game/anim/skel_controls.h"
#include "mod/engbase/cmd_table.h"
#include "mod/engobj/actor_refs.h"
#include "util/quilm/extract.h"

namespace {

using Transform = v3d_CUtilTranslQuat<float>;
using Vec3 = v3d_CUtilVec3<float>;

using namespace anim::SkelControl;

// Share of the remaining gap that the smoothed velocity closes in each update, whatever the frame
// time. From rest towards a steady speed of 10 it gives 1, then 1.9, then 2.71.
constexpr float kVelocitySmoothing = 0.1f;

// Sets the phase and marks the change as a jump instead of a gradual move. A null mode is skipped,
// so a tracker can be built with modes left out.
void Jump(v3d_CEngMode* mode, float phase) {
    if (mode == nullptr) return;
    mode->JumpPhase(phase);
    mode->MarkJump();
}

// Refuses NaN, infinity and the all-zero quaternion, which has no direction to normalize and no
// inverse.
bool IsUsable(const Transform& w) {
    return w.t.IsFinite() && w.q.IsFinite() && !w.q.IsZero();
}

}  // namespace

zt_CPhysicsTracker::zt_CPhysicsTracker(v3d_CUtilPtr<v3d_CEngPos> worldPos, v3d_CUtilPtr<v3d_CEngMode> stepMode,
                                       v3d_CUtilPtr<v3d_CEngMode> resetMode, v3d_CUtilPtr<v3d_CEngMode> blendMode)
    : m_worldPos(std::move(worldPos)),
      m_stepMode(std::move(stepMode)),
      m_resetMode(std::move(resetMode)),
      m_blendMode(std::move(blendMode)) {}

// Blend is the one mode whose neutral phase is 1, not 0. Clearing m_updated makes the next Update
// start afresh, with no elapsed time.
void zt_CPhysicsTracker::Reset() {
    if (m_worldPos) m_worldPos->SetTransf(Transform::Identity());
    Jump(m_stepMode.Get(), 0);
    Jump(m_resetMode.Get(), 0);
    Jump(m_blendMode.Get(), 1.0f);
    m_updated = false;
}

void zt_CPhysicsTracker::Update(const Transform& w, float frameTime, float factor, bool reset) {
    // Written on every update, so the reset flag lasts for one step and drops by itself on the
    // next.
    Jump(m_resetMode.Get(), reset ? 1.0f : 0.0f);
    // The first step after a reset must not advance the simulation by time that passed before it.
    // With a frame time of 0.016 and a factor of 0.3, that step writes 0 and 1.0, and the
    // following one 0.016 and 0.3.
    const float dt = m_updated ? frameTime : 0.0f;
    const float blend = m_updated ? factor : 1.0f;
    m_last = w;
    if (m_worldPos) m_worldPos->SetTransf(w);
    // The time step travels as a mode phase and is capped at 1: a stall of 2.5 seconds arrives as
    // 1.
    Jump(m_stepMode.Get(), std::min(dt, 1.0f));
    Jump(m_blendMode.Get(), blend);
    m_updated = true;
}

zt_CModBonesSkelExtend::zt_CModBonesSkelExtend() = default;
zt_CModBonesSkelExtend::~zt_CModBonesSkelExtend() = default;

// Resolves the state, box, IK data and avatar first, then makes the skeleton position, shows it on
// the mesh instances and makes the controls last. A missing piece leaves its member null or -1,
// and the actor still becomes active.
void zt_CModBonesSkelExtend::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr stateName, stateInfo, boxName, boxInfo, ikName, ikInfo, posGen, posGenInfo, avatar, avatarInfo;
    v3d_CUtilStr offsetInfo, instInfo;
    v3d_CUtilQlmChunkArray instances;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(stateName, stateInfo, "state", true, {});
    cfg.ExtractStr(boxName, boxInfo, "box_actor", true, {});
    cfg.ExtractFloat(m_ikOffset, offsetInfo, "ik_offset", false, 0.0f);
    cfg.ExtractStr(ikName, ikInfo, "ik_actor", false, {});
    cfg.ExtractStr(posGen, posGenInfo, "posgen", true, {});
    cfg.ExtractStr(avatar, avatarInfo, "avatar_dispatch", false, {});
    cfg.ExtractChunkArray(instances, instInfo, "inst", true);
    cfg.Finish();
    cfg.Register(m_entry);

    if (v3d_CFrmActor* boxActor = v3d_FrmFindActorReq(scope, boxInfo, boxName)) {
        m_box = FrmActorUtil_CallObj<v3d_CEngBox>(GetMsgHandler(), boxInfo, boxActor, this, "get_boxobj");
    }
    m_state = v3d_ModEngObjStateOf(*this, stateInfo, v3d_FrmFindActorReq(scope, stateInfo, stateName));
    if (!ikName.IsEmpty()) {
        // An actor of another type leaves m_ik null, just like an empty name: the IK step is then
        // skipped while physics still runs.
        if (auto* ikActor = dynamic_cast<zt_CAnimIKActor*>(v3d_FrmFindActorReq(scope, ikInfo, ikName))) {
            m_ik = ikActor->GetRes();
        }
    }
    // Needs both the state and the box; -1 stands for no box position.
    m_boxPosId = m_state && m_box ? m_state->GetBoxPos(m_box->GetId()) : -1;

    if (m_state) {
        const v3d_CUtilPtr<v3d_CEngPosGen> gen = m_state->GetPosGen(posGenInfo, posGen);
        // The position is made even when the generator could not be found, then with an empty name
        // and no generator, so instances and controls still have something to attach to.
        m_pos = m_state->NewPos(posGenInfo, gen ? gen->GetName() : v3d_CUtilStr());
        m_pos->SetPosGen(gen.Get());
        m_pos->SetEnable(true);
    }
    m_avatar = v3d_FrmFindActorReq(scope, avatarInfo, avatar);

    for (const v3d_CUtilQlmChunkPtr& chunk : instances) {
        v3d_CUtilStr instActor, instActorInfo;
        v3d_CUtilArray<v3d_CUtilStr> names;
        v3d_CUtilQlmExtract sub(GetMsgHandler(), chunk);
        sub.ExtractStr(instActor, instActorInfo, "inst_actor", true, {});
        sub.ExtractStrArray(names, "inst_names", true);
        sub.Finish();
        v3d_CFrmActor* provider = v3d_FrmFindActorReq(scope, instActorInfo, instActor);
        for (const v3d_CUtilStr& name : names) {
            const v3d_CUtilPtr<v3d_CEngInst> inst = v3d_ModEngUtilSelectInstObj(instActorInfo, this, provider, name);
            if (!inst) continue;
            // Recorded before the test for m_pos, so the ids are complete even when there is no
            // skeleton position to show.
            m_instanceIds.push_back(inst->GetId());
            // Climbs up to two levels above the instance's position: the grandparent if there is
            // one, else the parent. An instance without a parent leaves m_refPos null, and the
            // next instance is tried.
            if (!m_refPos && inst->GetPos() != nullptr) {
                v3d_CEngPos* above = inst->GetPos()->GetParentAt(0);
                if (above != nullptr && above->GetParentAt(0) != nullptr) above = above->GetParentAt(0);
                m_refPos = above;
            }
            if (!m_pos) continue;
            v3d_ModEngGuarded(*this, [&] {
                inst->SetAnimPosAt(0, m_pos.Get());
                inst->SetAnimPosCount(1);
            });
        }
    }

    // Both objects are dereferenced without a test while the controls are made, so this condition
    // has to stay in front of MakeControls.
    if (m_state && m_pos) v3d_ModEngGuarded(*this, [&] { MakeControls(posGenInfo); });
    SetActorState(v3d_FrmActorState::Active);
}

v3d_CUtilPtr<v3d_CEngPos> zt_CModBonesSkelExtend::NewControlPos(int parent, const char* name) {
    v3d_CUtilPtr<v3d_CEngPos> pos = m_state->NewPos(GetName(), name);
    pos->SetTransf(Transform::Identity());
    pos->SetEnable(true);
    m_pos->SetParentAt(parent, pos.Get());
    return pos;
}

// The phase is set before the mode is enabled and attached, so the skeleton never sees it with
// another starting value.
v3d_CUtilPtr<v3d_CEngMode> zt_CModBonesSkelExtend::NewControlMode(int slot, const char* name, float phase) {
    v3d_CUtilPtr<v3d_CEngMode> mode = m_state->NewMode(GetName(), name);
    Jump(mode.Get(), phase);
    mode->SetEnable(true);
    m_pos->SetModeAt(slot, mode.Get());
    return mode;
}

// Makes four limbs of two positions and two modes each, plus the hip, the world position and three
// physics modes: 10 positions and 11 modes. The trackers take these over and are reset to neutral.
// m_trackers is assigned last, and the other methods take it as the sign that the controls exist.
void zt_CModBonesSkelExtend::MakeControls(const v3d_CUtilStr&) {
    // The second mode differs by limb: the plant weight for a foot, the use-offset flag for a
    // hand. Both modes start at 0, so a new limb has no influence.
    auto limb = [&](int ik, const char* ikName, int offset, const char* offsetName, int reach, const char* reachName,
                    int second, const char* secondName) {
        zt_SLimbControls c;
        c.ikParent = ik;
        c.offsetParent = offset;
        c.ikPos = NewControlPos(ik, ikName);
        c.offsetPos = NewControlPos(offset, offsetName);
        c.reachMode = NewControlMode(reach, reachName, 0);
        c.secondMode = NewControlMode(second, secondName, 0);
        return c;
    };
    zt_SLimbControls rightFoot =
        limb(RightFootGoal, "right_foot_ik_pos", RightFootOffset, "right_foot_ik_offset_pos", RightFootReach,
             "right_foot_reach_ik_mode", RightFootPlant, "right_foot_plant_ik_mode");
    // The left foot's offset position carries the name of its goal position.
    zt_SLimbControls leftFoot =
        limb(LeftFootGoal, "left_foot_ik_pos", LeftFootOffset, "left_foot_ik_pos", LeftFootReach,
             "left_foot_reach_ik_mode", LeftFootPlant, "left_foot_plant_ik_mode");
    v3d_CUtilPtr<v3d_CEngPos> hip = NewControlPos(HipOffset, "hip_offset_ik_pos");
    zt_SLimbControls leftHand =
        limb(LeftHandGoal, "left_hand_ik_pos", LeftHandOffset, "left_hand_offset_ik_pos", LeftHandReach,
             "left_hand_reach_ik_mode", LeftHandUseOffset, "left_hand_use_offset_ik_mode");
    zt_SLimbControls rightHand =
        limb(RightHandGoal, "right_hand_ik_pos", RightHandOffset, "right_hand_offset_ik_pos", RightHandReach,
             "right_hand_reach_ik_mode", RightHandUseOffset, "right_hand_use_offset_ik_mode");
    v3d_CUtilPtr<v3d_CEngPos> world = NewControlPos(WorldPos, "world_pos");
    v3d_CUtilPtr<v3d_CEngMode> step = NewControlMode(PhysicsStep, "delta_time_physics_mode", 0);
    v3d_CUtilPtr<v3d_CEngMode> reset = NewControlMode(PhysicsReset, "reset_physics_mode", 0);
    v3d_CUtilPtr<v3d_CEngMode> blend = NewControlMode(PhysicsBlend, "physics_blend_mode", 1.0f);

    v3d_CUtilPtr<zt_CFootIKTracker> right = new zt_CFootIKTracker(std::move(rightFoot));
    v3d_CUtilPtr<zt_CFootIKTracker> left = new zt_CFootIKTracker(std::move(leftFoot));
    v3d_CUtilPtr<zt_CHipIKTracker> hipTracker = new zt_CHipIKTracker(hip.Get());
    v3d_CUtilPtr<zt_CHandIKTracker> leftHandTracker = new zt_CHandIKTracker(std::move(leftHand));
    v3d_CUtilPtr<zt_CHandIKTracker> rightHandTracker = new zt_CHandIKTracker(std::move(rightHand));
    m_physics = new zt_CPhysicsTracker(world, step, reset, blend);
    right->Reset();
    left->Reset();
    hipTracker->Reset();
    leftHandTracker->Reset();
    rightHandTracker->Reset();
    m_physics->Reset();
    // Both pairs are passed right before left, although the left hand's controls are made first.
    // Left and right trackers share a type, so the compiler would not notice a swap.
    m_trackers =
        std::make_unique<zt_CSkelIKTrackers>(right, left, hipTracker, rightHandTracker, leftHandTracker, world);
}

void zt_CModBonesSkelExtend::DoneActor() {
    if (m_trackers) {
        m_trackers->LeftFoot().Reset();
        m_trackers->RightFoot().Reset();
    }
    v3d_CModEngUtilPosBase::DoneActor();
}

// The step itself waits for the "update" command. A second update without an Action in between
// uses the same frame time again.
void zt_CModBonesSkelExtend::Action(float frameTime) {
    m_frameTime = frameTime;
}

// The order of the three parts is the layout of the stream, so changing it makes earlier data
// unreadable.
void zt_CModBonesSkelExtend::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializePosBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_PosPtr(ctx, info, m_pos);
}

v3d_CUtilPtr<v3d_CEngPos> zt_CModBonesSkelExtend::GetPos(v3d_CFrmActor*) {
    return m_pos;
}

std::span<const int> zt_CModBonesSkelExtend::GetBothFeetAnims() const {
    return m_trackers ? m_trackers->GetBothFeet() : std::span<const int>();
}

void zt_CModBonesSkelExtend::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<zt_CModBonesSkelExtend> kRows[] = {
        {"update", [](zt_CModBonesSkelExtend& self, v3d_FrmCaller) { self.Update(); }},
        {"clear_ik", [](zt_CModBonesSkelExtend& self, v3d_FrmCaller) { self.ClearIK(); }},
        {"reset_physics", [](zt_CModBonesSkelExtend& self, v3d_FrmCaller) { self.ResetPhysics(); }},
        {"stop_reach", [](zt_CModBonesSkelExtend& self, v3d_FrmCaller) { self.m_reachTarget = nullptr; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilPosBase::call(info, sender, cmd);
}

void zt_CModBonesSkelExtend::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    static constexpr v3d_FrmCmdRow<zt_CModBonesSkelExtend, v3d_CFrmActor*> kRows[] = {
        {"set_anim_actor",
         [](zt_CModBonesSkelExtend& self, v3d_FrmCaller, v3d_CFrmActor* actor) {
             // The actor is kept, not the interface, so that the eye can watch its lifetime; RunIK
             // casts it again on each step.
             self.m_animActor = dynamic_cast<zt_CAnimChannelView*>(actor) != nullptr ? actor : nullptr;
         }},
        {"reach_to",
         [](zt_CModBonesSkelExtend& self, v3d_FrmCaller caller, v3d_CFrmActor* actor) {
             // The target is watched and not owned. An actor that yields no position clears the
             // target, as "stop_reach" does.
             self.m_reachTarget = v3d_ModEngUtilGetPosObj(caller.info, &self, actor).Get();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilPosBase::callActor(info, sender, cmd, param);
}

v3d_FrmTranslQuatf zt_CModBonesSkelExtend::translquatfCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = zt_CModBonesSkelExtend;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmTranslQuatf> kRows[] = {
        {"get_reach_to",
         [](Self& self, v3d_FrmCaller) {
             v3d_CEngPos* target = self.m_reachTarget.Get();
             // The zeros include the rotation, which no real transformation has, so a caller can
             // tell that there is no target.
             return target != nullptr && target->GetEnable() ? target->GetTotalTransf() : v3d_FrmTranslQuatf{};
         }},
    };
    v3d_FrmTranslQuatf answer{};
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilPosBase::translquatfCall(info, sender, cmd);
}

void zt_CModBonesSkelExtend::ClearIK() {
    if (m_trackers) m_trackers->ResetAll();
}

// The request stays set until a physics step really runs, so it survives updates in which physics
// is skipped. That step then has no elapsed time, full blend and the reset mode at 1.
void zt_CModBonesSkelExtend::ResetPhysics() {
    if (m_physics) m_physics->Reset();
    m_resetRequested = true;
}

// Runs IK before physics, because the IK step decides the physics blend. Whatever did not run is
// put back to neutral, so switching IK off leaves no old goals or weights on the skeleton.
void zt_CModBonesSkelExtend::Update() {
    if (m_worldPos && !m_worldPos->GetEnable()) {
        if (m_physics) m_physics->Reset();
        // Drops the stored time, so that time spent disabled does not reach a later step.
        m_frameTime = 0;
        return;
    }
    bool ikDone = false;
    bool physicsDone = false;
    if (anim::GetIkToggles().ik) {
        // Looked up on first need and then kept, so an avatar whose position is not there yet is
        // asked again on the next update.
        if (!m_worldPos) m_worldPos = v3d_ModEngUtilGetPosObj(GetName(), this, m_avatar.Get());
        m_world = m_worldPos ? m_worldPos->GetTotalTransf() : Transform::Identity();
        // Must come before RunIK, which copies the cached rotation, inverse, axis and velocity
        // into its input.
        if (m_ik) UpdateFrameCaches(m_world);
        if (m_world.q.w != 0) {
            // Stays at 1, full blend, unless RunIK writes another share into it.
            float factor = 1.0f;
            if (m_ik && m_animActor.Get() != nullptr && m_avatar.Get() != nullptr) ikDone = RunIK(m_world, factor);
            physicsDone = UpdatePhysics(m_world, factor);
        }
    }
    // Without IK data the trackers have not been stepped since set-up, so there is nothing to
    // clear.
    if (m_ik && !ikDone) ClearIK();
    if (!physicsDone && m_physics) m_physics->Reset();
    AttachControls();
}

// An unusable transformation returns early and keeps the values of the last good update.
void zt_CModBonesSkelExtend::UpdateFrameCaches(const Transform& w) {
    if (!IsUsable(w)) return;
    m_rotation = w.q.GetNormalized().ToMatrix3();
    m_inverseWorld = w.GetInverse();
    // The transpose equals the inverse only for a pure rotation, which is why the quaternion is
    // normalized first.
    m_inverseRotation = m_rotation.GetTransposed();
    // The second matrix column is the character's own Y axis in world space; for the identity it
    // is (0, 1, 0).
    const Vec3 y{m_rotation.At(0, 1), m_rotation.At(1, 1), m_rotation.At(2, 1)};
    const float length = y.GetLength();
    m_yAxis = length > 0 ? y * (1.0f / length) : Vec3{0, 0, 0};
    // Each smoothed value builds on the one before, so a NaN would otherwise stay for good.
    // Smoothing restarts from zero instead.
    if (!m_velocity.IsFinite()) m_velocity = {0, 0, 0};
    v3d_CFrmActor* avatar = m_avatar.Get();
    // Without an avatar the speed counts as zero, and the velocity fades out instead of stopping
    // at once: 10, 9, 8.1.
    const Vec3 speed = avatar != nullptr ? avatar->vec3fCall(GetName(), this, "get_current_speed") : Vec3{0, 0, 0};
    m_velocity = m_velocity + (speed - m_velocity) * kVelocitySmoothing;
}

// Expects m_ik and the animation actor to be set, which Update checks. False tells Update to clear
// the trackers.
bool zt_CModBonesSkelExtend::RunIK(const Transform& w, float& physicsFactor) {
    if (!m_trackers) return false;
    zt_SIKStepInput in;
    in.world = w;
    in.rotation = m_rotation;
    in.inverseWorld = m_inverseWorld;
    in.yAxis = m_yAxis;
    in.velocity = m_velocity;
    in.frameTime = m_frameTime;
    in.ikOffset = m_ikOffset;
    in.boxPosId = m_boxPosId;
    in.ik = &m_ik->GetData();
    in.anims = dynamic_cast<zt_CAnimChannelView*>(m_animActor.Get());
    in.reachTarget = m_reachTarget.Get();
    v3d_CUtilMemStack* stack = GetEnv() != nullptr ? GetEnv()->GetMemStack() : nullptr;
    // The environment's memory stack is preferred; the engine state's own is the fallback.
    if (stack == nullptr && m_state) stack = m_state->GetMemStack();
    // Declared outside the branch because in.probe points into it and it has to live until Step
    // returns.
    std::optional<zt_CIKSceneProbe> probe;
    // A probe given through SetWorldProbe goes before the engine's collision scene, which then is
    // not built at all.
    if (m_probe != nullptr) {
        in.probe = m_probe;
    } else if (m_state && stack != nullptr) {
        probe.emplace(nav::CollisionScene{*m_state, *stack});
        in.probe = &*probe;
    }
    return m_trackers->Step(in, physicsFactor);
}

// False makes Update reset the physics. The early return also leaves a pending reset request in
// place for the next step that runs.
bool zt_CModBonesSkelExtend::UpdatePhysics(const Transform& w, float factor) {
    if (!m_physics || !IsUsable(w)) return false;
    m_physics->Update(w, m_frameTime, factor, m_resetRequested);
    m_resetRequested = false;
    return true;
}

// Puts the ten control positions back on their parent slots. Parent 0 is left alone because the
// animation system sets it, and the modes keep the slots they got at set-up.
void zt_CModBonesSkelExtend::AttachControls() {
    if (!m_pos || !m_trackers) return;
    v3d_ModEngGuarded(*this, [&] {
        for (zt_CFootIKTracker* foot : {&m_trackers->LeftFoot(), &m_trackers->RightFoot()}) {
            const zt_SLimbControls& c = foot->GetControls();
            m_pos->SetParentAt(c.ikParent, c.ikPos.Get());
            m_pos->SetParentAt(c.offsetParent, c.offsetPos.Get());
        }
        for (zt_CHandIKTracker* hand : {&m_trackers->LeftHand(), &m_trackers->RightHand()}) {
            const zt_SLimbControls& c = hand->GetControls();
            m_pos->SetParentAt(c.ikParent, c.ikPos.Get());
            m_pos->SetParentAt(c.offsetParent, c.offsetPos.Get());
        }
        m_pos->SetParentAt(HipOffset, m_trackers->Hip().GetPos());
        if (m_physics) m_pos->SetParentAt(WorldPos, m_physics->GetWorldPos());
    });
}
