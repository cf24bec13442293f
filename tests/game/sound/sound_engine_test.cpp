/*
 * Runs the engine component as its host does: made from a configuration chunk through the factory,
 * commanded by name, and advanced by SoundEng_Update with a frame time in seconds. The checks read
 * the process-wide SoundEngState or the level rendered from the loop-back output. Making the
 * engine starts the drivers and its death shuts them down, so the output has to be open before
 * Make and is opened again where a test makes several engines in turn.
 */
#include "game/sound/sound_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "comp/core/comp_table.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/base/reset.h"
#include "game/sound/miles_sound.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_levels.h"
#include "game/world/save_game.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/memory.h"
#include "platform/audio/output.h"
#include "platform/audio/sample.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

namespace audio = platform::audio;

// The entry name and the module name below combine to "sound.soundeng", the class name that Make
// asks the factory for.
constexpr v3d_CompTableEntry kSoundComponents[] = {v3d_CompEntry<sound::SoundEng>("soundeng")};

v3d_CCompModuleEntry* SoundModule(const char* buildTag) {
    // Built on the first call and kept until the process ends, so the tests share one module.
    static v3d_CCompTableModule module("sound", kSoundComponents);
    return module.Admit(buildTag);
}

/// The engine made from configuration, as the actor tree makes it, on the loop-back device.
class SoundEngTest : public ::testing::Test {
protected:
    // The environment gets its message handler and factory before an actor is made in it, and the
    // output is opened here because the engine starts its drivers while it is being made.
    SoundEngTest() {
        base::ResetGameBase();
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "sound", SoundModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("client");
        setenv("ALSOFT_DRIVERS", "null", 0);
        audio::OpenOutput(audio::OutputKind::Loopback);
    }
    // The engine goes first, since its death shuts the sound down. That shutdown holds back while
    // a slot is busy, so the reset after it clears what a test left playing.
    ~SoundEngTest() override {
        engine.Reset();
        sound::SoundEng_Reset();
        base::ResetGameBase();
    }

    void Make(std::string_view config = "name \"soundeng\"") {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        stream->Write(static_cast<int>(config.size()), config.data());
        // Writing leaves the position at the end of the text, so it is set back for the reader.
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
        engine = v3d_FrmCreateActor(env.Get(), "made", "sound.soundeng", scope.Get(), chunk.Get());
    }
    void Call(const char* cmd) { engine->call("t", nullptr, cmd); }

    static v3d_CUtilPtr<sound::SoundImage> Tone(double seconds) {
        const auto wav = audio_test::ToneWav(440, seconds);
        void* block = audio::AllocateBlock(wav.size());
        std::memcpy(block, wav.data(), wav.size());
        return sound::SoundImage::Decode(block, wav.size(), v3d_CUtilStr("tone.wav"));
    }

    // Members die in reverse order, so the recorder, declared first, outlives the environment and
    // the factory that were given its handler.
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_FrmActorPtr engine;
};

TEST_F(SoundEngTest, SetUpStartsTheSoundAndTheMasterFadesInOverASecond) {
    Make("name \"soundeng\" software_only 1");
    ASSERT_NE(engine.Get(), nullptr);
    EXPECT_EQ(sound::SoundEng::Find(), engine.Get());
    EXPECT_TRUE(rec.errors.empty());
    const sound::SoundEngState& s = sound::GetSoundEngState();
    EXPECT_NE(s.primary, nullptr);
    EXPECT_EQ(s.slotCount, 48u);
    EXPECT_EQ(s.masterFadeLevel, 0.0f);
    // The fade runs at 1 per second, so five steps of 0.1 s bring the level from 0 to 0.5.
    for (int i = 0; i < 5; ++i) sound::SoundEng_Update(0.1f);
    EXPECT_NEAR(s.masterFadeLevel, 0.5f, 1e-5);
    // A full second from 0.5 would lead to 1.5; the level stops at exactly 1.
    sound::SoundEng_Update(1.0f);
    EXPECT_EQ(s.masterFadeLevel, 1.0f);

    // The speed stays 1 per second wherever the fade starts, so from 0.4 it needs 0.4 s and not a
    // whole second.
    sound::GetSoundEngState().masterFadeLevel = 0.4f;
    Call("master_fade_out");
    sound::SoundEng_Update(0.2f);
    EXPECT_NEAR(s.masterFadeLevel, 0.2f, 1e-5);
    sound::SoundEng_Update(0.2f);
    EXPECT_EQ(s.masterFadeLevel, 0.0f) << "at 0 after 0.4 s";
    Call("master_fade_in");
    EXPECT_EQ(s.masterFadeLevel, 0.0f);
    sound::SoundEng_Update(0.25f);
    EXPECT_NEAR(s.masterFadeLevel, 0.25f, 1e-5);
    // The fade-in is still running at 0.25. Zeroing must also stop it, or the update of one second
    // would bring the level back up.
    Call("master_zero");
    sound::SoundEng_Update(1.0f);
    EXPECT_EQ(s.masterFadeLevel, 0.0f);

    EXPECT_TRUE(base::GamePort<base::VoicePort>::IsSet()) << "the engine serves the voice slots";
    EXPECT_EQ(base::Voices().Open(v3d_CUtilStr("none.mp3"), nullptr, 1, 0, 0, false), -1) << "no voice packs here";
    EXPECT_FALSE(base::Voices().IsPlaying(0));
    // The listener holds the three position values followed by the four of the rotation.
    engine->callTranslquatf("t", nullptr, "set_transf", v3d_FrmTranslQuatf{{1, 2, 3}, {0, 0, 0, 1}});
    EXPECT_EQ(s.listener, (std::array<float, 7>{1, 2, 3, 0, 0, 0, 1}));
    // Drops the last reference, which destroys the engine, shuts the sound down and takes the
    // voice port away.
    engine.Reset();
    EXPECT_EQ(sound::SoundEng::Find(), nullptr);
    EXPECT_EQ(sound::GetSoundEngState().primary, nullptr) << "the engine's death shuts the sound down";
    EXPECT_FALSE(base::GamePort<base::VoicePort>::IsSet());
}

TEST_F(SoundEngTest, TheDriversOpenWithTheStoredSpeakerConfigurationAndInStereoWhenItIsRefused) {
    const struct {
        int stored;
        int opened;
    } cases[] = {{6, 6},
                 {0x10, 0x10},
                 {sound::kSpeakersStereo, sound::kSpeakersStereo},
                 {0x20, sound::kSpeakersStereo},
                 {-3, sound::kSpeakersStereo}};
    // 6 and 0x10 are taken as stored, while 0x20 and -3 are refused and replaced by stereo. Both
    // the engine's state and the driver itself must report the configuration that was really
    // opened.
    for (const auto& c : cases) {
        // The preference is read while the engine is being made, so it has to be stored before
        // Make.
        base::Globals().prefs.audioChannelConfig = c.stored;
        Make();
        ASSERT_NE(engine.Get(), nullptr);
        const sound::SoundEngState& s = sound::GetSoundEngState();
        EXPECT_EQ(s.speakerConfiguration, c.opened) << c.stored;
        ASSERT_EQ(s.drivers.size(), 1u) << c.stored;
        EXPECT_EQ(audio::SpeakerConfiguration(s.drivers[0].driver), c.opened) << c.stored;
        engine.Reset();
        sound::SoundEng_Reset();
        audio::OpenOutput(audio::OutputKind::Loopback);
    }
}

TEST_F(SoundEngTest, PauseHoldsPlayingSlotsAndFlatSoundsAndResumeLetsThemGoOn) {
    Make();
    sound::SampleSlot* playing = sound::SampleSlot_Acquire(0);
    sound::SampleSlot_SetImage(*playing, Tone(2.0));
    sound::SampleSlot_Start(*playing, 0);
    sound::SampleSlot* finished = sound::SampleSlot_Acquire(0);
    // At 0.01 s this tone is over well within the 0.05 s rendered below, so its slot is finished
    // but not released when the pause comes.
    sound::SampleSlot_SetImage(*finished, Tone(0.01));
    sound::SampleSlot_Start(*finished, 0);
    audio_test::Render(0.05);
    sound::MilesSoundPtr flat = sound::MilesSample_Create(Tone(2.0));
    flat->Start(0);
    sound::MilesSoundPtr ended = sound::MilesSample_Create(Tone(2.0));
    ended->Start(0);
    ended->End();

    // The second pause must not need a second resume: a single unpause below sets everything going
    // again.
    Call("pause");
    Call("pause");
    const sound::SoundEngState& s = sound::GetSoundEngState();
    EXPECT_TRUE(s.paused);
    EXPECT_TRUE(playing->paused);
    EXPECT_FALSE(finished->paused) << "a finished sample is not paused";
    EXPECT_EQ(std::count(s.pausedWrappers.begin(), s.pausedWrappers.end(), ended.get()), 0) << "an ended sound";
    // The sound may be listed more than once, as pause was called twice; only its absence would be
    // wrong.
    EXPECT_GE(std::count(s.pausedWrappers.begin(), s.pausedWrappers.end(), flat.get()), 1);
    EXPECT_LT(audio_test::Render(0.05).Level(), 1e-4);
    Call("unpause");
    EXPECT_FALSE(s.paused);
    EXPECT_FALSE(playing->paused);
    EXPECT_TRUE(s.pausedSlots.empty());
    EXPECT_GT(audio_test::Render(0.05).Level(), 0.1) << "pausing twice, resuming once resumes them";
    EXPECT_EQ(audio::SampleStatus(playing->sample), audio::kStatusPlaying);
}

TEST_F(SoundEngTest, TheGameLevelsAreSavedAndLoadedAndOtherObjectsAreIgnored) {
    Make();
    // Seven different values, so that two levels swapped in the save would show.
    sound::GetSoundEngState().gameLevels = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    engine->callObj("t", nullptr, "save", save.Get());
    // Overwrites the levels, so that the values checked next can only have come from the save.
    sound::GetSoundEngState().gameLevels.fill(1.0f);
    engine->callObj("t", nullptr, "load", save.Get());
    EXPECT_EQ(sound::GetSoundEngState().gameLevels, (sound::SoundLevels{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}));
    sound::GetSoundEngState().gameLevels.fill(1.0f);
    v3d_CUtilPtr<world::SaveGame> empty = new world::SaveGame(1);
    engine->callObj("t", nullptr, "load", empty.Get());
    EXPECT_EQ(sound::GetSoundEngState().gameLevels[3], 1.0f) << "absent fields keep their values";
    // An environment is an object of another class, and the save below gets null. The engine has
    // to check what it is handed before using it as a save game.
    v3d_CUtilPtr<v3d_CFrmEnv> other = new v3d_CFrmEnv;
    engine->callObj("t", nullptr, "load", other.Get());
    engine->callObj("t", nullptr, "save", nullptr);
    EXPECT_EQ(sound::GetSoundEngState().gameLevels[3], 1.0f);
}

TEST_F(SoundEngTest, WithoutADeviceEverythingRunsSilently) {
    // The constructor has already opened an output, so it is closed first; the missing device is
    // then simulated just while the engine is made.
    audio::CloseOutput();
    audio::SimulateNoDevice(true);
    Make();
    audio::SimulateNoDevice(false);
    ASSERT_NE(engine.Get(), nullptr);
    EXPECT_TRUE(rec.errors.empty());
    const sound::SoundEngState& s = sound::GetSoundEngState();
    EXPECT_EQ(s.primary, nullptr);
    EXPECT_EQ(sound::SampleSlot_Acquire(0), nullptr);
    EXPECT_EQ(sound::MilesSample_Create(Tone(0.1)), nullptr);
    // Updates, commands, saving and loading are only required to return here, since no driver or
    // slot exists for them to work on.
    for (int i = 0; i < 3; ++i) sound::SoundEng_Update(0.1f);
    Call("master_fade_in");
    Call("pause");
    Call("unpause");
    v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    engine->callObj("t", nullptr, "save", save.Get());
    engine->callObj("t", nullptr, "load", save.Get());
    engine.Reset();
    EXPECT_EQ(sound::SoundEng::Find(), nullptr);
}

}  // namespace
