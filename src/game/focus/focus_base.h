/// `FocusBase`: a positioned game object that the player can focus and interact with. It carries an
/// interaction table and registers with the focus field manager, which chooses among all registered
/// objects the one in focus. `Item` ("mod_engobj_zantor.item") is the plain focusable object of the
/// level data; `Character` is the other kind.
///
///     type "mod_engobj_zantor.item"
///     param { id 100300 selectpos_actor "door_pos" focusfieldmanager "focusfield" it_res "data/door.it" }
///
/// Set-up reads "id" and "selectpos_actor" (the positioned object's keys), then "focusfieldmanager",
/// which must name the focus field manager (another class is reported as the wrong type and the object
/// is never registered, so never focused), and "it_res", the interaction table resource (empty: an
/// empty table, which never lets the object be focused). A second object of the same id is not
/// registered, silently. Destruction unregisters the object, dropping its highlight objects. Main
/// thread only.
#pragma once

#include "eng/interf/eng_pos.h"
#include "game/focus/focus_volume.h"
#include "game/focus/interaction_table.h"
#include "game/world/position_base.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace focus {

class FocusFieldManager;

class FocusBase : public world::PositionBase {
public:
    /// The distance of an object before its test.
    static constexpr float kNoDistance = 9999.9f;

    ~FocusBase() override;

    /// The positioned object's keys, then "focusfieldmanager" and "it_res"; registers with the manager.
    void InitDataObject(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields) override;

    /// Asks the manager to make this object's highlight objects, once; called when it becomes
    /// highlighted.
    virtual void ShowFocusEffect();
    /// Called when the highlight ends; nothing here.
    virtual void HideFocusEffect();
    /// Where the object is judged and looked at: its own engine position here.
    virtual v3d_CUtilPtr<v3d_CEngPos> GetFocusPos();

    /// Runs the criterion scripts; true when at least one interaction is shown.
    bool UpdateShownInteractions();

    InteractionTable& GetInteractions() noexcept { return m_interactions; }
    const InteractionTable& GetInteractions() const noexcept { return m_interactions; }
    FocusFieldManager* GetFieldManager() const noexcept;

    // What the focus field keeps per object.
    bool hasVolume = false;
    FocusVolume volume;
    /// Normalised device coordinates: min x, min y, max x, max y.
    float screenRect[4] = {1, 1, -1, -1};
    bool onScreen = false;
    /// Seconds before the object may again be the look-at target.
    float lookAtCooldown = 0.0f;
    bool highlighted = false;
    float lastDistance = kNoDistance;

private:
    v3d_CUtilEye<FocusFieldManager> m_fieldManager;
    InteractionTable m_interactions;
};

class Item final : public FocusBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

/// The main character (game/base's port) is busy: it exists and is a character that is not free to
/// act. An actor that is no character never holds anything up.
bool Focus_MainCharacterBusy();

}  // namespace focus
