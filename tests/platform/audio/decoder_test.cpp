/*
 * Checks sound decoding on tones and ramps made in the test itself, so no sample files are needed.
 * The codecs lose data, so their results are judged by length, frequency and level within
 * tolerances instead of sample by sample. Damaged input must give either nothing or a WAVE image
 * that can be parsed. The streaming decoder is fed by callbacks over a buffer in memory and must
 * land on exact frames.
 */
#include "platform/audio/decoder.h"

#include <cstring>

#include "platform/audio/audio_fixture.h"
#include "platform/audio/encoder.h"
#include "platform/audio/wav.h"
#include "support/mutation.h"

namespace platform::audio {
namespace {

using audio_test::kRate;

/// The level and frequency of a decoded WAVE image, measured like rendered output.
audio_test::Capture Measure(const std::vector<std::uint8_t>& wav, int& channels, std::size_t& frames) {
    const auto info = ParseWav(wav);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a failed
    // parse leaves channels and frames as they were.
    EXPECT_TRUE(info.has_value());
    audio_test::Capture c;
    if (!info) return c;
    channels = info->channels;
    frames = info->data.size() / std::size_t(2 * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto* s = reinterpret_cast<const std::int16_t*>(info->data.data()) + i * std::size_t(channels);
        c.frames.push_back(s[0] / 32768.0f);
        // With one channel this is sample 0 again, so mono fills both sides of the capture; with
        // two it is the right sample.
        c.frames.push_back(s[channels - 1] / 32768.0f);
    }
    return c;
}

TEST(DecoderTest, Mp3AndAdpcmDecodeToTheRightLengthAndTone) {
    const struct {
        Encoding encoding;
        FileType type;
        int channels;
        std::size_t slack;  // frames the codec may add or drop at the ends
    } cases[] = {{Encoding::Mp3, FileType::Mp3, 2, 1152 * 2},
                 {Encoding::Mp3, FileType::Mp3, 1, 1152 * 2},
                 {Encoding::AdpcmWave, FileType::Adpcm, 1, 2048}};
    for (const auto& c : cases) {
        const auto pcm = audio_test::Tone(440, 1.5, c.channels);
        const auto file = EncodeSound(pcm, c.channels, kRate, c.encoding);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(DetectFileType(file), c.type);
        const auto wav = DecodeToWav(file);
        EXPECT_EQ(DetectFileType(wav), FileType::Pcm);
        int channels = 0;
        std::size_t frames = 0;
        const auto heard = Measure(wav, channels, frames);
        EXPECT_EQ(channels, c.channels);
        EXPECT_NEAR(double(frames), 1.5 * kRate, double(c.slack)) << int(c.type);
        // Skips 4096 frames at both ends, where what the codec adds or drops would disturb the
        // measures. About 57958 of 66150 frames remain, so one crossing more or less shifts the
        // result by about 0.76 Hz, well within 3.
        EXPECT_NEAR(heard.Frequency(4096, frames - 4096), 440, 3);
        // The RMS of a sine is its amplitude over the root of 2, here about 0.354.
        EXPECT_NEAR(heard.Rms(0, 4096, frames - 4096), 0.5 / std::sqrt(2.0), 0.03);
    }
}

TEST(DecoderTest, FileTypesAreToldByContent) {
    EXPECT_EQ(DetectFileType(audio_test::ToneWav(440, 0.01)), FileType::Pcm);
    const std::vector<std::uint8_t> id3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(DetectFileType(id3), FileType::Mp3);
    // RIFF without the WAVE mark behind it is not enough.
    const std::vector<std::uint8_t> junk = {'R', 'I', 'F', 'F', 0, 0};
    EXPECT_EQ(DetectFileType(junk), FileType::Unknown);
    EXPECT_EQ(DetectFileType({}), FileType::Unknown);
    EXPECT_TRUE(DecodeToWav(junk).empty());
}

TEST(DecoderTest, DamagedFilesDecodeAsFarAsTheyGoOrAreRefused) {
    const auto pcm = audio_test::Tone(440, 0.3, 1);
    for (const Encoding encoding : {Encoding::Mp3, Encoding::AdpcmWave}) {
        const auto file = EncodeSound(pcm, 1, kRate, encoding);
        auto decode = [](std::span<const std::uint8_t> bytes) {
            const auto wav = DecodeToWav(bytes);
            if (!wav.empty()) {
                EXPECT_TRUE(ParseWav(wav).has_value());
            }
        };
        const auto mutated = RunMutations(file, 41, 300, decode);
        EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
        // Every prefix is too slow for a test; every 97th byte cuts it at many places.
        std::vector<std::uint8_t> cut;
        // Starts with 0 bytes, so empty input is covered too.
        for (std::size_t n = 0; n < file.size(); n += 97) {
            cut.assign(file.begin(), file.begin() + std::ptrdiff_t(n));
            decode(cut);
        }
        const auto half = DecodeToWav(std::span(file).first(file.size() / 2));
        ASSERT_FALSE(half.empty()) << "half a file plays as far as it goes";
        // Mono 16-bit data has 2 bytes per frame; half of 0.3 s is 0.15 s or 6615 frames, with
        // 1323 allowed either way.
        EXPECT_NEAR(double(ParseWav(half)->data.size()) / 2, 0.15 * kRate, 0.03 * kRate);
    }
}

}  // namespace
}  // namespace platform::audio

namespace platform::audio {
namespace {

TEST(PcmDecoderTest, SeeksToExactFramesAlsoAfterTheEnd) {
    // A ramp: every frame tells its own index.
    std::vector<std::int16_t> ramp(20000);
    // 20000 frames stay below the int16 limit of 32767, so no two frames share a value.
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = std::int16_t(i);
    for (const bool asMp3 : {false}) {
        const auto file = asMp3 ? EncodeSound(ramp, 1, kRate, Encoding::Mp3) : WritePcmWav(ramp, 1, kRate);
        std::size_t at = 0;
        // The callbacks refer to file and at, which are declared earlier and so outlive the
        // decoder.
        auto decoder = PcmDecoder::Open(
            [&](void* buffer, std::size_t count) {
                const std::size_t n = std::min(count, file.size() - at);
                std::memcpy(buffer, file.data() + at, n);
                at += n;
                return n;
            },
            [&](std::int64_t offset, int whence) -> std::int64_t {
                // whence follows the C convention: 0 from the start, 1 from the current position,
                // 2 from the end.
                const std::int64_t base = whence == 1 ? std::int64_t(at) : whence == 2 ? std::int64_t(file.size()) : 0;
                at = std::size_t(base + offset);
                return std::int64_t(at);
            },
            [&] { return std::int64_t(file.size()); });
        ASSERT_NE(decoder, nullptr);
        std::vector<std::int16_t> out(30000);
        EXPECT_EQ(decoder->ReadFrames(out), ramp.size());
        EXPECT_EQ(decoder->ReadFrames(out), 0u);
        // The decoder has just run dry, so the first seek must also end that state. From frame
        // 19999 only min(10, 20000 - 19999) = 1 frame is left.
        for (const std::uint64_t frame : {0u, 1u, 12345u, 19999u}) {
            ASSERT_TRUE(decoder->SeekToFrame(frame));
            ASSERT_EQ(decoder->ReadFrames(std::span(out).first(10)), std::min<std::size_t>(10, ramp.size() - frame));
            EXPECT_EQ(out[0], std::int16_t(frame)) << frame;
        }
    }
}

}  // namespace
}  // namespace platform::audio
