/*
 * Follows a reverb preset from its name to the drivers: the name gives a number, the number goes
 * into a slot, and selecting the slot sends its room type and wet level. The current slot is
 * remembered, so selecting it again sends nothing until it is set anew.
 */
#include "game/sound/sound_environment.h"

#include <gtest/gtest.h>

#include "game/sound/sound_driver.h"
#include "platform/audio/output.h"

namespace {

namespace audio = platform::audio;

class SoundEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
        ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    }
    void TearDown() override { sound::SoundEng_Reset(); }
    static audio::Driver* Driver() { return sound::GetSoundEngState().drivers[0].driver; }
};

TEST_F(SoundEnvironmentTest, PresetNamesAreTheLocationDatasAndUnknownOnesAreGeneric) {
    const struct {
        const char* name;
        int preset;
    } cases[] = {{"GENERIC", 0},    {"CAVE", 8},       {"FOREST", 15}, {"UNDERWATER", 22},
                 {"PSYCHOTIC", 25}, {"underwater", 0}, {"", 0},        {"CAVES", 0}};
    // The whole name must match, case included: both "underwater" and "CAVES" fall back to 0.
    for (const auto& c : cases) EXPECT_EQ(sound::SoundEnv_PresetFromName(c.name), c.preset) << c.name;
    const struct {
        int environment;
        float wet;
    } wets[] = {{15, 0.05f}, {16, 0.1f}, {17, 0.1f}, {20, 0.1f}, {21, 0.3f}, {22, 0.4f}, {0, 0.15f}, {8, 0.15f}};
    for (const auto& w : wets) EXPECT_EQ(sound::SoundEnv_WetLevel(w.environment), w.wet) << w.environment;
}

TEST_F(SoundEnvironmentTest, SelectingASlotSetsItsRoomAndWetLevelAndKeepsTheDryLevel) {
    EXPECT_EQ(sound::SoundEnv_Current(), -1);
    EXPECT_EQ(sound::SoundEnv_SlotPreset(0), -1);
    sound::SoundEnv_SetSlot(sound::SoundEnv_PresetFromName("ROOM"), 0);
    sound::SoundEnv_SetSlot(sound::SoundEnv_PresetFromName("UNDERWATER"), 1);
    // A dry level other than 1 shows whether selecting a slot overwrites it; only the wet level
    // may change, here from 1 to 0.4.
    audio::SetMasterReverbLevels(Driver(), 0.8f, 1.0f);
    sound::SoundEnv_Select(1);
    EXPECT_EQ(sound::SoundEnv_Current(), 1);
    EXPECT_EQ(audio::RoomType(Driver()), 22);
    EXPECT_EQ(audio::RoomType(sound::GetSoundEngState().primary), 22);
    float dry = 0, wet = 0;
    audio::MasterReverbLevels(Driver(), dry, wet);
    EXPECT_EQ(dry, 0.8f);
    EXPECT_EQ(wet, 0.4f);
    const std::uint64_t before = audio::CallCount();
    sound::SoundEnv_Select(1);
    EXPECT_EQ(audio::CallCount(), before) << "the current slot again sends nothing";
    // Neither 3 nor -1 can be selected here, and both leave slot 1 current.
    sound::SoundEnv_Select(3);
    sound::SoundEnv_Select(-1);
    EXPECT_EQ(sound::SoundEnv_Current(), 1);
    sound::SoundEnv_Select(0);
    EXPECT_EQ(audio::RoomType(Driver()), 2);
    audio::MasterReverbLevels(Driver(), dry, wet);
    EXPECT_EQ(wet, 0.15f);
}

TEST_F(SoundEnvironmentTest, SettingTheCurrentSlotMakesTheNextChoiceApplyItAgain) {
    sound::SoundEnv_SetSlot(sound::SoundEnv_PresetFromName("CAVE"), 2);
    sound::SoundEnv_Select(2);
    ASSERT_EQ(audio::RoomType(Driver()), 8);
    // Setting a slot sends nothing by itself. It clears the current slot instead, because
    // otherwise selecting 2 again would count as a repeat and the room would stay at 8.
    sound::SoundEnv_SetSlot(sound::SoundEnv_PresetFromName("FOREST"), 2);
    EXPECT_EQ(sound::SoundEnv_Current(), -1);
    sound::SoundEnv_Select(2);
    EXPECT_EQ(audio::RoomType(Driver()), 15);
    sound::SoundEnv_SetSlot(99, 1);
    EXPECT_EQ(sound::SoundEnv_SlotPreset(1), 0) << "out of range: generic";
    // There is no slot 5, so the preset is dropped and the query answers -1.
    sound::SoundEnv_SetSlot(3, 5);
    EXPECT_EQ(sound::SoundEnv_SlotPreset(5), -1);
    // The drivers are gone after this, so the fixture's Driver() must not be called any more.
    sound::SoundEng_Reset();
    sound::SoundEnv_Select(0);
    EXPECT_EQ(sound::SoundEnv_Current(), -1) << "no driver: nothing";
}

}  // namespace
