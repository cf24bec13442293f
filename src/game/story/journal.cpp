/*
 * Changes the shared journals of StoryGlobals on actor commands and moves them to and from a save.
 * Each of the three command methods looks its command up in a table of rows and passes one it does
 * not find to the base class. The rows end in static methods, so the actor holds no journal data
 * itself. Loading clears first and then refills through AddEntry, the same path that "add_entry"
 * takes.
 */
#include "game/story/journal.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/ports.h"
#include "game/world/save_game.h"

namespace story {

namespace {

constexpr const char* kEntries = "entries";
constexpr const char* kId = "id";
constexpr const char* kRead = "read";
constexpr const char* kArray = "array";
constexpr int kOldVersion = 8;

}  // namespace

void Journal::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    // The result is dropped: the call is made for its effect alone, before the actor becomes
    // Active.
    StoryGlobals::Get();
    SetActorState(v3d_FrmActorState::Active);
}

void Journal::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<Journal> kRows[] = {
        {"clear", [](Journal&, v3d_FrmCaller) { Clear(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void Journal::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<Journal, const v3d_CUtilStr&> kRows[] = {
        {"add_entry",
         [](Journal&, v3d_FrmCaller, const v3d_CUtilStr& text) {
             const world::Identity character = MainCharacterIdentity();
             // Without this test the entry would be filed under the null identity.
             if (!character.IsNull()) AddEntry(character, world::Identity::FromName(text.View()));
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void Journal::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<Journal, v3d_CCompObj*> kRows[] = {
        {"save",
         [](Journal&, v3d_FrmCaller, v3d_CCompObj* object) {
             if (world::SaveGame* save = world::AsSaveGame(object)) Save(*save);
         }},
        {"load",
         [](Journal&, v3d_FrmCaller, v3d_CCompObj* object) {
             if (world::SaveGame* save = world::AsSaveGame(object)) Load(*save);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

// Repeats are kept: an entry added twice stands twice in the list. The notice restarts on each
// call, so also for each entry that Load brings back.
void Journal::AddEntry(world::Identity character, world::Identity entry) {
    StoryGlobals::Get().journals[character].entries.push_back(entry);
    base::MainCharacter().RestartJournalNotice();
}

// The pointer leads into the shared map, so it must not be kept across Clear or Load, which remove
// the journals.
JournalInfo* Journal::GetMainCharEntries() {
    StoryGlobals* story = StoryGlobals::Find();
    if (story == nullptr) return nullptr;
    const auto found = story->journals.find(MainCharacterIdentity());
    return found != story->journals.end() ? &found->second : nullptr;
}

void Journal::Clear() {
    if (StoryGlobals* story = StoryGlobals::Find()) story->journals.clear();
}

void Journal::Save(world::SaveGame& save) {
    const StoryGlobals* story = StoryGlobals::Find();
    if (story == nullptr) return;
    for (const auto& [character, info] : story->journals) {
        const v3d_CUtilPtr<world::SaveGame> record = save.NewPart();
        record->SetId(kId, character);
        record->SetInt(kRead, info.read);
        for (world::Identity entry : info.entries) record->AppendId(kArray, entry);
        // The field is asked for inside the loop, so without journals no "entries" is added, and
        // loading such a save ends after its Clear.
        save.GetOrAddField(kEntries)->m_Chunks.PushBack(record->GetChunkPtr());
    }
}

void Journal::Load(const world::SaveGame& save) {
    Clear();
    const v3d_CUtilQlmField* entries = save.FindField(kEntries);
    if (entries == nullptr) return;
    if (save.GetVersion() == kOldVersion) {
        // The plain list carries no read count, so the journal keeps the one a new JournalInfo
        // starts with.
        for (int saved : entries->m_Ints) AddEntry(kOldJournalCharacter, save.LoadId(saved));
        return;
    }
    for (const v3d_CUtilQlmChunkPtr& chunk : entries->m_Chunks) {
        const v3d_CUtilPtr<world::SaveGame> record = save.PartOver(chunk);
        world::Identity character;
        if (!record->ReadId(kId, character)) continue;
        if (const v3d_CUtilQlmField* array = record->FindField(kArray))
            for (int saved : array->m_Ints) AddEntry(character, record->LoadId(saved));
        // AddEntry is what makes a journal, so a chunk without entries may find none here, and its
        // read count is dropped. Indexing with [] would add an empty journal instead.
        const auto found = StoryGlobals::Get().journals.find(character);
        if (found == StoryGlobals::Get().journals.end()) continue;
        found->second.read = 0;
        record->ReadInt(kRead, found->second.read);
    }
}

}  // namespace story
