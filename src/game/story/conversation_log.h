/// `ConversationLog` ("mod_engobj_zantor.conversationlog", found at "/client/conversationlog"): the
/// spoken lines the player has seen, kept apart for each of the three playable main characters so that
/// the front end can show a character's conversation history.
///
///     type "mod_engobj_zantor.conversationlog"
///     param { name "conversationlog" }
///
/// A speech sends `callStr` "set_actor" with the speaker's name text id and then "add_entry" with the
/// line's text id; the pair goes to the ring of the current main character (none for any other
/// character), and an "add_entry" without a "set_actor" before it is not stored. Each ring holds its
/// capacity of entries and then overwrites the oldest. `call` "clear" empties every ring (the front
/// end's return to the main menu).
///
/// Saved: "entries", one chunk per ring with "id" (the ring's character) and "list" (speaker and text
/// of each entry, oldest first). Loading also reads the older records: version 8 files hold "aid"/"tid"
/// chunks, which go to the ring of the main character at load time, and a ring's chunk may hold "log",
/// chunks of "aid" and "tid". A record missing a value, an unpaired last int of "list" and an unknown
/// ring id are skipped. A "save" or "load" whose object is not a `SaveGame` is ignored.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/world/identity.h"

namespace world {
class SaveGame;
}  // namespace world

namespace story {

class ConversationLog final : public v3d_CFrmActor {
public:
    struct Entry {
        world::Identity actor = world::kNoIdentity;
        world::Identity text = world::kNoIdentity;
        bool operator==(const Entry&) const = default;
    };

    /// One character's bounded ring of entries.
    class Ring {
    public:
        explicit Ring(int capacity) : m_slots(static_cast<std::size_t>(capacity)) {}
        void Add(const Entry& entry);
        /// Forgets the entries; the slots keep their old contents.
        void Empty() noexcept;
        int GetCount() const noexcept { return m_count; }
        int GetCapacity() const noexcept { return static_cast<int>(m_slots.size()); }
        /// Entry i, oldest first (0 to count - 1).
        const Entry& GetEntry(int i) const;

    private:
        std::vector<Entry> m_slots;
        int m_count = 0;
        int m_next = 0;
        bool m_full = false;
    };

    /// The three rings' characters and capacities, in ring order.
    static constexpr std::array<int, 3> kCharacters = {1265857752, 895116688, 550869452};
    static constexpr std::array<int, 3> kCapacities = {1024, 1024, 2048};

    ConversationLog();

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// The ring of the character, or null for any other character.
    const Ring* GetLog(world::Identity character) const;
    /// The ring of the current main character, or null.
    const Ring* GetMainCharLog() const;
    /// Empties the three rings, as a new game begins.
    void Clear() noexcept;

    void SetActor(world::Identity actor) noexcept { m_pendingActor = actor; }
    /// Stores the pending actor with the text for the current main character.
    void AddEntry(world::Identity text);

    void Save(world::SaveGame& save) const;
    void Load(const world::SaveGame& save);

private:
    Ring* FindLog(world::Identity character);

    v3d_CFrmAdminEntry m_entry;
    std::vector<Ring> m_logs;
    world::Identity m_pendingActor = world::kNoIdentity;
};

}  // namespace story
