/*
 * Judges drivers and samples by the level of the sound rendered through the loopback fixture,
 * where mixing and reverb show. A driver owns the samples allocated on it, so closing one silences
 * them and leaves another driver's playing. A sample's reverb depends on the driver's room type,
 * the master levels and its own levels together. Rendering advances playback, so the order of
 * start, render and end calls decides what a measurement hears.
 */
#include "platform/audio/output.h"

#include "platform/audio/audio_fixture.h"
#include "platform/audio/sample.h"

namespace platform::audio {
namespace {

using OutputTest = audio_test::LoopbackTest;

TEST_F(OutputTest, DriversAreHandlesOnOneContextAndHardwareConfigurationsAreRefused) {
    const struct {
        int speakers;
        bool opens;
    } cases[] = {{kSpeakersStereo, true}, {kSpeakersSystem, true}, {1, true},     {8, true},  {11, true},
                 {0xA0, false},           {0xC0, false},           {0xE0, false}, {0, false}, {12, false}};
    for (const auto& c : cases) {
        // A refused configuration gives a null driver, for which both queries below answer 0. The
        // configurations 8 and 11 open, yet still report 2 channels.
        Driver* d = OpenDriver(44100, 16, c.speakers);
        EXPECT_EQ(d != nullptr, c.opens) << c.speakers;
        EXPECT_EQ(SpeakerConfiguration(d), c.opens ? c.speakers : 0);
        EXPECT_EQ(SpeakerChannels(d), c.opens ? 2 : 0);
    }
    EXPECT_EQ(OpenDriver(44100, 24, kSpeakersStereo), nullptr);
    // Samples of two drivers sound together.
    const auto wav = audio_test::ToneWav(440, 0.5);
    Driver* first = OpenDriver(44100, 16, kSpeakersStereo);
    Driver* second = OpenDriver(44100, 16, kSpeakersSystem);
    Sample* a = AllocateSample(first);
    Sample* b = AllocateSample(second);
    ASSERT_TRUE(SetSampleFile(a, wav.data(), wav.size()));
    ASSERT_TRUE(SetSampleFile(b, wav.data(), wav.size()));
    StartSample(a);
    const double one = audio_test::Render(0.05).Level();
    // Restarting the first sample puts both tones on their first frame together. In phase they add
    // up to twice the level; with an offset between them they could partly cancel.
    EndSample(a);
    StartSample(a);
    StartSample(b);
    EXPECT_NEAR(audio_test::Render(0.05).Level(), 2 * one, 0.1 * one);
    CloseDriver(first);  // its samples go with it; the other plays on
    EXPECT_NEAR(audio_test::Render(0.05).Level(), one, 0.1 * one);
}

TEST_F(OutputTest, RoomTypeAndWetLevelAddTheReverbOfTheSamples) {
    Driver* d = OpenDriver(44100, 16, kSpeakersStereo);
    // A short click, then silence: what follows the click is the reverb's tail.
    auto pcm = audio_test::Tone(1000, 0.02);
    pcm.resize(std::size_t(0.5 * audio_test::kRate), 0);
    const auto wav = WritePcmWav(pcm, 1, audio_test::kRate);
    Sample* s = AllocateSample(d);
    ASSERT_TRUE(SetSampleFile(s, wav.data(), wav.size()));
    auto tail = [&](int room, float wet) {
        SetRoomType(d, room);
        SetSampleReverbLevels(s, 1.0f, wet);
        StartSample(s);
        const auto heard = audio_test::Render(0.5);
        EndSample(s);
        audio_test::Render(0.5);  // let the previous tail die away
        // The window opens at 0.05 s, 0.03 s after the click has ended, so the dry click itself is
        // never measured.
        return heard.Level(std::size_t(0.05 * audio_test::kRate), std::size_t(0.4 * audio_test::kRate));
    };
    EXPECT_LT(tail(0, 0.0f), 1e-4) << "dry: nothing after the click";
    SetMasterReverbLevels(d, 1.0f, 0.0f);
    EXPECT_LT(tail(7, 1.0f), 1e-4) << "the master wet level scales every sample's reverb";
    SetMasterReverbLevels(d, 1.0f, 1.0f);
    const double room = tail(2, 1.0f);  // "room": short
    const double hall = tail(7, 1.0f);  // "concert hall": long
    EXPECT_GT(room, 1e-4);
    EXPECT_GT(hall, room);
    // The last call of tail left room 7 set, and the refused value must not disturb it.
    SetRoomType(d, kRoomTypeCount);
    EXPECT_EQ(RoomType(d), 7) << "out of range: ignored";
}

}  // namespace
}  // namespace platform::audio
