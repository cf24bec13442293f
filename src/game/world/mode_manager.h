/// The mode manager ("mod_action_zantor.modemanager") and its registry, `ModeManagerDef`: engine modes
/// whose velocities follow one movement speed, so that a character's walk and run cycles play at the
/// rate of its actual movement.
///
///     type "mod_action_zantor.modemanager"
///     param { name "modemgr" }
///
/// The character's animation system registers its movement modes (`Register`), and its motion manager
/// sets one speed for all of them (`SetSpeed`). The actor answers the object call "get_modemgr" with
/// the registry, which `InitActor` makes new and empty. The registry keeps its entries in the order of
/// registration, so that runs repeat; it holds the modes counted.
#pragma once

#include <span>
#include <vector>

#include "comp/core/comp_obj.h"
#include "eng/interf/eng_mode.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace world {

/// One registered mode.
struct ModeEntry {
    v3d_CUtilPtr<v3d_CEngMode> mode;
    /// Multiplies the velocity the mode receives.
    float factor = 1.0f;
    /// The mode's velocity when it was registered.
    float baseVelocity = 0.0f;
    /// The speed-sync axis: -1 none, 0 x, 1 y, 2 z; kept for its users.
    int tag = -1;
    /// The movement speed (move distance) at which the mode plays at its base velocity; 0 means that
    /// the mode's velocity is the speed itself.
    float referenceSpeed = 0.0f;
    v3d_CUtilStr name;
};

class ModeManagerDef final : public v3d_CCompObj {
public:
    /// Adds the mode, or replaces every value of its entry, taking its current velocity as the base
    /// velocity. A null mode is ignored.
    void Register(v3d_CEngMode* mode, float factor, const v3d_CUtilStr& name, int tag, float referenceSpeed);
    /// Sets every mode's velocity to |d| × factor, where d is the speed, or speed × scale / reference
    /// speed × base velocity when the entry has a reference speed; a cyclic mode is also sent toward
    /// the endless target in the direction of the speed's sign.
    void SetSpeed(float speed, float scale);

    std::span<const ModeEntry> GetEntries() const noexcept { return m_entries; }
    /// The entry of the mode, or of the name (the last registered under it), or null.
    const ModeEntry* Find(const v3d_CEngMode* mode) const noexcept;
    const ModeEntry* Find(const v3d_CUtilStr& name) const noexcept;

private:
    std::vector<ModeEntry> m_entries;
};

class ModeManager final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// "get_modemgr": the registry.
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;

    ModeManagerDef* GetDef() const noexcept { return m_def.Get(); }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<ModeManagerDef> m_def;
};

}  // namespace world
