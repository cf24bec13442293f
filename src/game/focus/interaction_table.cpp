/*
 * Loads the interactions of an object from a resource, decides by script which are on offer, and
 * starts the script of the one chosen. LoadTable opens the resource and hands the parsed chunk to
 * ReadTable, which appends entries numbered by a shared counter. VerifyShow then refreshes each
 * entry's shown flag, and both GetShownIds and DoInteraction rely on the flags it left. Lookups by
 * id are binary searches, so the entries have to stay in ascending id order.
 */
#include "game/focus/interaction_table.h"

#include <algorithm>

#include "comp/core/res_mgr.h"
#include "frm/actor/env.h"
#include "game/base/number_parse.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/focus/focus_character.h"
#include "game/world/object_manager.h"
#include "util/quilm/extract.h"
#include "util/quilm/load_store.h"
#include "util/quilm/tree.h"
#include "util/stream/stream.h"

namespace focus {

namespace {

// The placeholders take the arguments of ReportError in order: the owner's name first, then the
// resource name.
constexpr v3d_UtilMsgDef kResourceMissing{"InteractionTable::LoadTable", "[0:] Resource not found. \"[1]\"."};
constexpr v3d_UtilMsgDef kScriptUnfinished{"InteractionTable::VerifyShow",
                                           "[0:] Script did not finish in one frame. Scripting error!. ScriptID "
                                           "=\"[1]\"."};

// Script and description ids fall back to -1, the null identity. An entry without a criterion
// script is always shown; one without an action script is still kept and listed, but DoInteraction
// refuses it.
InteractionEntry ReadEntry(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkPtr& chunk) {
    InteractionEntry entry;
    v3d_CUtilQlmExtract fields(handler, chunk);
    entry.criterionScript = fields.ExtractInt("criterionscript", false, -1);
    entry.actionScript = fields.ExtractInt("actionscript", true, -1);
    entry.actionDesc = fields.ExtractInt("actiondesc", true, -1);
    entry.visualRes = fields.ExtractStr("visualres", true, {});
    entry.category = fields.ExtractStr("category", true, {});
    entry.priority = fields.ExtractInt("priority", false, 0);
    fields.Finish();
    return entry;
}

/// The main character's motion stops before any interaction is tried.
void HaltMainCharacter() {
    if (FocusCharacter* character = AsFocusCharacter(base::MainCharacter().GetMainCharacter())) character->HaltMotion();
}

}  // namespace

void InteractionTable::LoadTable(v3d_CFrmActor& owner, InteractionTable& table, const v3d_CUtilStr& resourceName) {
    if (resourceName.IsEmpty()) return;
    // An owner without an environment or resource manager leaves the stream empty and so ends in
    // the same report as a missing resource.
    v3d_CDrvResMgr* resources = owner.GetEnv() != nullptr ? owner.GetEnv()->GetResMgr() : nullptr;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    if (resources != nullptr) {
        bool final = false;
        resources->GetResource(stream, final, nullptr, owner.GetName(), resourceName, false,
                               v3d_DrvResGenerosity::WantFinal);
    }
    if (!stream) {
        owner.ReportError(kResourceMissing, owner.GetName(), resourceName);
        return;
    }
    const v3d_CUtilQlmChunkPtr root = v3d_UtilQlmLoadChunk(owner.GetMsgHandler(), resourceName, stream.Get(), true);
    stream->Close();
    // A resource that cannot be parsed gives no root, and the table is left unchanged.
    if (root) ReadTable(owner, table, root.Get());
}

// Appends to whatever the table already holds, while the radius override is replaced. Reading a
// second chunk into the same table therefore adds its entries behind the earlier ones.
void InteractionTable::ReadTable(v3d_CFrmActor& owner, InteractionTable& table, v3d_CUtilQlmChunk* root) {
    v3d_CUtilMsgHandler* handler = owner.GetMsgHandler();
    v3d_CUtilQlmExtract fields(handler, root);
    const v3d_CUtilStr radius = fields.ExtractStr("near_radius_override", false, {});
    table.m_nearRadiusOverride = base::ParseFloatOr0(radius.View());
    v3d_CUtilQlmChunkArray chunks;
    fields.ExtractChunkArray(chunks, "interactiontable", true);
    // The root's other fields belong to whoever else reads the resource: they are not checked.
    for (const v3d_CUtilQlmChunkPtr& chunk : chunks) {
        InteractionEntry entry = ReadEntry(handler, chunk);
        // Because the counter only rises, appending keeps m_entries sorted for FindEntry. With the
        // counter at 7, three chunks become ids 7, 8 and 9.
        entry.id = base::GameSingleton<InteractionIdCounter>::Get()->Next();
        entry.shown = true;
        table.m_entries.push_back(std::move(entry));
    }
}

// An entry ends up hidden when its criterion script finishes with a false result or does not
// finish. It stays shown when it has no criterion script or when the object is not a script.
bool InteractionTable::VerifyShow(world::ObjectManager& objects, InteractionTable& table, v3d_CFrmActor& owner) {
    bool any = false;
    for (std::size_t i = 0; i < table.m_entries.size(); ++i) {
        // A script may load tables: the entry is found again by index after each run.
        table.m_entries[i].shown = true;
        // A copy, not a reference: the run may grow the vector and move its entries, and the id is
        // needed afterwards for the report.
        const world::Identity script = table.m_entries[i].criterionScript;
        if (!script.IsNull()) {
            world::DataObjectBase* object = objects.GetObjectReportError(script);
            const base::StoryPort::CriterionRun run = base::Story().RunCriterionScript(object);
            if (run.isScript) {
                if (!run.finished)
                    owner.ReportError(kScriptUnfinished, owner.GetName(), world::Identity::ToStr(script));
                // An unfinished pass leaves no answer: the interaction is then hidden.
                if (i < table.m_entries.size()) table.m_entries[i].shown = run.finished && run.result;
            }
        }
        // The loop goes on after the first shown entry, since every flag has to be refreshed. The
        // size test covers a script that left the table shorter than it was.
        any = any || (i < table.m_entries.size() && table.m_entries[i].shown);
    }
    return any;
}

std::vector<int> InteractionTable::GetShownIds(const InteractionTable& table) {
    std::vector<int> ids;
    for (const InteractionEntry& entry : table.m_entries)
        if (entry.shown) ids.push_back(entry.id);
    return ids;
}

// When the id is unknown, out is left untouched.
bool InteractionTable::GetDisplayInfo(const InteractionTable& table, int id, InteractionDisplayInfo& out) {
    const InteractionEntry* entry = table.FindEntry(id);
    if (entry == nullptr) return false;
    out.icon = entry->visualRes;
    out.category = entry->category;
    out.desc = entry->actionDesc;
    return true;
}

// The shown flag is the one from the last VerifyShow; the criterion is not run again here. The
// halt comes before the checks, so the character stops even when the interaction is refused.
bool InteractionTable::DoInteraction(int id, InteractionTable& table, world::ObjectManager& objects) {
    HaltMainCharacter();
    const InteractionEntry* entry = table.FindEntry(id);
    if (entry == nullptr || entry->actionScript.IsNull() || !entry->shown) return false;
    world::DataObjectBase* object = objects.GetObjectReportError(entry->actionScript);
    if (object == nullptr) return false;
    // The script may do anything to the world while it starts, so the object is held for the
    // length of the call. The entry pointer is not used after this point, as the script may also
    // change the table.
    const v3d_CFrmActorHold hold(object);
    return base::Story().StartActionScript(object);
}

int InteractionTable::PeekNextId() {
    return base::GameSingleton<InteractionIdCounter>::Get()->Peek();
}

// lower_bound gives the first entry whose id is not below the one sought, which may be a different
// entry. Among ids 3 and 7 a search for 5 lands on 7, so the id is compared again.
const InteractionEntry* InteractionTable::FindEntry(int id) const {
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const InteractionEntry& e, int key) { return e.id < key; });
    return at != m_entries.end() && at->id == id ? &*at : nullptr;
}

InteractionEntry* InteractionTable::FindEntry(int id) {
    // as_const selects the const overload; without it this function would call itself without end.
    // Casting the const away is valid because this overload runs on a non-const table.
    return const_cast<InteractionEntry*>(std::as_const(*this).FindEntry(id));
}

}  // namespace focus
