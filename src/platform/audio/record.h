// The records behind the layer's handles, shared by its sources. Private to the layer. Every field is
// guarded by the layer's lock (`detail::LayerMutex`).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/al.h"

namespace platform::audio {

struct Stream;

struct Driver {
    int rate = 44100;
    int bits = 16;
    int speakers = 2;
    int roomType = 0;
    float masterDry = 1.0f;
    float masterWet = 1.0f;
};

/// PCM as OpenAL takes it: 8-bit unsigned or 16-bit signed, one or two channels.
struct Pcm {
    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    int channels = 0;
    int bits = 0;
    int rate = 0;

    std::size_t FrameBytes() const { return std::size_t(channels * bits / 8); }
    std::size_t Frames() const { return FrameBytes() == 0 ? 0 : bytes / FrameBytes(); }
};

enum class PlayState { Fresh, Playing, Stopped, Done };

struct Sample {
    Driver* driver = nullptr;
    Stream* stream = nullptr;  // set for the sample of a stream, which feeds its queue

    // The bound file; for a positional sample from a stereo image, its mono downmix.
    bool hasFile = false;
    Pcm pcm;
    std::vector<std::uint8_t> mono;

    // OpenAL's objects; 0 while no context exists.
    ALuint source = 0;
    ALuint buffer = 0;
    bool bufferMono = false;
    ALuint directFilter = 0;
    ALuint sendFilter = 0;

    // Playback. A pass is one run through the data; the first may start past frame 0.
    PlayState state = PlayState::Fresh;
    int loopCount = 1;
    int passesLeft = 0;     // including the current one; meaningless while endless
    int passesQueued = 0;   // passes in OpenAL's queue, not yet processed
    std::size_t frame = 0;  // where a sample that is not playing stands
    // While playing without a context, the clock stands in for OpenAL: the tick count, the clock the
    // output's reopening keeps too (and that a test replaces), in milliseconds.
    std::uint32_t clockStartMs = 0;
    std::size_t clockStartFrame = 0;
    int clockStartPasses = 0;

    // Parameters as last set.
    int rate = 0;
    float volume = 1.0f;
    float pan = 0.5f;
    bool positional = false;
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 3> velocity{0, 0, 0};
    float minDistance = 1.0f;
    float maxDistance = 1.0e9f;
    float occlusion = 0;
    float obstruction = 0;
    float exclusion = 0;
    float dry = 1.0f;
    float wet = 0;
    std::array<std::intptr_t, 8> user{};
};

namespace detail {

/// Creates the sample's OpenAL objects in the live context and sends every parameter.
void CreateAlObjects(Sample& sample);
/// Deletes them (also in a context whose device has vanished).
void DestroyAlObjects(Sample& sample);
/// Where a playing sample stands now; moves it to the clock when the context goes, and back.
void LeaveContext(Sample& sample);
void EnterContext(Sample& sample);
/// Keeps a playing sample's queue of passes filled and notices its end.
void ServiceSample(Sample& sample);
/// Sends the gains and filters that depend on the sample's driver.
void SendLevels(Sample& sample);
/// The reverb's effect slot, 0 without one.
ALuint ReverbSlot();

std::vector<std::unique_ptr<Sample>>& Samples();
std::vector<std::unique_ptr<Driver>>& Drivers();
void ReleaseSampleLocked(Sample* sample);

}  // namespace detail
}  // namespace platform::audio
