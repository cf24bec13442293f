/// The skeleton extension ("mod_action_zantor.boneskel_extended"): the per-character actor that owns the
/// character's skeleton position and the controls of its pose (alt_bone_skel_pose.h). It makes the
/// skeleton position with its generator, shows it on the character's mesh instances, and each
/// "update" fills the ten control positions and eleven control modes from the IK trackers
/// (skel_ik_trackers.h: feet on the ground, the hip lowered, hands reaching) and from the character's
/// motion (the physics time step, reset and blend, and the world transform).
///
///     type "mod_action_zantor.boneskel_extended"
///     param { name "hero_skel" state "world" box_actor "hero_box" ik_offset 0.02 ik_actor "hero_ik"
///             posgen "eng_posgen_zantor.posgenfactory_altboneskel|hero.skl#hero|hero.rig"
///             avatar_dispatch "hero_motion" inst { inst_actor "hero_scene" inst_names "body" "hair" } }
///
/// Controls on the skeleton position (parent 0 is the animation, which the animation system sets):
/// parents 1-4 the right foot's goal and offset goal, then the left foot's; 5 the hip offset; 6-9 the
/// right hand's goal and offset goal, then the left hand's; 10 "world_pos". Modes 0-3 the feet's reach
/// and plant weights (right, then left); 4-7 the hands' reach weights and offset flags; 8 the physics
/// time step, 9 the physics reset, 10 the physics blend. They are made in the engine state with this
/// actor's name as source, neutral and enabled, and the positions are attached again every update.
///
/// Commands: `call` "update" (the per-frame step), "clear_ik" (the limb and hip trackers neutral),
/// "reset_physics" (the physics neutral, then one step with the reset flag), "stop_reach"; `callActor`
/// "set_anim_actor" (an animation system, `zt_CAnimChannelView`; another actor counts as none) and
/// "reach_to" (the actor's position becomes the hands' reach target); `translquatfCall`
/// "get_reach_to" (the target's world transform while set and enabled, else seven zeros). Everything
/// else goes to the position base, which answers "get_posobj" with the skeleton position.
///
/// An update does nothing but reset the physics while the avatar's position is disabled. With IK on
/// (ik_toggles.h) and a finite world transform it runs the IK step when IK data, an animation system
/// and an avatar exist, and the physics step with the share of physics-driven animation; what does not
/// run is reset. Missing actors and objects skip only the steps that need them.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "eng/interf/eng_box.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/admin.h"
#include "game/anim/anim_ik.h"
#include "game/anim/skel_ik_trackers.h"
#include "mod/engbase/pos_base.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/math/mat3x3.h"
#include "util/math/transl_quat.h"

/// The physics controls: the world position and the time-step, reset and blend modes.
class zt_CPhysicsTracker final : public v3d_CUtilPtrBase {
public:
    zt_CPhysicsTracker(v3d_CUtilPtr<v3d_CEngPos> worldPos, v3d_CUtilPtr<v3d_CEngMode> stepMode,
                       v3d_CUtilPtr<v3d_CEngMode> resetMode, v3d_CUtilPtr<v3d_CEngMode> blendMode);

    /// The world position at the identity, no time step, no reset, full blend; not yet updated.
    void Reset();
    /// One physics step in world transform w: the time step (the frame time once updated since the
    /// last reset, else 0) and the blend (factor, else 1.0); reset flags the reset mode.
    void Update(const v3d_CUtilTranslQuat<float>& w, float frameTime, float factor, bool reset);

    v3d_CEngPos* GetWorldPos() const { return m_worldPos.Get(); }
    bool WasUpdated() const { return m_updated; }

private:
    v3d_CUtilPtr<v3d_CEngPos> m_worldPos;
    v3d_CUtilPtr<v3d_CEngMode> m_stepMode;
    v3d_CUtilPtr<v3d_CEngMode> m_resetMode;
    v3d_CUtilPtr<v3d_CEngMode> m_blendMode;
    v3d_CUtilTranslQuat<float> m_last = v3d_CUtilTranslQuat<float>::Identity();
    bool m_updated = false;
};

class zt_CModBonesSkelExtend final : public v3d_CModEngUtilPosBase {
public:
    zt_CModBonesSkelExtend();
    ~zt_CModBonesSkelExtend() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    /// Only remembers the frame time for the next update.
    void Action(float frameTime) override;
    /// The position base part, the registration and the skeleton position.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;

    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    v3d_FrmTranslQuatf translquatfCall(V3D_FRM_SLOT_PARAMS()) override;

    /// The per-frame step.
    void Update();
    void ClearIK();
    void ResetPhysics();

    /// The position above the first mesh instance's position, whose enable flag the animation system
    /// reads; null when no instance was found.
    v3d_CEngPos* GetReferencePos() const { return m_refPos.Get(); }
    /// Null without a state.
    zt_CSkelIKTrackers* GetTrackers() const { return m_trackers.get(); }
    zt_CPhysicsTracker* GetPhysicsTracker() const { return m_physics.Get(); }
    int GetBoxPosId() const { return m_boxPosId; }
    /// Where the foot probes look, borrowed; null (the default) probes the engine state's collision trees.
    void SetWorldProbe(zt_CIKWorldProbe* probe) { m_probe = probe; }
    /// The engine ids of the mesh instances the set-up found and showed the skeleton on, in the order
    /// of the configuration; the character records itself as their owner.
    std::span<const int> GetInstanceIds() const noexcept { return m_instanceIds; }
    /// The animations with both feet valid in the last update.
    std::span<const int> GetBothFeetAnims() const;

private:
    void MakeControls(const v3d_CUtilStr& info);
    v3d_CUtilPtr<v3d_CEngPos> NewControlPos(int parent, const char* name);
    v3d_CUtilPtr<v3d_CEngMode> NewControlMode(int slot, const char* name, float phase);
    void UpdateFrameCaches(const v3d_CUtilTranslQuat<float>& w);
    bool RunIK(const v3d_CUtilTranslQuat<float>& w, float& physicsFactor);
    bool UpdatePhysics(const v3d_CUtilTranslQuat<float>& w, float factor);
    void AttachControls();

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CEngBox> m_box;
    int m_boxPosId = -1;
    float m_ikOffset = 0;
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
    v3d_CUtilEye<v3d_CFrmActor> m_animActor;
    v3d_CUtilEye<v3d_CFrmActor> m_avatar;
    v3d_CUtilEye<v3d_CEngPos> m_reachTarget;
    v3d_CUtilPtr<zt_CAnimIKRes> m_ik;
    v3d_CUtilPtr<v3d_CEngPos> m_worldPos;
    v3d_CUtilTranslQuat<float> m_world = v3d_CUtilTranslQuat<float>::Identity();
    v3d_CUtilMat3x3<float> m_rotation = v3d_CUtilMat3x3<float>::Identity();
    v3d_CUtilTranslQuat<float> m_inverseWorld = v3d_CUtilTranslQuat<float>::Identity();
    v3d_CUtilMat3x3<float> m_inverseRotation = v3d_CUtilMat3x3<float>::Identity();
    v3d_CUtilVec3<float> m_yAxis{0, 1, 0};
    v3d_CUtilVec3<float> m_velocity{0, 0, 0};
    std::unique_ptr<zt_CSkelIKTrackers> m_trackers;
    v3d_CUtilPtr<zt_CPhysicsTracker> m_physics;
    v3d_CUtilPtr<v3d_CEngPos> m_refPos;
    zt_CIKWorldProbe* m_probe = nullptr;
    std::vector<int> m_instanceIds;
    float m_frameTime = 0;
    bool m_resetRequested = false;
};
