/// The sound output: one OpenAL device and context for the whole process, the "drivers" that the game
/// opens on it, and the one reverb that every driver's room type selects.
///
/// `OpenOutput` opens the system's default device, or a loop-back device that renders only when asked
/// (`RenderOutput`), for tests and benchmarks. Without any device it answers false and the layer stays
/// silent: `OpenDriver` then answers null, and every function of the layer accepts null handles and
/// does nothing, answering zeros. When the device vanishes while the program runs, `ServiceOutput`
/// notices it, the layer goes on silently (playing samples keep their place and run on by the clock,
/// so nothing waits for ever for a sound to end), and it tries to reopen the device once a second; on
/// success every sample comes back where it would have been.
///
/// Drivers are handles on the one context: several may be open at once (a stereo one, one or two for
/// positional sound, a test one). A driver keeps its own room type and master reverb levels; since the
/// context has one reverb, the room type set last is the one heard.
///
/// All functions may be called from any thread; they take the layer's lock for their length.
#pragma once

#include <cstdint>
#include <span>

namespace platform::audio {

enum class OutputKind {
    System,    // the default device of the system
    Loopback,  // renders into the caller's buffer on demand; 44100 Hz stereo float
    // As Loopback, through OpenAL Soft's head-related filters, so that heights differ in the two
    // channels: what tests of up and down measure.
    LoopbackHrtf,
};

bool OpenOutput(OutputKind kind = OutputKind::System);
/// Closes every driver, sample and stream first.
void CloseOutput();
/// A device is open and playing (false without one and while a vanished one is being reopened).
bool HasOutput();
/// Loop-back output only: renders the next frames as interleaved stereo floats, left first. False, and
/// zeros, without a loop-back device.
bool RenderOutput(std::span<float> interleavedStereo);
/// Call once a frame: notices a vanished device and tries to reopen it (at most once a second).
void ServiceOutput();
/// Tests: behave as if the device had just vanished (the next `ServiceOutput` reopens it).
void SimulateDisconnect();
/// Tests: while set, `OpenOutput` finds no device, as on a machine without sound.
void SimulateNoDevice(bool absent);
/// How many times the device was reopened after vanishing.
int ReopenCount();

/// Calls that sent something to OpenAL since the start (parameters, data, playback commands; its
/// answers to questions are not counted): for tests and benchmarks, since unchanged values are not sent.
std::uint64_t CallCount();

/// The speaker configurations a driver may be opened with. The software values (1 to 11) and the
/// system's own configuration are accepted; the hardware ones (0xA0 to 0xE0) are refused.
inline constexpr int kSpeakersStereo = 2;
inline constexpr int kSpeakersSystem = 0x10;

struct Driver;

/// Null without output, for a configuration that is refused, or for a rate or bit depth other than
/// 8000..192000 Hz and 8 or 16 bits.
Driver* OpenDriver(int rate, int bits, int speakerConfiguration);
/// Ends every sample and stream of the driver, then closes it.
void CloseDriver(Driver* driver);
/// The configuration the driver was opened with and its channel count (2 for every configuration
/// here: the context mixes for stereo output), 0 for null.
int SpeakerConfiguration(const Driver* driver);
int SpeakerChannels(const Driver* driver);

/// Reverb room types: 0 to 25, the first 26 presets of OpenAL Soft's reverb list, in that order
/// (generic, padded cell, room, ...). Others are ignored.
inline constexpr int kRoomTypeCount = 26;
void SetRoomType(Driver* driver, int roomType);
int RoomType(const Driver* driver);
/// The master levels of a driver: dry scales the direct sound, wet the reverb of its samples.
void SetMasterReverbLevels(Driver* driver, float dry, float wet);
void MasterReverbLevels(const Driver* driver, float& dry, float& wet);

}  // namespace platform::audio
