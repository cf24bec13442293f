/*
 * Drives a sensor volume through "notifier" calls and steps, and checks the flag bits it reports
 * per character id. The fixture makes one volume, two objects registered as characters and one
 * that is not; Send delivers an enter or a leave, Action advances the volume, and GetFlags reads
 * the result. In these values 0x4 and 0x8 are the lasting inside and outside states, while 0x1 and
 * 0x2 mark an enter or a leave that is still fresh. The same bits are then followed through Save
 * and Load, through a script's checksensor command and through saves with damaged bytes.
 */
#include "game/story/sensor_volume.h"

#include "frm/actor/config.h"
#include "story_fixture.h"
#include "support/mutation.h"
#include "util/quilm/binary_tree.h"

namespace {

/// A data object that the object manager knows as a character.
class StubCharacter final : public world::DataObjectBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        InitDataObject(scope, cfg);
        cfg.Finish();
        if (character) world::ObjectManager::Get()->RegisterKind("Character", this);
    }
    // InitActor reads this flag, so it has to be set before that call. The fixture clears it for
    // the stranger, which then never gets the "Character" kind.
    bool character = true;
};

class SensorVolumeTest : public StoryTest {
protected:
    SensorVolumeTest() {
        volume = dynamic_cast<story::SensorVolume*>(Make("sensorvolume", "id 100300").Get());
        for (int id : {100401, 100402}) {
            v3d_CUtilPtr<StubCharacter>& c = characters[id];
            c = new StubCharacter;
            c->SetEnv(env.Get());
            c->InitActor(scope.Get(), QlmText("id " + std::to_string(id)).Get());
        }
        stranger = new StubCharacter;
        stranger->character = false;
        stranger->SetEnv(env.Get());
        stranger->InitActor(scope.Get(), QlmText("id 100403").Get());
    }
    // Only 100401 and 100402 are in the map. For another id operator[] would insert a null pointer
    // and send that, so the stranger is sent by a direct call instead.
    void Send(int id, const char* cmd) { volume->call("notifier", characters[id].Get(), cmd); }

    story::SensorVolume* volume = nullptr;
    std::map<int, v3d_CUtilPtr<StubCharacter>> characters;
    v3d_CUtilPtr<StubCharacter> stranger;
};

TEST_F(SensorVolumeTest, TransientBitsLastOneFullStep) {
    ASSERT_NE(volume, nullptr);
    const struct {
        const char* name;
        std::vector<const char*> sends;
        std::vector<int> flagsPerStep;  // before the first step, then after each of two steps
    } cases[] = {
        {"enter", {"volume_enter"}, {0x5, 0x5, 0x4}},
        {"enter twice", {"volume_enter", "volume_enter"}, {0x5, 0x5, 0x4}},
        {"enter and leave in one frame", {"volume_enter", "volume_leave"}, {0xB, 0xB, 0x8}},
        {"leave and enter again", {"volume_enter", "volume_leave", "volume_enter"}, {0x5, 0x5, 0x4}},
        {"leave without entering", {"volume_leave"}, {0x8, 0x8, 0x8}},
    };
    for (const auto& c : cases) {
        world::SaveGame empty(10);
        // Loading a save without records puts the character back to 0x8, so the cases can share
        // one volume and one id.
        volume->Load(empty);
        for (const char* send : c.sends) Send(100401, send);
        std::vector<int> seen = {volume->GetFlags(100401)};
        for (int step = 0; step < 2; ++step) {
            volume->Action(0.1f);
            seen.push_back(volume->GetFlags(100401));
        }
        EXPECT_EQ(seen, c.flagsPerStep) << c.name;
    }
    volume->call("notifier", stranger.Get(), "volume_enter");
    EXPECT_EQ(volume->GetFlags(100403), 0x8) << "not a character";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(SensorVolumeTest, SavedStateKeepsPendingBitsAndTheirSeenMarks) {
    Send(100401, "volume_enter");
    volume->Action(0.1f);
    // By now 100401 has been through one step and 100402 through none, so the save has to carry
    // different seen marks. After loading, a single step clears 0x1 of the first (0x5 to 0x4) but
    // leaves the second at 0xB.
    Send(100402, "volume_enter");
    Send(100402, "volume_leave");
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(10);
    volume->Save(*save);
    world::SaveGame empty(10);
    volume->Load(empty);
    EXPECT_EQ(volume->GetFlags(100401), 0x8);
    const v3d_CUtilPtr<world::SaveGame> load = new world::SaveGame(save->GetChunkPtr(), 10);
    volume->Load(*load);
    EXPECT_EQ(volume->GetFlags(100401), 0x5);
    EXPECT_EQ(volume->GetFlags(100402), 0xB);
    volume->Action(0.1f);
    EXPECT_EQ(volume->GetFlags(100401), 0x4) << "its entered bit had been seen once";
    EXPECT_EQ(volume->GetFlags(100402), 0xB);

    // The first record has two entry values instead of three and the second has no id. The third
    // is complete and still loads, although it follows two bad ones.
    const v3d_CUtilQlmChunkPtr damaged =
        QlmText("volmap { id 100401 entry 5 0 } { entry 5 0 0 } { id 100402 entry 4 0 0 }");
    const v3d_CUtilPtr<world::SaveGame> partial = new world::SaveGame(damaged, 10);
    volume->Load(*partial);
    EXPECT_EQ(volume->GetFlags(100401), 0x8) << "an incomplete record is skipped";
    EXPECT_EQ(volume->GetFlags(100402), 0x4);
}

TEST_F(SensorVolumeTest, ScriptsAskTheVolumeAboutACharacter) {
    story::ScriptObject* script =
        AddScript(100200, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                                      "id 100002 cmdtype \"checksensor\" character \"100401\" sensorvolume \"100300\" "
                                      "compare \"entering\" next_true \"100003\" next_false \"100004\"",
                                      "id 100003 cmdtype \"addint\" variable \"100900\" value 1.0 next \"100004\"",
                                      "id 100004 cmdtype \"delay\" delay 0.0 next \"100002\""}));
    std::vector<int> counts;
    for (int frame = 0; frame < 6; ++frame) {
        if (frame == 1) Send(100401, "volume_enter");
        // The script takes its turn before the volume's step. The other way round, the step of
        // frame 1 would use up one of the two asks, and the count would end at 1.
        script->Update(0.1f);
        volume->Action(0.1f);
        counts.push_back(StoryInt(100900));
    }
    // The script asks once a frame. Set before the script's turn in frame 1, "entering" is seen there and
    // through the volume's next full step: the asks of frames 1 and 2.
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 2, 2, 2}));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace

namespace {

TEST_F(SensorVolumeTest, DamagedSavedRecordsNeverBreakTheLoad) {
    Send(100401, "volume_enter");
    Send(100402, "volume_enter");
    Send(100402, "volume_leave");
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(10);
    volume->Save(*save);
    const v3d_CUtilPtr<v3d_CUtilMemStream> out = new v3d_CUtilMemStream(nullptr, "save", "save");
    v3d_UtilQlmStoreChunkBinary(nullptr, "save", out.Get(), false, save->GetChunk());
    const std::vector<std::uint8_t> image(out->GetData().begin(), out->GetData().end());
    const auto read = [&](std::span<const std::uint8_t> bytes) {
        MsgRecorder quiet;
        const v3d_CUtilPtr<v3d_CUtilMemStream> in = new v3d_CUtilMemStream(nullptr, "save", "save");
        in->Write(static_cast<int>(bytes.size()), bytes.data());
        // Writing leaves the position at the end of the stream; the loader has to start at the
        // first byte.
        in->SetPos(0);
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmLoadChunkBinary(chunk, quiet.Handler(), "save", in.Get(), true, false);
        const v3d_CUtilPtr<world::SaveGame> load = new world::SaveGame(chunk, 10);
        volume->Load(*load);
        // No flags are checked here, since damaged bytes may give different ones. The step makes
        // the volume work on whatever records the load accepted.
        volume->Action(0.1f);
    };
    const MutationReport mutated = RunMutations(image, 43, 400, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

}  // namespace
