/*
 * Runs the voice slots against the real sound driver on a loopback output, with a small pack file
 * in a temporary directory as the source. The fixture encodes a tone, writes it with a lip track
 * and undecodable bytes into the pack, and installs a finder that turns a name into an offset and
 * size there. The tests open lines by name, then alternate Stream_Service, which moves the slots
 * on, with audio_test::Render, which pulls the mixed sound. A line comes to its end when both have
 * advanced far enough, so loops that wait for an end are bounded.
 */
#include "game/sound/voice_streams.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "game/sound/sound_driver.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/encoder.h"
#include "platform/audio/output.h"
#include "platform/file.h"
#include "platform/temp_dir.h"

namespace {

namespace audio = platform::audio;

/// A voice pack written for the test: its files one after another, each lip track right behind its
/// voice file, as the packs hold them.
class VoiceStreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver choice that is already in the environment.
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
        ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
        sound::GetSoundEngState().masterFadeLevel = 1.0f;
        // Filler, so that the first entry starts at offset 100 and a reader that ignored offsets
        // would get the wrong bytes.
        std::string bytes(100, 'x');
        auto add = [&](const std::string& name, const std::vector<std::uint8_t>& data) {
            // Recorded before the append, while the size of the pack is still the offset of the
            // new entry.
            entries[name] = {std::uint32_t(bytes.size()), std::uint32_t(data.size())};
            bytes.append(data.begin(), data.end());
        };
        voice = audio::EncodeSound(audio_test::Tone(440, 0.3), 1, audio_test::kRate, audio::Encoding::Mp3);
        // The values wrap at index 86 (258 becomes 2), yet all 150 differ, so a shifted copy
        // cannot compare equal.
        for (std::size_t i = 0; i < lip.size(); ++i) lip[i] = std::uint8_t(i * 3);
        add("v/line.mp3", voice);
        add("v/line.lip", std::vector<std::uint8_t>(lip.begin(), lip.end()));
        add("v/bare.mp3", voice);
        // An MP3 frame starts with eleven set bits in a row, which a run of 0x55 never holds.
        add("v/noise.mp3", std::vector<std::uint8_t>(3000, 0x55));
        dir.WriteFile("vox.pak", bytes);
        ASSERT_FALSE(pack.Open(dir.Path("vox.pak"), platform::OpenMode::Read));
        sound::Stream_SetVoiceFinder(
            [this](std::string_view name, const platform::File* inPack) -> std::optional<sound::VoiceEntry> {
                const auto found = entries.find(std::string(name));
                // A null pack asks for the name anywhere; a different pack finds nothing.
                if (found == entries.end() || (inPack != nullptr && inPack != &pack)) return std::nullopt;
                return sound::VoiceEntry{&pack, found->second.first, found->second.second};
            });
    }
    void TearDown() override {
        // Slots close while the pack they were pointed to is still open. The finder goes next
        // because it captures this fixture.
        sound::Stream_CloseAll();
        sound::Stream_SetVoiceFinder({});
        sound::SoundEng_Reset();
    }
    /// Frames of 10 ms, rendered, until the slot plays or a second has passed.
    static void ServiceUntilPlaying(int slot) {
        // Running out of turns is silent, so callers assert afterwards that the slot plays.
        for (int i = 0; i < 100 && !sound::Stream_GetSlot(slot).playing; ++i) {
            sound::Stream_Service(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Declared before the pack and so destroyed after it: the file is closed before its directory
    // goes.
    TempDir dir;
    platform::File pack;
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> entries;
    std::vector<std::uint8_t> voice;
    std::array<std::uint8_t, 150> lip{};
};

TEST_F(VoiceStreamsTest, ALinePlaysWithItsLipTrackAndFreesItsSlotAtTheEnd) {
    const int slot = sound::Stream_Open(v3d_CUtilStr("v/line.mp3"), nullptr, 1.0f, 0.0f, 0, 0);
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(sound::Stream_GetSlot(slot).inUse);
    // The read covers voice and lip track together, rounded up to whole blocks of 2048: 5000 bytes
    // would give 6144.
    EXPECT_EQ(sound::Stream_GetSlot(slot).readSize, (voice.size() + lip.size() + 2047) / 2048 * 2048);
    ServiceUntilPlaying(slot);
    ASSERT_TRUE(sound::Stream_GetSlot(slot).playing);
    const auto shown = sound::Stream_GetSlot(slot).lip;
    ASSERT_EQ(shown.size(), lip.size());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), lip.begin()));
    sound::Stream_Service(0.01f);
    EXPECT_NEAR(audio_test::Render(0.1).Frequency(), 440, 15);
    // Of the 0.3 s tone 0.1 s is rendered already; the loop offers up to one second more.
    for (int i = 0; i < 50 && sound::Stream_GetSlot(slot).inUse; ++i) {
        audio_test::Render(0.02);
        sound::Stream_Service(0.02f);
    }
    EXPECT_FALSE(sound::Stream_GetSlot(slot).inUse) << "the slot is free once the line has played";
}

TEST_F(VoiceStreamsTest, AFrameWithoutTimeHoldsTheVoiceAndTheNextOneGoesOn) {
    const int slot = sound::Stream_Open(v3d_CUtilStr("v/bare.mp3"), nullptr, 1.0f, 0.0f, 0, sound::kStreamPlain);
    ServiceUntilPlaying(slot);
    ASSERT_TRUE(sound::Stream_GetSlot(slot).playing);
    EXPECT_TRUE(sound::Stream_GetSlot(slot).lip.empty()) << "no lip file";
    EXPECT_EQ(sound::Stream_GetSlot(slot).readSize, (voice.size() + 2047) / 2048 * 2048);
    sound::Stream_Service(0.0f);
    // A second frame without time must go on holding, not toggle the voice back on.
    sound::Stream_Service(0.0f);
    EXPECT_LT(audio_test::Render(0.05).Level(), 1e-4);
    EXPECT_TRUE(sound::Stream_GetSlot(slot).inUse) << "held, not done";
    sound::Stream_Service(0.02f);
    EXPECT_GT(audio_test::Render(0.05).Level(), 0.05);
}

TEST_F(VoiceStreamsTest, AFifthLineCutsOffTheFirstAndMissingOrDamagedVoicesEndAtOnce) {
    std::set<int> taken;
    // The set drops duplicates, so equality with four numbers proves four different slots,
    // whatever their order.
    for (int i = 0; i < 4; ++i) taken.insert(sound::Stream_Open(v3d_CUtilStr("v/line.mp3"), nullptr, 1, 0, 0, 0));
    EXPECT_EQ(taken, (std::set<int>{0, 1, 2, 3})) << "four lines take the four slots";
    EXPECT_EQ(sound::Stream_Open(v3d_CUtilStr("v/bare.mp3"), nullptr, 1, 0, 0, 0), 0) << "all busy: slot 0 is cut off";
    EXPECT_EQ(sound::Stream_Open(v3d_CUtilStr("v/none.mp3"), nullptr, 1, 0, 0, 0), -1);
    sound::Stream_CloseAll();
    const int bad = sound::Stream_Open(v3d_CUtilStr("v/noise.mp3"), nullptr, 1, 0, 0, 0);
    // Opening succeeds because the entry exists; the damage shows while the slot is serviced.
    ASSERT_GE(bad, 0);
    for (int i = 0; i < 100 && sound::Stream_GetSlot(bad).inUse; ++i) {
        sound::Stream_Service(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(sound::Stream_GetSlot(bad).inUse) << "a voice that does not decode empties its slot";
    EXPECT_EQ(sound::Stream_Open(v3d_CUtilStr("ab"), nullptr, 1, 0, 0, 0), -1) << "a name too short for a lip file";
    sound::Stream_Close(7);
    sound::Stream_Close(-1);
    // TearDown closes the streams and resets the engine again, so both calls have to work without
    // a driver.
    sound::SoundEng_Reset();
    EXPECT_EQ(sound::Stream_Open(v3d_CUtilStr("v/line.mp3"), nullptr, 1, 0, 0, 0), -1) << "no driver";
}

}  // namespace
