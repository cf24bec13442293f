/// A character's motion manager ("mod_action_zantor.motionmanager"): owns the character's engine
/// position and decides, once per "update", where the character stands and which way it faces.
///
///     type "mod_action_zantor.motionmanager"
///     param { name "motionserver_actor" state "state" pos_actor "hero_pos" navigationpath_actor "navgraph"
///             box_actor "hero_box" meta_state_actor "avatar_metastate" modemgr_actor "modemgr"
///             lookvertical_mode "look_v" lookhorizontal_mode "look_h" extraaction_mode "extra"
///             retargetsegments { { state "Stopped" speed_min 0 speed_max 0 trigger_up 0.05 } ... } }
///
/// Requests come from motion deltas ("add_motion", camera-relative for the player; "add_direct_motion"
/// and "add_raw_motion", taken as they are), a walk goal (`MoveTo`), scripted paths and extra actions,
/// a combat target and look-at targets. Each update turns them into one collision-checked,
/// floor-following move with a capped turning rate, the play targets of the two look modes, and the
/// activation of the character's movement meta states (direction, walk or run segment, turn, slope,
/// look), through the speed retargeting. `Action` only adds up time; all work happens on "update", and
/// time gathered between two updates is one step. A move that finds no floor is cancelled.
///
/// Movement types: 0 normal, 1 path (a ladder), 2 combat, 3 extra action, 5 dead. Tuning values
/// ("move_turn_cap" and the other "move_..." keys) are process-wide: every set-up overwrites them.
/// A named actor that the scope lacks is reported at its key, as every look-up of the scope does; a
/// link that answers nothing stays null. Without position or state the actor stays inactive and
/// unregistered, and so it does when the meta-state engine has no valid retargeting segment (the
/// container's error is reported at "retargetsegments"). Without a meta-state engine no state is
/// ever activated and there is no speed; without a box the default box stands in; without a mode
/// manager or a mode the step that needs it is skipped; zero vectors are never normalised.
///
/// Commands: `call` "update", "enable_turning", "disable_turning", "targettype_combat_on",
/// "targettype_combat_off", "lock_cameractrl", "unlock_cameractrl", "search_mode_on",
/// "search_mode_off", "stop", "drop_target", "set_coll_enable_off", "set_coll_enable_on",
/// "set_lookat_near_off", "set_lookat_near_on"; `callStr` "set_retarget_mode"; `callTranslquatf`
/// "add_motion", "add_direct_motion", "add_raw_motion"; `callActor` "set_target", "turn_to";
/// `vec3fCall` "get_current_speed"; `floatCall` "get_lookatangle"; `intCall` "is_turning" (0);
/// `objCall` "get_posobj". The rest is the position base's, over the character's position.
///
/// Saving (`Save`, into the character's "motionredif" record): "movementtype", "moveto", "ce", "rm",
/// "isnpc". The path and extra-action records are not saved, so a saved path or extra action (1 or 3)
/// loads as normal movement. Main thread only.
#pragma once

#include <vector>

#include "eng/interf/eng_box.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/admin.h"
#include "game/action/meta_state_engine.h"
#include "game/character/move_to.h"
#include "game/character/retargeting.h"
#include "game/nav/navigation_graph_actor.h"
#include "mod/engbase/pos_base.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/mat3x3.h"
#include "util/mem/mem_stack.h"

namespace world {
class ModeManagerDef;
class SaveGame;
}  // namespace world

namespace character {

/// The movement types of a motion manager.
enum class MovementType { Normal = 0, Path = 1, Combat = 2, ExtraAction = 3, Dead = 5 };

/// The process-wide tuning of all motion managers (angles in radians, velocities per second).
struct MotionTuning {
    float lookCap = 0.25f;            // "move_look_cap"
    float lookCapSlow = 0.25f;        // "move_look_cap_slow"
    float turnCap = 9.424778f;        // "move_turn_cap"
    float turnVel = 3.0f;             // "move_turn_vel"
    float lookAtVel = 1.5f;           // "move_lookat_vel"
    float combatDistance = 1.0f;      // "move_combat_distance"
    float lookSpring = 3.1f;          // "move_look_spring"
    float lookDamp = 0.5f;            // "move_look_damp"
    float flipAngle = 2.355f;         // "move_flipp_angle"
    float lookVerCap = 1.5f;          // "move_look_vercap"
    float lookHorCap = 1.5f;          // "move_look_horcap"
    float turnThreshold = 0.7f;       // "move_turn_threshold"
    float wallAngleHysterese = 0.5f;  // "wall_angle_hysterese"
};

/// The tuning every motion manager shares; `ResetMotionTuning` puts the defaults back.
MotionTuning& GetMotionTuning();
void ResetMotionTuning();

/// An extra action: a move from a start point to an end point paced by the extra-action mode's phase,
/// with the meta states activated when it starts and when it ends.
struct ExtraActionRecord {
    nav::NavVec3f start{0, 0, 0};
    nav::NavVec3f end{0, 0, 0};
    int returnType = 0;
    std::vector<int> endStates;
    std::vector<int> startStates;
    v3d_CUtilQuat<float> endRotation{0, 0, 0, 1};
};

/// One end of a rigid path: the rotation on the path, the point on it, the point its exit action
/// leads to with the rotation there, and the states of that exit (when it starts, when it ends).
struct PathRecord {
    v3d_CUtilQuat<float> rotation{0, 0, 0, 1};
    nav::NavVec3f point{0, 0, 0};
    nav::NavVec3f entryPoint{0, 0, 0};
    v3d_CUtilQuat<float> exitRotation{0, 0, 0, 1};
    bool set = false;
    std::vector<int> startStates;
    std::vector<int> endStates;
};

/// The meta states the motion update activates, -1 where the character's engine lacks them.
struct MotionStateIndices {
    int left = -1, right = -1, noX = -1, forward = -1, backwards = -1, noY = -1;
    int slopeAscend = -1, slopeDescend = -1, slopeFlat = -1, slopeStairs = -1, slopeNormal = -1;
    int lookLeft = -1, lookRight = -1, notLookH = -1, lookUp = -1, lookDown = -1, notLookV = -1;
    int turnLeft = -1, turnRight = -1, idle = -1, stopped = -1, moving = -1, flippingRight = -1;
    int run = -1, stopRunning = -1;
};

class NewMotionManager final : public v3d_CModEngUtilPosBase {
public:
    using Vec3 = nav::NavVec3f;
    using Transf = v3d_EngTranslQuatf;

    NewMotionManager();

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    /// Adds the frame time to the accumulated time.
    void Action(float frameTime) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    float floatCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmVec3f vec3fCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    /// A finite transformation is set on the position and becomes the current one.
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;
    /// Stores the motion of the next update.
    void AddMotion(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& motion) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;

    /// One update (the "update" command).
    void Update();

    // Operations for scripts, combat and input.
    /// Walks to the destination actor's position; false and nothing changed when it has none.
    bool WalkTo(v3d_CFrmActor* destination, FindPathMode mode, bool avoid, bool turnAtEnd, float minDistance,
                float maxDistance, bool follow, float speed, bool wait);
    /// Walks the waypoints (null entries passed over), the escort as leash.
    void Patrol(std::vector<v3d_CUtilPtr<v3d_CEngPos>> waypoints, world::PositionBase* escort, float speed, bool wait,
                bool loop);
    /// Walks to the start of an extra action from source to destination, which then carries the
    /// character to its end point and returns to the given movement type.
    void SetRigidPath(const Transf& source, const Transf& destination, std::vector<int> startStates,
                      std::vector<int> endStates, bool moveToPoint, int returnType);
    /// A rigid path with an entry action (source start to source end), path mode between source end
    /// and destination start (the interactive states active meanwhile, as the entry's end states), and
    /// an exit action at either end (its side's exit states, then the exit states).
    void SetInteractivePath(const Transf& sourceStart, const Transf& sourceEnd, const Transf& destStart,
                            const Transf& destEnd, std::vector<int> actionStates, std::vector<int> exitStates,
                            std::vector<int> sourceExitStates, std::vector<int> destExitStates,
                            std::vector<int> interactiveStates, bool moveToPoint);
    /// Starts a turn in place towards the point.
    void TurnTowards(const Vec3& point);
    /// Looks at the actor's position; the dampening is kept and not used.
    void LookAt(v3d_CFrmActor* target, float dampening, bool useTurning);
    /// Sets the transformation as a jump and clears the direct motion.
    void Teleport(const Transf& transf);
    using v3d_CModEngUtilPosBase::GetTotalTransf;
    /// The position's total transformation, all zeros without a position.
    Transf GetTotalTransf() const;
    void Die();
    void Revive();
    /// Half the sum of the lengths of the box's x and y half-axes.
    float GetRadius() const;
    /// Stops the walk goal.
    void Stop();

    void Save(world::SaveGame& save) const;
    void Load(const world::SaveGame& save);

    MoveTo& GetMoveTo() noexcept { return *m_moveTo; }
    const MoveTo& GetMoveTo() const noexcept { return *m_moveTo; }
    Retargeting& GetRetargeting() noexcept { return m_retargeting; }
    zt_CModMetaStateEngine* GetMetaStateEngine() const noexcept { return m_metaStates.Get(); }
    int GetMovementType() const noexcept { return m_movementType; }
    void SetMovementType(int type) noexcept { m_movementType = type; }

    // Fields the controller, combat, scripts and the interaction code set directly.
    bool IsNpc() const noexcept { return m_isNpc; }
    void SetNpc(bool npc) noexcept { m_isNpc = npc; }
    bool IsLookAtNear() const noexcept { return m_lookAtNear; }
    void SetLookAtNear(bool on) noexcept { m_lookAtNear = on; }
    bool IsTurningEnabled() const noexcept { return m_turningEnabled; }
    void SetTurningEnabled(bool on) noexcept { m_turningEnabled = on; }
    bool IsCollisionEnabled() const noexcept { return m_collisionEnabled; }
    int GetCombatTargetType() const noexcept { return m_combatTargetType; }
    void SetCombatTargetType(int type) noexcept { m_combatTargetType = type; }
    v3d_CEngPos* GetCombatTarget() const noexcept { return m_combatTarget.Get(); }
    void SetCombatTarget(v3d_CEngPos* target) { m_combatTarget = target; }
    float GetPendingTurn() const noexcept { return m_turnPending; }
    void SetPendingTurn(float angle) noexcept { m_turnPending = angle; }
    float GetTurnVel() const noexcept { return m_turnVel; }
    void SetTurnVel(float vel) noexcept { m_turnVel = vel; }
    float GetLookAngleH() const noexcept { return m_lookH; }
    void SetLookAngleH(float angle) noexcept { m_lookH = angle; }
    float GetLookAngleV() const noexcept { return m_lookV; }
    const Transf& GetMotion() const noexcept { return m_motion; }
    void SetMotion(const Transf& motion) noexcept { m_motion = motion; }
    const Transf& GetDirectMotion() const noexcept { return m_directMotion; }
    void SetDirectMotion(const Transf& motion) noexcept { m_directMotion = motion; }
    void SetRawMotion(const Transf& motion) noexcept { m_rawMotion = motion; }
    const Transf& GetRawMotion() const noexcept { return m_rawMotion; }
    void ClearLookAtTarget() { m_lookTarget = nullptr; }
    /// The velocity of the last update in the character's frame.
    Vec3 GetCurrentSpeed() const;
    float GetAccumulatedTime() const noexcept { return m_time; }
    const ExtraActionRecord& GetExtraAction() const noexcept { return m_extra; }
    int GetSector() const noexcept { return m_sector; }
    const v3d_CUtilStr& GetCharacterName() const noexcept { return m_characterName; }
    const MotionStateIndices& GetStateIndices() const noexcept { return m_states; }
    const PathRecord& GetPathStart() const noexcept { return m_pathStart; }
    const PathRecord& GetPathEnd() const noexcept { return m_pathEnd; }

private:
    struct Wall {
        Vec3 normal{0, 0, 0};
        float score = 0;
        bool set = false;
    };
    struct Walls {
        Wall direct;
        Wall sideA;
        Wall sideB;
    };

    // Set-up.
    void ResolveLinks(v3d_CFrmAdmin* scope);
    void LookUpStates();
    void ResetForLoad();
    // The modes of the update (motion_update.cpp).
    void UpdateNormal(float dt);
    void UpdateCombat(float dt);
    void UpdatePath(float dt);
    void UpdateExtraAction();
    void UpdateDead(float dt);
    void CommonPreStep(float dt);
    void DesiredDisplacement(float dt);
    bool CollisionMove(const Vec3& displacement, bool combat, Walls* walls);
    void WallSlide(float dt, const Walls& walls);
    void FloorProbe();
    void MoveLimit();
    void LookAngles(float dt);
    void AnglesTowards(const Vec3& point);
    void LookModes();
    void MetaStates();
    void Commit();
    void ResetPerUpdate();
    void TurnTowardsDirection(const Vec3& direction, float dt);
    void StartTurn(float angle);
    void AdvanceTurn();
    void Strafe();
    void Activate(int state);
    bool IsActive(int state) const;
    void SetCollision(bool on);
    void BoxQueryShape(Vec3& centre, v3d_CUtilMat3x3<float>& axes, bool combat = false) const;
    v3d_CUtilMemStack* TempStack() const;

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
    v3d_CUtilEye<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CEngBox> m_box;
    v3d_CUtilPtr<v3d_CEngBox> m_combatBox;
    v3d_CUtilEye<zt_CModMetaStateEngine> m_metaStates;
    v3d_CUtilPtr<v3d_CEngMode> m_lookHMode;
    v3d_CUtilPtr<v3d_CEngMode> m_lookVMode;
    v3d_CUtilPtr<v3d_CEngMode> m_extraMode;
    v3d_CUtilPtr<world::ModeManagerDef> m_modeManager;
    v3d_CUtilEye<nav::NavigationGraphActor> m_navGraph;
    v3d_CUtilPtr<MoveTo> m_moveTo;
    Retargeting m_retargeting;
    ExtraActionRecord m_extra;
    PathRecord m_pathStart;
    PathRecord m_pathEnd;
    v3d_CUtilStr m_characterName;

    int m_movementType = 0;
    bool m_isNpc = true;
    bool m_collisionEnabled = true;
    bool m_turningEnabled = false;
    bool m_lookAtNear = false;
    int m_combatTargetType = 0;
    v3d_CUtilPtr<v3d_CEngPos> m_combatTarget;
    float m_time = 0.0f;
    Transf m_current{};
    Transf m_output{};
    Transf m_motion{};
    Transf m_directMotion{};
    Transf m_rawMotion{};
    bool m_directRequest = false;
    Vec3 m_desired{0, 0, 0};
    Vec3 m_facing{0, 0, 0};
    Vec3 m_displacement{0, 0, 0};
    Vec3 m_rawDisplacement{0, 0, 0};
    Vec3 m_motionVector{0, 0, 0};
    float m_rate = 1.0f;
    Vec3 m_velocity{0, 0, 0};
    Vec3 m_velocityDir{0, 0, 0};
    float m_turnPending = 0.0f;
    float m_turnTotal = 0.0f;
    float m_turnVel = -1.0f;
    bool m_smallTurn = false;
    float m_lookH = 0.0f;
    float m_lookV = 0.0f;
    int m_lookStateH = -1;
    int m_lookStateV = -1;
    v3d_CUtilPtr<v3d_CEngPos> m_lookTarget;
    float m_lookDampening = 0.0f;
    bool m_lookStarted = false;
    Vec3 m_lookFollowed{0, 0, 0};
    Vec3 m_lookPrevious{0, 0, 0};
    Vec3 m_floorNormal{0, 0, 0};
    int m_floorKind = 0;
    v3d_CUtilEye<v3d_CEngPos> m_floorPos;
    Transf m_floorTransf{};
    bool m_floorHit = false;
    bool m_extraStarting = true;
    bool m_wasMoving = false;
    int m_sector = 0;
    int m_dirFrontBack = -1;
    int m_dirSide = -1;
    int m_runCounter = 0;

    MotionStateIndices m_states;
};

}  // namespace character
