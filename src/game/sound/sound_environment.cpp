/*
 * Reverb state lives in the shared sound engine state: a preset number per slot and the index of
 * the current slot. `SoundEnv_SetSlot` only records a preset and sends nothing. `SoundEnv_Select`
 * is the guarded way to switch, and `SoundEnv_Apply` does the sending without asking whether the
 * slot is current already.
 */
#include "game/sound/sound_environment.h"

#include "game/sound/sound_driver.h"
#include "platform/audio/output.h"

namespace sound {

namespace {

// A name's position is its preset number, and that number goes to the drivers as the room type, so
// the order matters: "CAVE" is 8 and "PSYCHOTIC" is 25.
constexpr std::string_view kPresetNames[kReverbPresetCount] = {
    "GENERIC",     "PADDEDCELL", "ROOM",    "BATHROOM",  "LIVINGROOM",      "STONEROOM", "AUDITORIUM",
    "CONCERTHALL", "CAVE",       "ARENA",   "HANGAR",    "CARPETEDHALLWAY", "HALLWAY",   "STONECORRIDOR",
    "ALLEY",       "FOREST",     "CITY",    "MOUNTAINS", "QUARRY",          "PLAIN",     "PARKINGLOT",
    "SEWERPIPE",   "UNDERWATER", "DRUGGED", "DIZZY",     "PSYCHOTIC",
};

constexpr int kEax4 = 0xE0;

bool IsSlot(int slot) {
    return slot >= 0 && slot < kEnvironmentSlotCount;
}

/// A slot's environment: its preset's, or preset 0's before it was given one.
int EnvironmentOf(int slot) {
    const int preset = GetSoundEngState().environmentPresets[std::size_t(slot)];
    return preset < 0 ? 0 : preset;
}

}  // namespace

int SoundEnv_PresetFromName(std::string_view name) {
    for (int i = 0; i < kReverbPresetCount; ++i)
        if (kPresetNames[i] == name) return i;
    return 0;
}

// The cases are positions in `kPresetNames`: 15 is "FOREST", 21 "SEWERPIPE", 22 "UNDERWATER".
// Reordering the names would give the levels to other rooms.
float SoundEnv_WetLevel(int environment) {
    switch (environment) {
        case 15: return 0.05f;
        case 16:
        case 17:
        case 20: return 0.1f;
        case 21: return 0.3f;
        case 22: return 0.4f;
        default: return 0.15f;
    }
}

void SoundEnv_SetSlot(int preset, int slot) {
    if (!IsSlot(slot)) return;
    SoundEngState& s = GetSoundEngState();
    if (slot == s.environmentSlot) s.environmentSlot = -1;
    if (preset < 0 || preset >= kReverbPresetCount) preset = 0;
    s.environmentPresets[std::size_t(slot)] = preset;
}

void SoundEnv_Apply(int slot) {
    if (!IsSlot(slot)) return;
    SoundEngState& s = GetSoundEngState();
    s.environmentSlot = slot;
    const int environment = EnvironmentOf(slot);
    platform::audio::SetRoomType(s.primary, environment);
    for (const SoundDriverEntry& entry : s.drivers) {
        if (entry.hardware) {
            // A hardware driver gets at most the room type; the wet level below is for software
            // drivers.
            if (s.speakerConfiguration != kEax4) platform::audio::SetRoomType(entry.driver, environment);
            continue;
        }
        platform::audio::SetRoomType(entry.driver, environment);
        float dry = 0, wet = 0;
        // The dry level is read back first because both levels are set in one call and only the
        // wet one is to change.
        platform::audio::MasterReverbLevels(entry.driver, dry, wet);
        platform::audio::SetMasterReverbLevels(entry.driver, dry, SoundEnv_WetLevel(environment));
    }
}

void SoundEnv_Select(int slot) {
    SoundEngState& s = GetSoundEngState();
    if (s.primary == nullptr || slot == s.environmentSlot || !IsSlot(slot)) return;
    SoundEnv_Apply(slot);
    for (const auto& sample : s.slots)
        if (sample->busy) SoundEnv_SendSlotVolumes(*sample);
}

void SoundEnv_SendSlotVolumes(SampleSlot& /*slot*/) {
    // One reverb serves every sample (see the header): there are no per-sample effect slots to feed.
}

int SoundEnv_Current() {
    return GetSoundEngState().environmentSlot;
}

int SoundEnv_SlotPreset(int slot) {
    return IsSlot(slot) ? GetSoundEngState().environmentPresets[std::size_t(slot)] : -1;
}

}  // namespace sound
