/// `MessageLog` ("mod_engobj_zantor.messagelog"): the messages the player character receives in the
/// story, each a subject and a body (text ids) and whether the player has read it; the mobile screen
/// lists them and the controller shows a notice while one is unread.
///
///     type "mod_engobj_zantor.messagelog"
///     param { name "messagelog" }
///
/// The messages are process-wide (`StoryGlobals::messages`); the actor is their save interface, and
/// its destruction empties them. Saved: "entries", one chunk per message in order with "subj", "body"
/// and "read" (1 or 0); loading empties the list first and skips a chunk that misses any of the three.
/// A "save" or "load" whose object is not a `SaveGame` is ignored.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/world/identity.h"

namespace world {
class SaveGame;
}  // namespace world

namespace story {

class MessageLog final : public v3d_CFrmActor {
public:
    ~MessageLog() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// Appends an unread message and restarts the controller's message notice.
    static void AddMessage(world::Identity subject, world::Identity body);
    static bool HasUnread();
    /// The index of the first unread message, or -1.
    static int FirstUnread();

    static void Save(world::SaveGame& save);
    static void Load(const world::SaveGame& save);

private:
    v3d_CFrmAdminEntry m_entry;
};

}  // namespace story
