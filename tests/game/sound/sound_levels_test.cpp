/*
 * Checks the arithmetic on sound levels: the product that gives a class its volume, the stepping
 * of fades over time, the reading and writing of levels and parameters as chunks, and the adding
 * of one parameter set to another. The volume and fade tests write straight into the shared engine
 * state and then call functions that read it. The fixture therefore resets that state before and
 * after each test.
 */
#include "game/sound/sound_levels.h"

#include <gtest/gtest.h>

#include "game/sound/sound_driver.h"

namespace {

// The master fade is set after the reset, so the reset cannot overwrite it. It is a factor of each
// class volume, and 1 keeps it out of the products worked out by hand.
class SoundLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sound::SoundEng_Reset();
        sound::GetSoundEngState().masterFadeLevel = 1.0f;
    }
    void TearDown() override { sound::SoundEng_Reset(); }
};

TEST_F(SoundLevelsTest, ClassVolumeCountsTheOwnVolumeTwiceAndOnlyRealClassesTakeClassLevels) {
    sound::SoundEngState& s = sound::GetSoundEngState();
    // Slot 0 is effects, 1 music, 2 voice and 6 the master level. Music at 0.5 gives 0.6 x 0.5 x
    // 0.9 x 0.5 x 0.8 = 0.108: its own volume enters once on the user side and once on the game
    // side.
    s.gameLevels = {0.5f, 0.8f, 1, 1, 1, 1, 0.9f};
    s.userLevels = {0.4f, 1, 0.7f, 1, 1, 1, 0.6f};
    s.classLevels[6] = 0.5f;
    const struct {
        int soundClass;
        float own;
        float expected;  // by hand: fade x master fade x (user master x v x user class) x (game ...)
    } cases[] = {
        {sound::SoundClass::kSfx, 1.0f, 0.6f * 0.4f * 0.9f * 0.5f},
        {sound::SoundClass::kMusic, 0.5f, 0.6f * 0.5f * 0.9f * 0.5f * 0.8f},
        {sound::SoundClass::kVoice, 1.0f, 0.6f * 0.7f * 0.9f},
        {sound::SoundClass::kMaster, 1.0f, 0.5f * 0.6f * 0.9f},  // master levels only, its own class fade
        {7, 1.0f, 0.6f * 0.9f},                                  // beyond the fades: fade 1.0
        {-1, 1.0f, 0.6f * 0.9f},                                 // from a damaged save: the same
        {-2000000000, 0.5f, 0.6f * 0.5f * 0.9f * 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(sound::SoundClass_Volume(c.soundClass, c.own), c.expected, 1e-6) << c.soundClass;
    s.masterFadeLevel = 0.5f;
    s.classLevels[sound::SoundClass::kVoice] = 0.5f;
    // Both fades multiply: 0.5 x 0.5 = 0.25, and with the levels 0.25 x 0.6 x 0.7 x 0.9 = 0.0945.
    EXPECT_NEAR(sound::SoundClass_Volume(sound::SoundClass::kVoice, 1.0f), 0.25f * 0.6f * 0.7f * 0.9f, 1e-6);
}

TEST_F(SoundLevelsTest, FadesStopAtTheirTargetAndTheMasterFadeStaysWithinZeroToOne) {
    sound::SoundEngState& s = sound::GetSoundEngState();
    s.masterFadeLevel = 0.4f;
    s.masterFadeRate = -1.0f;
    s.classTargets[sound::SoundClass::kMusic] = 0.0f;
    s.classRates[sound::SoundClass::kMusic] = -0.5f;
    s.classTargets[sound::SoundClass::kSfx] = 1.0f;
    s.classLevels[sound::SoundClass::kSfx] = 0.2f;
    s.classRates[sound::SoundClass::kSfx] = 1.0f;
    s.classLevels[sound::SoundClass::kGui] = 0.3f;  // rate 0: stays, target or not
    // The 25 steps cover 2.5 seconds, longer than the slowest fade: music needs 2 seconds to fall
    // from 1 to 0 at 0.5 a second. The values must land exactly on their targets, so the checks
    // below allow no tolerance.
    for (int i = 0; i < 25; ++i) sound::SoundEng_StepFades(0.1f);
    EXPECT_EQ(s.masterFadeLevel, 0.0f);
    EXPECT_EQ(s.classLevels[sound::SoundClass::kMusic], 0.0f);
    EXPECT_EQ(s.classLevels[sound::SoundClass::kSfx], 1.0f);
    EXPECT_EQ(s.classLevels[sound::SoundClass::kGui], 0.3f);
    s.masterFadeRate = 1.0f;
    // Unclamped, 3 seconds at rate 1 would bring the level to 3.
    sound::SoundEng_StepFades(3.0f);
    EXPECT_EQ(s.masterFadeLevel, 1.0f);
    sound::SoundEng_ResetClassFades();
    EXPECT_EQ(s.classLevels[sound::SoundClass::kGui], 1.0f);
    EXPECT_EQ(s.classRates[sound::SoundClass::kMusic], 0.0f);
}

TEST_F(SoundLevelsTest, LevelsAndParametersRoundTripAndAbsentFieldsKeepTheirValues) {
    const sound::SoundLevels written = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    sound::SoundLevels_Write(written, chunk.Get());
    sound::SoundLevels read{};
    sound::SoundLevels_Read(read, chunk.Get());
    EXPECT_EQ(read, written);

    v3d_CUtilQlmChunkPtr musicOnly = QlmChunk_New();
    QlmField_SetFloat(QlmChunk_GetOrAddField(musicOnly.Get(), "soundlevel_music"), 0.25f);
    QlmChunk_GetOrAddField(musicOnly.Get(), "soundlevel_voice");  // present but empty: absent
    sound::SoundLevels_Read(read, musicOnly.Get());
    // Only music changes; the other six values are left from the read before.
    EXPECT_EQ(read, (sound::SoundLevels{0.1f, 0.25f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}));
    sound::SoundLevels_Read(read, nullptr);
    EXPECT_EQ(read[1], 0.25f);

    const sound::SoundParams params{3, 30, 0.5f, 0.2f, 0.1f, 0.3f, 0.4f, -2, 1.5f, sound::SoundClass::kFootsteps};
    v3d_CUtilQlmChunkPtr block = QlmChunk_New();
    sound::SoundParams_Write(params, block.Get());
    ASSERT_EQ(block->m_Fields.GetCount(), 10);
    EXPECT_EQ(block->m_Fields.GetAt(0)->m_Name, v3d_CUtilStr("mindist"));
    EXPECT_EQ(block->m_Fields.GetAt(9)->m_Name, v3d_CUtilStr("soundclass"));
    sound::SoundParams back;
    back.volume = 0.0f;
    sound::SoundParams_Read(back, block.Get());
    EXPECT_EQ(back.maxDistance, 30);
    EXPECT_EQ(back.pitch, -2);
    EXPECT_EQ(back.soundClass, sound::SoundClass::kFootsteps);
    sound::SoundParams defaults;
    // A wrong volume is planted so that the 1.0 below can only come from the read. Unlike
    // SoundLevels_Read, which keeps old values, this one starts from the defaults.
    defaults.volume = 0.0f;
    sound::SoundParams_Read(defaults, QlmChunk_New().Get());
    EXPECT_EQ(defaults.volume, 1.0f) << "the defaults come first";
    EXPECT_EQ(defaults.minDistance, 2.0f);
    EXPECT_EQ(defaults.maxDistance, 15.0f);
}

TEST_F(SoundLevelsTest, AnOffsetReplacesDistancesAndAddsClampedLevels) {
    sound::SoundParams p{2, 15, 0.5f, 0.9f, 0.0f, 0.2f, 0.0f, 1.0f, 0.5f, sound::SoundClass::kCombat};
    const sound::SoundParams offset{4, 40, 0.8f, 0.3f, -0.5f, 0.1f, 0.25f, -3.0f, 9.0f, sound::SoundClass::kGui};
    // Volume 0.5 + 0.8 and reverb 0.9 + 0.3 are cut to 1, and obstruction 0 - 0.5 is raised to 0.
    // Pitch is added without that range, 1 - 3 = -2. Pitch range and sound class stay those of the
    // target.
    sound::SoundParams_AddOffset(p, offset);
    EXPECT_EQ(p.minDistance, 4);
    EXPECT_EQ(p.maxDistance, 40);
    EXPECT_EQ(p.volume, 1.0f);
    EXPECT_EQ(p.reverb, 1.0f);
    EXPECT_EQ(p.obstruction, 0.0f);
    EXPECT_NEAR(p.exclusion, 0.3f, 1e-6);
    EXPECT_EQ(p.occlusion, 0.25f);
    EXPECT_EQ(p.pitch, -2.0f);
    EXPECT_EQ(p.pitchRange, 0.5f);
    EXPECT_EQ(p.soundClass, sound::SoundClass::kCombat);
}

}  // namespace
