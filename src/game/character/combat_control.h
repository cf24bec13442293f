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
/// The character owns its save: it sends its "combat" record with `callObj` "save" and "load" (a
/// `SaveGame`), which `Save` and `Load` serve ("health", "max", "npc", "align", "currentw" while a
/// weapon is current); a load ends in state 0 with the health
/// checked again, so a character saved dead dies again. `call` "set_npc_on" and "set_npc_off" switch
/// between the combat AI and the player's input; the player's controller sends them when the main
/// character changes. Without a current weapon every combat command but those two does nothing.
/// Missing links skip only the steps that need them. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/vec.h"

class NewMotionManager;
class SaveGame;
class zt_CModMetaStateEngine;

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

class CombatControl final : public v3d_CFrmActor {
public:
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
    void Save(SaveGame& save);
    void Load(SaveGame& save);

    /// Health clamped to 0 and the maximum; then the combat manager checks every control's health.
    void SetHealth(float health);
    /// The opponent (null: none); accepted only in states none and idle, a dead or unarmed one is none.
    void SetTarget(CombatControl* target);
    /// Makes the weapon of the id current; an unknown id keeps the current one.
    void SetWeapon(int weaponId);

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

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    float m_health = 0.0f;
    float m_maxHealth = 0.0f;
    int m_stance = 1;
    CombatState m_state = CombatState::None;
    bool m_npc = true;
    CombatAlignment m_alignment = CombatAlignment::Neutral;
    v3d_CUtilEye<CombatControl> m_target;
    v3d_CUtilEye<NewMotionManager> m_motionManager;
    v3d_CUtilEye<zt_CModMetaStateEngine> m_metaStates;
};
