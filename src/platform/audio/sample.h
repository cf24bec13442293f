/// Samples: voices of a driver that play one PCM WAVE image from memory, flat or positioned.
///
/// Every function accepts a null sample (and null data) and then does nothing, answering zeros. The
/// image stays the caller's: it must outlive its use by the sample (until another file is set, the
/// sample is initialised again or released). A parameter equal to the one last set is not sent again.
///
/// Status values (values, not bits): `kStatusFree` no file, `kStatusDone` ended or ran out of passes,
/// `kStatusPlaying`, `kStatusStopped` (a file set but never started, or stopped: not done).
///
/// Positions are bytes of the image's data (what saved games store). A loop count of 0 plays for ever,
/// n plays n passes; while playing, `SampleLoopCount` answers the passes left, the current one included.
/// The playback rate is in Hz (the image's own rate after the file is set).
///
/// Flat samples (until their first positional call) are panned by `pan` (0 left, 0.5 centre, 1 right).
/// A positional sample takes positions relative to the listener, x right, y up, z forward, and is
/// mixed as mono (a stereo image is downmixed). Its level falls off with distance d by the law of
/// docs/audio.md: full up to the minimum distance m, then m / d, and nothing beyond the maximum.
/// Obstruction (direct sound), occlusion (direct sound and reverb) and exclusion (reverb only), each
/// 0 to 1, damp as the same document describes; the reverb levels are the sample's dry and wet gains.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::audio {

struct Driver;
struct Sample;

inline constexpr int kStatusFree = 0x1;
inline constexpr int kStatusDone = 0x2;
inline constexpr int kStatusPlaying = 0x4;
inline constexpr int kStatusStopped = 0x8;

/// Null for a null driver. The sample lives until `ReleaseSample` or until its driver closes.
Sample* AllocateSample(Driver* driver);
void ReleaseSample(Sample* sample);
/// Back to the state of a new sample: no file, every parameter at its default.
void InitSample(Sample* sample);

/// Binds a PCM WAVE image (8 or 16-bit, mono or stereo). A size of 0 takes the image's block from
/// `AllocateBlock` (the image is read only within it). False, and no file, when the image is refused.
bool SetSampleFile(Sample* sample, const void* image, std::size_t size);
/// Bytes of the bound file's data; 0 without one.
std::uint32_t SampleLength(const Sample* sample);

int SampleStatus(Sample* sample);
/// From the beginning, with the loop count as set.
void StartSample(Sample* sample);
/// Pauses; the sample is stopped, not done.
void StopSample(Sample* sample);
/// Continues a stopped sample where it stood; starts one that never started (or is done) from its
/// position.
void ResumeSample(Sample* sample);
/// Ends it: done.
void EndSample(Sample* sample);

void SetSampleLoopCount(Sample* sample, int count);
int SampleLoopCount(Sample* sample);
/// Clamped to the data and aligned down to a whole frame.
void SetSamplePosition(Sample* sample, std::uint32_t bytes);
std::uint32_t SamplePosition(Sample* sample);

void SetSamplePlaybackRate(Sample* sample, int hertz);
int SamplePlaybackRate(const Sample* sample);
void SetSampleVolumePan(Sample* sample, float volume, float pan);
float SampleVolume(const Sample* sample);

void SetSample3DPosition(Sample* sample, float x, float y, float z);
void SetSample3DVelocity(Sample* sample, float x, float y, float z);
void SetSample3DDistances(Sample* sample, float minimum, float maximum);
void SetSampleOcclusion(Sample* sample, float amount);
void SetSampleObstruction(Sample* sample, float amount);
void SetSampleExclusion(Sample* sample, float amount);
void SetSampleReverbLevels(Sample* sample, float dry, float wet);

/// Eight words of the caller's own.
inline constexpr int kUserDataSlots = 8;
void SetSampleUserData(Sample* sample, int index, std::intptr_t value);
std::intptr_t SampleUserData(const Sample* sample, int index);

}  // namespace platform::audio
