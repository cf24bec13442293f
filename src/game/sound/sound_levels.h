/// Sound classes and their levels: how loud a sound of a class plays, given its own volume, the game's
/// and the user's level sets, the class fades that scripts drive and the engine's master fade; and the
/// parameter block through which world sound objects describe what an event plays.
///
/// The level sets and fades live in `SoundEngState` (sound_driver.h). Readers never trust a chunk: an
/// absent or short field leaves its value as it was.
#pragma once

#include <array>

#include "util/quilm/tree.h"

namespace sound {

/// Sound classes; level index 6 is the master level of a set.
namespace SoundClass {
inline constexpr int kSfx = 0;
inline constexpr int kMusic = 1;
inline constexpr int kVoice = 2;
inline constexpr int kGui = 3;
inline constexpr int kFootsteps = 4;
inline constexpr int kCombat = 5;
inline constexpr int kMaster = 6;
}  // namespace SoundClass

using SoundLevels = std::array<float, 7>;

/// The seven levels as the fields "soundlevel_sfx" ... "soundlevel_master".
void SoundLevels_Write(const SoundLevels& levels, v3d_CUtilQlmChunk* chunk);
void SoundLevels_Read(SoundLevels& levels, const v3d_CUtilQlmChunk* chunk);

/// class fade x master fade x (user master x v x user class level) x (game master x v x game class
/// level): the own volume counts twice. Classes 0 to 5 take their class levels; other classes only
/// the master levels, and outside 0 to 6 (from data or a save) the class fade counts as 1.0.
float SoundClass_Volume(int soundClass, float ownVolume);
/// The same product without the master fade, for sounds that apply it by their own rule.
float SoundClass_VolumeUnfaded(int soundClass, float ownVolume);
/// Every class fade back to 1.0, still.
void SoundEng_ResetClassFades();
/// One frame of the master fade (clamped to 0..1) and of the class fades (each stops at its target).
void SoundEng_StepFades(float frameTime);

/// What an event plays: distances, levels, pitch in semitones and a class.
struct SoundParams {
    float minDistance = 2.0f;
    float maxDistance = 15.0f;
    float volume = 1.0f;
    float reverb = 0;
    float obstruction = 0;
    float exclusion = 0;
    float occlusion = 0;
    float pitch = 0;
    float pitchRange = 0;
    int soundClass = 0;
};

/// The ten fields "mindist", "maxdist", "sound", "reverb", "obstruction", "exclusion", "occlusion",
/// "pitch", "pitchrange" (floats) and "soundclass" (int), in that order.
void SoundParams_Write(const SoundParams& params, v3d_CUtilQlmChunk* chunk);
/// The defaults first, then every field that the chunk has.
void SoundParams_Read(SoundParams& params, const v3d_CUtilQlmChunk* chunk);
/// Distances from the offset; levels summed and clamped to 0..1; pitch summed; range and class kept.
void SoundParams_AddOffset(SoundParams& params, const SoundParams& offset);

}  // namespace sound
