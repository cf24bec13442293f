/// A character's weapons, as its combat control reads them from a "weapons" resource (Quilm text):
///
///     weapons {
///         id 100 name "sword" res "weapons/sword.qlm" activate_script 100501 deactivate_script -1
///         aggressiveness 0.6 effectiveness 0.8 can_move_in_combat 1
///         moves { id 1 state "sword_slash" move_type "attack" tracking "fast" attack_type "light"
///                 next_stance "idle" damage 10 range 1.2 hit_phase 0.5 recovery_move 2 } ...
///         stances { id 1 stance_type "idle" state "sword_idle" } ...
///         input { input_buttons "button_1" input_pressed 1 normal_move 1 id 1
///                 input { input_buttons "button_1" input_pressed 1 normal_move 3 id 2 input {} } } }
///
/// Each weapon carries its combat moves (attacks, steps, blocks, injuries, wield, sheathe and death),
/// its stances and a tree of inputs: each input names the move it plays and the inputs that may
/// follow it. Vocabulary texts are compared exactly; an unknown text takes the value 0 of its table
/// (an unknown or "none" next stance is the idle stance). Missing required fields are reported and take
/// their defaults, unknown fields are reported; a later move or stance of the same key replaces the
/// earlier one. Random choices use the one seedable generator (platform/random.h).
#pragma once

#include <map>
#include <span>
#include <vector>

#include "game/nav/segment_geometry.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/transl_quat.h"

class v3d_CUtilMsgHandler;
class v3d_CUtilQlmChunk;

namespace character {

enum class CombatMoveType : int {
    None = 0,
    Movement = 1,
    Attack = 2,
    Block = 3,
    Injure = 4,
    Wield = 5,
    Sheathe = 6,
    Death = 7
};
enum class CombatAttackType : int { Unknown = 0, Light = 1, Heavy = 2, Area = 3 };
enum class CombatImpactType : int { None = 0, Blue = 1, Red = 2, Fast = 3 };
enum class CombatTracking : int { None = 0, Slow = 1, Fast = 2 };
/// The stances: none stands for "any" in inputs and is never held.
enum CombatStanceType_e : int { CombatStanceNone = 0, CombatStanceIdle = 1, CombatStanceDefensive = 2 };

/// The bits of a combat input: an event happened (in an input entry: the entry wants a press), the four
/// buttons, the four directions.
namespace CombatInputBits {
inline constexpr int kEvent = 0x1;
inline constexpr int kButton1 = 0x2;
inline constexpr int kButton4 = 0x10;
inline constexpr int kForward = 0x20;
inline constexpr int kBack = 0x40;
inline constexpr int kLeft = 0x80;
inline constexpr int kRight = 0x100;
inline constexpr int kDirections = 0x1E0;
inline constexpr int kHeldBits = 0x1FE;
}  // namespace CombatInputBits

CombatMoveType CombatMoveTypeOf(const v3d_CUtilStr& text);
CombatAttackType CombatAttackTypeOf(const v3d_CUtilStr& text);
CombatImpactType CombatImpactTypeOf(const v3d_CUtilStr& text);
CombatTracking CombatTrackingOf(const v3d_CUtilStr& text);
CombatStanceType_e CombatStanceOf(const v3d_CUtilStr& text);
/// A uniform number in [0, 1] of the one seedable generator.
float CombatRandomUnit();
/// The bits of a direction text: each direction whose word the text contains.
int CombatDirectionBits(const v3d_CUtilStr& text);

class CombatMove : public v3d_CUtilPtrBase {
public:
    int id = 0;
    float time = 0.0f;
    v3d_CUtilStr state;
    float deltaX = 0.0f;
    float deltaY = 0.0f;
    float deltaPhaseBegin = 0.0f;
    float deltaPhaseEnd = 1.0f;
    CombatTracking tracking = CombatTracking::None;
    CombatImpactType impactType = CombatImpactType::None;
    CombatMoveType moveType = CombatMoveType::None;
    float completeTime = 0.0f;
    float damage = 0.0f;
    float range = 0.0f;
    CombatAttackType attackType = CombatAttackType::Light;
    int recoveryMove = -1;
    float attackHitTime = 0.0f;
    float hitPhase = 1.0f;
    float hitRadius = 0.25f;
    CombatStanceType_e nextStance = CombatStanceIdle;
    float areaAttackArc = 0.0f;
    int impactEvent = 0;
    int blockEvent = 0;

    bool IsAttack() const noexcept { return moveType == CombatMoveType::Attack; }
    /// A movement move that steps sideways or backwards.
    bool IsSideOrBackStep() const noexcept {
        return moveType == CombatMoveType::Movement && (deltaX != 0.0f || deltaY < 0.0f);
    }
    bool IsForwardStep() const noexcept { return moveType == CombatMoveType::Movement && !IsSideOrBackStep(); }
    /// Whether the attack from the attacker's transformation reaches the target point; with useDeltaY a
    /// forward displacement of the move adds to its range.
    bool ReachTest(const v3d_CUtilTranslQuat<float>& attacker, const nav::NavVec3f& target, bool useDeltaY) const;
};

class CombatStance : public v3d_CUtilPtrBase {
public:
    int id = 0;
    v3d_CUtilStr state;
    CombatStanceType_e stanceType = CombatStanceNone;
};

struct AttackInput;

/// An ordered list of inputs.
class InputArray {
public:
    /// The first entry that the input (bits, stance, held: no new event this frame) matches; when none
    /// does and the input holds a direction, the search is repeated once without the directions.
    const AttackInput* FindInput(int mask, int stance, bool held) const;
    /// An entry drawn at random, null for an empty array.
    const AttackInput* RandomEntry() const;

    std::vector<AttackInput> entries;

private:
    const AttackInput* Match(int mask, int stance, bool held) const;
};

struct AttackInput {
    int mask = 0;
    CombatStanceType_e stance = CombatStanceNone;
    bool held = false;
    int normalMove = -1;
    int id = -1;
    InputArray followUps;
};

class Weapon : public v3d_CUtilPtrBase {
public:
    int id = -1;
    v3d_CUtilStr name;
    v3d_CUtilStr res;
    int activateScript = -1;
    int deactivateScript = -1;
    float aggressiveness = 0.0f;
    float effectiveness = 0.0f;
    bool canMoveInCombat = true;
    float reach = 0.0f;
    bool isDefault = false;
    bool produced = false;
    std::map<int, v3d_CUtilPtr<CombatMove>> moves;
    std::map<int, v3d_CUtilPtr<CombatStance>> stances;
    InputArray inputs;

    /// A move of the type scored by its attack and impact types; among the best one drawn at random.
    CombatMove* FindMove(CombatMoveType type, CombatAttackType attack, CombatImpactType impact) const;
    CombatMove* GetMove(int moveId) const;
    CombatStance* GetStance(int stanceType) const;
};

/// The weapons of a resource's root chunk, in order; every fault is reported through the handler.
std::vector<v3d_CUtilPtr<Weapon>> ReadWeapons(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* root);

}  // namespace character
