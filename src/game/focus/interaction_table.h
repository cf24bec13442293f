/// `InteractionTable`: what the player can do with one focusable object. Each interaction names the
/// script object whose run decides whether it is offered now (the criterion script), the script object
/// that carries it out (the action script), its description text, icon and menu category.
///
/// A table is loaded from a resource of one chunk:
///
///     near_radius_override "1.5"
///     interactiontable { criterionscript 100410 actionscript 100411 actiondesc 100412
///                        visualres "art/gui/textures/actionicons/icon_open.png" category "use" priority 2 }
///
/// Every loaded entry takes the next id of one process-wide counter (0 at the start of a run), so ids
/// are unique within a run, follow the load order and are never saved. Scripts run through the story
/// port (`Story()`, game/base/ports.h): without it no object is a script object, every interaction is
/// shown and none can be carried out. Missing and unknown fields, a missing resource, a criterion that
/// does not finish in one pass and a script id naming no object are reported; loading goes on with
/// what is there. Main thread only.
#pragma once

#include <string_view>
#include <vector>

#include "frm/actor/actor.h"
#include "game/world/identity.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace world {
class ObjectManager;
}  // namespace world
class v3d_CUtilQlmChunk;

namespace focus {

struct InteractionEntry {
    int id = 0;
    /// Null (negative): always shown.
    world::Identity criterionScript = -1;
    world::Identity actionScript = -1;
    world::Identity actionDesc = -1;
    v3d_CUtilStr visualRes;
    v3d_CUtilStr category;
    /// Kept with the entry; it orders nothing.
    int priority = 0;
    /// The result of the last criterion check; true after loading.
    bool shown = true;
};

/// What the interaction menu shows of one entry.
struct InteractionDisplayInfo {
    v3d_CUtilStr icon;
    v3d_CUtilStr category;
    world::Identity desc = -1;
};

class InteractionTable {
public:
    /// Fills the table from the resource of that name (an empty name leaves it empty, silently); owner
    /// is the actor whose name and handler the reports take.
    static void LoadTable(v3d_CFrmActor& owner, InteractionTable& table, const v3d_CUtilStr& resourceName);
    /// Fills the table from a chunk already read, as `LoadTable` does after opening the resource.
    static void ReadTable(v3d_CFrmActor& owner, InteractionTable& table, v3d_CUtilQlmChunk* root);
    /// Runs each entry's criterion script once and refreshes its shown flag; true when any entry is
    /// shown. An empty table answers false.
    static bool VerifyShow(world::ObjectManager& objects, InteractionTable& table, v3d_CFrmActor& owner);
    /// The ids of the shown entries, ascending.
    static std::vector<int> GetShownIds(const InteractionTable& table);
    /// False when the id is not in the table.
    static bool GetDisplayInfo(const InteractionTable& table, int id, InteractionDisplayInfo& out);
    /// Halts the main character's motion, then starts the entry's action script when the entry is
    /// shown; true when the script was started.
    static bool DoInteraction(int id, InteractionTable& table, world::ObjectManager& objects);

    /// The next id the counter gives.
    static int PeekNextId();

    const std::vector<InteractionEntry>& GetEntries() const noexcept { return m_entries; }
    const InteractionEntry* FindEntry(int id) const;
    float GetNearRadiusOverride() const noexcept { return m_nearRadiusOverride; }
    bool IsEmpty() const noexcept { return m_entries.empty(); }

private:
    InteractionEntry* FindEntry(int id);

    /// Ascending by id: entries are appended in load order with rising ids.
    std::vector<InteractionEntry> m_entries;
    float m_nearRadiusOverride = 0.0f;
};

/// The process-wide counter of interaction ids (a game singleton).
class InteractionIdCounter final : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
public:
    int Next() noexcept { return m_next++; }
    int Peek() const noexcept { return m_next; }

private:
    int m_next = 0;
};

}  // namespace focus
