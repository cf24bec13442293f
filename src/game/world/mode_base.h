/// `ModeBase` ("mod_engobj_zantor.modebase"): a data object bound to the actor that owns an engine
/// animation mode, which gives the mode a place in the object registry and in saved games.
///
///     type "mod_engobj_zantor.modebase"
///     param { id 100300 mode_actor "door_mode" }
///
/// "mode_actor" (required) is looked up in the scope and watched; at set-up its answer to "get_vel" is
/// kept as the reference velocity (0 without the actor), which the script command "modifymode" scales.
/// The mode is the actor's "get_modeobj" answer, asked each time; without actor or mode, saving and
/// loading do nothing.
///
/// Saved fields, in this order: "phase", "target" (floats), "enable" (int), "velocity" (float), "prop"
/// (int). A load from an empty chunk leaves the mode untouched; a chunk that lacks any of the five
/// values is damaged and also changes nothing.
#pragma once

#include "eng/interf/eng_mode.h"
#include "game/world/data_object.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace world {

class ModeBase final : public DataObjectBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Reads "id", then "mode_actor", and asks the actor for the reference velocity.
    void InitDataObject(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields) override;
    /// The mode actor's dump; nothing without one.
    void DumpInfo(v3d_FrmLines& lines) override;
    void Save(SaveGame& save) override;
    void Load(SaveGame& save) override;

    /// The mode actor, or null once it is gone.
    virtual v3d_CFrmActor* GetModeActor() const;
    /// The mode actor's mode, or null without actor or for an answer of another class (reported).
    v3d_CUtilPtr<v3d_CEngMode> GetModeObj();

    float GetRefVelocity() const noexcept { return m_refVelocity; }
    void SetRefVelocity(float velocity) noexcept { m_refVelocity = velocity; }

private:
    v3d_CUtilEye<v3d_CFrmActor> m_modeActor;
    float m_refVelocity = 0.0f;
};

}  // namespace world
