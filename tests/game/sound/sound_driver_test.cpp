/*
 * Plays generated tones through the sample slots into a loop-back output and measures level and
 * frequency of what comes out. The fixture opens the output, each test then starts the engine, and
 * most go on to acquire a slot, give it an image and start it; playback advances as the test
 * renders. Drivers, slots and user levels sit in one process-wide state, so the fixture resets it
 * after every test. The last test stands outside the fixture and makes the same calls with no
 * driver at all.
 */
#include "game/sound/sound_driver.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/base/singletons.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/memory.h"
#include "platform/audio/output.h"
#include "platform/audio/sample.h"
#include "platform/audio/stream.h"

namespace {

namespace audio = platform::audio;

/// The sound started on OpenAL Soft's loop-back device, so that what the slots play can be measured.
class SoundDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 leaves a value already set in the environment alone, so another driver can
        // still be chosen from outside.
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
    }
    // GoogleTest calls this after a failed assertion too, so slots a test left busy do not reach
    // the next one.
    void TearDown() override { sound::SoundEng_Reset(); }

    // The wav bytes die when this returns, so they are copied into a block from the audio layer's
    // own allocator. Nothing here frees that block once Decode has been given it.
    static v3d_CUtilPtr<sound::SoundImage> Tone(double hertz, double seconds) {
        const auto wav = audio_test::ToneWav(hertz, seconds);
        void* block = audio::AllocateBlock(wav.size());
        std::memcpy(block, wav.data(), wav.size());
        return sound::SoundImage::Decode(block, wav.size(), v3d_CUtilStr("tone.wav"));
    }
};

TEST_F(SoundDriverTest, StartUpMakesAPoolOf48SlotsOnTheFirstDriver) {
    const struct {
        int speakers;
        bool hardware;  // refused by the sound layer: the system's own configuration takes over
    } cases[] = {{sound::kSpeakersStereo, false}, {0x10, false}, {0xA0, true}, {0xE0, true}};
    // Each case must end in the same pool on one two-channel software driver, while
    // speakerConfiguration keeps the number that was asked for, such as 0xE0.
    for (const auto& c : cases) {
        ASSERT_TRUE(sound::SoundEng_StartUp(c.speakers)) << c.speakers;
        const sound::SoundEngState& s = sound::GetSoundEngState();
        EXPECT_NE(s.primary, nullptr);
        ASSERT_EQ(s.drivers.size(), 1u);
        EXPECT_FALSE(s.drivers[0].hardware);
        EXPECT_EQ(s.drivers[0].channels, 2);
        EXPECT_EQ(s.slotCount, 48u);
        EXPECT_EQ(s.slots.size(), 48u);
        EXPECT_EQ(s.speakerConfiguration, c.speakers);
        // A slot's serial is its index in the pool; the order checks of the next test rely on
        // that.
        for (std::size_t i = 0; i < s.slots.size(); ++i) EXPECT_EQ(s.slots[i]->serial, i);
        sound::SoundEng_Reset();
        // SetUp opened the output only once, so after the reset it is opened again for the next
        // round and for the InitDrivers call below the loop.
        ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
    }
    EXPECT_EQ(sound::SoundEng_InitDrivers(0x123), -1) << "no driver of the configuration";
}

TEST_F(SoundDriverTest, AFullPoolAnswersNullAndReleasedSlotsComeBackInOrder) {
    ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    std::vector<sound::SampleSlot*> taken;
    for (int i = 0; i < 48; ++i) taken.push_back(sound::SampleSlot_Acquire(0));
    for (std::size_t i = 0; i < taken.size(); ++i) {
        ASSERT_NE(taken[i], nullptr);
        EXPECT_EQ(taken[i]->serial, i) << "pool order";
        EXPECT_TRUE(taken[i]->busy);
    }
    EXPECT_EQ(sound::SampleSlot_Acquire(0), nullptr) << "a 49th sound is dropped";
    EXPECT_EQ(sound::SampleSlot_Acquire(1), nullptr);
    // Slot 30 is released before slot 7, yet 7 comes back first: the free slot with the lowest
    // serial wins, not the one released first.
    sound::SampleSlot_Release(taken[30]);
    sound::SampleSlot_Release(taken[7]);
    EXPECT_EQ(sound::SampleSlot_Acquire(0), taken[7]);
    EXPECT_EQ(sound::SampleSlot_Acquire(0), taken[30]);
    EXPECT_EQ(sound::SampleSlot_Acquire(1), nullptr) << "no slot of a later driver";
}

TEST_F(SoundDriverTest, PitchIsInSemitonesOfTheBaseRate) {
    ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    sound::SampleSlot* slot = sound::SampleSlot_Acquire(0);
    sound::SampleSlot_SetImage(*slot, Tone(441, 1.0));
    ASSERT_TRUE(slot->image);
    EXPECT_EQ(slot->basePlaybackRate, 44100);
    const struct {
        float pitch;
        int rate;
    } cases[] = {{12, 88200}, {-12, 22050}, {0, 44100}, {7, 66075}, {-400, 1}};
    for (const auto& c : cases) {
        sound::SampleSlot_SetPitch(*slot, c.pitch);
        EXPECT_EQ(audio::SamplePlaybackRate(slot->sample), c.rate) << c.pitch;
    }
    // The last case left the rate at 1, so the pitch is set again before anything is played. An
    // octave up turns the 441 Hz tone into 882 Hz.
    sound::SampleSlot_SetPitch(*slot, 12);
    sound::SampleSlot_Start(*slot, 0);
    EXPECT_NEAR(audio_test::Render(0.2).Frequency(), 882, 20);
}

TEST_F(SoundDriverTest, FullOcclusionSilencesAndLessRestoresTheLastVolume) {
    ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    sound::SampleSlot* slot = sound::SampleSlot_Acquire(0);
    sound::SampleSlot_SetImage(*slot, Tone(440, 2.0));
    sound::SampleSlot_Set3D(*slot, {0, 0, 1}, {0, 0, 0}, 0.02f);
    sound::SampleSlot_Start(*slot, 0);
    // The level without occlusion is the reference for the comparison at the end.
    const double open = audio_test::Render(0.1).Level();
    ASSERT_GT(open, 0.05);
    sound::SampleSlot_SetOcclusion(*slot, 1.0f);
    // This short piece is rendered and thrown away, so that the measurement after it starts clear
    // of the moment of change.
    audio_test::Render(0.02);
    EXPECT_LT(audio_test::Render(0.1).Level(), 1e-4);
    // No volume is set between the two occlusion calls, so the level that returns must have been
    // kept while the slot was silent.
    sound::SampleSlot_SetOcclusion(*slot, 0.5f);
    audio_test::Render(0.02);
    EXPECT_NEAR(audio_test::Render(0.1).Level(), open, 0.05 * open) << "a tone has little high band to lose";
}

TEST_F(SoundDriverTest, PositionsReachTheLayerOnlyWhenTheyChangeAndAreFinite) {
    ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    sound::SampleSlot* slot = sound::SampleSlot_Acquire(0);
    sound::SampleSlot_SetImage(*slot, Tone(440, 1.0));
    sound::SampleSlot_Set3D(*slot, {1, 2, 3}, {0, 0, 0}, 0.02f);
    // An unchanged call count shows that a Set3D made no call into the audio layer.
    const std::uint64_t before = audio::CallCount();
    sound::SampleSlot_Set3D(*slot, {1, 2, 3}, {0, 0, 0}, 0.02f);
    // NaN compares unequal even to itself, so a test for change alone would let it through;
    // finiteness has to be checked separately.
    sound::SampleSlot_Set3D(*slot, {NAN, 2, 3}, {0, 0, 0}, 0.02f);
    sound::SampleSlot_Set3D(*slot, {1, INFINITY, 3}, {0, 0, 0}, 0.02f);
    EXPECT_EQ(audio::CallCount(), before);
    EXPECT_EQ(slot->position, (std::array<float, 3>{1, 2, 3}));
    slot->dopplerFactor = 2.0f;
    // The position is the same and only the movement differs. With a frame time of 0 that movement
    // is not stored.
    sound::SampleSlot_Set3D(*slot, {1, 2, 3}, {0.5f, 0, 0}, 0.0f);
    EXPECT_EQ(slot->movement, (std::array<float, 3>{0, 0, 0})) << "no frame time: velocity unchanged";
    // Now x moves from 1 to 1.5 in a frame of 0.02 s, and the matching movement of 0.5 is taken
    // over.
    sound::SampleSlot_Set3D(*slot, {1.5f, 2, 3}, {0.5f, 0, 0}, 0.02f);
    EXPECT_EQ(slot->movement, (std::array<float, 3>{0.5f, 0, 0}));
}

TEST_F(SoundDriverTest, ReopeningTheDriversRebindsEveryImageAndShutdownWaitsForBusySlots) {
    ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    sound::SampleSlot* slot = sound::SampleSlot_Acquire(0);
    sound::SampleSlot_SetImage(*slot, Tone(440, 2.0));
    // Opening the drivers a second time replaces the sample handle inside the slot but not the
    // slot object, so pointers that callers hold stay usable.
    ASSERT_EQ(sound::SoundEng_InitDrivers(sound::kSpeakersStereo), 0);
    const sound::SoundEngState& s = sound::GetSoundEngState();
    EXPECT_EQ(s.slotCount, 48u);
    EXPECT_EQ(s.slots.size(), 48u) << "the old slots are kept, none added";
    EXPECT_TRUE(slot->busy);
    EXPECT_NE(slot->sample, nullptr);
    EXPECT_GT(audio::SampleLength(slot->sample), 0u) << "the image is bound to the new handle";
    sound::SampleSlot_Start(*slot, 0);
    EXPECT_GT(audio_test::Render(0.05).Level(), 0.05);

    const auto wav = audio_test::ToneWav(440, 1.0);
    int closed = 0;
    audio::SetFileFunctions({
        [](const std::string&) -> std::intptr_t { return 1; },
        [&wav, at = std::size_t(0)](std::intptr_t, void* buffer, std::size_t count) mutable {
            // Near the end only the remainder is copied, and at the end 0 bytes. The position can
            // therefore not pass the size, and the unsigned subtraction cannot wrap.
            const std::size_t n = std::min(count, wav.size() - at);
            std::memcpy(buffer, wav.data() + at, n);
            at += n;
            return n;
        },
        [](std::intptr_t, std::int64_t offset, int whence) -> std::int64_t { return whence == 0 ? offset : -1; },
        [&closed](std::intptr_t) { ++closed; },
    });
    audio::Stream* stream = audio::OpenStream(sound::GetSoundEngState().primary, "1.wav");
    ASSERT_NE(stream, nullptr);
    audio::StartStream(stream);
    // One slot is still busy here, so this call ends the streams but leaves the output open; the
    // second shutdown, after the release, closes it.
    sound::SoundEng_ShutDown();
    EXPECT_TRUE(audio::HasOutput()) << "a busy slot keeps the sound running";
    EXPECT_EQ(closed, 1) << "but the streams end before the packs close";
    EXPECT_EQ(audio::StreamStatus(stream), 0) << "the old handle is closed";
    audio::CloseStream(stream);
    // The installed functions refer to wav and closed in this test's frame, so they are taken out
    // before both go.
    audio::SetFileFunctions({});
    sound::SampleSlot_Release(slot);
    sound::SoundEng_ShutDown();
    EXPECT_FALSE(audio::HasOutput());
    EXPECT_EQ(sound::GetSoundEngState().primary, nullptr);
}

// The shell's order: the game's release, then the tree, whose sounds let go of their slots and whose
// engine closes the drivers, then the release of the drivers' stage. A slot stays playable across the
// game's release; the drivers' release gives the state of a new process, the user's levels full.
TEST_F(SoundDriverTest, TheGamesReleaseLeavesTheDriversAndTheirReleaseComesAfterTheShutdown) {
    ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    // Any value other than 1 will do: the check at the end has to see the levels change back.
    sound::GetSoundEngState().userLevels.fill(0.25f);
    audio::Driver* const primary = sound::GetSoundEngState().primary;
    sound::SampleSlot* slot = sound::SampleSlot_Acquire(0);
    ASSERT_NE(slot, nullptr);
    int told = 0;
    // Counts how often the drivers close. The same counter shows later that the hook list was
    // emptied.
    sound::SoundEng_DriverCloseHooks().Add([&told] { ++told; });

    base::ReleaseGameSingletons();
    EXPECT_EQ(sound::GetSoundEngState().primary, primary);
    EXPECT_EQ(sound::GetSoundEngState().slotCount, 48u);
    sound::SampleSlot_SetImage(*slot, Tone(440, 2.0));
    sound::SampleSlot_Start(*slot, 0);
    EXPECT_GT(audio_test::Render(0.05).Level(), 0.05) << "the borrowed slot plays on";
    // A slot still busy would keep the output open through the shutdown that follows.
    sound::SampleSlot_Release(slot);
    sound::SoundEng_ShutDown();
    EXPECT_EQ(told, 1) << "the hooks are still there when the drivers close";
    EXPECT_EQ(sound::GetSoundEngState().primary, nullptr);
    EXPECT_FALSE(audio::HasOutput());

    base::ReleaseGameDriverSingletons();
    const sound::SoundEngState& fresh = sound::GetSoundEngState();
    EXPECT_TRUE(fresh.slots.empty());
    for (const float level : fresh.userLevels) EXPECT_EQ(level, 1.0f);
    // Running the hooks by hand must leave the counter at 1, which holds only if the hook added
    // above is gone.
    sound::SoundEng_DriverCloseHooks().Run();
    EXPECT_EQ(told, 1) << "the hooks went with the drivers";
}

TEST(SoundDriverWithoutDeviceTest, EverythingIsSilentAndAcquiresNothing) {
    // There is no fixture to open an output, and the reset clears whatever an earlier test may
    // have left, so no driver exists from here on.
    sound::SoundEng_Reset();
    EXPECT_EQ(sound::SampleSlot_Acquire(0), nullptr);
    sound::SampleSlot_Release(nullptr);
    // A slot made outside the pool has no sample behind it. The calls below pass if they return
    // without touching one.
    sound::SampleSlot slot;
    sound::SampleSlot_SetOcclusion(slot, 1.0f);
    sound::SampleSlot_SetPitch(slot, 3);
    sound::SampleSlot_Set3D(slot, {1, 2, 3}, {0, 0, 0}, 0.1f);
    sound::SampleSlot_Start(slot, 10);
    sound::SoundEng_ShutDown();
}

}  // namespace
