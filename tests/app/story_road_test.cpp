// A level script through the real program: the shell boots the sample with the game's managers and a
// script object whose script forks twice and counts in three timers. One process runs it, saves while
// all three wait and runs on; a new process loads that save and must count on the same frames.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/game/modules.h"
#include "app/shell/program.h"
#include "frm/actor/actor_path.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "game/world/save_game_manager.h"
#include "own_managers.h"
#include "phase_process.h"

namespace {

namespace fs = std::filesystem;

// The fork at 100002 splits into 100003 and 100010, and 100003 splits again into 100004 and
// 100020, which leaves three paths. Two of them loop through their delay for good, 0.15 for 100901
// and 0.11 for 100902, while the third waits 0.6 once, adds 1 to 100903 and ends.
constexpr const char* kScript = R"(script { name "forks" commands
    { id 100001 cmdtype "start" next "100002" }
    { id 100002 cmdtype "fork" next_true "100003" next_false "100010" }
    { id 100003 cmdtype "fork" next_true "100004" next_false "100020" }
    { id 100004 cmdtype "delay" delay 0.15 next "100005" }
    { id 100005 cmdtype "addint" variable "100901" value 1.0 next "100004" }
    { id 100010 cmdtype "delay" delay 0.11 next "100011" }
    { id 100011 cmdtype "addint" variable "100902" value 1.0 next "100010" }
    { id 100020 cmdtype "delay" delay 0.6 next "100021" }
    { id 100021 cmdtype "addint" variable "100903" value 1.0 next "" } })";

// The counters live in the game state and the script object is reached through the object manager,
// so actors_paths names both; a save without either would lose half of what must resume. The id
// 100200 and the name "savegame_manager" are looked up by the test below.
constexpr const char* kGameActors = R"(
    { type "mod_engobj_zantor.gamestate" param { name "gamestate" } }
    # The object manager is the sample root's own; the start below steps it once at once, with the
    # script in place.
    { type "mod_engobj_zantor.scriptobject" param { id 100200 res "data/scripts/forks.qlm" runflag "firstframe" } }
    { type "mod_engobj_zantor.savegamemanager" param { name "savegame_manager" version 3 allowed_versions 3
        actors_paths "gamestate" "objectmanager" } }
    { type "mod_core.oninit" param { target "objectmanager" cmd "start" } }
)";

// Both processes trace this many frames, because the two texts are compared whole.
constexpr int kFramesAfter = 60;

/// The three counters after each of the frames, one line a frame.
std::string Trace(in_process::Program& program, int frames) {
    // Counters of 2, 3 and 0 give the line "2 3 0"; the last one is followed by a line break, not
    // a space.
    std::ostringstream out;
    for (int frame = 0; frame < frames; ++frame) {
        program.Frame();
        for (int v = 0; v < 3; ++v) {
            int value = 0;
            world::GameState::Get()->vars.ints.Get(100901 + v, value);
            out << value << (v < 2 ? " " : "\n");
        }
    }
    return out.str();
}

class StoryRoadTest : public ::testing::Test {
protected:
    StoryRoadTest() {
        // A phase process finds the packs already written to the shared folder, so only the
        // launching process builds them.
        if (phases.InPhase()) return;
        const fs::path stage = VELMORA_SAMPLE;
        in_process::PackFiles common = in_process::FolderFiles(stage / "common");
        EXPECT_TRUE(own_managers::Install(common["data/config/client/main.cdr"], kGameActors));
        common["data/scripts/forks.qlm"] = kScript;
        const in_process::PackFiles level = in_process::FolderFiles(stage / "init");
        // The explicit pair fixes the element type for the two plain braces after it. The same
        // level files go into both init.pak and level.pak.
        for (const auto& [name, files] : {std::pair{"common", common}, {"init", level}, {"level", level}}) {
            std::string error;
            phases.Folder().WriteFile(std::string("bin/res/") + name + ".pak", in_process::PackBytes(files, &error));
            EXPECT_EQ(error, "") << name;
        }
    }

    int InNewProcess(const char* name, const Phase& phase) {
        return phases.InNewProcess(name, App_GameProgram(), phase);
    }
    // The save phase runs in another process, so its trace comes back through this file and not
    // through captured variables.
    std::string TracePath() const { return phases.Root() + "/trace.txt"; }

    PhaseRuns phases{"StoryRoadTest", "VELMORA_STORY_PHASE", "VELMORA_STORY_FOLDER"};
};

}  // namespace

TEST_F(StoryRoadTest, AScriptSavedInsideADelayWithTwoForksResumesInANewProcessOnTheSameFrames) {
    const int saved = InNewProcess("save", [&](in_process::Program& program, v3d_CFrmAdmin* scope, PhaseChecks& check) {
        auto* saves = dynamic_cast<world::SaveGameManager*>(Actor_FindByPath("savegame_manager", scope));
        if (saves == nullptr || world::ObjectManager::Find() == nullptr ||
            world::ObjectManager::Find()->GetObject(100200) == nullptr) {
            check(false, "the tree lacks the manager or the script object");
            return;
        }
        // The returned text is dropped here; the call only moves the program on.
        Trace(program, 5);
        saves->callInt("test", nullptr, "save", 3);
        Trace(program, 6);
        // Recording starts six frames after the save call, and the load phase skips the same six
        // after its load call. A different number on one side would shift the traces against each
        // other.
        std::ofstream(TracePath()) << Trace(program, kFramesAfter);
    });
    ASSERT_EQ(saved, 0);
    std::ifstream in(TracePath());
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The trailing space means that only the first two counters can match, since the third ends
    // its line.
    ASSERT_NE(expected.find("1 "), std::string::npos) << "the counters move after the save:\n" << expected;

    const int loaded = InNewProcess("load", [&](in_process::Program& program, v3d_CFrmAdmin* scope,
                                                PhaseChecks& check) {
        auto* saves = dynamic_cast<world::SaveGameManager*>(Actor_FindByPath("savegame_manager", scope));
        if (saves == nullptr) {
            check(false, "the tree lacks the manager");
            return;
        }
        // Twenty frames take this process well past the five after which the save was made, so its
        // own counters are ahead and the traces can agree only if loading sets them back.
        Trace(program, 20);
        saves->callInt("test", nullptr, "load", 3);
        Trace(program, 6);
        const std::string resumed = Trace(program, kFramesAfter);
        check(resumed == expected, "the loaded script counts on other frames:\n" + resumed + "against\n" + expected);
    });
    EXPECT_EQ(loaded, 0);
}
