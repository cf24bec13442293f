/*
 * Creates sound volumes through the component factory from Quilm text and checks three things
 * built on them. The first is the map from events to sound groups and parameters, the second the
 * list of entered volumes that a listener keeps, and the third how a group player falls back to an
 * earlier volume's configuration. The fixture makes the group manager before a test makes its
 * volumes, because the mappings look up their groups by id. Enter and leave messages reach a
 * volume with the listener as sender, and the volume then calls back into that listener.
 */
#include "game/sound/sound_volume.h"

#include <gtest/gtest.h>

#include "comp/core/comp_table.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "frm/eng/res/res_files.h"
#include "game/base/reset.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_files.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/output.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

namespace audio = platform::audio;

// The names here, after the module name "volumes" and a dot, are the type names that Make asks the
// factory for.
constexpr v3d_CompTableEntry kVolumeComponents[] = {v3d_CompEntry<sound::SoundGroupMgr>("sound_group_mgr"),
                                                    v3d_CompEntry<sound::SoundVolume>("sound_volume")};

v3d_CCompModuleEntry* VolumeModule(const char* buildTag) {
    static v3d_CCompTableModule module("volumes", kVolumeComponents);
    return module.Admit(buildTag);
}

/// Something inside volumes, as the camera interface keeps them.
class TestListener final : public v3d_CFrmActor, public sound::SoundVolumeListener {
public:
    // A volume gets its sender as an actor, so this class is both an actor and a listener; a plain
    // actor as sender is ignored. Both callbacks pass straight on to the list, which is the thing
    // under test.
    void EnterSoundVolume(sound::SoundVolume& volume) override { volumes.Enter(volume); }
    void LeaveSoundVolume(sound::SoundVolume& volume) override { volumes.Leave(volume); }
    sound::SoundVolumeList volumes;
};

// The constructor builds from the bottom up: sound output, resource files, environment with its
// message handler, resources and factory, then the scope. The manager comes last, since creating
// it needs all of these and the data file "groups.qlm".
class SoundVolumeTest : public ::testing::Test {
protected:
    SoundVolumeTest() {
        base::ResetGameBase();
        sound::SoundGroup_Reset();
        // The last argument 0 keeps a driver choice already present in the environment. The
        // variable has to be set before the output is opened.
        setenv("ALSOFT_DRIVERS", "null", 0);
        audio::OpenOutput(audio::OutputKind::Loopback);
        sound::SoundEng_StartUp(sound::kSpeakersStereo);
        resources = new ResFiles;
        resources->files["s/a.wav"] = audio_test::ToneWav(220, 0.05);
        resources->files["groups.qlm"] = ResText(
            "sound_group { id 1002 min_distance 1.0 max_distance 12.0 pitch_range 2.0 soundclass 4 "
            "sounds \"s/a.wav\" }");
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        env->SetResMgr(resources.Get());
        disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "volumes", VolumeModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("client");
        manager = Make("sound_group_mgr", "name \"groups\" datafile \"groups.qlm\"");
    }
    // The manager is let go before the group, engine and file state is reset, so it does not
    // outlive the state it works with.
    ~SoundVolumeTest() override {
        manager.Reset();
        sound::SoundGroup_Reset();
        sound::SoundEng_Reset();
        sound::SoundFile_Reset();
        base::ResetGameBase();
    }

    // The text is written to a memory stream and the position set back to 0, as the loader would
    // otherwise start reading at the end.
    v3d_FrmActorPtr Make(const char* type, std::string_view config) {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        stream->Write(static_cast<int>(config.size()), config.data());
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
        return v3d_FrmCreateActor(env.Get(), "made", (std::string("volumes.") + type).c_str(), scope.Get(),
                                  chunk.Get());
    }
    // The returned pointer is borrowed: the reference is held in the volumes vector, so the
    // pointer is good only while that entry stays.
    sound::SoundVolume* MakeVolume(int id, int slot) {
        volumes.push_back(Make("sound_volume", "id " + std::to_string(id) + " env_slot " + std::to_string(slot)));
        return dynamic_cast<sound::SoundVolume*>(volumes.back().Get());
    }

    // Members are destroyed in reverse order, so the recorder, declared first, goes last; the
    // environment and the factory were both given its handler.
    MsgRecorder rec;
    v3d_CUtilPtr<ResFiles> resources;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_FrmActorPtr manager;
    std::vector<v3d_FrmActorPtr> volumes;
};

TEST_F(SoundVolumeTest, MappingsGiveEachEventItsGroupAndLevelsAndAbsentKeysTheirDefaults) {
    volumes.push_back(Make("sound_volume", R"(id 200100 env_slot 2
        sound_event_mapping { event 3 sound_group 1002 sound_level 0.2 }
            { event 3 sound_group 1002 sound_level 0.6 reverb_level 0.3 occlusion_level 0.4 }
            { event 4 sound_group 555 sound_level 0.5 }
            { })"));
    const auto* volume = dynamic_cast<sound::SoundVolume*>(volumes.back().Get());
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(rec.errors.empty());
    EXPECT_EQ(volume->GetEnvironmentSlot(), 2);
    const sound::EventSoundMap& events = volume->GetEventSounds();
    // Four chunks make three entries: the two for event 3 share a key, and the empty one lands
    // under event 0.
    ASSERT_EQ(events.size(), 3u);

    const sound::EventSoundCfg& gravel = events.at(3);
    EXPECT_EQ(gravel.groupId, 1002);
    EXPECT_EQ(gravel.group.Get(), sound::SoundGroupMgr_FindGroup(1002));
    EXPECT_EQ(gravel.params.volume, 0.6f) << "the later chunk of an event replaces the earlier";
    EXPECT_EQ(gravel.params.reverb, 0.3f);
    EXPECT_EQ(gravel.params.occlusion, 0.4f);
    // The mapping has no key for distances, so they are the group's, while volume, reverb and
    // occlusion come from the mapping.
    EXPECT_EQ(gravel.params.minDistance, 1.0f) << "from the group";
    EXPECT_EQ(gravel.params.pitchRange, 2.0f);
    EXPECT_EQ(gravel.params.soundClass, 4);

    const sound::EventSoundCfg& unknown = events.at(4);
    EXPECT_EQ(unknown.group.Get(), nullptr) << "no such group";
    // With no group to take them from, the distances are the defaults 2 and 15; the level in the
    // mapping still counts.
    EXPECT_EQ(unknown.params.minDistance, 2.0f);
    EXPECT_EQ(unknown.params.maxDistance, 15.0f);
    EXPECT_EQ(unknown.params.volume, 0.5f);

    const sound::EventSoundCfg& empty = events.at(0);
    EXPECT_EQ(empty.groupId, -1);
    EXPECT_EQ(empty.params.volume, 1.0f);
    EXPECT_EQ(empty.params.reverb, 0.0f);
    EXPECT_EQ(empty.params.occlusion, 0.0f);

    volumes.push_back(Make("sound_volume", "id 200101"));
    EXPECT_FALSE(rec.errors.empty()) << "\"env_slot\" is required";
    // The missing key is reported, yet the actor is still created and its slot is 0.
    EXPECT_EQ(dynamic_cast<sound::SoundVolume*>(volumes.back().Get())->GetEnvironmentSlot(), 0);
}

TEST_F(SoundVolumeTest, TheFirstVolumeStillEnteredGivesTheSlot) {
    sound::SoundVolume* a = MakeVolume(200110, 2);
    sound::SoundVolume* b = MakeVolume(200111, 1);
    v3d_CUtilPtr<TestListener> listener = new TestListener;
    const sound::SoundVolumeList& list = listener->volumes;
    // Slot 0 is the answer while no volume is entered.
    EXPECT_EQ(list.GetEnvironmentSlot(), 0);
    a->call("t", listener.Get(), "volume_enter");
    b->call("t", listener.Get(), "volume_enter");
    EXPECT_EQ(list.GetEnvironmentSlot(), 2);
    a->call("t", listener.Get(), "volume_leave");
    EXPECT_EQ(list.GetEnvironmentSlot(), 1);
    b->call("t", listener.Get(), "volume_leave");
    EXPECT_EQ(list.GetEnvironmentSlot(), 0);

    b->call("t", listener.Get(), "volume_enter");
    b->call("t", listener.Get(), "volume_enter");
    EXPECT_EQ(list.GetVolumes().size(), 2u) << "entered twice: listed twice";
    b->call("t", listener.Get(), "volume_leave");
    EXPECT_TRUE(list.GetVolumes().empty()) << "one leave removes both";

    // Senders that keep no volumes, and no sender, are ignored.
    v3d_FrmActorPtr other = new v3d_CFrmActor;
    a->call("t", other.Get(), "volume_enter");
    a->call("t", nullptr, "volume_enter");

    // While the first volume is gone the slot stays; leaving it picks the next.
    a->call("t", listener.Get(), "volume_enter");
    b->call("t", listener.Get(), "volume_enter");
    // This entry holds a, the first volume made, so a must not be used from here on. The list
    // still answers 2, which shows that the slot does not have to be read from a live volume.
    volumes.front().Reset();
    EXPECT_EQ(list.GetEnvironmentSlot(), 2);
    b->call("t", listener.Get(), "volume_leave");
    EXPECT_EQ(list.GetEnvironmentSlot(), 2) << "the dead entry is first still";
}

TEST_F(SoundVolumeTest, LeavingAVolumeGivesAPlayerTheConfigurationOfTheVolumeEnteredBefore) {
    volumes.push_back(Make("sound_volume", "id 200120 env_slot 1 sound_event_mapping { event 3 sound_level 0.3 }"));
    volumes.push_back(
        Make("sound_volume", "id 200121 env_slot 1 sound_event_mapping { event 3 sound_group 1002 sound_level 0.7 }"));
    const auto* first = dynamic_cast<sound::SoundVolume*>(volumes[0].Get());
    const auto* second = dynamic_cast<sound::SoundVolume*>(volumes[1].Get());
    sound::SoundGroupPlayers players;
    // Each configuration is filed under the identity of its volume, so these numbers must match
    // the ids in the configurations above. Removing the second source brings back the volume 0.3
    // of the first. Since the first mapping names no group, the player stays with group 1002
    // instead of ending up with none.
    sound::SoundGroupPlayer_ApplyCfg(players, world::Identity(200120), 3, first->GetEventSounds().at(3));
    sound::SoundGroupPlayer_ApplyCfg(players, world::Identity(200121), 3, second->GetEventSounds().at(3));
    EXPECT_EQ(players.at(3)->currentParams.volume, 0.7f);
    sound::SoundGroupPlayer_RemoveSource(players, world::Identity(200121), 3);
    EXPECT_EQ(players.at(3)->currentParams.volume, 0.3f) << "from the first volume's own map";
    EXPECT_EQ(players.at(3)->current.Get(), sound::SoundGroupMgr_FindGroup(1002)) << "its map names no group";
}

}  // namespace
