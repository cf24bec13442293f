/*
 * Drives ambient sounds through Play, Update and Stop and checks their state, their gain and the
 * audio that a loopback device renders. The states seen here are 0 while a file loads, 1 while
 * waiting for a listener, 2 playing, 3 stopping and 4 stopped; fades and starts from waiting
 * advance in Update, and only with time. Sounds made by id live in a shared table that the engine
 * steps, purges, saves and loads, while the listener and the master fade are shared through
 * SoundState(). A streamed sound needs its resources before its wave, and a listener before it can
 * be heard.
 */
#include "game/sound/ambient_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/sound/sound_engine.h"
#include "game/sound/sound_levels.h"
#include "game/world/save_game.h"
#include "sound_objects_fixture.h"
#include "support/mutation.h"

namespace {

// The tests hold table sounds by raw pointer. Such a pointer is good until the id is destroyed,
// purged or dropped, or the table is reset, which is why some tests look the id up again with
// AmbientSound_Find.
class AmbientSoundTest : public SoundObjectsTest {
protected:
    /// A free sound of the table, streamed from the resources.
    sound::AmbientSound* Streamed(int id, const char* wave, float fadeTime = 0) {
        sound::AmbientSound* sound = sound::AmbientSound_Create(id);
        // Must come before SetWave, which opens the stream at once and leaves the sound without a
        // wrapper if it cannot.
        sound->SetResources(resources.Get());
        sound->fadeTime = fadeTime;
        sound->SetWave(v3d_CUtilStr(wave));
        return sound;
    }
    static void Step(sound::AmbientSound* sound, float seconds, float frame = 0.1f) {
        // The small margin keeps rounding in the summed time from adding a step: 1.0 s at 0.1
        // gives ten updates. A length that is no multiple of the frame is rounded up, so 0.25 s
        // would give three.
        for (float t = 0; t < seconds - 1e-4f; t += frame) sound->Update(frame);
    }
};

TEST_F(AmbientSoundTest, FadesInAndOutOverTheFadeTimeAndMovesTheVolumeAtTheSamePace) {
    AddTone("sound/amb.wav", 440, 10);
    Listen(0, 0, 1);
    sound::AmbientSound* sound = Streamed(100470, "sound/amb.wav", 2.0f);
    ASSERT_TRUE(sound->wrapper);
    sound->Play(0);
    EXPECT_EQ(sound->state, 2);
    EXPECT_EQ(sound->fade, 0.0f);
    Step(sound, 1.0f);
    // Each step adds 0.1 / 2.0 = 0.05, so ten steps reach 0.5.
    EXPECT_NEAR(sound->fade, 0.5f, 1e-4);
    EXPECT_NEAR(sound->wrapper->GetVolume(), 0.5f, 1e-4) << "own volume 1, levels 1: the fade alone";
    Step(sound, 1.5f);
    // Fifteen more steps would come to 1.25; the fade is held at exactly 1.
    EXPECT_EQ(sound->fade, 1.0f);
    sound->Stop();
    EXPECT_EQ(sound->state, 3);
    // Nineteen steps take off 0.95, which leaves about 0.05 and the sound still fading. The two
    // steps after that cover the rest even if rounding leaves a trace after the first.
    Step(sound, 1.9f);
    EXPECT_EQ(sound->state, 3);
    Step(sound, 0.2f);
    EXPECT_EQ(sound->state, 4);
    EXPECT_FALSE(sound->IsPlaying());

    // Without a fade time everything happens in one step: a stop takes one step with time.
    sound->fadeTime = 0;
    sound->Play(0);
    EXPECT_EQ(sound->fade, 1.0f);
    sound->Stop();
    EXPECT_EQ(sound->state, 3);
    sound->Update(0);
    EXPECT_EQ(sound->state, 3);
    sound->Update(0.02f);
    EXPECT_EQ(sound->state, 4);

    // set_volume 0.2 with fade time 4: 0.25 a second, there after 3.2 s.
    sound->fadeTime = 4.0f;
    sound->Play(0);
    // Play starts the fade at 0 when there is a fade time; setting it to 1 leaves the volume as
    // the one thing that moves.
    sound->fade = 1.0f;
    sound->targetVolume = 0.2f;
    Step(sound, 1.0f);
    EXPECT_NEAR(sound->volume, 0.75f, 1e-4);
    // The remaining way is 0.75 - 0.2 = 0.55, which takes 2.2 s at 0.25 a second.
    Step(sound, 2.2f);
    EXPECT_NEAR(sound->volume, 0.2f, 1e-4);
    Step(sound, 1.0f);
    EXPECT_EQ(sound->volume, 0.2f) << "stops at the target";
    // With the fade and the levels at 1 the gain is 0.2 * 0.2 = 0.04.
    EXPECT_NEAR(sound->wrapper->GetVolume(), 0.04f, 1e-4) << "the own volume counts twice";
}

TEST_F(AmbientSoundTest, TheMasterFadeReachesASoundByItsFlags) {
    // The cases spell out the rule: a sound without flags follows the master fade at any listed
    // rate, a level sound follows it while the rate is positive, and an auto-delete sound does not
    // follow it even when it is a level sound too.
    struct Case {
        int flags;
        float rate;
        bool followsMaster;
    };
    const Case cases[] = {
        {0, 0, true},
        {0, -1, true},
        {sound::AmbientSound::kLevelSound, 1, true},
        {sound::AmbientSound::kLevelSound, 0, false},
        {sound::AmbientSound::kLevelSound, -1, false},
        {sound::AmbientSound::kAutoDelete, 1, false},
        {sound::AmbientSound::kAutoDelete | sound::AmbientSound::kLevelSound, 1, false},
    };
    AddTone("sound/amb.wav", 440, 2);
    Listen(0, 0, 1);
    for (const Case& c : cases) {
        sound::AmbientSound* sound = Streamed(1, "sound/amb.wav");
        sound->flags = c.flags;
        // Set before Play, because the gain is read right after it with no Update between.
        SoundState().masterFadeLevel = 0.5f;
        SoundState().masterFadeRate = c.rate;
        sound->Play(0);
        EXPECT_NEAR(sound->wrapper->GetVolume(), c.followsMaster ? 0.5f : 1.0f, 1e-5)
            << "flags " << c.flags << " rate " << c.rate;
        // Takes id 1 out of the table, so that the next case starts from a new sound and not from
        // this one's flags.
        sound::AmbientSound_Destroy(1);
    }
}

TEST_F(AmbientSoundTest, ASoundWaitsForTheListenerAndAnInMemoryOneForItsFile) {
    AddTone("sound/amb.wav", 440, 3);
    sound::AmbientSound* streamed = Streamed(1, "sound/amb.wav");
    streamed->Play(0);
    EXPECT_EQ(streamed->state, 1) << "no listener yet";
    // Waiting counts as playing, so code that waits for a sound to end does not go on before it
    // has started.
    EXPECT_TRUE(streamed->IsPlaying());
    streamed->Update(0.1f);
    EXPECT_EQ(streamed->state, 1);
    Listen(0, 0, 1);
    streamed->Update(0);
    EXPECT_EQ(streamed->state, 1) << "a step without time does not start it";
    streamed->Update(0.1f);
    EXPECT_EQ(streamed->state, 2);
    // Gives the streaming thread time to read ahead; a render straight after the start could find
    // nothing to play.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NEAR(audio_test::Render(0.2).Frequency(), 440, 15);
    streamed->Stop();

    sound::AmbientSound* memory = sound::AmbientSound_Create(2);
    memory->inMemory = true;
    memory->SetWave(v3d_CUtilStr("sound/amb.wav"));
    // A name in the pending set keeps its load unfinished, so the test decides when the file
    // arrives by clearing the set.
    loads.pending.insert("sound/amb.wav");
    memory->Play(0);
    EXPECT_EQ(memory->state, 0);
    EXPECT_TRUE(memory->IsPlaying()) << "loading counts as playing";
    memory->Update(0.1f);
    EXPECT_EQ(memory->state, 0);
    loads.pending.clear();
    memory->Update(0.1f);
    EXPECT_EQ(memory->state, 2) << "loaded into state 1, then played by the same step";
    EXPECT_NEAR(audio_test::Render(0.2).Frequency(), 440, 15);

    // Stopping while the file loads abandons the load and stays stopped.
    sound::AmbientSound* late = sound::AmbientSound_Create(3);
    late->inMemory = true;
    late->SetWave(v3d_CUtilStr("sound/late.wav"));
    loads.pending.insert("sound/late.wav");
    late->Play(0);
    ASSERT_EQ(late->state, 0);
    late->Stop();
    // There is nothing to fade yet, so the stop goes straight from 0 to 4 without an Update.
    EXPECT_EQ(late->state, 4);
    EXPECT_EQ(loads.discarded, std::vector<std::string>{"sound/late.wav"});
    loads.pending.clear();
    // The file could arrive now; the step must not bring the stopped sound back to life.
    late->Update(0.1f);
    EXPECT_EQ(late->state, 4);

    // A missing file: stopped, silently.
    sound::AmbientSound* missing = sound::AmbientSound_Create(4);
    // This name is not pending, so the load fails inside Play. The streamed sound below fails
    // earlier, in SetWave, and its Play has no wrapper to start.
    missing->inMemory = true;
    missing->SetWave(v3d_CUtilStr("sound/none.wav"));
    missing->Play(0);
    EXPECT_EQ(missing->state, 4);
    sound::AmbientSound* noStream = Streamed(5, "sound/none.wav");
    EXPECT_FALSE(noStream->wrapper);
    noStream->Play(0);
    EXPECT_FALSE(noStream->IsPlaying());
}

TEST_F(AmbientSoundTest, TheLoopCountBelongsToTheSoundAndAStopWithoutSoundEndsTheWait) {
    AddTone("sound/short.wav", 440, 0.2);
    AddTone("sound/other.wav", 660, 0.2);
    Listen(0, 0, 1);
    sound::AmbientSound* sound = sound::AmbientSound_Create(1);
    sound->inMemory = true;
    sound->SetWave(v3d_CUtilStr("sound/short.wav"));
    // A count of 0 means endless. The sound keeps the number itself and hands it to each wrapper
    // made later, first in Play and then for the new wave.
    sound->SetLoopCount(0);  // before any wrapper exists
    sound->Play(0);
    ASSERT_TRUE(sound->wrapper);
    EXPECT_EQ(sound->wrapper->GetLoopCount(), 0);
    audio_test::Render(1.0);
    EXPECT_TRUE(sound->IsPlaying()) << "five times its length and still looping";
    // Changing the wave of a playing sound replaces the wrapper and plays on, which the 660 Hz
    // check confirms.
    sound->SetWave(v3d_CUtilStr("sound/other.wav"));
    ASSERT_TRUE(sound->wrapper);
    EXPECT_EQ(sound->wrapper->GetLoopCount(), 0) << "the new file's wrapper loops too";
    audio_test::Render(1.0);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_NEAR(audio_test::Render(0.2).Frequency(), 660, 15);
    sound->SetLoopCount(1);
    sound->Stop();
    sound->Update(0.02f);
    EXPECT_EQ(sound->state, 4);
    // Its sample is stopped, not done: still it neither counts as playing nor comes back with the game.
    EXPECT_FALSE(sound->IsPlaying()) << "nobody waits for a stopped sound";
    // Resuming starts again what the pause held; a sound that was stopped beforehand must not be
    // among it.
    sound::SoundEng_Pause();
    sound::SoundEng_Resume();
    EXPECT_LT(audio_test::Render(0.2).Level(), 1e-4) << "the game's resume leaves it stopped";
    v3d_CUtilQlmChunkPtr saved = QlmChunk_New();
    sound->Save(saved.Get());
    // Starts at a value the save does not write, so a missing key fails the check instead of
    // passing as 0.
    int playing = -1;
    world::QlmReadInt(saved.Get(), "playing", playing);
    EXPECT_EQ(playing, 0) << "and a save does not bring it back";

    // State 1 without a wrapper (an in-memory sound before any listener): a stop ends it.
    SoundState().listener = {};
    sound::AmbientSound* waiting = sound::AmbientSound_Create(2);
    waiting->inMemory = true;
    waiting->SetWave(v3d_CUtilStr("sound/short.wav"));
    waiting->Play(0);
    ASSERT_EQ(waiting->state, 1);
    ASSERT_FALSE(waiting->wrapper);
    waiting->Stop();
    EXPECT_EQ(waiting->state, 4);
    EXPECT_FALSE(waiting->IsPlaying()) << "nobody waits for it for ever";

    // An in-memory sound that waited for the listener starts once one arrives.
    waiting->Play(0);
    Listen(0, 0, 1);
    waiting->Update(0.1f);
    EXPECT_EQ(waiting->state, 2);
}

TEST_F(AmbientSoundTest, AutoDeleteSoundsArePurgedOnceStoppedAndLevelSoundsDroppedWithTheLevel) {
    AddTone("sound/amb.wav", 440, 2);
    Listen(0, 0, 1);
    Streamed(1, "sound/amb.wav")->flags = sound::AmbientSound::kAutoDelete;
    Streamed(2, "sound/amb.wav")->flags = sound::AmbientSound::kLevelSound;
    Streamed(3, "sound/amb.wav");
    sound::AmbientSound_Find(1)->Play(0);
    // Purging goes by state as well as by flag: sound 1 has the flag but is still playing.
    sound::SoundEng_PurgeIfNeeded();
    EXPECT_EQ(sound::AmbientSound_TableCount(), 3) << "a playing auto-delete sound stays";
    sound::AmbientSound_Find(1)->Stop();
    sound::SoundEng_Update(0.02f);  // the engine's frame steps it to stopped
    ASSERT_NE(sound::AmbientSound_Find(1), nullptr);
    EXPECT_EQ(sound::AmbientSound_Find(1)->state, 4);
    sound::SoundEng_Update(0.02f);  // and purges it at the start of the next
    EXPECT_EQ(sound::AmbientSound_Find(1), nullptr);
    // Sound 2 was not even played; the level flag alone is enough to drop it.
    sound::SoundEng_DropLevelAmbients();
    EXPECT_EQ(sound::AmbientSound_Find(2), nullptr);
    ASSERT_NE(sound::AmbientSound_Find(3), nullptr);
    sound::AmbientSound_Destroy(3);
    // Destroying an id that is already gone must leave the table as it is.
    sound::AmbientSound_Destroy(3);
    EXPECT_EQ(sound::AmbientSound_TableCount(), 0);
}

TEST_F(AmbientSoundTest, AStreamedLoopPlaysThroughABlockingLoadPausesWithTheGameAndResumesFromASave) {
    AddTone("sound/loop.wav", 330, 4.0);
    Listen(0, 0, 1);
    sound::AmbientSound* sound = Streamed(100803, "sound/loop.wav");
    sound->SetLoopCount(0);
    sound->Play(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // The device renders at most in real time on its own thread while the game thread is blocked in
    // a load until 1.2 s of sound have been rendered, longer than the stream's read-ahead. The length
    // is counted in frames, so that a busy machine, which renders more slowly, still covers it.
    audio_test::Capture heard;
    // 6 / 5 of the rate is 1.2 s in whole frames, multiplied first so that the integer division
    // does not cut it to 1 s.
    constexpr std::size_t kLoadFrames = audio_test::kRate * 6 / 5;
    std::thread device([&] {
        // About 60 rounds are enough for 1.2 s at 0.02 s each. The limit of 3000 ends the thread
        // after at least a minute of sleeping if rendering yields no frames, so the join cannot
        // hang on it.
        for (int i = 0; i < 3000 && heard.Count() < kLoadFrames; ++i) {
            audio_test::Capture c = audio_test::Render(0.02);
            heard.frames.insert(heard.frames.end(), c.frames.begin(), c.frames.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // The join stands for the load: no Update runs meanwhile, so the stream has to refill from its
    // own thread. It also makes reading the captured frames safe without a lock, since the writer
    // has ended.
    device.join();
    ASSERT_GT(heard.Count(), std::size_t(audio_test::kRate));
    constexpr std::size_t kTenth = audio_test::kRate / 10;
    // Tenths of a second are measured one by one, because a short gap would disappear in the level
    // of the whole capture. An incomplete tenth at the end is left out.
    for (std::size_t from = 0; from + kTenth <= heard.Count(); from += kTenth)
        EXPECT_GT(heard.Level(from, from + kTenth), 0.1) << "a gap at frame " << from;

    // The game pauses: silence; it resumes: the loop goes on.
    sound::SoundEng_Pause();
    // This first stretch is thrown away, so that the pause has taken effect before the level is
    // measured.
    audio_test::Render(0.1);
    EXPECT_LT(audio_test::Render(0.2).Level(), 1e-4);
    EXPECT_TRUE(sound->IsPlaying()) << "paused with the game, not stopped";

    // Saved while paused, it is saved as playing at its place.
    v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    sound::SoundEng_SaveAmbients(*save);
    const v3d_CUtilQlmChunk* saved = save->ReadChunk("ambient_sounds");
    ASSERT_NE(saved, nullptr);
    // The starting values all differ from what is expected, so a key that is not read cannot pass
    // unnoticed.
    int playing = 0, position = -1, id = 0;
    EXPECT_TRUE(world::QlmReadInt(saved, "id", id));
    EXPECT_EQ(id, 100803);
    EXPECT_TRUE(world::QlmReadInt(saved, "playing", playing));
    EXPECT_EQ(playing, 1);
    EXPECT_TRUE(world::QlmReadInt(saved, "soundpos", position));
    EXPECT_GT(position, 0);
    sound::SoundEng_Resume();
    EXPECT_NEAR(audio_test::Render(0.2).Frequency(), 330, 15);

    // A fresh table loads it back: the same file, playing on from the saved place.
    sound::AmbientSound_ResetTable();
    // The old sound pointer is dead once the table is reset. Output, engine, master level and
    // listener are then set up again in that order before anything can play.
    sound::SoundEng_Reset();
    ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
    ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    SoundState().masterFadeLevel = 1.0f;
    Listen(0, 0, 1);
    EXPECT_EQ(sound::AmbientSound_Find(100803), nullptr);
    // The resources reach a table sound through the sound engine; without one it names them itself.
    sound::AmbientSound* made = sound::AmbientSound_Create(100803);
    made->SetResources(resources.Get());
    sound::SoundEng_LoadAmbients(*save);
    // The load fills the entry that already has this id instead of making another, which is how
    // the resources set on it remain in use.
    ASSERT_EQ(sound::AmbientSound_Find(100803), made);
    EXPECT_EQ(made->wave, v3d_CUtilStr("sound/loop.wav"));
    ASSERT_TRUE(made->wrapper);
    EXPECT_EQ(made->state, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A position below the saved one would mean that the loop had started from its beginning.
    EXPECT_GE(made->wrapper->GetPosition(), std::uint32_t(position));
    EXPECT_LT(made->wrapper->GetPosition(), std::uint32_t(position) + 4 * 44100);
    EXPECT_NEAR(audio_test::Render(0.2).Frequency(), 330, 15);
}

TEST_F(AmbientSoundTest, LoadsKeepWhatASaveLeavesOutAndSurviveDamagedChunks) {
    AddTone("sound/amb.wav", 440, 2);
    Listen(0, 0, 1);
    sound::AmbientSound* sound = Streamed(7, "sound/amb.wav");
    sound->volume = 0.6f;
    sound->soundClass = 3;
    sound->fadeTime = 0;
    sound->Play(0);
    ASSERT_EQ(sound->state, 2);

    // A fading sound is saved as not playing and does not come back.
    sound->fadeTime = 1.0f;
    sound->Stop();
    ASSERT_EQ(sound->state, 3);
    v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    sound::SoundEng_SaveAmbients(*save);
    int playing = -1;
    EXPECT_TRUE(world::QlmReadInt(save->ReadChunk("ambient_sounds"), "playing", playing));
    EXPECT_EQ(playing, 0);

    // Only an id and the playing flag: every other value stays.
    v3d_CUtilPtr<world::SaveGame> sparse =
        new world::SaveGame(Chunk("ambient_sounds { id 7 playing 0 } { playing 1 }"), 1);
    sound::SoundEng_LoadAmbients(*sparse);
    EXPECT_EQ(sound->wave, v3d_CUtilStr("sound/amb.wav"));
    // Compared exactly, since a value that was not touched has no rounding to allow for.
    EXPECT_EQ(sound->volume, 0.6f);
    EXPECT_EQ(sound->soundClass, 3);
    EXPECT_EQ(sound::AmbientSound_TableCount(), 1) << "a chunk without an id is skipped";

    // A saved "state" 3 means that the sound is not resumed; an unknown id is created.
    v3d_CUtilPtr<world::SaveGame> fading =
        new world::SaveGame(Chunk("ambient_sounds { id 9 wave \"sound/amb.wav\" nostream 0 volume 2.0 playing 1 "
                                  "soundpos 0 state 3 }"),
                            1);
    sound::SoundEng_LoadAmbients(*fading);
    sound::AmbientSound* created = sound::AmbientSound_Find(9);
    ASSERT_NE(created, nullptr);
    // The chunk has no target of its own, so the target comes from the volume of 2.0 and is
    // limited to 1.
    EXPECT_EQ(created->targetVolume, 1.0f) << "the target is at most 1";
    EXPECT_NE(created->state, 2);

    // One chunk with many keys at valid values, so that damage can strike each of them, from the
    // name of the wave to the position and the fade.
    const std::string text =
        "ambient_sounds { id 11 wave \"sound/amb.wav\" nostream 1 volume 0.5 targetvolume 0.4 playing 1 "
        "soundpos 4000 current_fade 0.5 fade_time 1.5 sound_class 2 subwoofer 1 flags 2 rev_dry 1 rev_wet 0.2 }";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // Bytes that no longer parse end here; whatever still parses is loaded and stepped once, so
    // bad values also reach the code that uses them. The table is not emptied between inputs, so
    // later ones also meet sounds left by earlier ones.
    auto read = [this](std::span<const std::uint8_t> b) {
        const v3d_CUtilQlmChunkPtr chunk = Chunk(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        if (!chunk) return;
        v3d_CUtilPtr<world::SaveGame> damaged = new world::SaveGame(chunk, 1);
        sound::SoundEng_LoadAmbients(*damaged);
        sound::SoundEng_UpdateAmbients(0.1f);
    };
    const MutationReport mutated = RunMutations(bytes, 17, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport cut = RunTruncations(bytes, read);
    EXPECT_TRUE(cut.failures.empty()) << cut.Summary();
}

TEST_F(AmbientSoundTest, WithoutADeviceNothingIsMadeAndTheEngineStepsSilently) {
    // The fixture has already started an engine on a device, so it is shut down first; the start
    // after it then meets the simulated failure.
    sound::SoundEng_Reset();
    audio::SimulateNoDevice(true);
    EXPECT_FALSE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    EXPECT_EQ(sound::AmbientSound_Create(1), nullptr);
    // A sound held by value needs no table entry, and its whole life must run without a wrapper or
    // a device.
    sound::AmbientSound embedded;
    embedded.SetWave(v3d_CUtilStr("sound/amb.wav"));
    embedded.Play(0);
    embedded.Update(0.1f);
    embedded.Stop();
    EXPECT_FALSE(embedded.IsPlaying());
    sound::SoundEng_Update(0.1f);
    // The switch is global and would silence the tests that follow. The checks above are all
    // EXPECT, which carry on after a failure, so this line is still reached.
    audio::SimulateNoDevice(false);
}

}  // namespace
