/// `CombatControl` ("mod_engobj_zantor.combatcontrol"): a character's melee combat: its health,
/// alignment and weapons, the moves it plays through its meta states and lead animation, hits, blocks,
/// injuries and death, and how its motion manager turns and moves it while it fights.
///
///     type "mod_engobj_zantor.combatcontrol"
///     param { name "hero_combat" health 100 alignment "friend" character_size 1 npc 0
///             weapon_res "weapons/hero.qlm" msg_target "hero_dispatch" set_target_cmd "set_target"
///             reset_target_cmd "reset_target" pos_actor "hero_pos" lead_anim_mode_actor "hero_lead"
///             metastate_actor "hero_meta" producer "producer" load_cmd "load" movementhelper_actor
///             "hero_movehelp" motion_actor "hero_motion" motion_deleg_actor "hero_motion_deleg" }
///
/// Combat starts with `call` "start_combat" (the wield move), ends with "exit_combat" (the sheathe
/// move), with death, or when an idle fighter finds no enemy within reach of the combat manager. The
/// player's inputs arrive as `callInt` "attack_button_1".."attack_button_4" and "attack_forward",
/// "attack_back", "attack_left", "attack_right" (the "attack_" part is dropped), and the attack
/// direction as `callVec3f` "attack_vector"; a non-player character (npc, the default) is driven by
/// the combat AI instead. Each move's animation plays on the meta states and the lead animation mode,
/// whose phase times the hit ("hit_phase"), the displacement window and the move's end ("get_dist"
/// 0). Hits resolve once per move: a light attack against an opponent that targets the attacker in the
/// defensive stance is blocked; otherwise the target plays an injure move and loses the move's damage.
/// A player's death asks the front end for the death screen.
///
/// The character owns its save: it sends its "combat" record with `callObj` "save" and "load" (a
/// `SaveGame`), which `Save` and `Load` serve ("health", "max", "npc", "align", "currentw" while a
/// weapon is current); a load ends in state 0 with the health checked again, so a character saved dead
/// dies again. `call` "set_npc_on" and "set_npc_off" switch between the combat AI and the player's
/// input. Without a current weapon every combat command but those two does nothing. Missing links skip
/// only the steps that need them; without a target nothing is damaged, notified or pushed. Main
/// thread only.
#pragma once

#include <string_view>
#include <vector>

#include "eng/interf/eng_pos.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/character/weapon.h"
#include "game/gui/combat_health_source.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

namespace world {
class SaveGame;
}  // namespace world
class zt_CModMetaStateEngine;

namespace character {

class NewMotionManager;

/// The combat states.
enum class CombatState : int {
    None = 0,
    Idle = 1,
    Move = 2,
    Recovery = 3,
    Block = 4,
    Injured = 5,
    Dead = 6,
    Wield = 7,
    Sheathe = 8,
    Exiting = 9,
};

/// The sides: friend and foe fight each other, so do red and blue; neutral fights nobody.
enum class CombatAlignment : int {
    Neutral = 0,
    Friend = 1,
    Foe = 2,
    Red = 3,
    Blue = 4,
};

/// The combat AI's strategies.
enum class CombatStrategy : int {
    Advance = 0,
    Retreat = 1,
    Idle = 2,
    Defend = 3,
    Attack = 4,
    Random = 5,
    CircleLeft = 6,
    CircleRight = 7,
    Dodge = 8,
};

/// What the combat AI knows of its fight.
struct CombatAIState {
    bool attacked = false;
    bool heavy = false;
    bool area = false;
    bool inRange = false;
    bool alert = false;
    bool far = false;
    CombatStrategy strategy = CombatStrategy::Idle;
    int lastIncomingMove = -1;
    int repeats = 0;
    float incomingHitTime = 0.0f;
    int hitsTaken = 0;
    int hitsDealt = 0;
};

/// The combat AI's settings, copied from the current weapon.
struct CombatAISettings {
    float aggressiveness = 0.6f;
    float effectiveness = 0.8f;
    bool canMove = false;
};

/// The combat AI's choices.
struct CombatAI {
    /// The chance that the character is alert.
    static float AlertChance(const CombatAIState& state, const CombatAISettings& settings);
    /// The strategy when nothing better follows from the last one.
    static CombatStrategy DoDecideInIdle(const CombatAIState& state, const CombatAISettings& settings);
};

/// The kinds of attack notices a target receives.
enum class CombatNotice : int { Light = 1, Heavy = 2, Area = 3, Over = 4 };

class CombatControl final : public v3d_CFrmActor, public gui::CombatHealthSource {
public:
    CombatControl();
    ~CombatControl() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Leaves the combat manager.
    void DoneActor() override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilVec3<float>& param)) override;
    /// "save" and "load" with a `SaveGame`: the character's "combat" record.
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// The "combat" record of the character's save.
    void Save(world::SaveGame& save);
    void Load(world::SaveGame& save);

    /// Reads the weapons of the resource and makes each current in turn, then the first.
    void LoadWeaponResource(const v3d_CUtilStr& name);
    /// Health clamped to 0 and the maximum; then the combat manager checks every control's health.
    void SetHealth(float health);
    /// A new maximum; the health is clamped to it as `SetHealth` does.
    void SetMaxHealth(float maximum);
    void SetAlignment(CombatAlignment alignment) noexcept { m_alignment = alignment; }
    /// The side of a text: "neutral", "friend", "foe", "red", "blue" (exact), anything else neutral.
    static CombatAlignment ParseAlignment(std::string_view text) noexcept;
    /// The opponent (null: none); accepted only in states none and idle, a dead or unarmed one is none.
    void SetTarget(CombatControl* target);
    /// Makes the weapon of the id current; false for an unknown id, which keeps the current one.
    bool SetWeapon(int weaponId);
    /// Acts when this control is the one whose health changed: dies without health, else revives.
    void HealthCheck(CombatControl* changed);
    /// An opponent's attack notice (only the combat AI acts on it).
    void NotifyAttack(CombatNotice kind, int moveId, float hitTime);

    float GetHealth() const noexcept { return m_health; }
    float GetMaxHealth() const noexcept { return m_maxHealth; }
    bool IsNpc() const noexcept { return m_npc; }
    CombatState GetState() const noexcept { return m_state; }
    /// 1 the idle stance, 2 the defensive stance.
    int GetStance() const noexcept { return m_stance; }
    CombatControl* GetTarget() const noexcept { return m_target.Get(); }
    CombatAlignment GetAlignment() const noexcept { return m_alignment; }
    /// Dead: the dead state, or no health left.
    bool IsDead() const noexcept { return m_state == CombatState::Dead || !(m_health > 0.0f); }
    /// Enemies: friend and foe, red and blue.
    bool IsEnemyOf(const CombatControl& other) const noexcept;
    Weapon* GetCurrentWeapon() const noexcept { return m_weapon.Get(); }
    const CombatMove* GetCurrentMove() const noexcept { return m_currentMove.Get(); }
    /// How the last attack ended: 0 hit, 1 missed (also before the first), 2 blocked.
    int GetHitResult() const noexcept { return m_hitResult; }
    /// The "movementhelper_actor" link, or null.
    v3d_CFrmActor* GetMovementHelper() const noexcept { return m_movementHelper.Get(); }
    const CombatAIState& GetAIState() const noexcept { return m_ai; }
    const CombatAISettings& GetAISettings() const noexcept { return m_aiSettings; }
    float GetDecisionTimer() const noexcept { return m_timer; }
    int GetInputMask() const noexcept { return m_inputMask; }
    std::size_t GetQueuedInputs() const noexcept { return m_queue.size(); }
    /// The position actor's transformation, all zeros without one.
    v3d_CUtilTranslQuat<float> GetTransf() const;
    v3d_CFrmActor* GetPosActor() const noexcept { return m_posActor.Get(); }

    // The health bars' side.
    float GetHealthValue() const override { return m_health; }
    float GetMaxHealthValue() const override { return m_maxHealth; }
    int GetCombatStateValue() const override { return static_cast<int>(m_state); }
    bool IsNpcCombatant() const override { return m_npc; }

private:
    struct Step;

    // combat_control.cpp
    void StartCombat();
    void Die();
    void ExitCombat();
    void Win();
    void SetState(CombatState state, CombatMove* move);
    void StartAnimation(CombatMove* move);
    bool AnimationEnded() const;
    float LeadValue(const char* cmd) const;
    void InputStep();
    void TakeQueuedInput();
    void DisplacementStep(float dt);
    void StateStep();
    void ResolveHit();
    int HitTest();
    void Damage(CombatControl& target, const CombatMove& move);
    void UpdateInput(const v3d_CUtilStr& name, int value);
    void ClearInput();
    void TopLevelInputs();
    void Activate(const char* state);
    void Activate(const v3d_CUtilStr& state);
    void Message(const char* cmd);
    void NotifyEvent(CombatControl& receiver, int event);
    void TellTargetOver();
    void ResetTimer();
    void StartWeaponScript(int scriptId);
    void SetDisplacement(CombatState state, const CombatMove* move);
    void StopWalk();

    // combat_ai.cpp
    void DecisionStep(float dt);
    void Decide();
    CombatStrategy ChooseByPrevious() const;
    /// A request for a move: the next stance (0 any), attack or dodge, the distance to the target and
    /// the incoming hit time (0 not given), and the stance the entries' input stance must match.
    struct MoveRequest {
        int stance = 0;
        bool attack = false;
        bool dodge = false;
        float distance = 0.0f;
        float hitTime = 0.0f;
        int inputStance = 0;
    };
    /// 0: the entry does not count; 1: it counts among the fast answers; 2: among the slow ones.
    int CountsAs(const AttackInput& entry, const MoveRequest& request, const v3d_CUtilTranslQuat<float>& own,
                 const nav::NavVec3f& targetPoint) const;
    /// The entry chosen for a request at random (without draw: the first that counts); null when none.
    const AttackInput* ChooseMove(const MoveRequest& request, bool draw = true) const;
    bool HasAttackInRange(float distance) const;
    void QueueChoice(const AttackInput* entry);
    void MovementStep(float dt);
    float TargetDistance() const;

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    float m_health = 0.0f;
    float m_maxHealth = 0.0f;
    int m_stance = CombatStanceIdle;
    CombatState m_state = CombatState::None;
    CombatAIState m_ai;
    CombatAISettings m_aiSettings;
    float m_timer = 0.5f;
    bool m_timerActive = true;
    bool m_timerExpired = false;
    bool m_timerUp = false;
    float m_characterSize = 0.0f;
    v3d_CUtilEye<v3d_CFrmActor> m_posActor;
    v3d_CUtilPtr<v3d_CEngPos> m_posObject;
    v3d_CUtilEye<v3d_CFrmActor> m_leadAnim;
    v3d_CUtilVec3<float> m_displacement{0, 0, 0};
    bool m_npc = true;
    v3d_CUtilEye<zt_CModMetaStateEngine> m_metaStates;
    v3d_CUtilEye<CombatControl> m_target;
    CombatAlignment m_alignment = CombatAlignment::Neutral;
    /// In load order; ids are unique.
    std::vector<v3d_CUtilPtr<Weapon>> m_weapons;
    v3d_CUtilPtr<Weapon> m_weapon;
    v3d_CUtilPtr<CombatMove> m_currentMove;
    v3d_CUtilPtr<CombatMove> m_animatingMove;
    int m_hitResult = 1;
    v3d_CUtilEye<v3d_CFrmActor> m_producer;
    v3d_CUtilStr m_loadCmd;
    v3d_CUtilEye<v3d_CFrmActor> m_movementHelper;
    /// The next input is taken from the back.
    std::vector<const AttackInput*> m_queue;
    const InputArray* m_inputs = nullptr;
    v3d_CUtilEye<v3d_CFrmActor> m_motionDeleg;
    v3d_CUtilEye<NewMotionManager> m_motion;
    v3d_CUtilEye<v3d_CFrmActor> m_msgTarget;
    v3d_CUtilStr m_setTargetCmd;
    v3d_CUtilStr m_resetTargetCmd;
    int m_inputMask = 0;
    int m_inputStance = 0;
    bool m_inputHeld = false;
    bool m_inputChanged = false;
    bool m_acceptingInput = true;
    v3d_CUtilVec3<float> m_attackVector{0, 0, 0};
    bool m_buttonHeld[4] = {false, false, false, false};
    float m_waitForInputTime = 0.05f;
    /// Where the configuration named the weapons resource, for the report of a missing one.
    v3d_CUtilStr m_weaponResInfo;
};

}  // namespace character
