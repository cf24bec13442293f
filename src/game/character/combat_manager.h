/// `CombatManager` ("mod_engobj_zantor.combatmanager"): knows every armed combat control, picks
/// opponents for them, passes health changes and deaths on to all of them, and owns the two health
/// bars of the interface (the player's and the opponent's).
///
///     type "mod_engobj_zantor.combatmanager"
///     param { name "combatmanager" }
///
/// There is one: the latest set up is the one the combat controls reach (`Current`) until it goes.
/// Combatants are kept in registration order, each once. A target is the nearest living enemy within
/// 12 (friend against foe, red against blue) of the control's position. Without a manager controls
/// neither register nor find targets, and no health change is passed on. The health bars come with
/// the interface's widgets; until then the manager's frame step has no bars to place or paint. Main
/// thread only.
#pragma once

#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace character {

class CombatControl;

class CombatManager final : public v3d_CFrmActor {
public:
    ~CombatManager() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;

    /// The manager the combat controls use, or null.
    static CombatManager* Current() noexcept;

    void Register(CombatControl& control);
    void Unregister(CombatControl& control);
    /// Every registered control checks its health against the changed one.
    void BroadcastHealthChange(CombatControl& changed);
    /// Every control whose target is this one loses it.
    void ClearTargetsOf(CombatControl& control);
    /// The nearest living enemy within 12 of the control, or null.
    CombatControl* FindTarget(CombatControl& control);
    /// The registered controls still alive, in registration order.
    std::vector<CombatControl*> GetCombatants() const;

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    std::vector<v3d_CUtilEye<CombatControl>> m_combatants;
};

/// Where the current combat manager is kept (a game singleton).
class CombatManagerCurrent final : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
public:
    v3d_CUtilEye<CombatManager> manager;
};

}  // namespace character
