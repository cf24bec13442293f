// The script runtime through the real program: the shell boots the sample with the game's managers and
// script objects of the test's own. A script restarts itself from inside its own step and forks on the
// way, then stops every context but the running one, run by the frames and by the story's criterion
// run (one main step outside the frame); the sanitizers watch the contexts let go while they run. A
// checkpoint script saves once, and a new process that loads that checkpoint goes on behind it without
// saving again.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/game/modules.h"
#include "app/shell/program.h"
#include "frm/actor/actor_path.h"
#include "game/base/ports.h"
#include "game/story/script_object.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "game/world/save_game_manager.h"
#include "own_managers.h"
#include "phase_process.h"

namespace {

namespace fs = std::filesystem;

// Counts its visits in 100910; below four it forks (the fork counts in 100912 and waits) and restarts
// itself, which ends its step there (100911 stays 0); at four it stops the waiting forks, counts in
// 100913 and ends.
constexpr const char* kSelfScript = R"(script { name "selfish" commands
    { id 100001 cmdtype "start" next "100002" }
    { id 100002 cmdtype "addint" variable "100910" value 1.0 next "100003" }
    { id 100003 cmdtype "checkintless" variable "100910" value 4.0 next_true "100004" next_false "100010" }
    { id 100004 cmdtype "fork" next_true "100005" next_false "100020" }
    { id 100005 cmdtype "startscript" script "171500" wait 0 next "100006" }
    { id 100006 cmdtype "addint" variable "100911" value 1.0 next "" }
    { id 100010 cmdtype "stopscript" script "171500" next "100011" }
    { id 100011 cmdtype "addint" variable "100913" value 1.0 next "100012" }
    { id 100012 cmdtype "end" }
    { id 100020 cmdtype "addint" variable "100912" value 1.0 next "100021" }
    { id 100021 cmdtype "delay" delay 1000.0 next "" } })";

// Saves a checkpoint, counts in 100920 and waits.
constexpr const char* kCheckpointScript = R"(script { name "gate" commands
    { id 100001 cmdtype "start" next "100002" }
    { id 100002 cmdtype "checkpoint" operation "1.save" description "100700" next "100003" }
    { id 100003 cmdtype "addint" variable "100920" value 1.0 next "100004" }
    { id 100004 cmdtype "delay" delay 1000.0 next "" } })";

constexpr const char* kGameActors = R"(
    { type "mod_engobj_zantor.gamestate" param { name "gamestate" } }
    { type "mod_engobj_zantor.scriptobject" param { id 171500 res "data/scripts/selfish.qlm" runflag "noautostart" } }
    { type "mod_engobj_zantor.scriptobject" param { id 171501 res "data/scripts/gate.qlm" runflag "noautostart" } }
    { type "mod_engobj_zantor.savegamemanager" param { name "savegame_manager" version 3 allowed_versions 3
        actors_paths "gamestate" "objectmanager" } }
)";

int IntOf(int variable) {
    int value = 0;
    world::GameState::Get()->vars.ints.Get(variable, value);
    return value;
}

story::ScriptObject* ScriptOf(int id) {
    world::ObjectManager* manager = world::ObjectManager::Find();
    return manager != nullptr ? dynamic_cast<story::ScriptObject*>(manager->GetObject(id)) : nullptr;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class StoryRuntimeRoadTest : public ::testing::Test {
protected:
    StoryRuntimeRoadTest() {
        if (phases.InPhase()) return;
        const fs::path stage = VELMORA_SAMPLE;
        in_process::PackFiles common = in_process::FolderFiles(stage / "common");
        std::string& main = common["data/config/client/main.cdr"];
        EXPECT_TRUE(own_managers::Install(main, kGameActors));
        common["data/scripts/selfish.qlm"] = kSelfScript;
        common["data/scripts/gate.qlm"] = kCheckpointScript;
        const in_process::PackFiles level = in_process::FolderFiles(stage / "init");
        for (const auto& [name, files] : {std::pair{"common", common}, {"init", level}, {"level", level}}) {
            std::string error;
            phases.Folder().WriteFile(std::string("bin/res/") + name + ".pak", in_process::PackBytes(files, &error));
            EXPECT_EQ(error, "") << name;
        }
    }

    int InNewProcess(const char* name, const Phase& phase) {
        return phases.InNewProcess(name, App_GameProgram(), phase);
    }
    std::string CheckpointPath() const { return phases.Root() + "/saves/" + world::SaveFile::kCheckpoint; }

    PhaseRuns phases{"StoryRuntimeRoadTest", "VELMORA_STORY_RUNTIME_PHASE", "VELMORA_STORY_RUNTIME_FOLDER"};
};

}  // namespace

TEST_F(StoryRuntimeRoadTest, AScriptThatRestartsAndStopsItselfForksTheRunningContextAndLeavesNothingBehind) {
    const int run = InNewProcess("self", [&](in_process::Program& program, v3d_CFrmAdmin*, PhaseChecks& check) {
        program.Frame();
        story::ScriptObject* script = ScriptOf(171500);
        if (script == nullptr) {
            check(false, "the tree lacks the script object");
            return;
        }
        // Started by the frames: each visit restarts the script inside its own step and leaves a fork.
        script->StartScript();
        int frames = 0;
        for (; frames < 30 && script->GetRunner().HasContexts(); ++frames) {
            program.Frame();
            check(script->GetRunner().GetForkedCount() <= 3, "more forks than visits");
        }
        check(!script->GetRunner().HasContexts(), "the script never ended");
        check(frames == 4, "the script ran " + std::to_string(frames) + " frames, not four");
        check(IntOf(100910) == 4, "visits: " + std::to_string(IntOf(100910)));
        check(IntOf(100911) == 0, "a restarted context went on behind its restart");
        check(IntOf(100912) == 3, "forks that counted: " + std::to_string(IntOf(100912)));
        check(IntOf(100913) == 1, "stops: " + std::to_string(IntOf(100913)));

        // Started as a criterion is asked: one step of the main context outside the frame, which
        // restarts the script it runs; the fork it leaves is a copy of that context, at its branch.
        world::GameState::Get()->vars.ints[100910] = 0;
        const base::StoryPort::CriterionRun first = base::Story().RunCriterionScript(script);
        check(first.isScript && !first.finished, "the restart inside the criterion's step ended the script");
        check(IntOf(100910) == 1, "the criterion's step did not count");
        check(
            script->GetRunner().GetForkedCount() == 1 && script->GetRunner().GetForked(0)->GetCurrent().Get() == 100020,
            "the criterion's step forked no copy of its context at the branch");
        for (frames = 0; frames < 30 && script->GetRunner().HasContexts(); ++frames) program.Frame();
        check(!script->GetRunner().HasContexts(), "the script never ended after the criterion's step");
        check(IntOf(100910) == 4 && IntOf(100911) == 0 && IntOf(100912) == 6 && IntOf(100913) == 2,
              "after the criterion's run: " + std::to_string(IntOf(100910)) + " " + std::to_string(IntOf(100911)) +
                  " " + std::to_string(IntOf(100912)) + " " + std::to_string(IntOf(100913)));

        // The last visit, run as a criterion: it stops the forks from inside the one step and ends.
        world::GameState::Get()->vars.ints[100910] = 2;
        script->StartScript();
        program.Frame();
        check(script->GetRunner().GetForkedCount() == 1, "the visit left no fork");
        const base::StoryPort::CriterionRun last = base::Story().RunCriterionScript(script);
        check(last.finished && !script->GetRunner().HasContexts(), "the stopping step left contexts behind");
        check(IntOf(100913) == 3, "the criterion's stop did not count");
        for (int i = 0; i < 3; ++i) program.Frame();
    });
    EXPECT_EQ(run, 0);
}

TEST_F(StoryRuntimeRoadTest, ACheckpointScriptSavesOnceAndAfterLoadingGoesOnWithoutSavingAgain) {
    const int saved = InNewProcess("save", [&](in_process::Program& program, v3d_CFrmAdmin* scope, PhaseChecks& check) {
        auto* saves = dynamic_cast<world::SaveGameManager*>(Actor_FindByPath("savegame_manager", scope));
        program.Frame();
        story::ScriptObject* script = ScriptOf(171501);
        if (saves == nullptr || script == nullptr) {
            check(false, "the tree lacks the manager or the script object");
            return;
        }
        script->StartScript();
        int requests = 0;
        for (int frame = 0; frame < 30; ++frame) {
            const bool idle = saves->GetRequest() == world::SaveGameManager::Request::None;
            program.Frame();
            if (idle && saves->GetRequest() == world::SaveGameManager::Request::SaveCheckpoint) ++requests;
        }
        check(requests == 1, "checkpoint requests: " + std::to_string(requests));
        check(fs::exists(CheckpointPath()), "no checkpoint was written");
        check(IntOf(100920) == 1, "the script did not go on once behind its checkpoint");
    });
    ASSERT_EQ(saved, 0);
    const std::string written = FileBytes(CheckpointPath());
    ASSERT_FALSE(written.empty());
    const auto writtenAt = fs::last_write_time(CheckpointPath());

    const int loaded =
        InNewProcess("load", [&](in_process::Program& program, v3d_CFrmAdmin* scope, PhaseChecks& check) {
            auto* saves = dynamic_cast<world::SaveGameManager*>(Actor_FindByPath("savegame_manager", scope));
            if (saves == nullptr) {
                check(false, "the tree lacks the manager");
                return;
            }
            for (int frame = 0; frame < 5; ++frame) program.Frame();
            check(IntOf(100920) == 0, "the script ran before the load");
            saves->call("test", nullptr, "load_last");
            int requests = 0;
            for (int frame = 0; frame < 30; ++frame) {
                const bool idle = saves->GetRequest() == world::SaveGameManager::Request::None;
                program.Frame();
                if (idle && saves->GetRequest() == world::SaveGameManager::Request::SaveCheckpoint) ++requests;
            }
            story::ScriptObject* script = ScriptOf(171501);
            check(script != nullptr && script->GetRunner().GetMain() != nullptr &&
                      script->GetRunner().GetMain()->GetCurrent().Get() == 100004,
                  "the loaded script does not wait behind its checkpoint");
            check(requests == 0, "the loaded script asked for another checkpoint");
            check(IntOf(100920) == 1, "counted after the load: " + std::to_string(IntOf(100920)));
        });
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(FileBytes(CheckpointPath()), written) << "the checkpoint was written again";
    EXPECT_EQ(fs::last_write_time(CheckpointPath()), writtenAt);
}
