/*
 * Plays sample and stream wrappers into a loopback output and judges them by the level of what
 * Render returns, together with the state and position they report. The fixture opens the output
 * before it starts the engine, because the wrappers need the engine's driver. Samples play a
 * decoded image, while streams read through file functions that a test installs, partly on another
 * thread. The engine's lists of wrappers are shared state that wrappers enter when made and leave
 * when destroyed.
 */
#include "game/sound/miles_sound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

#include "game/sound/sound_driver.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/memory.h"
#include "platform/audio/output.h"
#include "platform/audio/stream.h"

namespace {

namespace audio = platform::audio;
using audio_test::kRate;
using audio_test::Render;

class MilesSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
        ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    }
    void TearDown() override {
        // The engine goes first, so the file functions are not taken away while it may still be
        // streaming through them.
        sound::SoundEng_Reset();
        audio::SetFileFunctions({});
    }

    // Decode gets a block from the audio layer's allocator and not the vector's own memory, so the
    // caller may pass a temporary.
    static v3d_CUtilPtr<sound::SoundImage> Image(const std::vector<std::uint8_t>& wav) {
        void* block = audio::AllocateBlock(wav.size());
        std::memcpy(block, wav.data(), wav.size());
        return sound::SoundImage::Decode(block, wav.size(), v3d_CUtilStr("s.wav"));
    }
};

TEST_F(MilesSoundTest, ASamplePlaysItsImageFromTheStartOrAPosition) {
    // Silent first half, a tone in the second.
    auto pcm = audio_test::Tone(440, 0.4);
    // The tone lasts 0.4 s, so the first 0.2 s are silent and the 0.1 s rendered below stays
    // inside them.
    std::fill(pcm.begin(), pcm.begin() + std::ptrdiff_t(pcm.size() / 2), 0);
    sound::MilesSoundPtr sound = sound::MilesSample_Create(Image(audio::WritePcmWav(pcm, 1, kRate)));
    ASSERT_NE(sound, nullptr);
    // The value before any SetVolume call has given one.
    EXPECT_EQ(sound->GetSubwoofer(), -1.0f);
    sound->Start(0);
    EXPECT_LT(Render(0.1).Level(), 1e-4) << "from the start: the silent half";
    sound->Start(std::uint32_t(pcm.size()));  // bytes: the middle of 16-bit data
    EXPECT_GT(Render(0.1).Level(), 0.1);
    EXPECT_TRUE(sound->IsPlaying());
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying()) << "stopped: not done, but not playing either";
    const std::uint32_t at = sound->GetPosition();
    sound->Resume();
    // Playback stood at about 0.3 s of 0.4 s, so 0.02 s more is still within the tone. Silence
    // here would mean it had restarted from the beginning.
    EXPECT_GT(Render(0.02).Level(), 0.1);
    EXPECT_GT(sound->GetPosition(), at);
    sound->End();
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(MilesSoundTest, VolumeAndSubwooferAndLoopsAreTheWrappersOwn) {
    sound::MilesSoundPtr sound = sound::MilesSample_Create(Image(audio_test::ToneWav(440, 0.1)));
    // A loop count of 0 repeats without end. The renders below are longer than the 0.1 s tone and
    // would otherwise run into silence.
    sound->SetLoopCount(0);
    sound->Start(0);
    const double full = Render(0.2).Level();
    sound->SetVolume(0.5f, 0.3f);
    EXPECT_EQ(sound->GetSubwoofer(), 0.3f);
    EXPECT_EQ(sound->GetVolume(), 0.5f);
    // This output is thrown away so that the volume change has settled before the level is
    // measured.
    Render(0.02);
    // Comparing with the earlier level makes the check independent of how loud the output is as a
    // whole.
    EXPECT_NEAR(Render(0.2).Level() / full, 0.5, 0.03);
    EXPECT_EQ(sound->GetLoopCount(), 0);
    sound->SetReverb(1.0f, 0.5f);
}

TEST_F(MilesSoundTest, WrappersAreRegisteredWhileTheyLiveAndNothingIsMadeWithoutADriver) {
    sound::SoundEngState& s = sound::GetSoundEngState();
    // A wrapper without an image is still made and registered, as long as there is a driver.
    sound::MilesSoundPtr a = sound::MilesSample_Create(nullptr);
    sound::MilesSoundPtr b = sound::MilesStream_Create("none.mp3");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr) << "a stream that does not open is still a wrapper, silent";
    EXPECT_EQ(s.wrappers, (std::vector<sound::MilesBasicSound*>{a.get(), b.get()}));
    // Listed by hand, so that destroying it has to remove it from both lists. An entry left behind
    // would be a dangling pointer.
    s.pausedWrappers.push_back(a.get());
    a.reset();
    EXPECT_EQ(s.wrappers, (std::vector<sound::MilesBasicSound*>{b.get()}));
    EXPECT_TRUE(s.pausedWrappers.empty());
    b->Start(0);
    EXPECT_FALSE(b->IsPlaying());
    b.reset();
    EXPECT_TRUE(s.wrappers.empty());
    sound::SoundEng_Reset();
    EXPECT_EQ(sound::MilesSample_Create(nullptr), nullptr);
    EXPECT_EQ(sound::MilesStream_Create("1.wav"), nullptr);
}

TEST_F(MilesSoundTest, AStreamPausesForStopEndAndPauseAndGoesOnWhereItWas) {
    // The streaming thread may still read after the body ends: the file functions own what they read.
    const auto wav = std::make_shared<const decltype(audio_test::ToneWav(440, 2.0))>(audio_test::ToneWav(440, 2.0));
    auto offset = std::make_shared<std::int64_t>(0);
    audio::SetFileFunctions({
        [](const std::string& name) -> std::intptr_t { return name == "7.wav" ? 1 : 0; },
        [wav, offset](std::intptr_t, void* buffer, std::size_t count) {
            // The count is cut to what is left, so a read at the end returns 0 and copies nothing.
            const std::size_t n = std::min(count, wav->size() - std::size_t(*offset));
            std::memcpy(buffer, wav->data() + *offset, n);
            *offset += std::int64_t(n);
            return n;
        },
        [wav, offset](std::intptr_t, std::int64_t by, int whence) -> std::int64_t {
            // whence 1 counts from the current offset, 2 from the end and anything else from the
            // start. The clamp after it keeps the offset within the file, so the subtraction in
            // the read function cannot wrap.
            const std::int64_t base = whence == 1 ? *offset : whence == 2 ? std::int64_t(wav->size()) : 0;
            *offset = std::clamp<std::int64_t>(base + by, 0, std::int64_t(wav->size()));
            return *offset;
        },
        [](std::intptr_t) {},
    });
    sound::MilesSoundPtr stream = sound::MilesStream_Create("7.wav");
    ASSERT_NE(stream, nullptr);
    stream->Start(0);
    // Loopback rendering does not wait for real time, so the streaming thread is given a moment to
    // fill its buffers.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GT(Render(0.1).Level(), 0.1);
    EXPECT_TRUE(stream->IsPlaying());
    // For a stream the three ways to halt must act alike: silent at once, not playing, and able to
    // resume from the same place.
    for (void (sound::MilesBasicSound::*halt)() :
         {&sound::MilesBasicSound::Stop, &sound::MilesBasicSound::End, &sound::MilesBasicSound::Pause}) {
        (stream.get()->*halt)();
        EXPECT_FALSE(stream->IsPlaying());
        EXPECT_LT(Render(0.02).Level(), 1e-4);
        const std::uint32_t at = stream->GetPosition();
        stream->Resume();
        EXPECT_GT(Render(0.05).Level(), 0.1);
        EXPECT_GT(stream->GetPosition(), at);
    }
    stream->SetVolume(0.5f, 0);
    EXPECT_EQ(stream->GetVolume(), 0.5f);
}

}  // namespace
