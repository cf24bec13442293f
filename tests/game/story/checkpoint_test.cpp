// A script's checkpoint through a real save-game manager: the save is made once, and a load of it
// continues the script behind its checkpoint without saving again.
#include "app/game/modules.h"
#include "frm/eng/res/res_files.h"
#include "game/story/command_registry.h"
#include "game/story/flow_commands.h"
#include "game/story/script_object.h"
#include "game/world/game_state.h"
#include "game/world/saves_fixture.h"

namespace {

class CheckpointTest : public SavesTest {
protected:
    // The module is admitted here because the test makes a script object from it, and the resource
    // manager is set before that script refers to its file.
    CheckpointTest() {
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        story::RegisterFlowCommands(story::ScriptCommandRegistry::Get());
        resources = new ResFiles;
        env->SetResMgr(resources.Get());
    }

    /// One frame: the scripts, then the manager.
    void Frame() {
        // Sampled before the script runs, so a request that stays pending over several frames is
        // counted once, when it first appears. The manager steps afterwards and can take up the
        // request in the same frame.
        const bool wasIdle = saves->GetRequest() == world::SaveGameManager::Request::None;
        script->Update(0.1f);
        if (wasIdle && saves->GetRequest() == world::SaveGameManager::Request::SaveCheckpoint) ++checkpointRequests;
        Step();
    }

    v3d_CUtilPtr<ResFiles> resources;
    story::ScriptObject* script = nullptr;
    int checkpointRequests = 0;
};

TEST_F(CheckpointTest, ACheckpointScriptSavesOnceAndGoesOnAfterLoadingWithoutSavingAgain) {
    WorldTest::PlaceManager();
    PlaceManager(R"("levelmanager" "objectmanager")");
    v3d_CUtilPtr<PathNode> client = dynamic_cast<PathNode*>(Hold("saves.node", "name \"client\"").Get());
    // In place before the first frame, so the manager can be reached through the client when the
    // checkpoint command runs.
    client->children["savegame_manager"] = saves;
    // The script adds to its counter instead of setting it, so passing the checkpoint twice would
    // show as 2. The final delay outlasts the test and holds the script at 100004.
    resources->files["gate.qlm"] = ResText(
        "script { commands { id 100001 cmdtype \"start\" next \"100002\" }"
        " { id 100002 cmdtype \"checkpoint\" operation \"1.save\" description \"100700\" next \"100003\" }"
        " { id 100003 cmdtype \"addint\" variable \"100900\" value 1.0 next \"100004\" }"
        " { id 100004 cmdtype \"delay\" delay 100.0 next \"\" } }");
    script = dynamic_cast<story::ScriptObject*>(
        Hold("mod_engobj_zantor.scriptobject", "id 100200 res \"gate.qlm\" runflag \"firstframe\"").Get());
    ASSERT_NE(script, nullptr);
    const auto counted = [] {
        int value = 0;
        world::GameState::Get()->vars.ints.Get(100900, value);
        return value;
    };
    for (int frame = 0; frame < 10; ++frame) Frame();
    EXPECT_EQ(checkpointRequests, 1);
    EXPECT_TRUE(Exists(world::SaveFile::kCheckpoint));
    EXPECT_EQ(counted(), 1) << "the script went on once the save was written";

    // The counter starts from nothing again, and the old script, waiting at 100004, would not
    // touch it. A count of 1 after the load thus proves that the script resumed between checkpoint
    // and addition.
    world::GameState::Get()->vars.Clear();
    saves->call("test", nullptr, "load_last");
    for (int frame = 0; frame < 10; ++frame) Frame();
    // A script restarted from its beginning would have asked for another save.
    EXPECT_EQ(checkpointRequests, 1) << "no second save";
    EXPECT_EQ(counted(), 1) << "the loaded script went on behind its checkpoint";
    EXPECT_NE(script->GetRunner().GetMain(), nullptr);
    EXPECT_EQ(script->GetRunner().GetMain()->GetCurrent().Get(), 100004);
}

}  // namespace
