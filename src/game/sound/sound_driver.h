/// The bottom of the game's sound: the process-wide sound engine state, the start-up and shutdown of
/// the sound layer, the drivers opened for a speaker configuration and the pool of sample slots that
/// positional sounds borrow, with the helpers that send a slot's parameters.
///
/// The state and the driver-close hooks are singletons released with the drivers (game/base/
/// singletons.h): after the actor tree, whose sound engine closes the drivers as it goes. So the
/// user's levels of the sound classes, settings read before the engine is made, are full again after
/// the shell's shutdown, as a new process has them.
///
/// Without a primary driver (no device, or before start-up) every operation does nothing and the
/// acquiring ones answer null: the game runs silently. A slot's parameters reach the sound layer only
/// when they differ from the last ones sent. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/base/hooks.h"
#include "game/sound/sound_image.h"
#include "util/base/ptr.h"

namespace platform::audio {
struct Driver;
struct Sample;
}  // namespace platform::audio

namespace sound {

class MilesBasicSound;

/// One opened driver.
struct SoundDriverEntry {
    bool hardware = false;
    platform::audio::Driver* driver = nullptr;
    int channels = 0;  // not set for hardware drivers
};

/// One entry of the sample pool; made once, it lives until shutdown.
struct SampleSlot {
    platform::audio::Sample* sample = nullptr;
    int driverIndex = 0;
    v3d_CUtilPtr<SoundImage> image;
    bool paused = false;
    float dopplerFactor = 0;
    int basePlaybackRate = 0;
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 3> movement{0, 0, 0};
    float obstruction = 0;
    float exclusion = 0;
    float occlusion = 0;
    float reverbLevel = 0;
    float reverbScale = 1.0f;
    float volume = 1.0f;
    int environmentSlot = -1;
    /// The fixed tie-break of the pool's order: the order in which slots were made.
    std::uint32_t serial = 0;
    bool busy = false;
};

inline constexpr unsigned kSampleSlotMaximum = 48;
inline constexpr int kSpeakersStereo = 2;
inline constexpr int kSoundClassCount = 7;

struct SoundEngState {
    platform::audio::Driver* primary = nullptr;
    std::vector<SoundDriverEntry> drivers;
    /// Every slot, free or busy, ordered by driver index, then serial.
    std::vector<std::unique_ptr<SampleSlot>> slots;
    unsigned slotCount = 0;
    unsigned slotMaximum = kSampleSlotMaximum;
    std::uint32_t nextSerial = 0;
    std::vector<SampleSlot*> pausedSlots;
    /// Every live flat-sound wrapper, in creation order, and those the engine paused.
    std::vector<MilesBasicSound*> wrappers;
    std::vector<MilesBasicSound*> pausedWrappers;
    bool paused = false;
    /// Translation x, y, z, then quaternion x, y, z, w; all zero until a listener is given.
    std::array<float, 7> listener{};
    float masterFadeLevel = 0;
    float masterFadeRate = 0;
    std::array<float, kSoundClassCount> classLevels{1, 1, 1, 1, 1, 1, 1};
    std::array<float, kSoundClassCount> classTargets{1, 1, 1, 1, 1, 1, 1};
    std::array<float, kSoundClassCount> classRates{};
    std::array<float, kSoundClassCount> gameLevels{1, 1, 1, 1, 1, 1, 1};
    std::array<float, kSoundClassCount> userLevels{1, 1, 1, 1, 1, 1, 1};
    /// The configuration given to the last successful `SoundEng_InitDrivers`.
    int speakerConfiguration = 0;
    /// The reverb environment slot in use (0 to 2, -1 none) and each slot's preset (-1 before its
    /// first one), sound_environment.h.
    int environmentSlot = -1;
    std::array<int, 3> environmentPresets{-1, -1, -1};
};

SoundEngState& GetSoundEngState() noexcept;

/// Opens the sound layer (the system's device, unless an output is open already) and the drivers for
/// the preferred configuration, falling back to stereo; a primary driver that opened serves flat
/// sounds even when the pool could not be made. False without a primary driver.
bool SoundEng_StartUp(int preferredSpeakers);
/// 0 on success, -1 when not even the primary driver or no driver of the configuration opened.
int SoundEng_InitDrivers(int speakers);
/// While a slot is busy the drivers stay open (its holder still plays it) and only the streams end,
/// so that nothing reads the packs after they close; otherwise the pool goes, the drivers close and
/// the layer shuts down.
void SoundEng_ShutDown();
/// Back to the state before start-up, whatever is busy; for tests.
void SoundEng_Reset();
/// Told just before the drivers close (in the shutdown that closes them, and in the reset), while
/// samples that others made on them may still be released.
base::HookList& SoundEng_DriverCloseHooks() noexcept;

/// The first free slot, in pool order, whose driver index is at least the minimum; null when none
/// (a full pool is not an error: the sound does not play).
SampleSlot* SampleSlot_Acquire(int minimumDriverIndex);
void SampleSlot_Release(SampleSlot* slot);
bool SampleSlot_Init(SampleSlot& slot, platform::audio::Driver* driver);
void SampleSlot_SetImage(SampleSlot& slot, const v3d_CUtilPtr<SoundImage>& image);
void SampleSlot_SetOcclusion(SampleSlot& slot, float occlusion);
/// In semitones: the rate is the base rate x 2^(pitch / 12), at least 1.
void SampleSlot_SetPitch(SampleSlot& slot, float pitch);
/// Only samples whose first filter stage is an environmental one take a room; the layer's samples have
/// none (their room is their driver's), so this sends nothing.
void SampleSlot_SetEax2Room(SampleSlot& slot, int room);
/// Position and movement in the listener's frame (`SoundListener_SendPosition`).
void SampleSlot_Set3D(SampleSlot& slot, const std::array<float, 3>& position, const std::array<float, 3>& movement,
                      float frameTime);
void SampleSlot_Start(SampleSlot& slot, std::uint32_t samplePosition);

/// The listener is the camera ("set_transf"), so its frame is the engine's view space: x right, y down,
/// z forward. The sound layer's frame has y up: every position and velocity in the listener's frame
/// reaches the layer through these, which turn y over.
void SoundListener_SendPosition(platform::audio::Sample* sample, const std::array<float, 3>& position);
void SoundListener_SendVelocity(platform::audio::Sample* sample, const std::array<float, 3>& velocity);

}  // namespace sound
