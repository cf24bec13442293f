/*
 * Drives single samples through binding, starting, stopping, looping, positioning and filtering,
 * and checks both the reported state and the sound that Render returns. Most tests take a sample
 * from Loaded, whose image stays in the fixture because playback reads it later. Playback moves on
 * as output is rendered, except after a lost device, when the clock carries it. A parameter change
 * is followed by a short discarded render before the next measurement where a transition could
 * blur it.
 */
#include "platform/audio/sample.h"

#include <cstring>
#include <thread>

#include "platform/audio/audio_fixture.h"
#include "platform/audio/memory.h"
#include "platform/audio/output.h"
#include "platform/audio/wav.h"
#include "support/mutation.h"

namespace platform::audio {
namespace {

using audio_test::kRate;
using audio_test::Render;

class SampleTest : public audio_test::LoopbackTest {
protected:
    void SetUp() override {
        // The base set-up comes first because OpenDriver gives null while there is no output. If
        // the assertion below fails, the test body is skipped, so tests may use the driver
        // unchecked.
        LoopbackTest::SetUp();
        driver = OpenDriver(44100, 16, kSpeakersStereo);
        ASSERT_NE(driver, nullptr);
        sample = AllocateSample(driver);
    }
    /// A sample bound to an image that the fixture keeps alive.
    Sample* Loaded(std::vector<std::uint8_t> image) {
        // Later calls may reallocate the outer vector, but moving an inner vector keeps its heap
        // buffer, so the pointers already given to samples stay valid. Changing or erasing an
        // image here while its sample is bound would break that.
        images.push_back(std::move(image));
        Sample* s = AllocateSample(driver);
        EXPECT_TRUE(SetSampleFile(s, images.back().data(), images.back().size()));
        return s;
    }

    Driver* driver = nullptr;
    Sample* sample = nullptr;
    std::vector<std::vector<std::uint8_t>> images;
};

TEST_F(SampleTest, StatusSeparatesStoppedFromDoneAndResumeStartsAFreshSample) {
    Sample* s = Loaded(audio_test::ToneWav(440, 0.2));
    EXPECT_EQ(SampleStatus(s), kStatusStopped);  // bound, never started: not done
    ResumeSample(s);
    EXPECT_EQ(SampleStatus(s), kStatusPlaying);
    EXPECT_GT(Render(0.05).Level(), 0.1);
    StopSample(s);
    EXPECT_EQ(SampleStatus(s), kStatusStopped);
    const std::uint32_t stoppedAt = SamplePosition(s);
    // At 44100 frames a second, 0.05 s is 2205 frames or 4410 bytes. The tolerance of 2048 bytes
    // allows for 1024 frames of difference.
    EXPECT_NEAR(double(stoppedAt), 0.05 * kRate * 2, 2 * 1024);  // 16-bit mono: 2 bytes a frame
    EXPECT_LT(Render(0.05).Level(), 1e-4);
    EXPECT_EQ(SamplePosition(s), stoppedAt);
    ResumeSample(s);
    // The stop left about 0.15 s of the 0.2 s tone, so rendering 0.2 s runs past its end.
    Render(0.2);
    EXPECT_EQ(SampleStatus(s), kStatusDone);
    EXPECT_EQ(SampleStatus(sample), kStatusFree);  // no file
}

TEST_F(SampleTest, LoopCountPlaysThatManyPassesAndReadsAsPassesLeft) {
    const struct {
        int loops;
        double heardSeconds;  // of 1.0 s rendered, tone of 0.1 s
    } cases[] = {{1, 0.1}, {3, 0.3}, {0, 1.0}};
    for (const auto& c : cases) {
        Sample* s = Loaded(audio_test::ToneWav(440, 0.1));
        SetSampleLoopCount(s, c.loops);
        StartSample(s);
        if (c.loops == 3) {
            // The first pass ends at 0.1 s, so 0.15 s lies within the second. The count includes
            // the pass being played: the second and the third make 2.
            Render(0.15);
            EXPECT_EQ(SampleLoopCount(s), 2) << "in the second of three passes";
            ServiceOutput();
        }
        audio_test::Capture heard;
        for (int i = 0; i < 100; ++i) {  // 10 ms at a time, with the service between, as frames do
            const auto part = Render(0.01);
            heard.frames.insert(heard.frames.end(), part.frames.begin(), part.frames.end());
            ServiceOutput();
        }
        // The three-pass case has already rendered 0.15 s, so 0.15 s of sound remains: loud up to
        // 0.14 s and quiet from 0.16 s, with 10 ms of slack on either side.
        const double offset = c.loops == 3 ? 0.15 : 0.0;
        const auto loud = std::size_t((c.heardSeconds - offset - 0.01) * kRate);
        const auto quiet = std::size_t((c.heardSeconds - offset + 0.01) * kRate);
        EXPECT_GT(heard.Level(0, loud), 0.1) << c.loops;
        // For the endless case the quiet part would start at 1.01 s, past the 1.0 s captured, so
        // this check rests on Level reading an empty range as silence.
        EXPECT_LT(heard.Level(quiet), 1e-4) << c.loops;
        EXPECT_EQ(SampleStatus(s), c.loops == 0 ? kStatusPlaying : kStatusDone) << c.loops;
        // Ending also turns the endless sample, which is still playing, into a done one.
        EndSample(s);
        EXPECT_EQ(SampleStatus(s), kStatusDone);
    }
}

TEST_F(SampleTest, PositionsAreBytesOfDataAndPlayFromThere) {
    // Stereo 16-bit: 4 bytes a frame. First half silent, second half a tone.
    auto pcm = audio_test::Tone(440, 0.2, 2);
    std::fill(pcm.begin(), pcm.begin() + std::ptrdiff_t(pcm.size() / 2), 0);
    Sample* s = Loaded(WritePcmWav(pcm, 2, kRate));
    // The vector counts single 16-bit values over both channels, so its size times 2 is the length
    // in bytes.
    EXPECT_EQ(SampleLength(s), pcm.size() * 2);
    // 4 * 4410 + 3 is 17643, which is 3 bytes into a frame, so the position reads back as 17640.
    SetSamplePosition(s, 4 * 4410 + 3);  // not on a frame: aligned down
    EXPECT_EQ(SamplePosition(s), 4u * 4410);
    SetSamplePosition(s, SampleLength(s) / 2);
    ResumeSample(s);
    EXPECT_GT(Render(0.05).Level(), 0.1) << "resumed in the tone";
    // The sample is still playing here. Wrapping to the start lands it in the silent first half,
    // so silence proves the jump.
    SetSamplePosition(s, 1u << 30);  // beyond the data: back at the start
    EXPECT_LT(Render(0.05).Level(), 1e-4);
}

TEST_F(SampleTest, PitchIsARateInHertz) {
    Sample* s = Loaded(audio_test::ToneWav(441, 0.5));
    EXPECT_EQ(SamplePlaybackRate(s), kRate);
    // Doubling the rate doubles the frequency from 441 to 882 Hz and halves the duration to 0.25
    // s, which still covers the 0.2 s rendered.
    SetSamplePlaybackRate(s, 2 * kRate);
    StartSample(s);
    EXPECT_NEAR(Render(0.2).Frequency(), 882, 20);
}

TEST_F(SampleTest, PanAndListenerTurnMoveTheSoundBetweenChannels) {
    Sample* flat = Loaded(audio_test::ToneWav(440, 1.0));
    SetSampleVolumePan(flat, 1.0f, 0.0f);
    StartSample(flat);
    auto left = Render(0.1);
    EXPECT_GT(left.Rms(0), 4 * left.Rms(1)) << "panned left";
    EndSample(flat);

    // A source 10 units to the right of a listener facing +z; after the listener turns round it is
    // on the left (the positions arrive relative to the listener).
    Sample* s = Loaded(audio_test::ToneWav(440, 1.0, 2));  // stereo, downmixed when positioned
    SetSample3DDistances(s, 1.0f, 100.0f);
    SetSample3DPosition(s, 10.0f, 0.0f, 0.0f);
    StartSample(s);
    auto facing = Render(0.1);
    EXPECT_GT(facing.Rms(1), 2 * facing.Rms(0));
    SetSample3DPosition(s, -10.0f, 0.0f, 0.0f);
    // These 20 ms are thrown away so that any transition from the old position stays out of the
    // measured window.
    Render(0.02);
    auto turned = Render(0.1);
    EXPECT_GT(turned.Rms(0), 2 * turned.Rms(1));
    // In front (+z) and behind are balanced.
    SetSample3DPosition(s, 0.0f, 0.0f, 10.0f);
    Render(0.02);
    auto ahead = Render(0.1);
    EXPECT_NEAR(ahead.Rms(0) / ahead.Rms(1), 1.0, 0.05);
}

TEST_F(SampleTest, LevelFallsOffAsMinimumOverDistanceAndIsSilentBeyondMaximum) {
    Sample* s = Loaded(audio_test::ToneWav(440, 2.0));
    SetSample3DDistances(s, 2.0f, 40.0f);
    SetSample3DPosition(s, 0.0f, 0.0f, 1.0f);
    StartSample(s);
    Render(0.02);
    // Distance 1 lies inside the minimum of 2, where the level is not reduced, so this is the
    // reference for the ratios below. The tone of 2 s outlasts the 0.84 s that the test renders in
    // all.
    const double full = Render(0.1).Level();
    ASSERT_GT(full, 0.05);
    const struct {
        float distance;
        double expected;  // min / d, 1 inside min, 0 beyond max
    } cases[] = {{1.5f, 1.0}, {4.0f, 0.5}, {8.0f, 0.25}, {32.0f, 2.0 / 32.0}, {41.0f, 0.0}, {400.0f, 0.0}};
    for (const auto& c : cases) {
        SetSample3DPosition(s, 0.0f, 0.0f, c.distance);
        Render(0.02);
        const double level = Render(0.1).Level() / full;
        if (c.expected == 0.0) {
            EXPECT_LT(level, 1e-4) << c.distance;
        } else {
            // The fixed 0.002 keeps the tolerance usable at small levels: at distance 32 the
            // expected ratio is 2 / 32 = 0.0625, and 3 percent of that alone would be under 0.002.
            EXPECT_NEAR(level, c.expected, 0.03 * c.expected + 0.002) << c.distance;
        }
    }
}

TEST_F(SampleTest, ObstructionAndOcclusionDampTheHighBand) {
    auto noise = audio_test::Noise(2.0);
    Sample* s = Loaded(WritePcmWav(noise, 1, kRate));
    SetSample3DPosition(s, 0.0f, 0.0f, 1.0f);
    StartSample(s);
    Render(0.02);
    const auto clear = Render(0.2);
    SetSampleOcclusion(s, 0.9f);
    Render(0.02);
    const auto occluded = Render(0.2);
    // Dividing by the level compares the balance of the bands, so a sound that merely became
    // quieter overall would not pass.
    EXPECT_LT(occluded.HighBand() / occluded.Level(), 0.7 * clear.HighBand() / clear.Level());
    // Occlusion is cleared first so that the next measurement shows obstruction alone.
    SetSampleOcclusion(s, 0.0f);
    SetSampleObstruction(s, 0.9f);
    Render(0.02);
    const auto obstructed = Render(0.2);
    EXPECT_LT(obstructed.HighBand(), 0.7 * clear.HighBand());
}

TEST_F(SampleTest, OnlyChangedParametersReachOpenAl) {
    Sample* s = Loaded(audio_test::ToneWav(440, 1.0));
    SetSampleVolumePan(s, 0.5f, 0.5f);
    SetSample3DPosition(s, 1, 2, 3);
    SetSampleOcclusion(s, 0.3f);
    SetSampleReverbLevels(s, 1.0f, 0.2f);
    SetSamplePlaybackRate(s, 22050);
    // The count is taken after each parameter has been set once, so the loop repeats values
    // already in force and must add no calls. Afterwards only the volume differs, with the same
    // pan, and costs exactly one.
    const std::uint64_t before = CallCount();
    for (int i = 0; i < 10; ++i) {
        SetSampleVolumePan(s, 0.5f, 0.5f);
        SetSample3DPosition(s, 1, 2, 3);
        SetSampleOcclusion(s, 0.3f);
        SetSampleReverbLevels(s, 1.0f, 0.2f);
        SetSamplePlaybackRate(s, 22050);
    }
    EXPECT_EQ(CallCount(), before);
    SetSampleVolumePan(s, 0.6f, 0.5f);
    EXPECT_EQ(CallCount(), before + 1);
}

TEST_F(SampleTest, AWholeImageInABlockNeedsNoSizeAndIsReadOnlyWithinIt) {
    const auto wav = audio_test::ToneWav(440, 0.1);
    void* block = AllocateBlock(wav.size());
    std::memcpy(block, wav.data(), wav.size());
    EXPECT_TRUE(SetSampleFile(sample, block, 0));
    // The image has a 44-byte header before its data. A size of 0 makes the block's own size the
    // limit.
    EXPECT_EQ(SampleLength(sample), wav.size() - 44);
    // A header that claims more data than the block holds is cut to the block.
    auto* bytes = static_cast<std::uint8_t*>(block);
    // Bytes 40 to 43 hold the data length, lowest byte first, so this claims 0x7FFFFFFF bytes.
    bytes[40] = bytes[41] = bytes[42] = 0xFF;
    bytes[43] = 0x7F;
    EXPECT_TRUE(SetSampleFile(sample, block, 0));
    EXPECT_EQ(SampleLength(sample), wav.size() - 44);
    // Memory of no block has no size to bound it: refused.
    EXPECT_FALSE(SetSampleFile(sample, wav.data(), 0));
    // A refused image also drops the one bound before: the sample is free, not still on the block.
    EXPECT_EQ(SampleStatus(sample), kStatusFree);
    // The sample is reset before the memory it was bound to is freed.
    InitSample(sample);
    FreeBlock(block);
}

TEST_F(SampleTest, DamagedImagesAreRefusedOrPlayedAsFarAsTheyGo) {
    const auto wav = WritePcmWav(audio_test::Tone(440, 0.05, 2), 2, kRate);
    // Either outcome of binding is accepted; what counts is that no variant ends up among the
    // failures. The position makes the stereo image go through the downmix as well.
    auto play = [&](std::span<const std::uint8_t> bytes) {
        if (SetSampleFile(sample, bytes.data(), bytes.size())) {
            SetSample3DPosition(sample, 1, 0, 1);
            StartSample(sample);
            Render(0.001);
            SampleStatus(sample);
            SamplePosition(sample);
        }
        // The reset runs after a refusal too, because the damaged bytes are only lent to this call
        // and the next variant reuses the same sample.
        InitSample(sample);
    };
    const auto truncated = RunTruncations(wav, play);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
    const auto mutated = RunMutations(wav, 23, 400, play);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
}

TEST_F(SampleTest, AVanishedDeviceGoesOnSilentlyByTheClockAndComesBack) {
    Sample* s = Loaded(audio_test::ToneWav(440, 0.3));
    Sample* endless = Loaded(audio_test::ToneWav(220, 0.3));
    SetSampleLoopCount(endless, 0);
    StartSample(s);
    StartSample(endless);
    SimulateDisconnect();
    // The loss shows after this service call: HasOutput turns false, while the samples keep their
    // playing state.
    ServiceOutput();
    EXPECT_FALSE(HasOutput());
    EXPECT_EQ(SampleStatus(s), kStatusPlaying);
    SetSampleVolumePan(s, 0.7f, 0.5f);  // calls go on, silently
    // Nothing is rendered or serviced during this wait, so only elapsed time can end the 0.3 s
    // sound. The endless one has no end to reach and must survive until the device returns.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(SampleStatus(s), kStatusDone) << "a finite sound ends by the clock: nothing waits for it";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ServiceOutput();
    ASSERT_TRUE(HasOutput());
    EXPECT_EQ(ReopenCount(), 1);
    EXPECT_EQ(SampleStatus(endless), kStatusPlaying);
    EXPECT_NEAR(Render(0.1).Frequency(), 220, 15) << "the endless one plays on";
}

// A plain TEST, so no fixture opens an output first; the null driver and the failing render rest
// on that.
TEST(SampleWithoutOutputTest, EveryCallAcceptsNullAndNoOutputGivesNoDriver) {
    EXPECT_FALSE(HasOutput());
    EXPECT_EQ(OpenDriver(44100, 16, kSpeakersStereo), nullptr);
    Sample* none = AllocateSample(nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(SetSampleFile(none, nullptr, 0));
    StartSample(none);
    StopSample(none);
    ResumeSample(none);
    EndSample(none);
    SetSampleLoopCount(none, 3);
    SetSamplePosition(none, 10);
    SetSamplePlaybackRate(none, 100);
    SetSampleVolumePan(none, 1, 0);
    SetSample3DPosition(none, 1, 2, 3);
    SetSample3DDistances(none, 1, 2);
    SetSampleOcclusion(none, 1);
    SetSampleReverbLevels(none, 1, 1);
    SetRoomType(nullptr, 3);
    ReleaseSample(none);
    EXPECT_EQ(SampleStatus(none), 0);
    EXPECT_EQ(SamplePosition(none), 0u);
    EXPECT_EQ(SampleLoopCount(none), 0);
    // The buffer starts at 1.0 to show that a failed render still writes silence instead of
    // leaving old contents.
    std::vector<float> out(64, 1.0f);
    EXPECT_FALSE(RenderOutput(out));
    EXPECT_EQ(out[0], 0.0f);
}

}  // namespace
}  // namespace platform::audio
