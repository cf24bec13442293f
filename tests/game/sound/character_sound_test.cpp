/*
 * Drives a character sound through actor messages and checks which file it starts, where, how loud
 * and in which environment slot. The fixture builds a small actor world from text chunks and
 * installs RecordStart as the group starter, so plays through sound groups land in the list behind
 * Started() instead of being heard. Volumes reach the sound through TestCharacter, and
 * SoundEng_Update then picks the current environment through the camera and main character ports.
 * Setup order matters: the groups and the location's defaults must exist before a character sound
 * is made, because its event players start from them.
 */
#include "game/sound/character_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "frm/eng/res/res_files.h"
#include "game/base/ports.h"
#include "game/base/reset.h"
#include "game/sound/positional_sound.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_engine.h"
#include "game/sound/sound_environment.h"
#include "game/sound/sound_files.h"
#include "game/world/save_game.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/output.h"
#include "platform/random.h"
#include "support/mutation.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

namespace audio = platform::audio;

/// Where a character sound plays: remembers the transforms it is sent.
class TestPosition final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    // Other commands are dropped, so the length of places is the number of transforms sent. The
    // preview test compares it with its number of steps.
    void callTranslquatf(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd,
                         const v3d_FrmTranslQuatf& param) override {
        if (cmd == "set_transf") places.push_back(param);
    }
    std::vector<v3d_FrmTranslQuatf> places;

private:
    v3d_CFrmAdminEntry m_entry;
};

// The names here are the part after "chars." in the type strings that Make builds, so a type
// missing from this table cannot be created by the tests.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<sound::SoundGroupMgr>("sound_group_mgr"), v3d_CompEntry<sound::SoundVolume>("sound_volume"),
    v3d_CompEntry<sound::CharacterSound>("character_sound"), v3d_CompEntry<TestPosition>("position")};

// The module is a function-local static, so one table serves each fixture's factory dispatcher and
// outlives them.
v3d_CCompModuleEntry* Module(const char* buildTag) {
    static v3d_CCompTableModule module("chars", kComponents);
    return module.Admit(buildTag);
}

/// A character as the sound system sees it: it passes the volumes it enters to its character sound,
/// which it may lack.
class TestCharacter final : public v3d_CFrmActor, public sound::SoundVolumeListener, public sound::CharacterSoundOwner {
public:
    // The sound pointer is passed on even when it is null. The free functions take that case,
    // which the extra character in the footstep test relies on.
    void EnterSoundVolume(sound::SoundVolume& volume) override {
        sound::CharacterSound_EnterVolume(sound.Get(), volume);
    }
    void LeaveSoundVolume(sound::SoundVolume& volume) override {
        sound::CharacterSound_LeaveVolume(sound.Get(), volume);
    }
    sound::CharacterSound* GetCharacterSound() const override { return sound.Get(); }
    v3d_CUtilEye<sound::CharacterSound> sound;
};

/// A camera interface as the sound engine sees it.
class TestCamera final : public v3d_CFrmActor, public sound::SoundVolumeListener, public sound::SoundEnvironmentHolder {
public:
    // The camera keeps its own volume list, separate from that of any character sound, so its slot
    // can differ from the character's.
    void EnterSoundVolume(sound::SoundVolume& volume) override { volumes.Enter(volume); }
    void LeaveSoundVolume(sound::SoundVolume& volume) override { volumes.Leave(volume); }
    int GetSoundEnvironmentSlot() const override { return volumes.GetEnvironmentSlot(); }
    sound::SoundVolumeList volumes;
};

// Hands the engine whatever actor the test last stored. Null stands for having no main character,
// a case of its own in the environment table below.
class TestMainCharacter final : public base::MainCharacterPort {
public:
    v3d_CFrmActor* GetMainCharacter() override { return character; }
    v3d_CFrmActor* character = nullptr;
};

class TestCameraControl final : public base::CameraSwitchPort {
public:
    v3d_CFrmActor* GetActiveCamera() override { return camera; }
    v3d_CFrmActor* camera = nullptr;
};

// One recorded start. The file name is held as an own string, so a record stays readable after the
// call that made it.
struct Start {
    std::string file;
    int envSlot;
    v3d_CFrmActor* position;
    float volume;
};

// The starter is a plain function without a place for test state, so its records go into this
// static list. It outlives each fixture and has to be cleared before a test counts on it.
std::vector<Start>& Started() {
    static std::vector<Start> started;
    return started;
}

// Keeps just the volume from the parameters, since the tests compare no other member of them.
void RecordStart(const v3d_CUtilStr& file, v3d_CFrmActor* position, const sound::SoundParams& params, int envSlot) {
    Started().push_back({std::string(file.View()), envSlot, position, params.volume});
}

// Parses text into a chunk by way of a memory stream. The chunk begins null and is returned as the
// loader leaves it, so callers that feed damaged text must cope with a null result.
v3d_CUtilQlmChunkPtr TextChunk(std::string_view text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
    // The length is passed explicitly, so mutated text with a zero byte inside is written whole
    // rather than cut at that byte.
    stream->Write(static_cast<int>(text.size()), text.data());
    // Writing leaves the stream at its end. Without the rewind the loader would find nothing to
    // read.
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
    return chunk;
}

/// Stone steps (group 1) by default for event 2, gravel (group 2, two variants) and mud (group 3) in
/// volumes; group 4 has two variants for whole-group plays.
class CharacterSoundTest : public ::testing::Test {
protected:
    // Order counts here: old state is reset, the output is opened before the engine starts, and
    // the environment gets its resources and factory before the first actor is made through it.
    CharacterSoundTest() {
        base::ResetGameBase();
        sound::SoundGroup_Reset();
        // The last argument 0 keeps a driver choice that is already set in the surrounding
        // environment.
        setenv("ALSOFT_DRIVERS", "null", 0);
        audio::OpenOutput(audio::OutputKind::Loopback);
        sound::SoundEng_StartUp(sound::kSpeakersStereo);
        resources = new ResFiles;
        for (const char* name : {"s/stone.wav", "s/gravel1.wav", "s/gravel2.wav", "s/mud.wav", "s/x1.wav", "s/x2.wav"})
            resources->files[name] = audio_test::ToneWav(220, 0.05);
        // This has to be registered before the group manager below is made, since that actor names
        // it as its datafile.
        resources->files["groups.qlm"] = ResText(R"(
            sound_group { id 1 sounds "s/stone.wav" }
                        { id 2 max_distance 30.0 sounds "s/gravel1.wav" "s/gravel2.wav" }
                        { id 3 sounds "s/mud.wav" }
                        { id 4 sounds "s/x1.wav" "s/x2.wav" })");
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        env->SetResMgr(resources.Get());
        disp = new v3d_CCompFactoryDisp;
        // Admitted under "chars", the prefix Make puts before each type name.
        disp->Admit(rec.Handler(), "shell", "chars", Module, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("client");
        own.push_back(Make("sound_group_mgr", "name \"groups\" datafile \"groups.qlm\""));
        own.push_back(Make("position", "name \"hero_pos\""));
        // A borrowed pointer: own holds the actor. The cast gives null if the factory made
        // something else.
        position = dynamic_cast<TestPosition*>(own.back().Get());
        // The location's defaults, set up before the character sounds.
        sound::EventSoundMap_ReadMappings(
            sound::SoundEng_EventDefaults(),
            TextChunk("m { event 2 sound_group 1 sound_level 0.5 } { event 1 sound_group 3 }")
                ->FindField("m")
                ->m_Chunks);
        // Drops what an earlier test recorded, as the list is shared by the whole process.
        Started().clear();
        sound::SoundGroup_SetStarter(RecordStart);
        // A fixed seed makes the choice among a group's variants repeat from run to run.
        platform::SeedRandom(1);
    }
    // The actors are released first, while the environment, scope and engine they were made with
    // still exist. Left to the member destructors they would die after the resets below.
    ~CharacterSoundTest() override {
        own.clear();
        sound::SoundGroup_Reset();
        sound::SoundEng_Reset();
        sound::SoundFile_Reset();
        base::ResetGameBase();
    }

    v3d_FrmActorPtr Make(const char* type, std::string_view config) {
        return v3d_FrmCreateActor(env.Get(), "made", (std::string("chars.") + type).c_str(), scope.Get(),
                                  TextChunk(config).Get());
    }
    // The default configuration names the position actor made in the constructor. The returned
    // pointer is borrowed from own and is valid until the fixture ends.
    sound::CharacterSound* MakeSound(std::string_view config = "name \"hero_sound\" selectpos_actor \"hero_pos\"") {
        own.push_back(Make("character_sound", config));
        return dynamic_cast<sound::CharacterSound*>(own.back().Get());
    }
    // The id doubles as the identity that event players list among their sources, so tests use
    // distinct ids. The mapping text is appended unchanged and may be empty.
    sound::SoundVolume* MakeVolume(int id, int slot, std::string_view mapping = {}) {
        own.push_back(Make("sound_volume", "id " + std::to_string(id) + " env_slot " + std::to_string(slot) + " " +
                                               std::string(mapping)));
        return dynamic_cast<sound::SoundVolume*>(own.back().Get());
    }
    /// The file that event 2 plays now and the slot it plays in.
    static std::string Step(sound::CharacterSound& sound) {
        // Clearing first ties the answer to this one notification. The result reads like
        // "s/stone.wav e0", or "nothing" if no start was recorded, and the record stays in
        // Started() for callers that also check the volume.
        Started().clear();
        sound.callInt("t", nullptr, "notify_event", 2);
        if (Started().empty()) return "nothing";
        return Started().back().file + " e" + std::to_string(Started().back().envSlot);
    }

    // Declared first and so destroyed last: the environment and the dispatcher are given its
    // handler and go before it.
    MsgRecorder rec;
    v3d_CUtilPtr<ResFiles> resources;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    std::vector<v3d_FrmActorPtr> own;
    TestPosition* position = nullptr;
};

// The fixture's defaults map events 2 and 1, hence two players. Source -1 is the identity under
// which the location's defaults are listed.
TEST_F(CharacterSoundTest, SetUpStartsFromTheLocationDefaultsAndPlaysEventsAtItsPosition) {
    sound::CharacterSound* sound = MakeSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(rec.errors.empty());
    EXPECT_EQ(sound->GetPositionActor(), position);
    EXPECT_FALSE(sound->IsActive()) << "not active until a preview starts";
    ASSERT_EQ(sound->GetEventPlayers().size(), 2u);
    EXPECT_EQ(sound->GetEventPlayers().at(2)->sources, (std::vector<world::Identity>{-1}));

    sound->callInt("t", nullptr, "notify_event", 2);
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_EQ(Started()[0].file, "s/stone.wav");
    EXPECT_EQ(Started()[0].position, position);
    // The mapping's sound_level arrives as the volume. The value 0.5 is exact in binary, so
    // comparing for equality is fine.
    EXPECT_EQ(Started()[0].volume, 0.5f);
    EXPECT_EQ(Started()[0].envSlot, 0);
    sound->callInt("t", nullptr, "notify_event", 7);
    EXPECT_EQ(Started().size(), 1u) << "an event without a player plays nothing";

    // A position that is not there is reported; the sounds then play at no position.
    sound::CharacterSound* lost = MakeSound("name \"lost_sound\" selectpos_actor \"nowhere\"");
    // The list was checked to be empty before, so the entry comes from the unknown position name.
    EXPECT_FALSE(rec.errors.empty());
    EXPECT_EQ(lost->GetPositionActor(), nullptr);
    EXPECT_EQ(Step(*lost), "s/stone.wav e0");
}

TEST_F(CharacterSoundTest, EnteringASoundVolumeChangesFootstepsAndReverb) {
    sound::CharacterSound* sound = MakeSound();
    v3d_CUtilPtr<TestCharacter> hero = new TestCharacter;
    hero->sound = sound;
    TestMainCharacter mainCharacter;
    mainCharacter.character = hero.Get();
    // SoundEng_Update finds the character through this port. Without it the entered volumes would
    // change the sound's own slot but not the current environment.
    base::GamePort<base::MainCharacterPort>::Set(&mainCharacter);
    // Gravel has slot 2 and mud slot 1, and both map event 2. Their different numbers show which
    // volume supplied the slot and which the footstep.
    sound::SoundVolume* gravel = MakeVolume(300100, 2, "sound_event_mapping { event 2 sound_group 2 sound_level 0.9 }");
    sound::SoundVolume* mud = MakeVolume(300101, 1, "sound_event_mapping { event 2 sound_group 3 }");

    sound::SoundEng_Update(0.02f);
    EXPECT_EQ(sound::SoundEnv_Current(), 0);
    EXPECT_EQ(Step(*sound), "s/stone.wav e0");

    // The volume tells the hero, the hero passes it to its character sound, and the next engine
    // update takes over the slot. Step needs no update, because it reports the slot the sound
    // itself holds.
    gravel->call("t", hero.Get(), "volume_enter");
    sound::SoundEng_Update(0.02f);
    EXPECT_EQ(sound::SoundEnv_Current(), 2) << "the volume's reverb";
    const std::string step = Step(*sound);
    EXPECT_TRUE(step == "s/gravel1.wav e2" || step == "s/gravel2.wav e2") << step;
    // Still the record of the step above, as Step clears the list on entry and not on return.
    EXPECT_EQ(Started().back().volume, 0.9f);
    // Group 2 has two files and a player does not repeat its last one, so the second step must be
    // the other file.
    EXPECT_NE(Step(*sound), step) << "gravel variants alternate";

    gravel->call("t", hero.Get(), "volume_leave");
    sound::SoundEng_Update(0.02f);
    EXPECT_EQ(sound::SoundEnv_Current(), 0);
    EXPECT_EQ(Step(*sound), "s/stone.wav e0") << "the default again";

    // Both volumes map event 2; leaving the later one re-applies the oldest source left, which is the
    // location's default, not the first volume's; the first volume still gives the slot.
    gravel->call("t", hero.Get(), "volume_enter");
    mud->call("t", hero.Get(), "volume_enter");
    // Sound and slot come from different ends of the list: the latest volume configures event 2
    // with group 3, while the volume entered first keeps its slot 2.
    EXPECT_EQ(Step(*sound), "s/mud.wav e2");
    mud->call("t", hero.Get(), "volume_leave");
    // The sources were -1, 300100 and 300101. Removing 300101 leaves -1 as the oldest, so stone
    // plays although the hero still stands in gravel.
    EXPECT_EQ(Step(*sound), "s/stone.wav e2");
    gravel->call("t", hero.Get(), "volume_leave");
    EXPECT_EQ(sound->GetEnvironmentSlot(), 0);

    // A character without a character sound is ignored by the volumes.
    v3d_CUtilPtr<TestCharacter> extra = new TestCharacter;
    gravel->call("t", extra.Get(), "volume_enter");
    gravel->call("t", extra.Get(), "volume_leave");
    // The hero has left both volumes, and the extra character's visit must not have added to his
    // list.
    EXPECT_EQ(sound->GetSoundVolumes().GetVolumes().size(), 0u);
}

TEST_F(CharacterSoundTest, TheActiveCameraChoosesTheEnvironmentOverTheMainCharacter) {
    sound::CharacterSound* sound = MakeSound();
    sound::SoundVolume* hall = MakeVolume(300200, 1);
    sound::SoundVolume* cave = MakeVolume(300201, 2);
    v3d_CUtilPtr<TestCharacter> withSound = new TestCharacter;
    withSound->sound = sound;
    hall->call("t", withSound.Get(), "volume_enter");
    v3d_CUtilPtr<TestCharacter> withoutSound = new TestCharacter;
    v3d_CUtilPtr<TestCamera> inCave = new TestCamera;
    cave->call("t", inCave.Get(), "volume_enter");
    v3d_CUtilPtr<TestCamera> inNone = new TestCamera;
    // Implements neither the listener nor the owner or holder interfaces, so the engine's look for
    // them on it comes up empty.
    v3d_FrmActorPtr plainActor = new v3d_CFrmActor;

    TestMainCharacter mainCharacter;
    TestCameraControl cameras;
    base::GamePort<base::MainCharacterPort>::Set(&mainCharacter);
    base::GamePort<base::CameraSwitchPort>::Set(&cameras);
    // In each case but the first, before differs from expected, so an update that did nothing
    // would fail. In the first, keeping the old slot is the expected result.
    const struct {
        v3d_CFrmActor* character;
        v3d_CFrmActor* camera;
        int before;
        int expected;
    } cases[] = {
        {nullptr, nullptr, 2, 2},               // nothing to follow: kept
        {withSound.Get(), nullptr, 0, 1},       // the character's volume
        {withoutSound.Get(), nullptr, 2, 0},    // a character without sound: 0
        {plainActor.Get(), nullptr, 2, 0},      // no character interface: 0
        {withSound.Get(), inCave.Get(), 0, 2},  // the camera wins
        {withSound.Get(), inNone.Get(), 1, 0},  // a camera in no volume: 0, whatever the character
        {nullptr, plainActor.Get(), 1, 0},      // a camera that keeps no volumes: 0
    };
    for (const auto& c : cases) {
        // Puts the engine into a known slot, so a case does not depend on the one before it.
        sound::SoundEnv_Apply(c.before);
        mainCharacter.character = c.character;
        cameras.camera = c.camera;
        sound::SoundEng_Update(0.02f);
        EXPECT_EQ(sound::SoundEnv_Current(), c.expected) << "from " << c.before << " to " << c.expected;
    }
    hall->call("t", withSound.Get(), "volume_leave");
}

// One player per group remembers the last variant. A new player for each play would have no such
// memory and could repeat a file.
TEST_F(CharacterSoundTest, WholeGroupsReuseTheirPlayerAndUnknownGroupsPlayNothing) {
    sound::CharacterSound* sound = MakeSound();
    std::vector<std::string> files;
    // With two variants an unrestrained random choice would repeat about every second time, so
    // twenty plays would hardly pass by luck.
    for (int i = 0; i < 20; ++i) {
        sound->callInt("t", nullptr, "play_soundgroup", 4);
        ASSERT_EQ(Started().size(), std::size_t(i + 1));
        files.push_back(Started().back().file);
        if (i > 0) {
            EXPECT_NE(files[i], files[i - 1]) << "never the same variant twice in a row";
        }
    }
    EXPECT_EQ(sound->GetGroupPlayers().size(), 1u);
    sound->callInt("t", nullptr, "play_soundgroup", 3);
    EXPECT_EQ(Started().back().file, "s/mud.wav");
    EXPECT_EQ(sound->GetGroupPlayers().size(), 2u);

    for (const int unknown : {99, -1, -5}) {
        sound->callInt("t", nullptr, "play_soundgroup", unknown);
        // Twenty plays of group 4 and one of group 3 were recorded, so a count of 21 means the
        // unknown numbers started nothing.
        EXPECT_EQ(Started().size(), 21u) << unknown;
    }
    EXPECT_EQ(sound->GetGroupPlayers().size(), 2u) << "no player for a group that does not exist";
}

TEST_F(CharacterSoundTest, PreviewPlaysEventOneNearTheListenerUntilStopped) {
    sound::CharacterSound* sound = MakeSound();
    EXPECT_EQ(sound->intCall("t", nullptr, "is_previewing"), 0);
    // The listener at (1, 2, 3), turned a quarter about z: its local y axis points along -x.
    const float h = std::sqrt(0.5f);
    // Position first, then the quaternion x, y, z, w. With z and w both sqrt(0.5) it is a turn of
    // 90 degrees about z.
    sound::GetSoundEngState().listener = {1, 2, 3, 0, 0, h, h};
    sound->call("t", nullptr, "start_preview");
    EXPECT_EQ(sound->intCall("t", nullptr, "is_previewing"), 1);
    EXPECT_TRUE(sound->IsActive());

    int plays = 0;
    // 200 steps of 0.01 s make 2 s. Plays at about 0, 0.4, 0.8, 1.2 and 1.6 s give five, and a
    // sixth may fall at the very end depending on rounding.
    for (int i = 0; i < 200; ++i) {
        Started().clear();
        sound->Action(0.01f);
        if (!Started().empty()) {
            ++plays;
            // Event 1 is mapped to group 3 by the fixture's defaults, and that group holds just
            // this file.
            EXPECT_EQ(Started().back().file, "s/mud.wav");
            EXPECT_EQ(Started().back().position, position);
        }
        if (i == 0) {
            EXPECT_EQ(plays, 1) << "the first step plays";
        }
    }
    EXPECT_GE(plays, 5) << "about every 0.4 s over 2 s";
    EXPECT_LE(plays, 6);
    // The position is sent on each step, also on those that play nothing.
    ASSERT_EQ(position->places.size(), 200u);
    const v3d_FrmTranslQuatf& place = position->places.back();
    // The sound is put 5 units along the listener's local y axis: 1 + 5 * -1 = -4, while y and z
    // stay at 2 and 3.
    EXPECT_NEAR(place.t.x, -4.0f, 1e-5);
    EXPECT_NEAR(place.t.y, 2.0f, 1e-5);
    EXPECT_NEAR(place.t.z, 3.0f, 1e-5);
    // Compared exactly, because the rotation is passed through and not computed anew.
    EXPECT_EQ(place.q.z, h) << "the listener's rotation kept";

    sound->call("t", nullptr, "stop_preview");
    EXPECT_EQ(sound->intCall("t", nullptr, "is_previewing"), 0);
    EXPECT_EQ(sound->GetPreviewTimer(), -1.0f);
    Started().clear();
    // A step longer than the 0.4 s interval, so a preview still running would have to play here.
    sound->Action(1.0f);
    EXPECT_TRUE(Started().empty());
    EXPECT_EQ(position->places.size(), 200u);
}

// These plays are judged by the engine's count of positional sounds, not by the recorded starts.
TEST_F(CharacterSoundTest, PlaySoundNeedsADriverAndAFileThatGivesASound) {
    sound::EventSound_ServeSoundGroups();
    sound::CharacterSound* sound = MakeSound();
    sound::GetSoundEngState().listener = {0, 0, 0, 0, 0, 0, 1};
    // This name is not among the files the fixture registers.
    sound->callStr("t", nullptr, "play_sound", "s/none.wav");
    sound::SoundEng_Update(0.02f);
    EXPECT_EQ(sound::SoundEng_PositionalCount(), 0) << "a file that gives no sound plays nothing";
    sound->callStr("t", nullptr, "play_sound", "s/x1.wav");
    EXPECT_EQ(sound::SoundEng_PositionalCount(), 1);

    // Without a driver nothing is made, and events play silently too.
    sound::SoundEng_Reset();
    sound->callStr("t", nullptr, "play_sound", "s/x1.wav");
    sound->callInt("t", nullptr, "notify_event", 2);
    sound->callInt("t", nullptr, "play_soundgroup", 4);
    EXPECT_EQ(sound::SoundEng_PositionalCount(), 0);
}

TEST_F(CharacterSoundTest, EventPlayersSurviveSaveAndLoadAndALoadStartsAfresh) {
    sound::CharacterSound* sound = MakeSound();
    v3d_CUtilPtr<TestCharacter> hero = new TestCharacter;
    hero->sound = sound;
    // Event 2 also has a default, so its player gets two sources. Event 5 is known to this volume
    // alone.
    sound::SoundVolume* gravel =
        MakeVolume(300300, 2, "sound_event_mapping { event 2 sound_group 2 } { event 5 sound_group 4 }");
    gravel->call("t", hero.Get(), "volume_enter");
    // Gives event 1 a fixed group, so the save has to carry the flag as well as the group.
    sound::SoundGroupPlayer_SetFixed(sound->GetEventPlayers(), 1, sound::SoundGroupMgr_FindGroup(4), nullptr);
    // Creates a whole-group player, so that the later load into the same sound has one to drop.
    sound->callInt("t", nullptr, "play_soundgroup", 3);
    world::SaveGame saved(0);
    sound::CharacterSound_SaveEvents(*sound, saved);

    sound::CharacterSound* other = MakeSound("name \"other_sound\"");
    sound::CharacterSound_LoadEvents(*other, saved);
    const sound::SoundGroupPlayers& players = other->GetEventPlayers();
    // Events 1 and 2 from the defaults and 5 from the volume.
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players.at(2)->current.Get(), sound::SoundGroupMgr_FindGroup(2));
    EXPECT_EQ(players.at(2)->sources, (std::vector<world::Identity>{-1, 300300}));
    EXPECT_EQ(players.at(5)->current.Get(), sound::SoundGroupMgr_FindGroup(4));
    EXPECT_TRUE(players.at(1)->hasFixedGroup);
    EXPECT_EQ(players.at(1)->current.Get(), sound::SoundGroupMgr_FindGroup(4));

    // A load resets what the save does not hold: the volumes, the slot, the whole-group players.
    sound::CharacterSound_LoadEvents(*sound, saved);
    EXPECT_EQ(sound->GetEnvironmentSlot(), 0);
    EXPECT_TRUE(sound->GetSoundVolumes().GetVolumes().empty());
    EXPECT_TRUE(sound->GetGroupPlayers().empty());
    EXPECT_EQ(sound->GetEventPlayers().size(), 3u);

    // Damaged saves: entries without an event are skipped, the others load what they hold.
    sound::CharacterSound_LoadEvents(
        *sound, world::SaveGame(TextChunk("event_sounds { current { id 3 } } { event 4 } { event \"x\" }"), 0));
    ASSERT_EQ(sound->GetEventPlayers().size(), 1u);
    EXPECT_EQ(sound->GetEventPlayers().at(4)->current.Get(), nullptr);
    // A save without a chunk still clears the players that were there.
    sound::CharacterSound_LoadEvents(*sound, world::SaveGame(nullptr, 0));
    EXPECT_TRUE(sound->GetEventPlayers().empty());

    // An intact save with two entries, from which the damaged inputs are derived.
    std::string text = "event_sounds { event 2 current { id 2 mindist 1.0 } volumes { id 300300 } } { event 1 }";
    const std::vector<std::uint8_t> image(text.begin(), text.end());
    const MutationReader read = [sound](std::span<const std::uint8_t> bytes) {
        const v3d_CUtilQlmChunkPtr chunk =
            TextChunk(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        sound::CharacterSound_LoadEvents(*sound, world::SaveGame(chunk, 0));
        // Damage may lose entries but must not add any. The same sound can serve each input,
        // because a load discards the players of the one before.
        EXPECT_LE(sound->GetEventPlayers().size(), 2u);
    };
    const MutationReport mutated = RunMutations(image, 23, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

// Every event player writes its volumes into the one save, so the save keeps the word of a volume
// named by one, and a run that numbered its words otherwise loads the volume as its own number.
TEST_F(CharacterSoundTest, AVolumeNamedByAWordIsKeptByItsWordAcrossRuns) {
    sound::CharacterSound* sound = MakeSound();
    v3d_CUtilPtr<TestCharacter> hero = new TestCharacter;
    hero->sound = sound;
    // The word is turned into a number that holds for this run. MakeVolume is given that number,
    // as its configuration takes ids as integers.
    const world::Identity moss = world::Identity::FromName("character_sound_test_moss");
    MakeVolume(moss.Get(), 2, "sound_event_mapping { event 2 sound_group 2 } { event 5 sound_group 4 }")
        ->call("t", hero.Get(), "volume_enter");
    world::SaveGame saved(0);
    sound::CharacterSound_SaveEvents(*sound, saved);
    // Called after the events are saved, because the table lists words for identities that were
    // written into this save.
    saved.WriteNames();
    const v3d_CUtilQlmField* names = saved.FindField(world::SaveFile::kIdNames);
    ASSERT_NE(names, nullptr) << "the volume's word is kept";
    // The players of events 2 and 5 both list the volume, but the table holds its number once.
    ASSERT_EQ(names->m_Ints.GetCount(), 1) << "once, for both players it configured";
    EXPECT_EQ(names->m_Ints[0], moss.Get());
    ASSERT_EQ(names->m_Strs.GetCount(), 1);
    // The words are kept in one string, each ended by a newline, and pair up with the numbers in
    // m_Ints by order.
    EXPECT_EQ(names->m_Strs[0].View(), "character_sound_test_moss\n");

    // As a run that gave the word the number 100777 wrote it.
    const v3d_CUtilQlmChunkPtr other =
        TextChunk("event_sounds { event 2 volumes { id -1 } { id 100777 } } { event 5 volumes { id 100777 } }");
    v3d_CUtilQlmField* table = QlmChunk_GetOrAddField(other.Get(), world::SaveFile::kIdNames);
    // Number and word go in as a pair, which lets the load turn 100777 back into the word and the
    // word into this run's number.
    table->m_Ints.PushBack(100777);
    table->m_Strs.PushBack(v3d_CUtilStr("character_sound_test_moss\n"));
    world::SaveGame load(other, 0);
    // The table must be read before the events are loaded, or 100777 would be taken as it stands.
    ASSERT_TRUE(load.ReadNames());
    sound::CharacterSound_LoadEvents(*sound, load);
    ASSERT_EQ(sound->GetEventPlayers().size(), 2u);
    // -1 has no entry in the table and stays as it is, while 100777 becomes the number moss has in
    // this run.
    EXPECT_EQ(sound->GetEventPlayers().at(2)->sources, (std::vector<world::Identity>{-1, moss}));
    EXPECT_EQ(sound->GetEventPlayers().at(5)->sources, (std::vector<world::Identity>{moss}));
}

}  // namespace
