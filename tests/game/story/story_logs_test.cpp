/*
 * Exercises the conversation log, the journal and the message log: adding, clearing, saving, and
 * loading current, older and damaged data. A stub port supplies the main character, whose id
 * selects the ring or journal that commands write to. Conversation lines live in the log actor,
 * while journals and messages sit in StoryGlobals and are reached through static functions. Tests
 * that need an owner for their entries therefore call BecomeMain before adding them.
 */
#include "game/story/conversation_log.h"

#include <map>

#include "frm/actor/config.h"
#include "game/story/journal.h"
#include "game/story/message_log.h"
#include "story_fixture.h"
#include "support/mutation.h"
#include "util/quilm/binary_tree.h"

namespace {

// Ids of two characters for which the conversation log keeps a ring.
constexpr int kRing0 = 1265857752;
constexpr int kRing2 = 550869452;

/// The main character the player's controller would hold, and the notices it restarted.
class MainCharacterStub final : public base::MainCharacterPort {
public:
    v3d_CFrmActor* GetMainCharacter() override { return character; }
    void RestartJournalNotice() override { ++journalNotices; }
    void RestartMessageNotice() override { ++messageNotices; }

    // Not owned: the fixture's characters map keeps the actor alive. Null means there is no main
    // character, the state the last case relies on.
    v3d_CFrmActor* character = nullptr;
    int journalNotices = 0;
    int messageNotices = 0;
};

/// A data object standing for a character of the id.
class StubCharacter final : public world::DataObjectBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        InitDataObject(scope, cfg);
        cfg.Finish();
    }
};

// Returns a copy of the bytes, because the stream that holds them is gone when the function
// returns.
std::vector<std::uint8_t> SaveBytes(const world::SaveGame& save) {
    const v3d_CUtilPtr<v3d_CUtilMemStream> out = new v3d_CUtilMemStream(nullptr, "save", "save");
    v3d_UtilQlmStoreChunkBinary(nullptr, "save", out.Get(), false, save.GetChunk());
    return {out->GetData().begin(), out->GetData().end()};
}

/// Loads the log, the journal and the messages from a binary save image, as the save-game manager
/// hands them their part; a refused image loads nothing.
void LoadAll(std::span<const std::uint8_t> bytes, story::ConversationLog& log) {
    // A recorder of its own keeps reports about damaged images out of the fixture's error count.
    MsgRecorder rec;
    const v3d_CUtilPtr<v3d_CUtilMemStream> in = new v3d_CUtilMemStream(nullptr, "save", "save");
    in->Write(static_cast<int>(bytes.size()), bytes.data());
    in->SetPos(0);
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmLoadChunkBinary(chunk, rec.Handler(), "save", in.Get(), true, false);
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(chunk, 10);
    // The log and the globals are not reset between calls, so each image is loaded over whatever
    // the previous one left.
    log.Load(*save);
    story::Journal::Load(*save);
    story::MessageLog::Load(*save);
    if (const story::ConversationLog::Ring* ring = log.GetLog(550869452)) {
        ASSERT_LE(ring->GetCount(), ring->GetCapacity());
    }
}

class StoryLogsTest : public StoryTest {
protected:
    StoryLogsTest() { base::GamePort<base::MainCharacterPort>::Set(&main); }
    // Runs before the members are destroyed, so the port is unset while the stub still exists.
    ~StoryLogsTest() override { base::GamePort<base::MainCharacterPort>::Clear(&main); }

    // Creates a character the first time its id is asked for and reuses it afterwards, so a test
    // can switch back and forth without making a second actor for the same id.
    void BecomeMain(int id) {
        auto& held = characters[id];
        if (held == nullptr) {
            held = new StubCharacter;
            held->InitActor(scope.Get(), QlmText("id " + std::to_string(id)).Get());
        }
        main.character = held.Get();
    }

    // Made on first use and cached. The raw pointer stays valid through the test because Make also
    // puts the actor in the base fixture's list of references.
    story::ConversationLog* Log() {
        if (log == nullptr)
            log = dynamic_cast<story::ConversationLog*>(Make("conversationlog", "name \"conversationlog\"").Get());
        return log;
    }

    // Copies the lines, oldest first, as plain actor and text numbers, so the result can still be
    // compared after the ring has been cleared.
    static std::vector<std::pair<int, int>> Entries(const story::ConversationLog::Ring& ring) {
        std::vector<std::pair<int, int>> entries;
        for (int i = 0; i < ring.GetCount(); ++i)
            entries.emplace_back(ring.GetEntry(i).actor.Get(), ring.GetEntry(i).text.Get());
        return entries;
    }

    MainCharacterStub main;
    std::map<int, v3d_CUtilPtr<StubCharacter>> characters;
    story::ConversationLog* log = nullptr;
};

TEST_F(StoryLogsTest, TheConversationLogKeepsEachMainCharactersLinesInABoundedRing) {
    BecomeMain(kRing0);
    story::ConversationLog* l = Log();
    // A line without a speaker is dropped silently.
    l->callStr("speech", nullptr, "add_entry", "100700");
    EXPECT_EQ(l->GetLog(kRing0)->GetCount(), 0) << "no speaker set";
    // Each add_entry uses up the speaker, so the 100999 that follows is not stored and every round
    // adds one line. The 1025 rounds overfill the ring by one: 200000 falls out, leaving 200001 at
    // index 0 and 201024 at index 1023.
    for (int line = 0; line < 1025; ++line) {
        l->callStr("speech", nullptr, "set_actor", "100500");
        l->callStr("speech", nullptr, "add_entry", std::to_string(200000 + line).c_str());
        l->callStr("speech", nullptr, "add_entry", "100999");
    }
    const story::ConversationLog::Ring& ring = *l->GetMainCharLog();
    EXPECT_EQ(ring.GetCount(), 1024);
    EXPECT_EQ(ring.GetEntry(0).text.Get(), 200001) << "the oldest is the second line";
    EXPECT_EQ(ring.GetEntry(1023).text.Get(), 201024);

    // This id has no ring, so the line is ignored without an error.
    BecomeMain(100321);
    l->callStr("speech", nullptr, "set_actor", "100500");
    l->callStr("speech", nullptr, "add_entry", "100600");
    EXPECT_EQ(l->GetMainCharLog(), nullptr) << "not a playable character";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(StoryLogsTest, TheFrontEndsClearEmptiesEveryJournalAndConversationLog) {
    BecomeMain(kRing0);
    story::ConversationLog* l = Log();
    l->callStr("speech", nullptr, "set_actor", "100500");
    l->callStr("speech", nullptr, "add_entry", "100700");
    story::Journal::AddEntry(kRing0, 100801);
    story::Journal::AddEntry(kRing2, 100802);
    ASSERT_EQ(l->GetMainCharLog()->GetCount(), 1);
    v3d_CUtilPtr<v3d_CFrmActor> journal = Make("journal", "name \"journal\"");
    ASSERT_NE(journal, nullptr);
    // One clear empties the journals of all characters, including kRing2, which is not the main
    // character here.
    journal->call("frontend", nullptr, "clear");
    l->call("frontend", nullptr, "clear");
    // Clearing keeps the ring itself, so GetMainCharLog still returns it with a count of zero. The
    // journal, in contrast, may be missing altogether, which is why null is accepted below.
    EXPECT_EQ(l->GetMainCharLog()->GetCount(), 0);
    const story::JournalInfo* entries = story::Journal::GetMainCharEntries();
    EXPECT_TRUE(entries == nullptr || entries->entries.empty());
    EXPECT_TRUE(story::StoryGlobals::Get().journals.empty());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(StoryLogsTest, LogsJournalAndMessagesSurviveASaveWithTheirReadState) {
    BecomeMain(kRing2);
    story::ConversationLog* l = Log();
    // 2050 lines are more than two turns of a 1024-line ring, so it has wrapped when saved and the
    // comparison covers order too. The three alternating speakers would reveal an actor paired
    // with the wrong text.
    for (int line = 0; line < 2050; ++line) {
        l->SetActor(100500 + line % 3);
        l->AddEntry(300000 + line);
    }
    // The command adds to the main character's journal, while the static calls name the owner. All
    // four adds restart the notice, including the repeated 100801 and the one for kRing0, who is
    // not the main character.
    Make("journal", "name \"journal\"")->callStr("script", nullptr, "add_entry", "100801");
    story::Journal::AddEntry(kRing2, 100802);
    story::Journal::AddEntry(kRing2, 100801);
    story::Journal::AddEntry(kRing0, 100803);
    story::Journal::GetMainCharEntries()->read = 2;
    EXPECT_EQ(main.journalNotices, 4);
    v3d_FrmActorPtr messages = Make("messagelog", "name \"messagelog\"");
    for (int m = 0; m < 3; ++m) story::MessageLog::AddMessage(100900 + m, 101900 + m);
    // Read state is kept per message, not as a count, so message 1 can be read while message 0 is
    // still the first unread.
    story::StoryGlobals::Get().messages[1].read = true;
    EXPECT_EQ(main.messageNotices, 3);
    EXPECT_EQ(story::MessageLog::FirstUnread(), 0);

    world::SaveGame save(10);
    l->callObj("mgr", nullptr, "save", &save);
    story::Journal::Save(save);
    story::MessageLog::Save(save);
    // Both snapshots are copies, since the clears below empty the originals.
    const auto logBefore = Entries(*l->GetLog(kRing2));
    const std::vector<world::Identity> journalBefore = story::Journal::GetMainCharEntries()->entries;

    l->Clear();
    story::Journal::Clear();
    story::StoryGlobals::Get().messages.clear();
    world::SaveGame load(save.GetChunkPtr(), 10);
    l->callObj("mgr", nullptr, "load", &load);
    story::Journal::Load(load);
    story::MessageLog::Load(load);
    EXPECT_EQ(Entries(*l->GetLog(kRing2)), logBefore);
    EXPECT_EQ(l->GetLog(kRing0)->GetCount(), 0);
    ASSERT_NE(story::Journal::GetMainCharEntries(), nullptr);
    EXPECT_EQ(story::Journal::GetMainCharEntries()->entries, journalBefore);
    EXPECT_EQ(story::Journal::GetMainCharEntries()->read, 2);
    EXPECT_TRUE(base::Story().HasUnreadJournalEntry());
    ASSERT_EQ(story::StoryGlobals::Get().messages.size(), 3u);
    EXPECT_FALSE(story::StoryGlobals::Get().messages[0].read);
    EXPECT_TRUE(story::StoryGlobals::Get().messages[1].read);
    EXPECT_EQ(story::StoryGlobals::Get().messages[2].body.Get(), 101902);
    EXPECT_TRUE(base::Story().HasUnreadMessage());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(StoryLogsTest, TheVersionEightLayoutLoadsIntoTheCharactersOfThatTime) {
    BecomeMain(kRing0);
    story::ConversationLog* l = Log();
    // Version 8 records name no owner. Conversation records go to kRing0 and bare numbers to the
    // journal of kRing2, both picked from the same entries list. The record with only aid 100501
    // has no text and is skipped, so three records give two lines.
    const v3d_CUtilQlmChunkPtr chunk =
        QlmText("entries { aid 100500 tid 100600 } { aid 100501 } { aid 100502 tid 100602 } 100801 100802");
    world::SaveGame old(chunk, 8);
    l->Load(old);
    story::Journal::Load(old);
    EXPECT_EQ(Entries(*l->GetLog(kRing0)), (std::vector<std::pair<int, int>>{{100500, 100600}, {100502, 100602}}));
    const auto found = story::StoryGlobals::Get().journals.find(world::Identity(kRing2));
    ASSERT_NE(found, story::StoryGlobals::Get().journals.end());
    EXPECT_EQ(found->second.entries, (std::vector<world::Identity>{100801, 100802}));
    EXPECT_EQ(found->second.read, 0);

    // The current layout with the older "log" records of a ring, and records that are incomplete.
    const v3d_CUtilQlmChunkPtr mixed = QlmText(
        "entries { id 1265857752 log { aid 100510 tid 100610 } { tid 100611 } } { id 895116688 list 100520 100620 "
        "100521 } { id 100123 list 1 2 } { list 3 4 } { id 550869452 read 1 } { read 2 array 100803 } "
        "{ subj 100901 body 101901 } { subj 100902 body 101902 read 1 }");
    world::SaveGame current(mixed, 10);
    l->Load(current);
    story::Journal::Load(current);
    story::MessageLog::Load(current);
    // The second log record has no aid and is dropped. The two lines loaded from the old layout
    // are gone as well, so loading replaces a ring instead of adding to it.
    EXPECT_EQ(Entries(*l->GetLog(kRing0)), (std::vector<std::pair<int, int>>{{100510, 100610}}));
    // A list is read as actor and text pairs: 100520 with 100620 makes a line, and the trailing
    // 100521 has no partner.
    EXPECT_EQ(Entries(*l->GetLog(895116688)), (std::vector<std::pair<int, int>>{{100520, 100620}}));
    EXPECT_TRUE(story::StoryGlobals::Get().journals.empty()) << "no entries, no id: no journal";
    // Of the two message records only the one that carries a read value is kept, here 100902.
    ASSERT_EQ(story::StoryGlobals::Get().messages.size(), 1u);
    EXPECT_TRUE(story::StoryGlobals::Get().messages[0].read);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// Builds one small valid save, then loads altered and shortened copies of its bytes. Any failures
// are collected in a report whose summary is printed if the list is not empty.
TEST_F(StoryLogsTest, DamagedRecordsNeverBreakTheLoads) {
    BecomeMain(kRing2);
    story::ConversationLog* l = Log();
    for (int line = 0; line < 5; ++line) {
        l->SetActor(100500);
        l->AddEntry(300000 + line);
    }
    story::Journal::AddEntry(kRing2, 100801);
    story::MessageLog::AddMessage(100901, 101901);
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(10);
    l->Save(*save);
    story::Journal::Save(*save);
    story::MessageLog::Save(*save);
    const std::vector<std::uint8_t> bytes = SaveBytes(*save);
    const auto read = [&](std::span<const std::uint8_t> damaged) { LoadAll(damaged, *l); };
    const MutationReport mutated = RunMutations(bytes, 28, 600, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations(bytes, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

}  // namespace

namespace {

// BecomeMain is not called, so the port returns null. Adding is then ignored without an error,
// even when a speaker has been set, and no notice is restarted.
TEST_F(StoryLogsTest, WithoutAMainCharacterNothingIsAddedOrStored) {
    v3d_FrmActorPtr journal = Make("journal", "name \"journal\"");
    journal->callStr("script", nullptr, "add_entry", "100801");
    EXPECT_TRUE(story::StoryGlobals::Get().journals.empty());
    EXPECT_EQ(main.journalNotices, 0);
    EXPECT_EQ(story::Journal::GetMainCharEntries(), nullptr);
    EXPECT_FALSE(base::Story().HasUnreadJournalEntry());
    story::ConversationLog* l = Log();
    l->callStr("speech", nullptr, "set_actor", "100500");
    l->callStr("speech", nullptr, "add_entry", "100600");
    // Every id in kCharacters has a ring from the start, so the pointer can be used even though
    // nothing was added.
    for (const int character : story::ConversationLog::kCharacters) EXPECT_EQ(l->GetLog(character)->GetCount(), 0);
    EXPECT_FALSE(story::MessageLog::HasUnread());
    // FirstUnread returns an index, so 0 would mean the first message; -1 says there is none.
    EXPECT_EQ(story::MessageLog::FirstUnread(), -1);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
