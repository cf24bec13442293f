/*
 * Runs one fighter through a fight: it loads weapons, takes commands and input, picks targets,
 * plays moves, resolves hits and saves the result. On each frame Action looks for a target, lets a
 * non-player decide, matches input against the weapon's input tree and lets StateStep start queued
 * moves or finish running ones. Changes of state mostly go through SetState, which keeps
 * animation, motion, displacement and meta states in step with m_state. m_queue and m_inputs point
 * into the current weapon's input tree, so they must be reset whenever the weapon changes. Without
 * a weapon most of the methods do nothing.
 */
#include "game/character/combat_control.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "comp/core/res_mgr.h"
#include "eng/interf/eng_pos.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "game/action/meta_state_engine.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/character/combat_manager.h"
#include "game/character/motion_manager.h"
#include "game/input/cmd_converter.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "util/quilm/load_store.h"
#include "util/quilm/tree.h"
#include "util/stream/stream.h"

namespace character {

namespace {

constexpr v3d_UtilMsgDef kResourceMissing{"CombatControl::LoadWeaponResource", "[0:] Resource not found. \"[1]\"."};

// The position of a word is its CombatAlignment value: ParseAlignment casts the index and
// AlignmentText looks it up. Saved games hold these words, so renaming one makes older saves load
// as neutral.
constexpr const char* kAlignments[] = {"neutral", "friend", "foe", "red", "blue"};

CombatAlignment AlignmentOf(const v3d_CUtilStr& text) {
    return CombatControl::ParseAlignment(text.View());
}

// A value outside the table gives "error", which ParseAlignment reads back as Neutral.
const char* AlignmentText(CombatAlignment alignment) {
    const int value = static_cast<int>(alignment);
    return value >= 0 && value < 5 ? kAlignments[value] : "error";
}

// InputStep and TakeQueuedInput use this to hold back while the target is not yet, or no longer,
// fighting.
bool InCombat(CombatState state) {
    return state >= CombatState::Idle && state <= CombatState::Injured;
}

bool IsZero(const v3d_CUtilVec3<float>& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

}  // namespace

CombatControl::CombatControl() = default;
CombatControl::~CombatControl() = default;

// Settings and link names are read first, and the linked actors are looked up only after the
// configuration is finished and registered. Weapons come last, because SetWeapon already uses the
// producer and the meta state engine.
void CombatControl::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    m_health = cfg.ExtractFloat("health", true, 0.0f);
    // The configured health doubles as the maximum, so a fighter starts at full health.
    m_maxHealth = m_health;
    m_alignment = AlignmentOf(cfg.ExtractStr("alignment", false, "neutral"));
    m_characterSize = cfg.ExtractFloat("character_size", true, 0.0f);
    m_npc = cfg.ExtractBool("npc", false, true);
    v3d_CUtilStr weaponRes;
    cfg.ExtractStr(weaponRes, m_weaponResInfo, "weapon_res", true, {});
    struct Link {
        const char* key;
        v3d_CUtilStr name, info;
    };
    // The loops and lookups below address these entries by index, so a new link belongs at the end
    // or all the indices must be adjusted.
    Link links[] = {{"msg_target", {}, {}},      {"pos_actor", {}, {}},         {"lead_anim_mode_actor", {}, {}},
                    {"metastate_actor", {}, {}}, {"producer", {}, {}},          {"movementhelper_actor", {}, {}},
                    {"motion_actor", {}, {}},    {"motion_deleg_actor", {}, {}}};
    const auto read = [&](Link& link) { cfg.ExtractStr(link.name, link.info, link.key, true, {}); };
    read(links[0]);
    m_setTargetCmd = cfg.ExtractStr("set_target_cmd", true, {});
    m_resetTargetCmd = cfg.ExtractStr("reset_target_cmd", true, {});
    for (int i = 1; i < 5; ++i) read(links[i]);
    m_loadCmd = cfg.ExtractStr("load_cmd", true, {});
    for (int i = 5; i < 8; ++i) read(links[i]);
    m_waitForInputTime = cfg.ExtractFloat("wait_for_input_time", false, 0.05f);
    cfg.Finish();
    cfg.Register(m_entry);
    const auto find = [&](const Link& link) { return v3d_FrmFindActorReq(scope, link.info, link.name); };
    m_msgTarget = find(links[0]);
    m_posActor = find(links[1]);
    m_leadAnim = find(links[2]);
    // An actor of another type becomes null here, and the fighter then runs without meta states;
    // the same goes for the motion manager below.
    m_metaStates = dynamic_cast<zt_CModMetaStateEngine*>(find(links[3]));
    m_producer = find(links[4]);
    m_movementHelper = find(links[5]);
    m_motion = dynamic_cast<NewMotionManager*>(find(links[6]));
    m_motionDeleg = find(links[7]);
    if (v3d_CFrmActor* pos = m_posActor.Get()) {
        const v3d_CFrmActorHold hold(pos);
        pos->callStr(GetName(), this, "select_pos", v3d_CUtilStr());
        m_posObject = FrmActorUtil_CallObj<v3d_CEngPos>(GetMsgHandler(), links[1].info, pos, this, "get_posobj");
    }
    SetActorState(v3d_FrmActorState::Active);
    LoadWeaponResource(weaponRes);
    // A fighter that got no weapon is not registered with the manager.
    if (m_weapon)
        if (CombatManager* manager = CombatManager::Current()) manager->Register(*this);
    // The first decision of a non-player falls after half a second in Idle.
    m_timer = 0.5f;
    m_timerActive = true;
    m_timerExpired = false;
    m_timerUp = false;
    m_displacement = {0, 0, 0};
}

void CombatControl::DoneActor() {
    // The manager must let go of this fighter before the base class takes the actor down.
    if (CombatManager* manager = CombatManager::Current()) manager->Unregister(*this);
    v3d_CFrmActor::DoneActor();
}

// ---------------------------------------------------------------------------------------------------
// Weapons

void CombatControl::LoadWeaponResource(const v3d_CUtilStr& name) {
    // An empty name is accepted without a report and leaves the fighter unarmed.
    if (name.IsEmpty()) return;
    v3d_CDrvResMgr* resources = GetEnv() != nullptr ? GetEnv()->GetResMgr() : nullptr;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    if (resources != nullptr) {
        bool final = false;
        resources->GetResource(stream, final, nullptr, GetName(), name, false, v3d_DrvResGenerosity::WantFinal);
    }
    if (!stream) {
        // The report names the place where the resource was configured, if that is known, and
        // otherwise this actor.
        ReportError(kResourceMissing, m_weaponResInfo.IsEmpty() ? GetName() : m_weaponResInfo, name);
        return;
    }
    const v3d_CUtilQlmChunkPtr root = v3d_UtilQlmLoadChunk(GetMsgHandler(), name, stream.Get(), true);
    // Closing comes before the check of the result, so the stream is closed after a failed parse
    // too.
    stream->Close();
    if (!root) return;
    const std::vector<v3d_CUtilPtr<Weapon>> read = ReadWeapons(GetMsgHandler(), root.Get());
    // A weapon with a known id replaces the old one in its place, others are appended. Selecting
    // each in turn takes it through the produce step of SetWeapon. With ids 4, 7 and 9 the
    // selection runs 4, 7, 9 and then back to 4.
    for (std::size_t i = 0; i < read.size(); ++i) {
        const v3d_CUtilPtr<Weapon>& weapon = read[i];
        weapon->isDefault = i == 0;
        const auto same = std::find_if(m_weapons.begin(), m_weapons.end(),
                                       [&](const v3d_CUtilPtr<Weapon>& w) { return w->id == weapon->id; });
        if (same != m_weapons.end())
            *same = weapon;
        else
            m_weapons.push_back(weapon);
        SetWeapon(weapon->id);
    }
    // A negative id on the first weapon leaves the last one read selected.
    if (!read.empty() && read.front()->id >= 0) SetWeapon(read.front()->id);
}

// Returns false for an unknown id and changes nothing. If the weapon is already in hand it returns
// true without running scripts or touching the queue.
bool CombatControl::SetWeapon(int weaponId) {
    const auto found = std::find_if(m_weapons.begin(), m_weapons.end(),
                                    [&](const v3d_CUtilPtr<Weapon>& w) { return w->id == weaponId; });
    if (found == m_weapons.end()) return false;
    // The copy keeps the weapon alive and does not depend on the iterator, whatever the calls
    // below do to m_weapons.
    const v3d_CUtilPtr<Weapon> weapon = *found;
    // Pointers are compared, not ids, so a reloaded weapon with the same id is still put in place
    // of the old one.
    if (weapon == m_weapon) return true;
    if (m_weapon) StartWeaponScript(m_weapon->deactivateScript);
    m_weapon = weapon;
    // Queued inputs belong to the old weapon's input tree.
    m_queue.clear();
    // The producer is asked once per weapon; the flag is set even if there is no producer or
    // nothing was made, so later switches do not try again.
    if (!weapon->produced) {
        if (v3d_CFrmActor* producer = m_producer.Get()) {
            const v3d_CFrmActorHold hold(producer);
            const v3d_FrmActorPtr made = producer->actorCall(GetName(), this, "produce");
            if (made) made->callStr(GetName(), this, m_loadCmd, weapon->res);
        }
        weapon->produced = true;
    }
    StartWeaponScript(weapon->activateScript);
    Activate(weapon->name);
    // Both the input position and the decision settings must follow the weapon, otherwise
    // ChooseMove would search the tree of the old one.
    m_inputs = &weapon->inputs;
    m_aiSettings = {weapon->aggressiveness, weapon->effectiveness, weapon->canMoveInCombat};
    return true;
}

void CombatControl::StartWeaponScript(int scriptId) {
    // A negative id means that the weapon has no script.
    if (scriptId < 0) return;
    if (world::DataObjectBase* object = world::ObjectManager::Get()->GetObjectReportError(scriptId)) {
        const v3d_CFrmActorHold hold(object);
        base::Story().StartScript(object);
    }
}

// Goes back to the root of the input tree, which ends a chain of follow-ups.
void CombatControl::TopLevelInputs() {
    m_inputs = m_weapon ? &m_weapon->inputs : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Commands

void CombatControl::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = CombatControl;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"set_npc_on", [](Self& self, v3d_FrmCaller) { self.m_npc = true; }},
        {"set_npc_off", [](Self& self, v3d_FrmCaller) { self.m_npc = false; }},
        {"start_combat", [](Self& self, v3d_FrmCaller) { self.StartCombat(); }},
        {"die", [](Self& self, v3d_FrmCaller) { self.Die(); }},
        {"exit_combat", [](Self& self, v3d_FrmCaller) { self.ExitCombat(); }},
        {"win", [](Self& self, v3d_FrmCaller) { self.Win(); }},
    };
    // Commands missing from the table go on to the base class.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void CombatControl::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    std::string name(cmd.GetChars());
    // The prefix is cut wherever it occurs, so "attack_button_1" and "button_1" mean the same. The
    // 7 is the length of "attack_" and must change with it.
    for (std::size_t at = name.find("attack_"); at != std::string::npos; at = name.find("attack_")) name.erase(at, 7);
    static constexpr const char* kNames[] = {"button_1", "button_2", "button_3", "button_4",
                                             "forward",  "back",     "left",     "right"};
    if (std::find_if(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; }) ==
        std::end(kNames))
        return v3d_CFrmActor::callInt(info, sender, cmd, param);
    // A known input name is used up here even without a weapon and does not reach the base class.
    if (!m_weapon) return;
    UpdateInput(v3d_CUtilStr(name), param);
}

void CombatControl::callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilVec3<float>& param)) {
    using Vector = const v3d_CUtilVec3<float>&;
    // SetDisplacement takes the direction of side and back steps from this vector; ClearInput
    // resets it to zero.
    static constexpr v3d_FrmCmdRow<CombatControl, Vector> kRows[] = {
        {"attack_vector", [](CombatControl& self, v3d_FrmCaller, Vector vector) { self.m_attackVector = vector; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callVec3f(info, sender, cmd, param);
}

void CombatControl::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = CombatControl;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"save",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* obj) {
             // An object that is not a saved game is ignored.
             if (world::SaveGame* save = world::AsSaveGame(obj)) self.Save(*save);
         }},
        {"load",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* obj) {
             if (world::SaveGame* save = world::AsSaveGame(obj)) self.Load(*save);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

// HealthCheck follows the change of state, so a fighter whose health is used up goes on to Die
// instead of fighting.
void CombatControl::StartCombat() {
    if (!m_weapon || IsDead()) return;
    SetState(CombatState::Wield,
             m_weapon->FindMove(CombatMoveType::Wield, CombatAttackType::Light, CombatImpactType::None));
    HealthCheck(this);
}

// Without a death move nothing happens at all, not even the release of the target. For the player
// the death screen is requested as well.
void CombatControl::Die() {
    if (!m_weapon) return;
    CombatMove* death = m_weapon->FindMove(CombatMoveType::Death, CombatAttackType::Light, CombatImpactType::None);
    if (death == nullptr) return;
    SetState(CombatState::Dead, death);
    SetTarget(nullptr);
    if (!m_npc) base::Globals().frontEnd.FrontEndRequest = base::FrontEndCode::OpenDeathScreen;
}

// Only marks the state. StateStep lets the running animation finish, then sheathes the weapon, and
// the fight ends in None.
void CombatControl::ExitCombat() {
    if (!m_weapon || m_state == CombatState::None || m_state == CombatState::Dead) return;
    SetState(CombatState::Exiting, nullptr);
}

// Winning means emptying the target's health through the normal path, so the manager broadcasts it
// like any other loss.
void CombatControl::Win() {
    if (!m_weapon) return;
    if (CombatControl* target = m_target.Get()) target->SetHealth(0.0f);
}

// ---------------------------------------------------------------------------------------------------
// Health, targets, notices

void CombatControl::SetHealth(float health) {
    // The upper bound is applied first, so even a negative maximum ends at 0. The broadcast goes
    // out on every call, also when the value stays the same.
    if (health > m_maxHealth) health = m_maxHealth;
    if (health < 0.0f) health = 0.0f;
    m_health = health;
    if (CombatManager* manager = CombatManager::Current()) manager->BroadcastHealthChange(*this);
}

// Running SetHealth again pulls the health down to a lower maximum: 80 with a new maximum of 50
// becomes 50. A higher maximum leaves it at 80.
void CombatControl::SetMaxHealth(float maximum) {
    m_maxHealth = maximum;
    SetHealth(m_health);
}

CombatAlignment CombatControl::ParseAlignment(std::string_view text) noexcept {
    for (int i = 0; i < 5; ++i)
        if (text == kAlignments[i]) return static_cast<CombatAlignment>(i);
    // The match is exact and case-sensitive; any other text is taken as Neutral.
    return CombatAlignment::Neutral;
}

// Broadcasts about other fighters are ignored. A living fighter in None or Dead is brought back:
// its state becomes None, its position object is enabled and its motion revived.
void CombatControl::HealthCheck(CombatControl* changed) {
    if (changed != this) return;
    // The negated comparison also catches the NaN of 0 / 0, so a fighter with no health and no
    // maximum counts as dead.
    if (!(m_health / m_maxHealth > 0.0f)) return Die();
    if (m_state == CombatState::None || m_state == CombatState::Dead) {
        m_state = CombatState::None;
        if (m_posObject) m_posObject->SetEnable(true);
        if (NewMotionManager* motion = m_motion.Get()) motion->Revive();
    }
}

// A new target is accepted only in None or Idle, while clearing works in any state. Dead or
// unarmed targets are turned into a clear, and so is any target for a fighter that is itself dead
// or unarmed.
void CombatControl::SetTarget(CombatControl* target) {
    if (target != nullptr && m_state != CombatState::None && m_state != CombatState::Idle) return;
    if (target != nullptr && (target->IsDead() || !target->m_weapon)) target = nullptr;
    if (!m_weapon) target = nullptr;
    if (IsDead() || target == nullptr) {
        if (v3d_CFrmActor* msg = m_msgTarget.Get()) {
            const v3d_CFrmActorHold hold(msg);
            // The reset command goes out on every clear, even if no target was set before.
            msg->callActor(GetName(), this, m_resetTargetCmd, nullptr);
        }
        m_target = nullptr;
        Activate("no_combat_target");
        return;
    }
    m_target = target;
    Activate("has_combat_target");
    if (v3d_CFrmActor* msg = m_msgTarget.Get()) {
        const v3d_CFrmActorHold hold(msg);
        msg->callActor(GetName(), this, m_setTargetCmd, target->m_posActor.Get());
    }
}

// Only friend against foe and red against blue are enemies. Neutral fights nobody, and the two
// pairs ignore each other, so friend and red are not enemies.
bool CombatControl::IsEnemyOf(const CombatControl& other) const noexcept {
    const int a = static_cast<int>(m_alignment), b = static_cast<int>(other.m_alignment);
    return (a == 1 && b == 2) || (a == 2 && b == 1) || (a == 3 && b == 4) || (a == 4 && b == 3);
}

// Keeps the record on which a non-player bases its decisions. The attacker calls it when an attack
// starts, and with Over when the attack has ended.
void CombatControl::NotifyAttack(CombatNotice kind, int moveId, float hitTime) {
    if (!m_npc) return;
    if (moveId >= 0) {
        // The first sight of a move gives 0, so three in a row give 2. Over passes a negative id
        // and leaves this record alone.
        m_ai.repeats = moveId == m_ai.lastIncomingMove ? m_ai.repeats + 1 : 0;
        m_ai.lastIncomingMove = moveId;
        m_ai.incomingHitTime = hitTime;
    }
    switch (kind) {
        case CombatNotice::Light: m_ai.attacked = true, m_ai.heavy = false, m_ai.area = false; break;
        case CombatNotice::Heavy: m_ai.attacked = true, m_ai.heavy = true, m_ai.area = false; break;
        case CombatNotice::Area: m_ai.attacked = true, m_ai.heavy = true, m_ai.area = true; break;
        case CombatNotice::Over:
            // TellTargetOver is called on many changes of state; without this return each call
            // would hurry the next decision.
            if (!m_ai.attacked) return;
            m_ai.attacked = false, m_ai.incomingHitTime = 0.0f, m_ai.heavy = false, m_ai.area = false;
            break;
    }
    // News shortens the wait to a tenth of a second but never lengthens it: 0.7 becomes 0.1, while
    // 0.05 stays.
    if (m_timer > 0.1f) {
        m_timer = 0.1f;
        m_timerActive = true, m_timerExpired = false, m_timerUp = false;
    }
}

void CombatControl::TellTargetOver() {
    if (CombatControl* target = m_target.Get()) target->NotifyAttack(CombatNotice::Over, -1, 0.0f);
}

// The timer does not count as expired yet; the next DecisionStep takes it below zero and sets the
// flag.
void CombatControl::ResetTimer() {
    m_timer = 0.0f;
    m_timerActive = true, m_timerExpired = false, m_timerUp = false;
}

// ---------------------------------------------------------------------------------------------------
// The frame

void CombatControl::Action(float frameTime) {
    // The health bars follow the player's fight once the interface has them.
    if (!m_weapon || m_state == CombatState::None) return;
    // Index 3 is button_4. If it is marked as held while neither action is on, a release is made
    // up here, so the button cannot stay stuck.
    if (m_buttonHeld[3]) {
        input::CmdConverter* converter = input::CmdConverter::GetInstance();
        if (!converter->IsActionOn(input::CmdConverter::FindAction("block")) &&
            !converter->IsActionOn(input::CmdConverter::FindAction("action_4"))) {
            UpdateInput(v3d_CUtilStr("button_4"), 0);
        }
    }
    // With nobody left to fight, the fighter puts its weapon away, and Sheathe then leads out of
    // combat.
    if (!m_target && m_state == CombatState::Idle) {
        CombatManager* manager = CombatManager::Current();
        SetTarget(manager != nullptr ? manager->FindTarget(*this) : nullptr);
        if (!m_target)
            SetState(CombatState::Sheathe,
                     m_weapon->FindMove(CombatMoveType::Sheathe, CombatAttackType::Light, CombatImpactType::None));
    }
    if (m_npc) {
        // The order lets a decision take effect in the same frame: range flags first, then the
        // choice that fills the queue, and StateStep last to start the move.
        MovementStep(frameTime);
        DecisionStep(frameTime);
    }
    InputStep();
    DisplacementStep(frameTime);
    StateStep();
}

void CombatControl::UpdateInput(const v3d_CUtilStr& name, int value) {
    static constexpr const char* kButtons[] = {"button_1", "button_2", "button_3", "button_4"};
    bool known = false;
    for (int i = 0; i < 4; ++i) {
        if (name.View() != kButtons[i]) continue;
        m_buttonHeld[i] = value != 0;
        // Buttons occupy consecutive bits, so button_3 is kButton1 shifted by two. A new button
        // must keep that layout.
        const int bit = CombatInputBits::kButton1 << i;
        m_inputMask = value != 0 ? (m_inputMask | bit) : (m_inputMask & ~bit);
        known = true;
    }
    if (!known) {
        const int bits = CombatDirectionBits(name);
        m_inputMask = value != 0 ? (m_inputMask | bits) : (m_inputMask & ~bits);
    }
    // A release sets the event bit too and counts as a change. The stance is recorded with the
    // input, so the match uses the stance at the time of the press.
    m_inputMask |= CombatInputBits::kEvent;
    m_inputChanged = true;
    m_inputStance = m_stance;
}

// The queue is left alone; callers that want it empty clear it themselves. Input is accepted again
// afterwards, even if SetDisplacement refused it earlier in the same SetState, but InputStep still
// checks the state.
void CombatControl::ClearInput() {
    m_inputMask = 0;
    m_inputStance = 0;
    m_inputHeld = false;
    m_inputChanged = false;
    m_acceptingInput = true;
    m_attackVector = {0, 0, 0};
}

void CombatControl::InputStep() {
    if (CombatControl* target = m_target.Get(); target != nullptr && !InCombat(target->m_state)) return;
    // An input counts as held from the second step after its last change.
    m_inputHeld = !m_inputChanged;
    m_inputChanged = false;
    // Input during an attack is allowed so that a follow-up can be lined up before the attack is
    // over.
    const bool moveAllows =
        m_state == CombatState::Idle || (m_state == CombatState::Move && m_currentMove && m_currentMove->IsAttack());
    // A non-player gets past this only if its timer ran out outside Idle, because DecisionStep
    // clears the flag in Idle.
    if (!m_acceptingInput || !(!m_npc || m_timerExpired) || !moveAllows || m_inputs == nullptr) return;
    if (const AttackInput* found = m_inputs->FindInput(m_inputMask, m_inputStance, m_inputHeld)) {
        // New input goes in at the front and TakeQueuedInput takes from the back, so inputs are
        // played in the order they came. Choices from QueueChoice are added at the back and go
        // first.
        m_queue.insert(m_queue.begin(), found);
        m_inputs = &found->followUps;
    }
}

// Starts the next queued move. While the target is out of the fight the entries stay queued; an
// entry whose move does not exist is dropped.
void CombatControl::TakeQueuedInput() {
    if (m_state == CombatState::Move || m_queue.empty() || !m_weapon) return;
    if (CombatControl* target = m_target.Get(); target != nullptr && !InCombat(target->m_state)) return;
    const AttackInput* entry = m_queue.back();
    m_queue.pop_back();
    CombatMove* move = m_weapon->GetMove(entry->normalMove);
    if (move == nullptr) return;
    const v3d_CUtilPtr<CombatMove> hold = move;
    // The stance changes when the move starts, not when it ends. m_inputStance follows, so input
    // still held is matched against the new stance.
    if (move->nextStance != CombatStanceNone && move->nextStance != m_stance) {
        m_stance = move->nextStance;
        m_inputStance = move->nextStance;
    }
    SetState(CombatState::Move, move);
    if (move->IsAttack())
        if (CombatControl* target = m_target.Get())
            target->NotifyAttack(static_cast<CombatNotice>(move->attackType), move->id, move->attackHitTime);
}

// Without a lead actor the value is 0. The cast is needed because the actor call takes a non-const
// sender.
float CombatControl::LeadValue(const char* cmd) const {
    v3d_CFrmActor* lead = m_leadAnim.Get();
    if (lead == nullptr) return 0.0f;
    const v3d_CFrmActorHold hold(lead);
    return lead->floatCall(GetName(), const_cast<CombatControl*>(this), cmd);
}

// Without a lead actor each animation counts as ended, so states that wait for one move on in the
// next step.
bool CombatControl::AnimationEnded() const {
    return !m_leadAnim || LeadValue("get_dist") == 0.0f;
}

// Spreads the displacement over the phase window of the animation. With 2 units, a window from
// 0.25 to 0.75, velocity 1 and frames of 0.05, each frame moves 2 * 0.05 / 0.5 = 0.2 units.
// m_animatingMove is used because blocks and injuries never become m_currentMove.
void CombatControl::DisplacementStep(float dt) {
    const CombatMove* move = m_animatingMove.Get();
    if (move == nullptr || IsZero(m_displacement)) return;
    const float phase = LeadValue("get_phase");
    if (!(phase >= move->deltaPhaseBegin && phase <= move->deltaPhaseEnd)) return;
    const float velocity = LeadValue("get_vel");
    const v3d_CUtilVec3<float> offset =
        m_displacement * ((velocity * dt) / (move->deltaPhaseEnd - move->deltaPhaseBegin));
    // A window of zero width divides by zero; the check keeps the infinite or undefined offset
    // away from the motion manager.
    if (IsZero(offset) || !std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z)) return;
    if (NewMotionManager* motion = m_motion.Get()) motion->SetRawMotion({offset, {0.0f, 0.0f, 0.0f, 1.0f}});
}

void CombatControl::StateStep() {
    switch (m_state) {
        case CombatState::Idle:
            if (!m_queue.empty()) TakeQueuedInput();
            break;
        case CombatState::Move: {
            // The copy is needed further down: SetState to Idle clears m_currentMove, and the move
            // is still examined after that.
            const v3d_CUtilPtr<CombatMove> move = m_currentMove;
            if (move && move->IsAttack()) {
                const float phase = LeadValue("get_phase");
                // The hit is resolved once, because ResolveHit leaves Move for Recovery. Without a
                // lead actor there is no phase, and so no hit.
                if (m_leadAnim && phase >= move->hitPhase) {
                    ResolveHit();
                    // m_inputs already points at the follow-ups of this attack, so an aggressive
                    // fighter lines up a continuation here.
                    if (m_npc && CombatRandomUnit() < m_aiSettings.aggressiveness && m_inputs != nullptr)
                        QueueChoice(m_inputs->RandomEntry());
                }
            }
            if (m_state == CombatState::Recovery || m_state != CombatState::Move) break;
            if (AnimationEnded()) {
                SetState(CombatState::Idle, nullptr);
                TopLevelInputs();
                // After an attack or an evasive step the next decision should come at once instead
                // of after the rest of the second.
                if (m_npc && move && (move->IsAttack() || move->IsSideOrBackStep())) ResetTimer();
            }
            break;
        }
        case CombatState::Recovery:
            if (!AnimationEnded()) break;
            // A queued follow-up takes precedence over the recovery move. Whether one started can
            // be told only from the state, which is then Move.
            TakeQueuedInput();
            if (m_state != CombatState::Move) {
                CombatMove* recovery =
                    m_currentMove && m_weapon ? m_weapon->GetMove(m_currentMove->recoveryMove) : nullptr;
                if (recovery != nullptr) {
                    SetState(CombatState::Move, recovery);
                } else {
                    // Without a recovery move the fighter returns to idle instead of standing frozen.
                    m_currentMove = nullptr;
                    SetState(CombatState::Idle, nullptr);
                    TopLevelInputs();
                }
            }
            break;
        // These three differ only in how they begin; each returns to Idle at the root of the input
        // tree.
        case CombatState::Block:
        case CombatState::Injured:
        case CombatState::Wield:
            if (!AnimationEnded()) break;
            SetState(CombatState::Idle, nullptr);
            TopLevelInputs();
            break;
        // Leaving Dead for None takes the short branch in SetState, so the meta states of the dead
        // fighter stay active.
        case CombatState::Dead:
            if (!AnimationEnded()) break;
            SetState(CombatState::None, nullptr);
            TopLevelInputs();
            break;
        case CombatState::Sheathe:
            if (AnimationEnded()) SetState(CombatState::None, nullptr);
            break;
        // The sheathe move waits for the animation that was running when the exit was requested.
        case CombatState::Exiting:
            if (AnimationEnded())
                SetState(CombatState::Sheathe, m_weapon
                                                   ? m_weapon->FindMove(CombatMoveType::Sheathe,
                                                                        CombatAttackType::Light, CombatImpactType::None)
                                                   : nullptr);
            break;
        case CombatState::None: break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Hits

void CombatControl::ResolveHit() {
    // Damage and the broadcasts it sets off can change both pointers, so move and target are held
    // for the whole method.
    const v3d_CUtilPtr<CombatMove> move = m_currentMove;
    if (!move) return;
    const v3d_CUtilPtr<CombatControl> target = m_target.Get();
    // The result is 0 for a hit, 1 for out of reach and 2 for a block. Without a target the old
    // value remains, but it is not used here.
    if (target) m_hitResult = HitTest();
    if (target && m_hitResult == 0) {
        Damage(*target, *move);
        if (m_npc) {
            // One counter grows and the other restarts, so these are streaks rather than totals;
            // AlertChance reads them that way.
            ++m_ai.hitsDealt;
            m_ai.hitsTaken = 0;
        }
    }
    if (target) {
        if (m_hitResult == 0) NotifyEvent(*this, move->impactEvent);
        if (m_hitResult == 2) NotifyEvent(*target, move->blockEvent);
    }
    // The state is set directly, not through SetState, so that the displacement and the accepting
    // of input carry on while the animation plays out.
    m_state = CombatState::Recovery;
    TellTargetOver();
    if ((m_npc && move->IsAttack()) || move->IsSideOrBackStep()) ResetTimer();
}

// A block needs a target that is aiming at this fighter, stands in the defensive stance and faces
// a Light attack. Other kinds of attack go through the defence.
int CombatControl::HitTest() {
    CombatControl* target = m_target.Get();
    const CombatMove* move = m_currentMove.Get();
    if (target == nullptr || move == nullptr) return m_hitResult;
    if (!move->ReachTest(GetTransf(), target->GetTransf().t, false)) return 1;
    if (target->m_target.Get() == this && target->m_stance == CombatStanceDefensive &&
        move->attackType == CombatAttackType::Light) {
        // The block animation starts only from Idle; in another state the attack is still blocked,
        // just without it.
        if (target->m_state == CombatState::Idle && target->m_weapon)
            if (CombatMove* block =
                    target->m_weapon->FindMove(CombatMoveType::Block, move->attackType, move->impactType))
                target->SetState(CombatState::Block, block);
        return 2;
    }
    return 0;
}

void CombatControl::Damage(CombatControl& target, const CombatMove& move) {
    // The streaks are updated before the check for death, so a hit on a dead non-player still
    // counts.
    if (target.m_npc) {
        ++target.m_ai.hitsTaken;
        target.m_ai.hitsDealt = 0;
    }
    if (target.IsDead()) return;
    // Injured has to come before the loss of health: if that loss leads to Die, Dead must replace
    // Injured and not the reverse. Without a fitting injure move the damage still applies.
    if (target.m_weapon)
        if (CombatMove* injure = target.m_weapon->FindMove(CombatMoveType::Injure, move.attackType, move.impactType))
            target.SetState(CombatState::Injured, injure);
    target.SetHealth(target.m_health - move.damage);
}

// The event goes to the receiver's message target with this fighter as sender, so a blocked attack
// is reported on the defender's side.
void CombatControl::NotifyEvent(CombatControl& receiver, int event) {
    if (v3d_CFrmActor* msg = receiver.m_msgTarget.Get()) {
        const v3d_CFrmActorHold hold(msg);
        msg->callInt(GetName(), this, "notify_event", event);
    }
}

// ---------------------------------------------------------------------------------------------------
// States

void CombatControl::Activate(const char* state) {
    // Without a meta state engine the request is dropped and the fight goes on.
    if (zt_CModMetaStateEngine* meta = m_metaStates.Get()) meta->SetStateActiveByName(state);
}

void CombatControl::Activate(const v3d_CUtilStr& state) {
    if (zt_CModMetaStateEngine* meta = m_metaStates.Get()) meta->SetStateActiveByName(state.View());
}

void CombatControl::Message(const char* cmd) {
    if (v3d_CFrmActor* msg = m_msgTarget.Get()) {
        const v3d_CFrmActorHold hold(msg);
        msg->call(GetName(), this, cmd);
    }
}

void CombatControl::StopWalk() {
    if (NewMotionManager* motion = m_motion.Get()) motion->GetMoveTo().Stop();
}

// Without a position actor all parts are zero, including the quaternion, so the result is not an
// identity rotation.
v3d_CUtilTranslQuat<float> CombatControl::GetTransf() const {
    v3d_CFrmActor* pos = m_posActor.Get();
    if (pos == nullptr) return {{0, 0, 0}, {0, 0, 0, 0}};
    const v3d_CFrmActorHold hold(pos);
    return pos->translquatfCall(GetName(), const_cast<CombatControl*>(this), "get_totaltransf");
}

// The move supplies the length and the situation the direction. With deltaX 3 and deltaY 4 the
// length is 5; a back step with the attack vector (0, 2, 0) then moves by (0, 5, 0). Without a
// vector, the fighter's own orientation turns the offset.
void CombatControl::SetDisplacement(CombatState state, const CombatMove* move) {
    m_displacement = {0, 0, 0};
    if (move != nullptr) {
        const v3d_CUtilVec3<float> local{move->deltaX, move->deltaY, 0.0f};
        const float length = local.GetLength();
        if (length > 0.0f) {
            if (state == CombatState::Injured) {
                // Pushed away from the attacker; without one nobody pushes.
                if (CombatControl* target = m_target.Get())
                    m_displacement = nav::NormalisedOrZero(GetTransf().t - target->GetTransf().t) * length;
                m_acceptingInput = false;
            } else if (move->IsSideOrBackStep() && !IsZero(m_attackVector)) {
                m_displacement = nav::NormalisedOrZero(m_attackVector) * length;
            } else {
                m_displacement = GetTransf().RotateVector(local);
            }
        }
    }
    // Injured is left out, so an injury without displacement keeps the flag as it was.
    if (state != CombatState::Injured) m_acceptingInput = state == CombatState::Idle || state == CombatState::Move;
}

// The common part sets motion and displacement for the new state, the switch then starts the
// animation and stores m_state. Requests may be ignored, so callers that depend on the result must
// read m_state.
void CombatControl::SetState(CombatState state, CombatMove* move) {
    const v3d_CUtilPtr<CombatMove> hold = move;
    const CombatState old = m_state;
    // Sheathing cannot be interrupted except by None or Dead; another request is dropped without
    // notice.
    if (old == CombatState::Sheathe && state != CombatState::None && state != CombatState::Dead) return;
    // The motion delegate is on outside combat and while idling in the idle stance; during moves
    // and in other stances it is off.
    const bool enable = (old == CombatState::Sheathe && state == CombatState::None) || state == CombatState::None ||
                        (state == CombatState::Idle && m_stance == CombatStanceIdle);
    if (v3d_CFrmActor* deleg = m_motionDeleg.Get()) {
        const v3d_CFrmActorHold deleHold(deleg);
        deleg->call(GetName(), this, enable ? "set_enable_on" : "set_enable_off");
    }
    if (NewMotionManager* motion = m_motion.Get()) {
        // Idle gives 3 for a non-player and 1 for the player, a tracked move between Move and
        // Injured gives 2. The range test again depends on the order of the states.
        int type = 1;
        if (state == CombatState::Idle)
            type = m_npc ? 3 : 1;
        else if (state >= CombatState::Move && state <= CombatState::Injured && move != nullptr &&
                 move->tracking != CombatTracking::None)
            type = 2;
        else if (state == CombatState::None || state == CombatState::Dead)
            type = 0;
        motion->SetCombatTargetType(type);
    }
    // Must come before the switch: branches that call ClearInput reset the attack vector and have
    // the last word on accepting input.
    SetDisplacement(state, move);
    switch (state) {
        case CombatState::Idle: {
            if (NewMotionManager* motion = m_motion.Get()) {
                const v3d_CFrmActorHold motionHold(motion);
                motion->call(GetName(), this, "enable_turning");
            }
            const CombatStance* stance = m_weapon ? m_weapon->GetStance(m_stance) : nullptr;
            // An unknown stance falls back to the plain idle states.
            if (stance != nullptr && m_stance != CombatStanceIdle) {
                Activate("combat_actions");
                Activate("combat_idle");
                Activate(stance->state);
            } else {
                Activate("combat_idle");
                Activate("move_none");
            }
            // Idle also ends attacks that were cut short, so the target does not go on reacting to
            // them.
            TellTargetOver();
            m_currentMove = nullptr;
            m_state = CombatState::Idle;
            break;
        }
        case CombatState::Move:
            StartAnimation(move);
            m_currentMove = move;
            m_state = CombatState::Move;
            break;
        case CombatState::Block:
            StartAnimation(move);
            TopLevelInputs();
            m_state = CombatState::Block;
            break;
        case CombatState::Injured:
            StartAnimation(move);
            TopLevelInputs();
            // An injury breaks the chain: queued moves are dropped and the target learns that the
            // attack is over.
            m_queue.clear();
            TellTargetOver();
            m_state = CombatState::Injured;
            break;
        case CombatState::Dead:
            if (NewMotionManager* motion = m_motion.Get()) motion->Die();
            StartAnimation(move);
            Activate("dead_actions");
            Activate("combat_dead");
            Message("stop_player_interaction");
            // The state must be Dead before the manager clears the targets, so that fighters
            // called from there already find this one dead. It is set again after those calls.
            m_state = CombatState::Dead;
            if (CombatManager* manager = CombatManager::Current()) manager->ClearTargetsOf(*this);
            ClearInput();
            m_state = CombatState::Dead;
            break;
        case CombatState::None:
            if (old == CombatState::Dead) {
                m_state = CombatState::None;
                break;
            }
            Activate("combat_none");
            Activate("move_none");
            Activate("normal_actions");
            // The target is released while the old state still stands; a null target is accepted
            // in each state.
            SetTarget(nullptr);
            ClearInput();
            m_state = CombatState::None;
            break;
        case CombatState::Wield:
        case CombatState::Sheathe:
            Activate("combat_actions");
            StartAnimation(move);
            TopLevelInputs();
            ClearInput();
            // Input from before the weapon was drawn or put away must not start a move afterwards.
            m_queue.clear();
            m_state = state;
            break;
        case CombatState::Recovery:
        case CombatState::Exiting: m_state = state; break;
    }
}

// A move without a state of its own only blends over and leaves m_animatingMove and the lead actor
// as they were.
void CombatControl::StartAnimation(CombatMove* move) {
    if (move == nullptr || move->state.IsEmpty()) {
        Activate("combat_move_blend");
        Activate("move_none");
        return;
    }
    // A walk still in progress would move the fighter alongside the animation.
    StopWalk();
    Activate("combat_move_cut");
    Activate(move->state);
    Activate("idle");
    Message("force_update_animsystem");
    if (v3d_CFrmActor* lead = m_leadAnim.Get()) {
        const v3d_CFrmActorHold hold(lead);
        // A time of 0 means that the move sets no velocity and the lead actor keeps its current
        // one. Phase and remaining distance are read from this same actor, so hits and the end of
        // the move depend on this setup.
        if (move->time != 0.0f) lead->callFloat(GetName(), this, "set_vel", move->time);
        lead->call(GetName(), this, "jump_phase_start");
        lead->call(GetName(), this, "set_target_end");
    }
    m_animatingMove = move;
}

// ---------------------------------------------------------------------------------------------------
// Saving

void CombatControl::Save(world::SaveGame& save) {
    save.SetFloat("health", m_health);
    save.SetFloat("max", m_maxHealth);
    save.SetInt("npc", m_npc ? 1 : 0);
    save.SetStr("align", v3d_CUtilStr(AlignmentText(m_alignment)));
    if (m_weapon) save.SetInt("currentw", m_weapon->id);
}

// A value that is absent or not finite leaves the current one in place. Health is assigned
// directly, since SetHealth would clamp it against the old maximum, which is read only afterwards.
void CombatControl::Load(world::SaveGame& save) {
    float value = 0.0f;
    if (save.ReadFloat("health", value) && std::isfinite(value)) m_health = value;
    if (save.ReadFloat("max", value) && std::isfinite(value)) m_maxHealth = value;
    int flag = 0;
    if (save.ReadInt("npc", flag)) m_npc = flag != 0;
    v3d_CUtilStr align;
    if (save.ReadStr("align", align)) m_alignment = AlignmentOf(align);
    int weapon = 0;
    // An unknown weapon id keeps the current weapon.
    if (save.ReadInt("currentw", weapon)) SetWeapon(weapon);
    m_stance = CombatStanceIdle;
    // Idle holds only while the target is cleared and the health checked. The final state is None,
    // so a loaded fighter stays out of combat until StartCombat.
    m_state = CombatState::Idle;
    SetTarget(nullptr);
    HealthCheck(this);
    m_state = CombatState::None;
    // None was set without SetState, so the motion delegate has to be switched on here.
    if (v3d_CFrmActor* deleg = m_motionDeleg.Get()) {
        const v3d_CFrmActorHold hold(deleg);
        deleg->call(GetName(), this, "set_enable_on");
    }
}

}  // namespace character
