/*
 * Sends a synthesized second of tone and hiss through the lip track and checks the visemes frame
 * by frame and the bytes written for them.
 */
#include "lip_track.h"

#include <gtest/gtest.h>

#include "sound_synth.h"

namespace {

TEST(LipTrackTest, QuietFramesCloseTheMouthAndHissingTakesALaterVisemeThanAVowel) {
    // A second: silence, a low voiced tone, silence, a hiss.
    SoundSynth synth(1.0);
    synth.Add(SynthTone{.at = 0.2, .length = 0.3, .hz = 180, .endHz = 180, .level = 0.6});
    synth.Add(SynthNoise{.at = 0.7, .length = 0.3, .cornerHz = 9000, .level = 0.6, .decay = 0, .seed = 3});
    const std::vector<LipFrame> frames = LipTrack_FromVoice(synth.Samples(), kSynthRate);
    // Thirty frames a second put the tone, from 0.2 to 0.5, at frames 6 to 14 and the start of the
    // hiss, at 0.7, at frame 21.
    ASSERT_EQ(frames.size(), 30u);
    for (int k : {0, 1, 2, 4, 5, 16, 17, 18, 19}) EXPECT_EQ(LipTrack_Encode(frames[std::size_t(k)]), 0u) << k;
    const LipFrame vowel = frames[10];
    const LipFrame hiss = frames[25];
    EXPECT_EQ(vowel[0].viseme, 1);
    EXPECT_GT(vowel[0].weight, 40);
    EXPECT_GT(hiss[0].viseme, 6);
    EXPECT_EQ(hiss[1].viseme, 1) << "the jaw opens with every shape";
    EXPECT_EQ(LipTrack_FromVoice(synth.Samples(), kSynthRate).size(), frames.size());
    EXPECT_TRUE(LipTrack_FromVoice({}, kSynthRate).empty());

    const std::vector<std::uint8_t> bytes = LipTrack_Write(frames);
    // Four bytes for each of 30 frames, so frame 25, the hiss, starts at byte 25 * 4 = 100.
    ASSERT_EQ(bytes.size(), 120u);
    const std::uint32_t word = LipTrack_Encode(hiss);
    EXPECT_EQ(bytes[100], word & 0xFF) << "little-endian words";
    EXPECT_EQ(bytes[103], word >> 24);
}

}  // namespace
