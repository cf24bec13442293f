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
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
    }
    void TearDown() override { SoundEng_Reset(); }

    static v3d_CUtilPtr<SoundImage> Tone(double hertz, double seconds) {
        const auto wav = audio_test::ToneWav(hertz, seconds);
        void* block = audio::AllocateBlock(wav.size());
        std::memcpy(block, wav.data(), wav.size());
        return SoundImage::Decode(block, wav.size(), v3d_CUtilStr("tone.wav"));
    }
};

TEST_F(SoundDriverTest, StartUpMakesAPoolOf48SlotsOnTheFirstDriver) {
    const struct {
        int speakers;
        bool hardware;  // refused by the sound layer: the system's own configuration takes over
    } cases[] = {{kSpeakersStereo, false}, {0x10, false}, {0xA0, true}, {0xE0, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SoundEng_StartUp(c.speakers)) << c.speakers;
        const SoundEngState& s = GetSoundEngState();
        EXPECT_NE(s.primary, nullptr);
        ASSERT_EQ(s.drivers.size(), 1u);
        EXPECT_FALSE(s.drivers[0].hardware);
        EXPECT_EQ(s.drivers[0].channels, 2);
        EXPECT_EQ(s.slotCount, 48u);
        EXPECT_EQ(s.slots.size(), 48u);
        EXPECT_EQ(s.speakerConfiguration, c.speakers);
        for (std::size_t i = 0; i < s.slots.size(); ++i) EXPECT_EQ(s.slots[i]->serial, i);
        SoundEng_Reset();
        ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
    }
    EXPECT_EQ(SoundEng_InitDrivers(0x123), -1) << "no driver of the configuration";
}

TEST_F(SoundDriverTest, AFullPoolAnswersNullAndReleasedSlotsComeBackInOrder) {
    ASSERT_TRUE(SoundEng_StartUp(kSpeakersStereo));
    std::vector<SampleSlot*> taken;
    for (int i = 0; i < 48; ++i) taken.push_back(SampleSlot_Acquire(0));
    for (std::size_t i = 0; i < taken.size(); ++i) {
        ASSERT_NE(taken[i], nullptr);
        EXPECT_EQ(taken[i]->serial, i) << "pool order";
        EXPECT_TRUE(taken[i]->busy);
    }
    EXPECT_EQ(SampleSlot_Acquire(0), nullptr) << "a 49th sound is dropped";
    EXPECT_EQ(SampleSlot_Acquire(1), nullptr);
    SampleSlot_Release(taken[30]);
    SampleSlot_Release(taken[7]);
    EXPECT_EQ(SampleSlot_Acquire(0), taken[7]);
    EXPECT_EQ(SampleSlot_Acquire(0), taken[30]);
    EXPECT_EQ(SampleSlot_Acquire(1), nullptr) << "no slot of a later driver";
}

TEST_F(SoundDriverTest, PitchIsInSemitonesOfTheBaseRate) {
    ASSERT_TRUE(SoundEng_StartUp(kSpeakersStereo));
    SampleSlot* slot = SampleSlot_Acquire(0);
    SampleSlot_SetImage(*slot, Tone(441, 1.0));
    ASSERT_TRUE(slot->image);
    EXPECT_EQ(slot->basePlaybackRate, 44100);
    const struct {
        float pitch;
        int rate;
    } cases[] = {{12, 88200}, {-12, 22050}, {0, 44100}, {7, 66075}, {-400, 1}};
    for (const auto& c : cases) {
        SampleSlot_SetPitch(*slot, c.pitch);
        EXPECT_EQ(audio::SamplePlaybackRate(slot->sample), c.rate) << c.pitch;
    }
    SampleSlot_SetPitch(*slot, 12);
    SampleSlot_Start(*slot, 0);
    EXPECT_NEAR(audio_test::Render(0.2).Frequency(), 882, 20);
}

TEST_F(SoundDriverTest, FullOcclusionSilencesAndLessRestoresTheLastVolume) {
    ASSERT_TRUE(SoundEng_StartUp(kSpeakersStereo));
    SampleSlot* slot = SampleSlot_Acquire(0);
    SampleSlot_SetImage(*slot, Tone(440, 2.0));
    SampleSlot_Set3D(*slot, {0, 0, 1}, {0, 0, 0}, 0.02f);
    SampleSlot_Start(*slot, 0);
    const double open = audio_test::Render(0.1).Level();
    ASSERT_GT(open, 0.05);
    SampleSlot_SetOcclusion(*slot, 1.0f);
    audio_test::Render(0.02);
    EXPECT_LT(audio_test::Render(0.1).Level(), 1e-4);
    SampleSlot_SetOcclusion(*slot, 0.5f);
    audio_test::Render(0.02);
    EXPECT_NEAR(audio_test::Render(0.1).Level(), open, 0.05 * open) << "a tone has little high band to lose";
}

TEST_F(SoundDriverTest, PositionsReachTheLayerOnlyWhenTheyChangeAndAreFinite) {
    ASSERT_TRUE(SoundEng_StartUp(kSpeakersStereo));
    SampleSlot* slot = SampleSlot_Acquire(0);
    SampleSlot_SetImage(*slot, Tone(440, 1.0));
    SampleSlot_Set3D(*slot, {1, 2, 3}, {0, 0, 0}, 0.02f);
    const std::uint64_t before = audio::CallCount();
    SampleSlot_Set3D(*slot, {1, 2, 3}, {0, 0, 0}, 0.02f);
    SampleSlot_Set3D(*slot, {NAN, 2, 3}, {0, 0, 0}, 0.02f);
    SampleSlot_Set3D(*slot, {1, INFINITY, 3}, {0, 0, 0}, 0.02f);
    EXPECT_EQ(audio::CallCount(), before);
    EXPECT_EQ(slot->position, (std::array<float, 3>{1, 2, 3}));
    slot->dopplerFactor = 2.0f;
    SampleSlot_Set3D(*slot, {1, 2, 3}, {0.5f, 0, 0}, 0.0f);
    EXPECT_EQ(slot->movement, (std::array<float, 3>{0, 0, 0})) << "no frame time: velocity unchanged";
    SampleSlot_Set3D(*slot, {1.5f, 2, 3}, {0.5f, 0, 0}, 0.02f);
    EXPECT_EQ(slot->movement, (std::array<float, 3>{0.5f, 0, 0}));
}

TEST_F(SoundDriverTest, ReopeningTheDriversRebindsEveryImageAndShutdownWaitsForBusySlots) {
    ASSERT_TRUE(SoundEng_StartUp(kSpeakersStereo));
    SampleSlot* slot = SampleSlot_Acquire(0);
    SampleSlot_SetImage(*slot, Tone(440, 2.0));
    ASSERT_EQ(SoundEng_InitDrivers(kSpeakersStereo), 0);
    const SoundEngState& s = GetSoundEngState();
    EXPECT_EQ(s.slotCount, 48u);
    EXPECT_EQ(s.slots.size(), 48u) << "the old slots are kept, none added";
    EXPECT_TRUE(slot->busy);
    EXPECT_NE(slot->sample, nullptr);
    EXPECT_GT(audio::SampleLength(slot->sample), 0u) << "the image is bound to the new handle";
    SampleSlot_Start(*slot, 0);
    EXPECT_GT(audio_test::Render(0.05).Level(), 0.05);

    const auto wav = audio_test::ToneWav(440, 1.0);
    int closed = 0;
    audio::SetFileFunctions({
        [](const std::string&) -> std::intptr_t { return 1; },
        [&wav, at = std::size_t(0)](std::intptr_t, void* buffer, std::size_t count) mutable {
            const std::size_t n = std::min(count, wav.size() - at);
            std::memcpy(buffer, wav.data() + at, n);
            at += n;
            return n;
        },
        [](std::intptr_t, std::int64_t offset, int whence) -> std::int64_t { return whence == 0 ? offset : -1; },
        [&closed](std::intptr_t) { ++closed; },
    });
    audio::Stream* stream = audio::OpenStream(GetSoundEngState().primary, "1.wav");
    ASSERT_NE(stream, nullptr);
    audio::StartStream(stream);
    SoundEng_ShutDown();
    EXPECT_TRUE(audio::HasOutput()) << "a busy slot keeps the sound running";
    EXPECT_EQ(closed, 1) << "but the streams end before the packs close";
    EXPECT_EQ(audio::StreamStatus(stream), 0) << "the old handle is closed";
    audio::CloseStream(stream);
    audio::SetFileFunctions({});
    SampleSlot_Release(slot);
    SoundEng_ShutDown();
    EXPECT_FALSE(audio::HasOutput());
    EXPECT_EQ(GetSoundEngState().primary, nullptr);
}

// The shell's order: the game's release, then the tree, whose sounds let go of their slots and whose
// engine closes the drivers, then the release of the drivers' stage. A slot stays playable across the
// game's release; the drivers' release gives the state of a new process, the user's levels full.
TEST_F(SoundDriverTest, TheGamesReleaseLeavesTheDriversAndTheirReleaseComesAfterTheShutdown) {
    ASSERT_TRUE(SoundEng_StartUp(kSpeakersStereo));
    GetSoundEngState().userLevels.fill(0.25f);
    audio::Driver* const primary = GetSoundEngState().primary;
    SampleSlot* slot = SampleSlot_Acquire(0);
    ASSERT_NE(slot, nullptr);
    int told = 0;
    SoundEng_DriverCloseHooks().Add([&told] { ++told; });

    ReleaseGameSingletons();
    EXPECT_EQ(GetSoundEngState().primary, primary);
    EXPECT_EQ(GetSoundEngState().slotCount, 48u);
    SampleSlot_SetImage(*slot, Tone(440, 2.0));
    SampleSlot_Start(*slot, 0);
    EXPECT_GT(audio_test::Render(0.05).Level(), 0.05) << "the borrowed slot plays on";
    SampleSlot_Release(slot);
    SoundEng_ShutDown();
    EXPECT_EQ(told, 1) << "the hooks are still there when the drivers close";
    EXPECT_EQ(GetSoundEngState().primary, nullptr);
    EXPECT_FALSE(audio::HasOutput());

    ReleaseGameDriverSingletons();
    const SoundEngState& fresh = GetSoundEngState();
    EXPECT_TRUE(fresh.slots.empty());
    for (const float level : fresh.userLevels) EXPECT_EQ(level, 1.0f);
    SoundEng_DriverCloseHooks().Run();
    EXPECT_EQ(told, 1) << "the hooks went with the drivers";
}

TEST(SoundDriverWithoutDeviceTest, EverythingIsSilentAndAcquiresNothing) {
    SoundEng_Reset();
    EXPECT_EQ(SampleSlot_Acquire(0), nullptr);
    SampleSlot_Release(nullptr);
    SampleSlot slot;
    SampleSlot_SetOcclusion(slot, 1.0f);
    SampleSlot_SetPitch(slot, 3);
    SampleSlot_Set3D(slot, {1, 2, 3}, {0, 0, 0}, 0.1f);
    SampleSlot_Start(slot, 10);
    SoundEng_ShutDown();
}

}  // namespace
