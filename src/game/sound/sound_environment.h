/// Reverb environments: three slots, each holding one of 26 reverb presets, one of them current. The
/// current slot sets the room type of every driver and, on software drivers, the master wet level of
/// its environment; so a location can define up to three acoustic spaces, and the sound volume that
/// the character or the camera stands in chooses among them.
///
/// The sound layer mixes every sample through one reverb, so the per-sample effect slots of
/// environmental hardware (a sample of one space heard with that space's reverb while the listener
/// stands in another) do not exist here: `SoundEnv_SendSlotVolumes` has nothing to send.
#pragma once

#include <string_view>

namespace sound {

struct SampleSlot;

inline constexpr int kEnvironmentSlotCount = 3;
inline constexpr int kReverbPresetCount = 26;

/// The preset of a name of the location data ("GENERIC", "PADDEDCELL", ..., "PSYCHOTIC"), compared
/// with its letter case; 0 ("GENERIC") for any other.
int SoundEnv_PresetFromName(std::string_view name);
/// The master wet level of an environment on software drivers.
float SoundEnv_WetLevel(int environment);

/// Gives a slot (0 to 2; others are ignored) a preset (out of range: 0). Setting the current slot makes
/// none current, so the next choice applies it again.
void SoundEnv_SetSlot(int preset, int slot);
/// Makes the slot current and sends its room type and wet level to every driver.
void SoundEnv_Apply(int slot);
/// `SoundEnv_Apply` when the slot (0 to 2) is not current already and a driver exists.
void SoundEnv_Select(int slot);
void SoundEnv_SendSlotVolumes(SampleSlot& slot);
/// The current slot, -1 for none.
int SoundEnv_Current();
/// The preset a slot holds, -1 before its first `SoundEnv_SetSlot`.
int SoundEnv_SlotPreset(int slot);

}  // namespace sound
