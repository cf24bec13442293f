/*
 * Keeps the story's messages in one process-wide list and moves that list to and from save games.
 * The methods that do the work are static and share StoryGlobals::messages, so they need no
 * MessageLog instance; the actor adds the "save" and "load" commands and empties the list when it
 * is destroyed. Code that only looks at the list goes through Find and treats missing globals as
 * an empty list, while adding and loading go through Get.
 */
#include "game/story/message_log.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/ports.h"
#include "game/story/story_globals.h"
#include "game/world/save_game.h"

namespace story {

namespace {

constexpr const char* kEntries = "entries";
constexpr const char* kSubject = "subj";
constexpr const char* kBody = "body";
constexpr const char* kRead = "read";

}  // namespace

MessageLog::~MessageLog() {
    // Find can return null, so destruction also works when the globals are already gone.
    if (StoryGlobals* story = StoryGlobals::Find()) story->messages.clear();
}

void MessageLog::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    StoryGlobals::Get();
}

void MessageLog::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<MessageLog, v3d_CCompObj*> kRows[] = {
        {"save",
         [](MessageLog&, v3d_FrmCaller, v3d_CCompObj* object) {
             if (world::SaveGame* save = world::AsSaveGame(object)) Save(*save);
         }},
        {"load",
         [](MessageLog&, v3d_FrmCaller, v3d_CCompObj* object) {
             if (world::SaveGame* save = world::AsSaveGame(object)) Load(*save);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

void MessageLog::AddMessage(world::Identity subject, world::Identity body) {
    StoryGlobals::Get().messages.push_back({subject, body, false});
    base::MainCharacter().RestartMessageNotice();
}

bool MessageLog::HasUnread() {
    return FirstUnread() >= 0;
}

int MessageLog::FirstUnread() {
    const StoryGlobals* story = StoryGlobals::Find();
    if (story == nullptr) return -1;
    // New messages are appended at the end, so the lowest unread index is the oldest unread
    // message.
    for (std::size_t i = 0; i < story->messages.size(); ++i)
        if (!story->messages[i].read) return static_cast<int>(i);
    return -1;
}

void MessageLog::Save(world::SaveGame& save) {
    const StoryGlobals* story = StoryGlobals::Find();
    if (story == nullptr) return;
    for (const MessageEntry& message : story->messages) {
        // Each message becomes a part of its own, pushed in list order so that indices survive a
        // save and load. An empty list writes no "entries" field at all, which Load reads as no
        // messages.
        const v3d_CUtilPtr<world::SaveGame> record = save.NewPart();
        record->SetId(kSubject, message.subject);
        record->SetId(kBody, message.body);
        record->SetInt(kRead, message.read ? 1 : 0);
        save.GetOrAddField(kEntries)->m_Chunks.PushBack(record->GetChunkPtr());
    }
}

void MessageLog::Load(const world::SaveGame& save) {
    std::vector<MessageEntry>& messages = StoryGlobals::Get().messages;
    // Cleared before the field is looked up: a save without "entries" must leave an empty list,
    // not the messages of the game played before.
    messages.clear();
    const v3d_CUtilQlmField* entries = save.FindField(kEntries);
    if (entries == nullptr) return;
    for (const v3d_CUtilQlmChunkPtr& chunk : entries->m_Chunks) {
        const v3d_CUtilPtr<world::SaveGame> record = save.PartOver(chunk);
        // Filled locally and appended only after all three reads succeed, so a partial chunk
        // leaves no half-filled entry.
        MessageEntry message;
        int read = 0;
        if (!record->ReadId(kSubject, message.subject) || !record->ReadId(kBody, message.body) ||
            !record->ReadInt(kRead, read))
            continue;
        message.read = read != 0;
        messages.push_back(message);
    }
}

}  // namespace story
