/*
 * Keeps a bounded log of actor and text pairs for each known character, as rings that drop their
 * oldest entry when full. Commands drive it: add_entry joins its text to the pending actor and
 * files the pair in the main character's ring. Save writes the rings as flat id lists; Load
 * empties them and reads that layout and two others. The rings stand in the order of kCharacters,
 * so one index serves both the character and its ring.
 */
#include "game/story/conversation_log.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/story/story_globals.h"
#include "game/world/save_game.h"

namespace story {

namespace {

constexpr const char* kEntries = "entries";
constexpr const char* kId = "id";
constexpr const char* kList = "list";
constexpr const char* kLog = "log";
constexpr const char* kActor = "aid";
constexpr const char* kText = "tid";
constexpr int kOldVersion = 8;

/// The "aid"/"tid" record, or false when either is missing.
bool ReadOldEntry(const world::SaveGame& save, const v3d_CUtilQlmChunkPtr& record, ConversationLog::Entry& entry) {
    const v3d_CUtilPtr<world::SaveGame> part = save.PartOver(record);
    // On false the entry may already hold its actor, so callers drop it whole.
    return part->ReadId(kActor, entry.actor) && part->ReadId(kText, entry.text);
}

}  // namespace

// Overwrites the oldest entry once the ring is full. With capacity 3, the fourth entry lands in
// slot 0 and leaves m_next at 1 and m_count at 3.
void ConversationLog::Ring::Add(const Entry& entry) {
    m_slots[static_cast<std::size_t>(m_next)] = entry;
    if (++m_next == GetCapacity()) {
        m_next = 0;
        m_full = true;
    }
    if (m_count < GetCapacity()) ++m_count;
}

void ConversationLog::Ring::Empty() noexcept {
    m_count = 0;
    m_next = 0;
    m_full = false;
}

const ConversationLog::Entry& ConversationLog::Ring::GetEntry(int i) const {
    // Index 0 is the oldest entry. In a full ring that is slot m_next, the one to be overwritten
    // next: with capacity 3 and m_next 1, entries 0, 1 and 2 are slots 1, 2 and 0. The check in at
    // knows the slots and not m_count, so callers keep i below GetCount.
    const int slot = m_full ? (m_next + i) % GetCapacity() : i;
    return m_slots.at(static_cast<std::size_t>(slot));
}

ConversationLog::ConversationLog() {
    for (int capacity : kCapacities) m_logs.emplace_back(capacity);
}

void ConversationLog::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
}

void ConversationLog::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<ConversationLog> kRows[] = {
        {"clear", [](ConversationLog& self, v3d_FrmCaller) { self.Clear(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void ConversationLog::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<ConversationLog, const v3d_CUtilStr&> kRows[] = {
        {"set_actor", [](ConversationLog& self, v3d_FrmCaller,
                         const v3d_CUtilStr& text) { self.SetActor(world::Identity::FromName(text.View())); }},
        {"add_entry", [](ConversationLog& self, v3d_FrmCaller,
                         const v3d_CUtilStr& text) { self.AddEntry(world::Identity::FromName(text.View())); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void ConversationLog::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<ConversationLog, v3d_CCompObj*> kRows[] = {
        {"save",
         [](ConversationLog& self, v3d_FrmCaller, v3d_CCompObj* object) {
             if (world::SaveGame* save = world::AsSaveGame(object)) self.Save(*save);
         }},
        {"load",
         [](ConversationLog& self, v3d_FrmCaller, v3d_CCompObj* object) {
             if (world::SaveGame* save = world::AsSaveGame(object)) self.Load(*save);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

ConversationLog::Ring* ConversationLog::FindLog(world::Identity character) {
    for (std::size_t i = 0; i < kCharacters.size(); ++i)
        if (character.Get() == kCharacters[i]) return &m_logs[i];
    return nullptr;
}

const ConversationLog::Ring* ConversationLog::GetLog(world::Identity character) const {
    return const_cast<ConversationLog*>(this)->FindLog(character);
}

const ConversationLog::Ring* ConversationLog::GetMainCharLog() const {
    return GetLog(MainCharacterIdentity());
}

void ConversationLog::Clear() noexcept {
    for (Ring& ring : m_logs) ring.Empty();
}

void ConversationLog::AddEntry(world::Identity text) {
    if (m_pendingActor == world::kNoIdentity) return;
    if (Ring* ring = FindLog(MainCharacterIdentity())) ring->Add({m_pendingActor, text});
    // Used up even when the main character has no ring, so each further entry needs a new actor
    // first.
    m_pendingActor = world::kNoIdentity;
}

void ConversationLog::Save(world::SaveGame& save) const {
    for (std::size_t i = 0; i < m_logs.size(); ++i) {
        const Ring& ring = m_logs[i];
        const v3d_CUtilPtr<world::SaveGame> record = save.NewPart();
        record->SetId(kId, world::Identity(kCharacters[i]));
        for (int e = 0; e < ring.GetCount(); ++e) {
            // Pairs are flattened oldest first, so that the adds in Load rebuild the same order:
            // two entries give actor, text, actor, text.
            record->AppendId(kList, ring.GetEntry(e).actor);
            record->AppendId(kList, ring.GetEntry(e).text);
        }
        save.GetOrAddField(kEntries)->m_Chunks.PushBack(record->GetChunkPtr());
    }
}

void ConversationLog::Load(const world::SaveGame& save) {
    // Done before the field is looked up, so a save without entries leaves empty logs and not
    // those of the game before.
    Clear();
    const v3d_CUtilQlmField* entries = save.FindField(kEntries);
    if (entries == nullptr) return;
    if (save.GetVersion() == kOldVersion) {
        // Records of this version are read without a character, so all of them go to the main
        // character's ring.
        Ring* ring = FindLog(MainCharacterIdentity());
        for (const v3d_CUtilQlmChunkPtr& record : entries->m_Chunks) {
            Entry entry;
            if (ring != nullptr && ReadOldEntry(save, record, entry)) ring->Add(entry);
        }
        return;
    }
    for (const v3d_CUtilQlmChunkPtr& chunk : entries->m_Chunks) {
        const v3d_CUtilPtr<world::SaveGame> record = save.PartOver(chunk);
        world::Identity character;
        Ring* ring = record->ReadId(kId, character) ? FindLog(character) : nullptr;
        // A record without a known character is skipped and the rest still load.
        if (ring == nullptr) continue;
        if (const v3d_CUtilQlmField* log = record->FindField(kLog)) {
            for (const v3d_CUtilQlmChunkPtr& old : log->m_Chunks) {
                Entry entry;
                if (ReadOldEntry(save, old, entry)) ring->Add(entry);
            }
            continue;
        }
        const v3d_CUtilQlmField* list = record->FindField(kList);
        // Integer division drops a trailing id without a partner: 5 ints make 2 pairs. A missing
        // list makes none.
        const int pairs = list != nullptr ? list->m_Ints.GetCount() / 2 : 0;
        for (int p = 0; p < pairs; ++p)
            ring->Add(
                {record->LoadId(list->m_Ints.GetData()[2 * p]), record->LoadId(list->m_Ints.GetData()[2 * p + 1])});
    }
}

}  // namespace story
