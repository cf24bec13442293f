/// `Journal` ("mod_engobj_zantor.journal", found at "/client/journal"): the story entries each playable
/// character has unlocked, in the order they were unlocked, and how many of them the player has seen.
///
///     type "mod_engobj_zantor.journal"
///     param { name "journal" }
///
/// The journals themselves are process-wide (`StoryGlobals::journals`); the actor is their command
/// and save interface. `callStr` "add_entry" with an entry's text id adds it to the journal of the
/// current main character (nothing without one) and restarts the controller's journal notice; `call`
/// "clear" empties every journal (the front end's return to the main menu).
///
/// Saved: "entries", one chunk per character in ascending id order with "id", "read" and "array" (the
/// entry ids). Loading empties every journal first; a version 8 file holds a plain list of entry ids,
/// all of character 550869452. A chunk without "id" is skipped; a missing "read" gives 0. A "save" or
/// "load" whose object is not a `SaveGame` is ignored.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/story/story_globals.h"
#include "game/world/identity.h"

namespace world {
class SaveGame;
}  // namespace world

namespace story {

class Journal final : public v3d_CFrmActor {
public:
    /// The only character of a version 8 journal.
    static constexpr int kOldJournalCharacter = 550869452;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// Appends the entry to the character's journal, made when missing, and restarts the notice.
    static void AddEntry(world::Identity character, world::Identity entry);
    /// The journal of the current main character, or null.
    static JournalInfo* GetMainCharEntries();
    /// Removes every journal, as a new game starts.
    static void Clear();

    static void Save(world::SaveGame& save);
    static void Load(const world::SaveGame& save);

private:
    v3d_CFrmAdminEntry m_entry;
};

}  // namespace story
