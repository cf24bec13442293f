/// `StoryGlobals`: what the story keeps for the whole process: the dispatcher that script commands
/// send through, every character's journal and the message log's entries. One game singleton, made on
/// first use by a script object, the journal or the message log; while it lives it serves the story's
/// port (game/base/ports.h `Story()`), through which the focus, the characters and the player's
/// controller start scripts and ask for unread journal entries and messages.
#pragma once

#include <map>
#include <vector>

#include "frm/actor/actor.h"
#include "game/base/ports.h"
#include "game/world/identity.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace story {

/// One character's journal: its entry ids in the order they were added, and how many the player saw.
struct JournalInfo {
    std::vector<world::Identity> entries;
    int read = 0;
};

/// One message: the text ids of its subject and body, and whether the player has read it.
struct MessageEntry {
    world::Identity subject = world::kNoIdentity;
    world::Identity body = world::kNoIdentity;
    bool read = false;
};

class StoryGlobals final : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase, private base::StoryPort {
public:
    StoryGlobals();
    ~StoryGlobals() override;

    static StoryGlobals& Get();
    /// The live one or null; never makes one.
    static StoryGlobals* Find() noexcept;

    /// "/client/dispatch", as the last script object set up found it.
    v3d_CUtilEye<v3d_CFrmActor> dispatcher;
    /// Journals by character id, ascending.
    std::map<world::Identity, JournalInfo> journals;
    /// Messages in order of arrival.
    std::vector<MessageEntry> messages;

private:
    CriterionRun RunCriterionScript(v3d_CFrmActor* object) override;
    bool StartActionScript(v3d_CFrmActor* object) override;
    bool StartScript(v3d_CFrmActor* object) override;
    bool HasUnreadMessage() override;
    bool HasUnreadJournalEntry() override;
};

/// The identity of the main character that the player's controller holds; -1 for none.
world::Identity MainCharacterIdentity();

}  // namespace story
