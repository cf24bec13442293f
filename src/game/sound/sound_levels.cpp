/*
 * Computes how loud a sound class plays, moves the fades on each frame, and reads, writes and
 * combines levels and sound parameters. The volume functions and the fade step share the one
 * engine state: the step changes the fade levels, and the next volume computed picks them up.
 * Level arrays are indexed by sound class, with the master last.
 */
#include "game/sound/sound_levels.h"

#include <algorithm>

#include "game/sound/sound_driver.h"
#include "game/world/save_game.h"

namespace sound {

namespace {

// In the order of the class numbers, master last, because the loops below pair key and level by
// index.
constexpr const char* kLevelKeys[7] = {"soundlevel_sfx",   "soundlevel_music",     "soundlevel_voice",
                                       "soundlevel_gui",   "soundlevel_footsteps", "soundlevel_combat",
                                       "soundlevel_master"};

void WriteFloat(v3d_CUtilQlmChunk* chunk, const char* name, float value) {
    QlmField_SetFloat(QlmChunk_GetOrAddField(chunk, name), value);
}

// Leaves the master class out: its level is already in both products and would otherwise count
// twice.
bool HasClassLevel(int soundClass) {
    return soundClass >= 0 && soundClass <= SoundClass::kCombat;
}

float ClassFade(int soundClass) {
    if (soundClass < 0 || soundClass > SoundClass::kMaster) return 1.0f;
    return GetSoundEngState().classLevels[std::size_t(soundClass)];
}

// With own volume 0.5, user master 1.0, user class 0.8, game master 0.5, game class 1.0 and no
// fades, user is 0.4 and game 0.25, so the result is 0.1.
float ClassProduct(int soundClass, float ownVolume, float masterFade) {
    const SoundEngState& s = GetSoundEngState();
    float game = s.gameLevels[SoundClass::kMaster] * ownVolume;
    float user = s.userLevels[SoundClass::kMaster] * ownVolume;
    if (HasClassLevel(soundClass)) {
        game *= s.gameLevels[std::size_t(soundClass)];
        user *= s.userLevels[std::size_t(soundClass)];
    }
    return ClassFade(soundClass) * masterFade * user * game;
}

}  // namespace

void SoundLevels_Write(const SoundLevels& levels, v3d_CUtilQlmChunk* chunk) {
    if (chunk == nullptr) return;
    for (std::size_t i = 0; i < levels.size(); ++i) WriteFloat(chunk, kLevelKeys[i], levels[i]);
}

void SoundLevels_Read(SoundLevels& levels, const v3d_CUtilQlmChunk* chunk) {
    for (std::size_t i = 0; i < levels.size(); ++i) world::QlmReadFloat(chunk, kLevelKeys[i], levels[i]);
}

float SoundClass_Volume(int soundClass, float ownVolume) {
    return ClassProduct(soundClass, ownVolume, GetSoundEngState().masterFadeLevel);
}

float SoundClass_VolumeUnfaded(int soundClass, float ownVolume) {
    return ClassProduct(soundClass, ownVolume, 1.0f);
}

void SoundEng_ResetClassFades() {
    SoundEngState& s = GetSoundEngState();
    // Targets and rates are reset with the levels; a rate left over would move the class again at
    // the next step.
    s.classLevels.fill(1.0f);
    s.classTargets.fill(1.0f);
    s.classRates.fill(0.0f);
}

void SoundEng_StepFades(float frameTime) {
    SoundEngState& s = GetSoundEngState();
    s.masterFadeLevel = std::clamp(s.masterFadeLevel + s.masterFadeRate * frameTime, 0.0f, 1.0f);
    for (std::size_t c = 0; c < s.classLevels.size(); ++c) {
        float& level = s.classLevels[c];
        const float rate = s.classRates[c];
        level += rate * frameTime;
        // The rate's sign tells which side of the target is too far: level 0.9 at rate -2 over 0.1
        // s gives 0.7, which a target of 0.75 pulls back to 0.75. The rate stays set, so later
        // frames overstep and are pulled back the same way. At rate 0 the target has no effect.
        if (rate > 0 && level > s.classTargets[c]) level = s.classTargets[c];
        if (rate < 0 && level < s.classTargets[c]) level = s.classTargets[c];
    }
}

void SoundParams_Write(const SoundParams& p, v3d_CUtilQlmChunk* chunk) {
    if (chunk == nullptr) return;
    WriteFloat(chunk, "mindist", p.minDistance);
    WriteFloat(chunk, "maxdist", p.maxDistance);
    WriteFloat(chunk, "sound", p.volume);
    WriteFloat(chunk, "reverb", p.reverb);
    WriteFloat(chunk, "obstruction", p.obstruction);
    WriteFloat(chunk, "exclusion", p.exclusion);
    WriteFloat(chunk, "occlusion", p.occlusion);
    WriteFloat(chunk, "pitch", p.pitch);
    WriteFloat(chunk, "pitchrange", p.pitchRange);
    QlmField_SetInt(QlmChunk_GetOrAddField(chunk, "soundclass"), p.soundClass);
}

void SoundParams_Read(SoundParams& p, const v3d_CUtilQlmChunk* chunk) {
    // Without this, fields missing from the chunk would keep what the caller's object held before.
    p = SoundParams{};
    world::QlmReadFloat(chunk, "mindist", p.minDistance);
    world::QlmReadFloat(chunk, "maxdist", p.maxDistance);
    world::QlmReadFloat(chunk, "sound", p.volume);
    world::QlmReadFloat(chunk, "reverb", p.reverb);
    world::QlmReadFloat(chunk, "obstruction", p.obstruction);
    world::QlmReadFloat(chunk, "exclusion", p.exclusion);
    world::QlmReadFloat(chunk, "occlusion", p.occlusion);
    world::QlmReadFloat(chunk, "pitch", p.pitch);
    world::QlmReadFloat(chunk, "pitchrange", p.pitchRange);
    world::QlmReadInt(chunk, "soundclass", p.soundClass);
}

void SoundParams_AddOffset(SoundParams& p, const SoundParams& offset) {
    // Offsets may be negative: volume 1.0 with offset -0.3 gives 0.7. An offset left at the
    // default volume of 1.0 lifts any volume from 0 up to full.
    auto sum = [](float a, float b) { return std::clamp(a + b, 0.0f, 1.0f); };
    p.minDistance = offset.minDistance;
    p.maxDistance = offset.maxDistance;
    p.volume = sum(p.volume, offset.volume);
    p.reverb = sum(p.reverb, offset.reverb);
    p.obstruction = sum(p.obstruction, offset.obstruction);
    p.exclusion = sum(p.exclusion, offset.exclusion);
    p.occlusion = sum(p.occlusion, offset.occlusion);
    p.pitch += offset.pitch;
}

}  // namespace sound
