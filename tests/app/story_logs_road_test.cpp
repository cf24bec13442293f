// The story's logs through the real program's saves, each load in a process of its own: a save holding
// journals, messages and conversation logs loads whole, is saved again with changed read states, and a
// new process finds it all back; a save in the older layout (version 8, which the save-game manager
// allows) gives its journal to the character of that layout, with nothing read, and its messages.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/game/modules.h"
#include "app/shell/program.h"
#include "frm/actor/actor_path.h"
#include "game/story/conversation_log.h"
#include "game/story/story_globals.h"
#include "game/world/save_game_manager.h"
#include "own_managers.h"
#include "phase_process.h"

namespace {

namespace fs = std::filesystem;

// The save-game manager of the run, which keeps the sample root's journal and logs (story/story.cdr).
constexpr const char* kStoryActors = R"(
    { type "mod_engobj_zantor.savegamemanager" param { name "savegame_manager" version 9 allowed_versions 9 8
        actors_paths "journal" "conversationlog" "messagelog" } }
)";

constexpr const char* kHeader = "hasbitmap 0 date 1767000000 chapter 1.0 locnameid -1 descid -1\n";

// Slot 5: two journals (the first with two of three entries read), three messages (the second read) and
// two conversation logs.
constexpr const char* kSaved = R"(actors
    { name "journal" data { entries { id 550869452 read 2 array 171001 171002 171003 }
                                    { id 895116688 read 0 array 171004 } } }
    { name "messagelog" data { entries { subj 171010 body 171011 read 0 } { subj 171012 body 171013 read 1 }
                                       { subj 171014 body 171015 read 0 } } }
    { name "conversationlog" data { entries { id 1265857752 list 171020 171021 171022 171023 }
                                            { id 550869452 list 171024 171025 } } }
)";

// Slot 4, in the older layout: the journal a plain list of entries, the messages as they are now.
constexpr const char* kOld = R"(actors
    { name "journal" data { entries 171031 171032 } }
    { name "messagelog" data { entries { subj 171033 body 171034 read 1 } } }
)";

/// The story's state as text, one line a part.
std::string Story(v3d_CFrmAdmin* scope) {
    std::ostringstream out;
    const story::StoryGlobals* story = story::StoryGlobals::Find();
    if (story != nullptr) {
        for (const auto& [character, info] : story->journals) {
            out << "journal " << character.Get() << " read " << info.read << ":";
            for (world::Identity entry : info.entries) out << " " << entry.Get();
            out << "\n";
        }
        for (const story::MessageEntry& m : story->messages)
            out << "message " << m.subject.Get() << " " << m.body.Get() << (m.read ? " read" : " unread") << "\n";
    }
    if (auto* logs = dynamic_cast<story::ConversationLog*>(Actor_FindByPath("conversationlog", scope))) {
        for (int character : story::ConversationLog::kCharacters) {
            const story::ConversationLog::Ring* ring = logs->GetLog(character);
            if (ring == nullptr || ring->GetCount() == 0) continue;
            out << "log " << character << ":";
            for (int e = 0; e < ring->GetCount(); ++e)
                out << " " << ring->GetEntry(e).actor.Get() << "/" << ring->GetEntry(e).text.Get();
            out << "\n";
        }
    }
    return out.str();
}

class StoryLogsRoadTest : public ::testing::Test {
protected:
    StoryLogsRoadTest() {
        if (phases.InPhase()) return;
        const fs::path stage = VELMORA_SAMPLE;
        in_process::PackFiles common = in_process::FolderFiles(stage / "common");
        std::string& main = common["data/config/client/main.cdr"];
        EXPECT_TRUE(own_managers::Install(main, kStoryActors));
        const in_process::PackFiles level = in_process::FolderFiles(stage / "init");
        for (const auto& [name, files] : {std::pair{"common", common}, {"init", level}, {"level", level}}) {
            std::string error;
            phases.Folder().WriteFile(std::string("bin/res/") + name + ".pak", in_process::PackBytes(files, &error));
            EXPECT_EQ(error, "") << name;
        }
        phases.Folder().MakeDir("saves");
        phases.Folder().WriteFile("saves/velmora_05.sav", std::string("version 9 ") + kHeader + kSaved);
        phases.Folder().WriteFile("saves/velmora_04.sav", std::string("version 8 ") + kHeader + kOld);
    }

    int InNewProcess(const char* name, const Phase& phase) {
        return phases.InNewProcess(name, App_GameProgram(), phase);
    }
    std::string StatePath() const { return phases.Root() + "/story.txt"; }

    PhaseRuns phases{"StoryLogsRoadTest", "VELMORA_STORY_LOGS_PHASE", "VELMORA_STORY_LOGS_FOLDER"};
};

/// Loads the slot and runs the frames that carry the request out.
world::SaveGameManager* LoadSlot(in_process::Program& program, v3d_CFrmAdmin* scope, int slot, PhaseChecks& check) {
    auto* saves = dynamic_cast<world::SaveGameManager*>(Actor_FindByPath("savegame_manager", scope));
    check(saves != nullptr, "the tree lacks the manager");
    if (saves == nullptr) return nullptr;
    for (int frame = 0; frame < 3; ++frame) program.Frame();
    saves->callInt("test", nullptr, "load", slot);
    for (int frame = 0; frame < 10; ++frame) program.Frame();
    return saves;
}

}  // namespace

TEST_F(StoryLogsRoadTest, LogsJournalsAndMessagesSurviveASaveWithTheirReadStateAlsoFromTheOlderLayout) {
    const std::string loaded =
        "journal 550869452 read 2: 171001 171002 171003\n"
        "journal 895116688 read 0: 171004\n"
        "message 171010 171011 unread\n"
        "message 171012 171013 read\n"
        "message 171014 171015 unread\n"
        "log 1265857752: 171020/171021 171022/171023\n"
        "log 550869452: 171024/171025\n";
    const int saved = InNewProcess("save", [&](in_process::Program& program, v3d_CFrmAdmin* scope, PhaseChecks& check) {
        world::SaveGameManager* saves = LoadSlot(program, scope, 5, check);
        if (saves == nullptr) return;
        const std::string state = Story(scope);
        check(state == loaded, "the written save loaded as\n" + state);
        // The player reads on: the last journal entry and the first message.
        story::StoryGlobals::Get().journals[world::Identity(550869452)].read = 3;
        story::StoryGlobals::Get().messages[0].read = true;
        saves->callInt("test", nullptr, "save", 3);
        for (int frame = 0; frame < 10; ++frame) program.Frame();
        std::ofstream(StatePath()) << Story(scope);
    });
    ASSERT_EQ(saved, 0);
    std::ifstream in(StatePath());
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(expected.find("read 3"), std::string::npos) << expected;

    const int reloaded =
        InNewProcess("load", [&](in_process::Program& program, v3d_CFrmAdmin* scope, PhaseChecks& check) {
            if (LoadSlot(program, scope, 3, check) == nullptr) return;
            const std::string state = Story(scope);
            check(state == expected, "the saved story loaded as\n" + state + "against\n" + expected);
        });
    EXPECT_EQ(reloaded, 0);

    const int old = InNewProcess("old", [&](in_process::Program& program, v3d_CFrmAdmin* scope, PhaseChecks& check) {
        if (LoadSlot(program, scope, 4, check) == nullptr) return;
        const std::string state = Story(scope);
        check(state == "journal 550869452 read 0: 171031 171032\nmessage 171033 171034 read\n",
              "the older save loaded as\n" + state);
    });
    EXPECT_EQ(old, 0);
}
