/*
 * Runs encoded bytes through SoundImage::Decode and checks the data of the image that results. PCM
 * WAVE input has to come back byte for byte, MP3 and ADPCM input as a PCM WAVE file, and input
 * that is no sound as an image whose data is null.
 */
#include "game/sound/sound_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio/audio_fixture.h"
#include "platform/audio/encoder.h"
#include "platform/audio/memory.h"
#include "platform/audio/wav.h"
#include "support/mutation.h"

namespace {

namespace audio = platform::audio;

// Decode is handed a block of the audio layer, so the bytes are copied first and the caller's
// buffer stays as it was for later comparison.
v3d_CUtilPtr<sound::SoundImage> FromBytes(std::span<const std::uint8_t> bytes) {
    void* block = audio::AllocateBlock(bytes.size());
    if (block != nullptr) std::memcpy(block, bytes.data(), bytes.size());
    return sound::SoundImage::Decode(block, bytes.size(), v3d_CUtilStr("s"));
}

TEST(SoundImageTest, PcmIsKeptAsItIsAndAdpcmAndMp3BecomePcm) {
    const auto pcm = audio_test::Tone(440, 0.5);
    const auto wav = audio::WritePcmWav(pcm, 1, audio_test::kRate);
    const auto kept = FromBytes(wav);
    ASSERT_NE(kept->GetData(), nullptr);
    EXPECT_EQ(kept->GetSize(), wav.size());
    EXPECT_EQ(std::memcmp(kept->GetData(), wav.data(), wav.size()), 0);
    for (const auto encoding : {audio::Encoding::Mp3, audio::Encoding::AdpcmWave}) {
        const auto decoded = FromBytes(audio::EncodeSound(pcm, 1, audio_test::kRate, encoding));
        ASSERT_NE(decoded->GetData(), nullptr);
        const auto info = audio::ParseWav({static_cast<const std::uint8_t*>(decoded->GetData()), decoded->GetSize()});
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->formatTag, 1);
        // The data size is in bytes and a 16-bit mono sample takes two, hence the halving.
        // Encoding may pad the sound, so the length only has to come within 2304 samples.
        EXPECT_NEAR(double(info->data.size() / 2), double(pcm.size()), 2304);
        EXPECT_EQ(audio::BytesInBlock(decoded->GetData()), decoded->GetSize()) << "a block of the layer's own";
    }
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(FromBytes(text)->GetData(), nullptr) << "no sound: no data";
    EXPECT_EQ(sound::SoundImage::Decode(nullptr, 0, v3d_CUtilStr("none"))->GetData(), nullptr);
}

TEST(SoundImageTest, DamagedFilesGiveAnImageWithOrWithoutData) {
    const auto mp3 = audio::EncodeSound(audio_test::Tone(440, 0.2), 1, audio_test::kRate, audio::Encoding::Mp3);
    // The image is dropped unread, so null and non-null data both pass here.
    const auto report = RunMutations(mp3, 3, 200, [](std::span<const std::uint8_t> bytes) { FromBytes(bytes); });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

}  // namespace
