/*
 * Tests positioned sounds from several sides: what is heard through a loopback output, which state
 * and slot a sound is in, and how often the layer below is called. Most tests place a listener
 * with Listen, start sounds at the world's origin and step the engine with Run or
 * SoundEng_UpdatePositional. Sounds compete for a fixed set of slots, and states 1 to 4 stand for
 * waiting, playing, fading out and stopped. Mufflers, the listener and the list of playing sounds
 * are shared by the process, so tests stop sounds and unregister mufflers before they end.
 */
#include "game/sound/positional_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/sound/sound_engine.h"
#include "game/world/save_game.h"
#include "platform/audio/sample.h"
#include "sound_objects_fixture.h"
#include "support/mutation.h"

namespace {

/// A muffler whose path length is whatever the test says, counted per question.
class FixedMuffler final : public sound::SoundMuffler {
public:
    FixedMuffler(int type, float perMeter, float maximum, float length)
        : type(type), perMeter(perMeter), maximum(maximum), length(length) {}
    int GetMufflingType() const override { return type; }
    float GetMufflingPerMeter() const override { return perMeter; }
    float GetMaxMuffling() const override { return maximum; }
    // The end points are ignored, so the muffling in a test follows from the constructor's numbers
    // alone.
    float PathLength(const v3d_CUtilVec3<float>&, const v3d_CUtilVec3<float>&) const override { return length; }
    int type;
    float perMeter, maximum, length;
};

/// A sound volume as the sounds inside it see it: an actor with an environment slot.
class TestVolume final : public v3d_CFrmActor, public sound::SoundEnvironmentSource {
public:
    explicit TestVolume(int slot) : slot(slot) {}
    int GetEnvironmentSlot() const override { return slot; }
    int slot;
};

class PositionalSoundTest : public SoundObjectsTest {
protected:
    // Sounds are stopped while the engine still runs, before the base fixture takes it down.
    void TearDown() override {
        sound::SoundEng_StopPositional();
        SoundObjectsTest::TearDown();
    }
    /// An event sound at the world's origin (no position actor), played.
    v3d_CUtilPtr<sound::SoundBase> At(const char* wave, float minDistance, float maxDistance) {
        v3d_CUtilPtr<sound::SoundBase> sound =
            sound::EventSound_Create(v3d_CUtilStr(wave), nullptr, minDistance, maxDistance, 1.0f, 0, 0, -1);
        // Set before Play, so that the sound outlasts the runs and a missing signal means
        // something other than its end.
        sound->looped = true;
        sound->Play(0);
        return sound;
    }
};

TEST_F(PositionalSoundTest, ASourcePansWithTheListenersTurnAndFallsOffByTheLaw) {
    AddTone("sound/hum.wav", 440, 5);
    // The listener stands 4 units before the origin and looks along +z, so the sound is straight
    // ahead.
    Listen(0, 0, -4);
    v3d_CUtilPtr<sound::SoundBase> sound = At("sound/hum.wav", 1.0f, 20.0f);
    ASSERT_EQ(sound->state, 2);
    audio_test::Capture ahead = Run(0.3);
    const double left = ahead.Rms(0, 4410), right = ahead.Rms(1, 4410);
    EXPECT_GT(left, 0.01);
    EXPECT_NEAR(left / right, 1.0, 0.05) << "straight ahead: centred";

    // The listener turns right by a quarter: the sound is now on the left.
    Listen(0, 0, -4, std::numbers::pi_v<float> / 2);
    audio_test::Capture turned = Run(0.3);
    EXPECT_GT(turned.Rms(0, 4410), 3 * turned.Rms(1, 4410));
    Listen(0, 0, -4, -std::numbers::pi_v<float> / 2);
    audio_test::Capture back = Run(0.3);
    EXPECT_GT(back.Rms(1, 4410), 3 * back.Rms(0, 4410));

    // Full up to the minimum, then min / d, silent beyond the maximum.
    auto levelAt = [&](float d) {
        Listen(0, 0, -d);
        Run(0.1);
        return Run(0.2).Level(2205);
    };
    // 0.5 is inside the minimum distance of 1 and serves as the full level for the ratios below.
    const double full = levelAt(0.5f);
    EXPECT_NEAR(levelAt(1.0f) / full, 1.0, 0.05);
    // With a minimum of 1 the law gives 1 / d, such as 0.25 at 4 units. The tolerance shrinks with
    // it and stays at a tenth of the expected value.
    for (float d : {2.0f, 4.0f, 8.0f, 16.0f}) EXPECT_NEAR(levelAt(d) / full, 1.0 / d, 0.1 / d) << "at " << d;
    EXPECT_LT(levelAt(25.0f), 1e-4);
    EXPECT_TRUE(sound->distanceClipped);
    EXPECT_GT(levelAt(10.0f), 0.01) << "and back when the listener approaches";
    EXPECT_FALSE(sound->distanceClipped);
}

/// Output through the head-related filters, in which a sound above is heard unlike one below.
class HeightTest : public PositionalSoundTest {
protected:
    // Set in the constructor, which runs before SetUp, so the choice is in place when the output
    // is opened.
    HeightTest() { outputKind = audio::OutputKind::LoopbackHrtf; }
    /// The noise played straight through the sound layer at a place in the layer's own frame (y up).
    audio_test::Capture Layer(const std::vector<std::uint8_t>& wav, float x, float y, float z, double seconds) {
        // Goes round the sound objects and their change of coordinates, and so gives a reference
        // that does not depend on the code under test. The sample is ended and released before
        // returning, so it cannot mix into later captures.
        audio::Sample* sample = audio::AllocateSample(SoundState().primary);
        EXPECT_TRUE(audio::SetSampleFile(sample, wav.data(), wav.size()));
        audio::SetSample3DDistances(sample, 1.0f, 20.0f);
        audio::SetSample3DPosition(sample, x, y, z);
        audio::StartSample(sample);
        audio_test::Capture c = audio_test::Render(seconds);
        audio::EndSample(sample);
        audio::ReleaseSample(sample);
        return c;
    }
    /// How alike two captures are, whatever their levels: 1 for the same signal.
    static double Alike(const audio_test::Capture& a, const audio_test::Capture& b) {
        // A normalised correlation. Doubling one capture doubles both ab and the root of aa * bb,
        // so the ratio stays the same.
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < std::min(a.frames.size(), b.frames.size()); ++i) {
            ab += double(a.frames[i]) * b.frames[i];
            aa += double(a.frames[i]) * a.frames[i];
            bb += double(b.frames[i]) * b.frames[i];
        }
        // A silent capture has no direction to compare. It gives 0, which also avoids dividing by
        // zero.
        return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
    }
};

TEST_F(HeightTest, ASoundAboveTheCameraIsHeardAboveAndOneBelowBelow) {
    // Noise covers a wide band, so filters that shape frequencies by height leave a clear mark on
    // it. A single tone would mostly change in level.
    const std::vector<std::uint8_t> wav = audio::WritePcmWav(audio_test::Noise(1.0), 1, audio_test::kRate);
    loads.files["sound/noise.wav"] = wav;
    const audio_test::Capture above = Layer(wav, 0, 2, 4, 0.2);
    const audio_test::Capture below = Layer(wav, 0, -2, 4, 0.2);
    ASSERT_GT(above.Level(), 0.01);
    // A check on the references themselves: if they were nearly alike, the comparisons below would
    // prove nothing.
    ASSERT_LT(Alike(above, below), 0.9) << "the filters tell up from down";

    // The listener is a camera looking along +z; its y runs down the picture, so a sound 2 units above
    // the camera lies at camera y -2.
    for (const float height : {2.0f, -2.0f}) {
        // At height 2 the origin lies 2 below the camera and 4 ahead, that is at camera y
        Listen(0, height, -4);
        v3d_CUtilPtr<sound::SoundBase> sound =
            sound::EventSound_Create(v3d_CUtilStr("sound/noise.wav"), nullptr, 1.0f, 20.0f, 1.0f, 0, 0, -1);
        sound->Play(0);
        ASSERT_EQ(sound->state, 2);
        const audio_test::Capture heard = Run(0.2);
        const bool up = height > 0;
        // The captures are equally long and begin with the start of the noise, so they can be
        // compared frame by frame without aligning them.
        EXPECT_GT(Alike(heard, up ? above : below), 0.99) << height;
        EXPECT_LT(Alike(heard, up ? below : above), 0.9) << height;
        // Stopped and taken off the list, so the second height is heard alone.
        sound->Stop();
        sound::SoundEng_StopPositional();
    }
}

TEST_F(PositionalSoundTest, MufflersMultiplyTheirRemaindersAndDampTheHighBand) {
    // The share damped is the rate per metre times the path, at most the maximum: 0.25 * 2 here,
    // 0.5 * 1 for b, and 1 * 10 cut to 0.3 for capped.
    FixedMuffler a(0, 0.25f, 1.0f, 2.0f);  // f = 0.5 of occlusion
    FixedMuffler b(0, 0.5f, 1.0f, 1.0f);   // f = 0.5 of occlusion
    FixedMuffler capped(1, 1.0f, 0.3f, 10.0f);
    FixedMuffler touching(2, 1.0f, 1.0f, 0.0f);
    FixedMuffler noMaximum(2, 1.0f, 0.0f, 5.0f);
    for (sound::SoundMuffler* each :
         std::initializer_list<sound::SoundMuffler*>{&a, &b, &capped, &touching, &noMaximum})
        sound::SoundMuffle_Register(each);
    sound::SoundMuffle_Register(&a);
    EXPECT_EQ(sound::SoundMuffle_Count(), 5) << "registered once";
    const sound::SoundMuffling m = sound::SoundMuffle_Compute({0, 0, 0}, {0, 0, 10});
    // What two mufflers let through is multiplied: 1 - (1 - 0.5) * (1 - 0.5) = 0.75. A plain sum
    // would give 1.
    EXPECT_NEAR(m.occlusion, 0.75f, 1e-6);
    EXPECT_NEAR(m.obstruction, 0.3f, 1e-6) << "at most the maximum";
    EXPECT_EQ(m.exclusion, 0.0f) << "a touching path and a maximum of 0 damp nothing";
    for (sound::SoundMuffler* other : std::initializer_list<sound::SoundMuffler*>{&b, &capped, &touching, &noMaximum})
        sound::SoundMuffle_Unregister(other);

    // Noise heard through the occluding muffler loses its high band; its own occlusion 0.5 combines.
    AddNoise("sound/noise.wav", 5);
    Listen(0, 0, -1);
    // Removed for the moment, so the first measurement is of the open sound.
    sound::SoundMuffle_Unregister(&a);
    v3d_CUtilPtr<sound::SoundBase> sound = At("sound/noise.wav", 2.0f, 50.0f);
    Run(0.2);
    const double open = Run(0.3).HighBand();
    sound::SoundMuffle_Register(&a);
    sound->SetOcclusion(0.5f);
    // Muffling is recomputed about ten times a second, so the sound needs this time before the new
    // value shows.
    Run(0.2);
    // The sound's own 0.5 joins the muffler's 0.5 by the same rule as two mufflers do.
    EXPECT_NEAR(sound->totalOcclusion, 0.75f, 1e-6);
    const double muffled = Run(0.3).HighBand();
    EXPECT_LT(muffled, 0.5 * open);
    // The muffler lives on this test's stack and must be off the list before it goes.
    sound::SoundMuffle_Unregister(&a);
}

TEST_F(PositionalSoundTest, OnlyChangesReachTheLayerAndMufflingRunsTenTimesASecond) {
    AddTone("sound/hum.wav", 440, 5);
    FixedMuffler wall(0, 0.1f, 1.0f, 1.0f);
    sound::SoundMuffle_Register(&wall);
    Listen(0, 0, -4);
    v3d_CUtilPtr<sound::SoundBase> sound = At("sound/hum.wav", 1.0f, 20.0f);
    // The first step sends the sound's initial values. The counters are read after it, so they
    // measure changes alone.
    sound::SoundEng_UpdatePositional(0.016f);
    const std::uint64_t computed = sound::SoundMuffle_ComputeCount();
    const std::uint64_t calls = audio::CallCount();
    // One second in 60 frames. The wall's path length is fixed, so each new muffling result equals
    // the last and gives no reason for a call.
    for (int frame = 0; frame < 60; ++frame) sound::SoundEng_UpdatePositional(1.0f / 60);
    EXPECT_EQ(audio::CallCount(), calls) << "nothing changed: nothing sent";
    // A tenth of a second takes six frames, or seven when rounding falls short: 60 / 6 = 10 and 60
    // / 7 gives 8.
    EXPECT_LE(sound::SoundMuffle_ComputeCount() - computed, 10u);
    EXPECT_GE(sound::SoundMuffle_ComputeCount() - computed, 8u) << "every sixth or seventh frame";
    Listen(1, 0, -4);
    sound::SoundEng_UpdatePositional(1.0f / 60);
    EXPECT_GT(audio::CallCount(), calls) << "a move is sent";

    // A silent sound (own volume 0) is not muffled at all.
    sound->ApplyVolume(0);
    const std::uint64_t before = sound::SoundMuffle_ComputeCount();
    // The same second that gave at least 8 computations above must now give none.
    for (int frame = 0; frame < 60; ++frame) sound::SoundEng_UpdatePositional(1.0f / 60);
    EXPECT_EQ(sound::SoundMuffle_ComputeCount(), before);
    sound::SoundMuffle_Unregister(&wall);
}

TEST_F(PositionalSoundTest, StatesFadesSlotsAndFiles) {
    AddTone("sound/a.wav", 440, 5);
    AddTone("sound/b.wav", 660, 5);
    AddTone("sound/step.wav", 440, 0.1);

    // No listener: waiting in state 1, started by the first step with one.
    v3d_CUtilPtr<sound::SoundBase> sound =
        sound::EventSound_Create(v3d_CUtilStr("sound/a.wav"), nullptr, 1, 50, 1, 0, 0, -1);
    // Play without a listener takes no slot, so a waiting sound does not use one up.
    sound->Play(0);
    EXPECT_EQ(sound->state, 1);
    EXPECT_EQ(sound->GetSlot(), nullptr);
    Listen(0, 0, -2);
    sound::SoundEng_UpdatePositional(0.02f);
    EXPECT_EQ(sound->state, 2);
    ASSERT_NE(sound->GetSlot(), nullptr);
    EXPECT_EQ(sound->GetSlot()->environmentSlot, 0) << "no environment: slot 0";

    // A fade time fades in, and after a completed fade-in a stop is immediate.
    sound->Stop();
    EXPECT_EQ(sound->GetSlot(), nullptr);
    sound->fadeTime = 1.0f;
    sound->Play(0);
    EXPECT_EQ(sound->fade, 0.0f);
    // Five steps of 0.1 s against a fade time of 1 s bring the fade to 0.5.
    for (int i = 0; i < 5; ++i) sound::SoundEng_UpdatePositional(0.1f);
    EXPECT_NEAR(sound->fade, 0.5f, 1e-4);
    sound->Stop();
    EXPECT_EQ(sound->state, 3) << "stopped before its fade-in completed: fades out";
    // Fading back from 0.5 needs about five steps, and the sixth leaves room for rounding.
    for (int i = 0; i < 6; ++i) sound::SoundEng_UpdatePositional(0.1f);
    EXPECT_EQ(sound->state, 4);
    EXPECT_EQ(sound->GetSlot(), nullptr) << "and then gives its slot back";

    // A new file with a fade time: the slot goes, and the next play plays the new file.
    v3d_CUtilPtr<sound::SoundBase> changing =
        sound::EventSound_Create(v3d_CUtilStr("sound/a.wav"), nullptr, 1, 50, 1, 0, 0, -1);
    changing->fadeTime = 2.0f;
    changing->Play(0);
    ASSERT_NE(changing->GetSlot(), nullptr);
    changing->SetWave(v3d_CUtilStr("sound/b.wav"));
    ASSERT_NE(changing->GetSlot(), nullptr) << "it was playing, so it plays the new file";
    EXPECT_EQ(changing->GetSlot()->image->GetName(), v3d_CUtilStr("sound/b.wav"));
    // Without a fade time the stop takes effect at once, so this sound does not linger in the rest
    // of the test.
    changing->fadeTime = 0;
    changing->Stop();

    // A missing ".mp3" plays the ".wav" of the same name; a name too short for an extension is missing.
    v3d_CUtilPtr<sound::SoundBase> other =
        sound::EventSound_Create(v3d_CUtilStr("sound/a.mp3"), nullptr, 1, 50, 1, 0, 0, -1);
    other->Play(0);
    EXPECT_EQ(other->state, 2);
    // The sound takes over the name it found, so from then on it refers to the file that exists.
    EXPECT_EQ(other->wave, v3d_CUtilStr("sound/a.wav"));
    other->Stop();
    v3d_CUtilPtr<sound::SoundBase> shortName = sound::EventSound_Create(v3d_CUtilStr("a"), nullptr, 1, 50, 1, 0, 0, -1);
    shortName->Play(0);
    EXPECT_EQ(shortName->state, 4);
    // The last request is the name as given, so no changed name was asked for after it.
    EXPECT_EQ(loads.requests.back(), "a") << "no second try";

    // A finished event sound leaves the list and gives its slot back.
    const int listed = sound::SoundEng_PositionalCount();
    v3d_CUtilPtr<sound::SoundBase> step =
        sound::EventSound_Create(v3d_CUtilStr("sound/step.wav"), nullptr, 1, 50, 1, 0, 0, -1);
    step->Play(0);
    EXPECT_EQ(sound::SoundEng_PositionalCount(), listed + 1);
    // Three times the length of the step, enough for it to end and for an update to notice.
    Run(0.3);
    EXPECT_EQ(step->state, 4);
    EXPECT_EQ(step->GetSlot(), nullptr);
    // Less than, not equal: sounds stopped earlier may have left the list during the run too.
    EXPECT_LT(sound::SoundEng_PositionalCount(), listed + 1);
}

TEST_F(PositionalSoundTest, TheFortyNinthSoundIsDroppedAndTheSlotsComeBack) {
    AddTone("sound/a.wav", 440, 5);
    Listen(0, 0, -2);
    std::vector<v3d_CUtilPtr<sound::SoundBase>> sounds;
    // The sounds are looped and held by the vector, so none ends or dies and frees a slot while
    // the rest are made.
    for (int i = 0; i < 48; ++i) sounds.push_back(At("sound/a.wav", 1, 50));
    for (const auto& s : sounds) EXPECT_EQ(s->state, 2);
    v3d_CUtilPtr<sound::SoundBase> extra = At("sound/a.wav", 1, 50);
    EXPECT_EQ(extra->state, 4) << "no slot: stopped, silently";
    EXPECT_EQ(extra->GetSlot(), nullptr);
    sound::SoundEng_StopPositional();
    EXPECT_EQ(sound::SoundEng_PositionalCount(), 0);
    // The test still holds the sounds, so the slots came back through the stop and not through
    // destructors.
    for (const auto& s : sounds) EXPECT_EQ(s->GetSlot(), nullptr);
    v3d_CUtilPtr<sound::SoundBase> again = At("sound/a.wav", 1, 50);
    EXPECT_EQ(again->state, 2);
}

TEST_F(PositionalSoundTest, ASaveRestoresThePlaceTheLoopsLeftAndWhatItLeftOut) {
    AddTone("sound/a.wav", 440, 1.0);
    Listen(0, 0, -2);
    v3d_CUtilPtr<sound::SoundBase> sound = At("sound/a.wav", 1, 50);
    sound->loopCount = 3;
    // At has already started the sound with its old count. Playing again makes the new loop count
    // take effect.
    sound->Play(0);
    // 1.3 s of a 1 s tone: one pass is complete, so of three loops two are left and the position
    // is about 0.3 s in.
    Run(1.3);
    v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    sound->Save(*save);
    int position = 0, loopsLeft = 0, playing = 0;
    EXPECT_TRUE(save->ReadInt("playing", playing));
    EXPECT_EQ(playing, 1);
    EXPECT_TRUE(save->ReadInt("soundpos", position));
    EXPECT_TRUE(save->ReadInt("loopcount", loopsLeft));
    EXPECT_EQ(loopsLeft, 2);
    EXPECT_EQ(save->FindField("obst"), nullptr) << "zeros are left out";

    // Made with no wave and with distances of 1, so the values checked below can come just from
    // the load.
    v3d_CUtilPtr<sound::SoundBase> loaded = sound::EventSound_Create(v3d_CUtilStr(), nullptr, 1, 1, 1, 0, 0, -1);
    // Set to non-zero values, which the load must overwrite although the save has no such fields.
    loaded->obstruction = 0.4f;
    loaded->pitch = 2.0f;
    loaded->Load(*save);
    EXPECT_EQ(loaded->wave, v3d_CUtilStr("sound/a.wav"));
    EXPECT_TRUE(loaded->looped);
    EXPECT_EQ(loaded->maxDistance, 50.0f);
    EXPECT_EQ(loaded->obstruction, 0.0f) << "absent from a saved chunk: 0";
    EXPECT_EQ(loaded->pitch, 0.0f);
    ASSERT_NE(loaded->GetSlot(), nullptr);
    EXPECT_EQ(audio::SampleLoopCount(loaded->GetSlot()->sample), 2);
    // About 0.3 s in, the saved position is far above 2, so the unsigned subtraction does not
    // wrap.
    EXPECT_GE(audio::SamplePosition(loaded->GetSlot()->sample), std::uint32_t(position) - 2);

    // Switched to not looping and saved: the load does not loop again.
    loaded->looped = false;
    v3d_CUtilPtr<world::SaveGame> second = new world::SaveGame(1);
    loaded->Save(*second);
    // This sound was looping until now, so the load has to switch that off and not merely leave it
    // alone.
    sound->Load(*second);
    EXPECT_FALSE(sound->looped);
    // An empty chunk only stops.
    v3d_CUtilPtr<world::SaveGame> empty = new world::SaveGame(1);
    // With nothing to read the sound stops, but its wave and other settings stay.
    sound->Load(*empty);
    EXPECT_EQ(sound->state, 4);
    EXPECT_EQ(sound->wave, v3d_CUtilStr("sound/a.wav"));

    const std::string text =
        "wave \"sound/a.wav\" orgloopcount 2 eax 1 distclip 1 looped 1 volume 0.5 mindist 1 maxdist 30 obst 0.2 "
        "excl 0.1 occl 0.3 totoccl 0.3 totobst 0.2 totexcl 0.1 reve 1 dopp 1 pitch 2 playing 1 soundpos 800 "
        "loopcount 2";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    auto read = [&](std::span<const std::uint8_t> b) {
        const v3d_CUtilQlmChunkPtr chunk = Chunk(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        // Damage can leave text that gives no chunk, and then there is nothing to load.
        if (!chunk) return;
        v3d_CUtilPtr<world::SaveGame> damaged = new world::SaveGame(chunk, 1);
        sound->Load(*damaged);
        // A step after each load carries the damaged values on into the update, beyond the reading
        // itself.
        sound::SoundEng_UpdatePositional(0.05f);
    };
    const MutationReport mutated = RunMutations(bytes, 5, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport cut = RunTruncations(bytes, read);
    EXPECT_TRUE(cut.failures.empty()) << cut.Summary();
}

TEST_F(PositionalSoundTest, TheFirstSoundVolumeEnteredGivesTheEnvironmentSlot) {
    AddTone("sound/a.wav", 440, 5);
    Listen(0, 0, -2);
    v3d_CUtilPtr<sound::SoundBase> held = At("sound/a.wav", 1, 50);
    // This sound is not played, so it shows how the slot is kept without a sample to tell.
    v3d_CUtilPtr<sound::SoundBase> idle =
        sound::EventSound_Create(v3d_CUtilStr("sound/a.wav"), nullptr, 1, 50, 1, 0, 0, -1);
    v3d_CUtilPtr<TestVolume> cave = new TestVolume(2), hall = new TestVolume(1);
    for (sound::SoundBase* s : {held.Get(), idle.Get()}) {
        s->EnterSoundVolume(cave.Get());
        s->EnterSoundVolume(hall.Get());
        EXPECT_EQ(s->environmentSlot, 2) << "the first one entered";
    }
    EXPECT_EQ(held->GetSlot()->environmentSlot, 2) << "a sound with a sample tells it";
    EXPECT_EQ(idle->GetSlot(), nullptr) << "one without a sample only keeps it";
    // The next oldest volume takes over, which is hall with slot 1.
    held->LeaveSoundVolume(cave.Get());
    EXPECT_EQ(held->environmentSlot, 1);
    EXPECT_EQ(held->GetSlot()->environmentSlot, 1);
    // Entering again puts cave behind hall. When hall is left, cave is the first once more and its
    // slot 2 returns.
    held->EnterSoundVolume(cave.Get());
    held->LeaveSoundVolume(hall.Get());
    EXPECT_EQ(held->environmentSlot, 2);
    cave = nullptr;  // the volume dies: the sound keeps the slot it had
    // The list is now the dead volume followed by hall. The dead entry still holds first place but
    // gives no slot, so the sound keeps 2.
    held->EnterSoundVolume(hall.Get());
    EXPECT_EQ(held->environmentSlot, 2);
    held->LeaveSoundVolume(hall.Get());
    idle->LeaveSoundVolume(hall.Get());
    EXPECT_EQ(held->environmentSlot, 2) << "the dead one is still listed first";
    EXPECT_EQ(idle->environmentSlot, 2);
}

TEST_F(PositionalSoundTest, ASoundFromAParameterBlockAndStoppingEverything) {
    AddTone("sound/a.wav", 440, 5);
    Listen(0, 0, -2);
    sound::SoundParams params;
    params.minDistance = 3;
    params.maxDistance = 40;
    params.volume = 0.5f;
    params.reverb = 0.3f;
    params.obstruction = 0.2f;
    params.pitch = 2;
    params.pitchRange = 1;
    params.soundClass = 4;
    // The pitch is drawn at random from 2 - 1 to 2 + 1, so one sound would say little about the
    // limits. Twenty are tried.
    for (int i = 0; i < 20; ++i) {
        v3d_CUtilPtr<sound::SoundBase> s =
            sound::EventSound_CreateFromParams(v3d_CUtilStr("sound/a.wav"), nullptr, params, 1);
        EXPECT_GE(s->pitch, 1.0f);
        EXPECT_LE(s->pitch, 3.0f);
        EXPECT_EQ(s->reverbLevel, 0.3f);
        EXPECT_EQ(s->obstruction, 0.2f);
        EXPECT_EQ(s->soundClass, 4);
        EXPECT_EQ(s->environmentSlot, 1);
        EXPECT_EQ(s->dopplerFactor, 0.0f);
        EXPECT_EQ(s->maxDistance, 40.0f);
    }
    sound::SoundEng_StopPositional();

    v3d_CUtilPtr<sound::SoundBase> fading = At("sound/a.wav", 1, 50);
    // Set after the sound has started, so it has an effect on stopping but not on the start.
    fading->fadeTime = 1.0f;
    v3d_CUtilPtr<sound::SoundBase> plain = At("sound/a.wav", 1, 50);
    sound::AmbientSound* level = sound::AmbientSound_Create(1);
    level->flags = sound::AmbientSound::kLevelSound;
    sound::AmbientSound* fadingAmbient = sound::AmbientSound_Create(2);
    fadingAmbient->SetResources(resources.Get());
    fadingAmbient->SetWave(v3d_CUtilStr("sound/a.wav"));
    fadingAmbient->fadeTime = 2.0f;
    fadingAmbient->Play(0);
    // 0.5 s of a fade time of 2 s, so the ambient sound is neither silent nor at full volume when
    // the stop comes.
    fadingAmbient->Update(0.5f);  // a quarter faded in
    // Pausing first fills the lists of paused slots and wrappers. The stop must empty them, or a
    // later resume would act on sounds that are gone.
    sound::SoundEng_Pause();
    sound::SoundEng_StopAll();
    EXPECT_EQ(sound::SoundEng_PositionalCount(), 0);
    EXPECT_EQ(fading->state, 3) << "a fade time and a slot: fades out";
    EXPECT_NE(fading->GetSlot(), nullptr);
    EXPECT_EQ(plain->state, 4);
    EXPECT_EQ(plain->GetSlot(), nullptr);
    EXPECT_EQ(sound::AmbientSound_Find(1), nullptr) << "level sounds go";
    EXPECT_EQ(fadingAmbient->state, 3) << "faded in part of the way: fades out";
    EXPECT_TRUE(SoundState().pausedSlots.empty());
    EXPECT_TRUE(SoundState().pausedWrappers.empty());
    // The plain sound has given its slot back already, so this was the last one holding a slot.
    fading = nullptr;
    EXPECT_EQ(
        std::count_if(SoundState().slots.begin(), SoundState().slots.end(), [](const auto& s) { return s->busy; }), 0)
        << "a sound that dies gives its slot back";
}

TEST_F(PositionalSoundTest, ShutdownEndsTheSoundsThatStillHoldSlotsAndClosesTheDrivers) {
    // A level's configured sounds die with their level, after the engine: at the engine's shutdown
    // they still hold slots, as may a listed sound that fades out.
    AddTone("sound/a.wav", 440, 5);
    Listen(0, 0, -2);
    v3d_CUtilPtr<sound::SoundBase> listed = At("sound/a.wav", 1, 50);
    // The fade time would let this sound keep its slot through an ordinary stop, so the shutdown
    // has to take the slot away itself.
    listed->fadeTime = 1.0f;
    v3d_CUtilPtr<sound::Sound> configured = new sound::Sound;
    configured->wave = v3d_CUtilStr("sound/a.wav");
    configured->Play(0);
    ASSERT_NE(listed->GetSlot(), nullptr);
    ASSERT_NE(configured->GetSlot(), nullptr);
    sound::SoundEng_ShutDown();
    EXPECT_EQ(SoundState().primary, nullptr) << "nothing keeps the drivers";
    EXPECT_FALSE(audio::HasOutput());
    EXPECT_TRUE(SoundState().slots.empty());
    // The two have different static types, so the cast gives the list one common type.
    for (sound::SoundBase* sound : {listed.Get(), static_cast<sound::SoundBase*>(configured.Get())}) {
        EXPECT_EQ(sound->GetSlot(), nullptr);
        EXPECT_EQ(sound->state, 4);
        EXPECT_FALSE(sound->IsPlaying());
    }
    // Dying afterwards touches nothing of the closed layer.
    listed = nullptr;
    configured = nullptr;
}

TEST_F(PositionalSoundTest, AnEngineShutDownWhilePausedLeavesTheNextOneToPauseItsSounds) {
    AddTone("sound/a.wav", 440, 5);
    Listen(0, 0, -2);
    sound::SoundEng_Pause();
    sound::SoundEng_ShutDown();
    // The shutdown closed the output too, so it has to be opened again before the engine can
    // start.
    ASSERT_TRUE(audio::OpenOutput(outputKind));
    ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    EXPECT_FALSE(SoundState().paused) << "a new engine starts unpaused";
    v3d_CUtilPtr<sound::SoundBase> sound = At("sound/a.wav", 1, 50);
    ASSERT_NE(sound->GetSlot(), nullptr);
    EXPECT_GT(Run(0.2).Level(2205), 0.01);

    // Its pause stops what plays, and the resume brings it back.
    sound::SoundEng_Pause();
    EXPECT_TRUE(sound->GetSlot()->paused);
    // Lets sound already on its way run out before the silence is measured.
    Run(0.04);
    EXPECT_LT(Run(0.2).Level(2205), 1e-4);
    sound::SoundEng_Resume();
    EXPECT_GT(Run(0.2).Level(2205), 0.01);
}

TEST_F(PositionalSoundTest, WithoutADeviceNoEventSoundIsMade) {
    // The fixture has started an engine. It has to go first, so that the next start really looks
    // for a device.
    sound::SoundEng_Reset();
    audio::SimulateNoDevice(true);
    EXPECT_FALSE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    EXPECT_FALSE(sound::EventSound_Create(v3d_CUtilStr("sound/a.wav"), nullptr, 1, 50, 1, 0, 0, -1));
    EXPECT_FALSE(sound::EventSound_CreateFromParams(v3d_CUtilStr("sound/a.wav"), nullptr, sound::SoundParams{}, 0));
    // Stopping and stepping must also work when no engine came up, since callers may do both
    // regardless.
    sound::SoundEng_StopAll();
    sound::SoundEng_UpdatePositional(0.1f);
    // The setting is not tied to this fixture and would leave later tests without a device.
    audio::SimulateNoDevice(false);
}

}  // namespace
