/*
 * Keeps the list of combat controls that can fight each other, and works on it for them. Controls
 * enter with `Register` and leave with `Unregister`; the list holds them weakly, so an entry may
 * turn null at any time and each walk tests for that. A health change goes round the list as
 * `HealthCheck` calls. The manager is reached through a shared slot which the latest `InitActor`
 * fills, so `Current` is null before the first set-up.
 */
#include "game/character/combat_manager.h"

#include "frm/actor/config.h"
#include "game/base/singletons.h"
#include "game/character/combat_control.h"

namespace character {

CombatManager::~CombatManager() {
    // A newer manager may have taken the slot already; it stays current, as the slot is emptied
    // only when it still names this one.
    if (CombatManagerCurrent* current = base::GameSingleton<CombatManagerCurrent>::Find())
        if (current->manager.Get() == this) current->manager = nullptr;
}

void CombatManager::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.Finish();
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
    base::GameSingleton<CombatManagerCurrent>::Get()->manager = this;
}

void CombatManager::Action(float) {
    // The two health bars are placed and painted here once the interface has them.
}

CombatManager* CombatManager::Current() noexcept {
    CombatManagerCurrent* current = base::GameSingleton<CombatManagerCurrent>::Find();
    return current != nullptr ? current->manager.Get() : nullptr;
}

// Registering twice changes nothing. With A, a gone control and C in the list, D takes the middle
// place and so comes before C in later walks.
void CombatManager::Register(CombatControl& control) {
    for (const v3d_CUtilEye<CombatControl>& c : m_combatants)
        if (c.Get() == &control) return;
    // A gone control's place is taken first, so the list does not grow with the dead.
    for (v3d_CUtilEye<CombatControl>& c : m_combatants) {
        if (c.Get() == nullptr) {
            c = &control;
            return;
        }
    }
    m_combatants.emplace_back(&control);
}

void CombatManager::Unregister(CombatControl& control) {
    for (auto at = m_combatants.begin(); at != m_combatants.end(); ++at) {
        if (at->Get() == &control) {
            // Erasing invalidates the iterator, so the loop must be left at once; `Register` keeps
            // each control once, so there is no second entry to look for.
            m_combatants.erase(at);
            return;
        }
    }
}

void CombatManager::BroadcastHealthChange(CombatControl& changed) {
    // By index: a health check may register or unregister controls.
    for (std::size_t i = 0; i < m_combatants.size(); ++i)
        if (CombatControl* control = m_combatants[i].Get()) control->HealthCheck(&changed);
}

void CombatManager::ClearTargetsOf(CombatControl& control) {
    for (std::size_t i = 0; i < m_combatants.size(); ++i) {
        CombatControl* other = m_combatants[i].Get();
        if (other != nullptr && other->GetTarget() == &control) other->SetTarget(nullptr);
    }
}

CombatControl* CombatManager::FindTarget(CombatControl& control) {
    // Without a position actor the transformation is all zeros, which would measure from the
    // origin; the same holds for the other control below.
    if (control.GetPosActor() == nullptr) return nullptr;
    const nav::NavVec3f from = control.GetTransf().t;
    CombatControl* best = nullptr;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < m_combatants.size(); ++i) {
        CombatControl* other = m_combatants[i].Get();
        if (other == nullptr || other == &control || !control.IsEnemyOf(*other) || other->IsDead()) continue;
        if (other->GetPosActor() == nullptr) continue;
        const float distance = (other->GetTransf().t - from).GetLength();
        // Exactly 12 still counts, and the negated test also drops a distance that is not a
        // number. Height is part of the distance.
        if (!(distance <= 12.0f)) continue;
        // The strict comparison keeps the earlier entry on a tie: enemies at 5, 3 and 3 give the
        // second.
        if (best == nullptr || distance < bestDistance) {
            best = other;
            bestDistance = distance;
        }
    }
    return best;
}

// Only gone controls are left out; one without health is still listed. The plain pointers do not
// follow a control's end, so use them at once.
std::vector<CombatControl*> CombatManager::GetCombatants() const {
    std::vector<CombatControl*> out;
    for (const v3d_CUtilEye<CombatControl>& c : m_combatants)
        if (c.Get() != nullptr) out.push_back(c.Get());
    return out;
}

}  // namespace character
