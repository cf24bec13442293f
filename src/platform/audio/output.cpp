/*
 * Holds one OpenAL device and context in a static record and takes it through opening, loss,
 * reopening and closing. `OpenOutput` builds the context and then starts the streaming;
 * `ServiceOutput` tears down a vanished context, keeps the driver and sample records, and builds a
 * new context from them later. A null context is the sign for "silent" that the other functions
 * test. The helpers expect the caller to hold the layer's mutex, which is not recursive; the
 * streaming calls in opening, closing and `CloseDriver` are made outside it.
 */
#include "platform/audio/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio/record.h"
#include "platform/audio/streaming.h"
#include "platform/clock.h"

namespace platform::audio {
namespace {

constexpr std::uint32_t kReopenIntervalMs = 1000;

// Indexed directly by room type, so the order is part of the interface. `SetRoomType` checks the
// range before a number gets here.
const EFXEAXREVERBPROPERTIES kRoomPresets[kRoomTypeCount] = {
    EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,    EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,   EFX_REVERB_PRESET_LIVINGROOM,    EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,   EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,      EFX_REVERB_PRESET_HANGAR,        EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,     EFX_REVERB_PRESET_CITY,          EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,         EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,  EFX_REVERB_PRESET_UNDERWATER,    EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,      EFX_REVERB_PRESET_PSYCHOTIC,
};

struct OutputState {
    bool open = false;  // OpenOutput succeeded and CloseOutput has not run
    OutputKind kind = OutputKind::System;
    ALCdevice* device = nullptr;
    // Null while a vanished device waits for reopening, although `open` stays true then.
    ALCcontext* context = nullptr;
    bool efx = false;
    ALuint effect = 0;
    ALuint slot = 0;
    // The room whose values the effect holds; -1 matches no room and so forces the next load.
    int roomLoaded = -1;
    bool forcedDisconnect = false;
    bool noDevice = false;
    // Tick count of the last attempt, or of the loss itself.
    std::uint32_t lastReopenTry = 0;
    int reopens = 0;
    // Handles given to callers are the raw addresses of these records, so the records are held by
    // pointer: growth of the vector moves the pointers and not the records.
    std::vector<std::unique_ptr<Driver>> drivers;
    std::vector<std::unique_ptr<Sample>> samples;
};

OutputState& State() {
    static OutputState state;
    return state;
}

using detail::Al;
using detail::AlQuery;

// Copies a preset into the one effect object and attaches that to the slot. It does nothing
// without an effect or when the room is already loaded, so repeated calls send nothing.
void LoadRoom(int room) {
    OutputState& s = State();
    if (s.effect == 0 || room == s.roomLoaded) return;
    const EFXEAXREVERBPROPERTIES& p = kRoomPresets[room];
    Al(alEffectf, s.effect, AL_REVERB_DENSITY, p.flDensity);
    Al(alEffectf, s.effect, AL_REVERB_DIFFUSION, p.flDiffusion);
    Al(alEffectf, s.effect, AL_REVERB_GAIN, p.flGain);
    Al(alEffectf, s.effect, AL_REVERB_GAINHF, p.flGainHF);
    Al(alEffectf, s.effect, AL_REVERB_DECAY_TIME, p.flDecayTime);
    Al(alEffectf, s.effect, AL_REVERB_DECAY_HFRATIO, p.flDecayHFRatio);
    Al(alEffectf, s.effect, AL_REVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
    Al(alEffectf, s.effect, AL_REVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
    Al(alEffectf, s.effect, AL_REVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
    Al(alEffectf, s.effect, AL_REVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
    Al(alEffectf, s.effect, AL_REVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
    Al(alEffectf, s.effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
    Al(alEffecti, s.effect, AL_REVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    // A slot takes over the effect's values at the moment of attaching. Changing the effect alone
    // would not be heard, so it is attached again after every load.
    Al(alAuxiliaryEffectSloti, s.slot, AL_EFFECTSLOT_EFFECT, ALint(s.effect));
    s.roomLoaded = room;
}

/// While it lives, what the process writes to its standard error goes nowhere. Opening the system's
/// device walks the sound systems that OpenAL Soft knows, and on a machine without any the libraries
/// under it print their failures there; a machine without sound is a case the program handles
/// silently, so those lines are kept out of the program's own reports.
class QuietStandardError {
public:
    QuietStandardError() {
        // Text already buffered belongs to the program and must go out before the descriptor is
        // turned away.
        std::fflush(stderr);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere < 0) return;
        // Keeps the real standard error under another number, closed on exec so that child
        // processes do not inherit it.
        m_saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_saved >= 0 && dup2(nowhere, STDERR_FILENO) < 0) {
            close(m_saved);
            // The redirection failed, so the destructor must have nothing to restore.
            m_saved = -1;
        }
        close(nowhere);
    }
    ~QuietStandardError() {
        if (m_saved < 0) return;
        // Flushed while still redirected, so that lines buffered meanwhile also go nowhere.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved = -1;
};

bool IsLoopback(OutputKind kind) {
    return kind == OutputKind::Loopback || kind == OutputKind::LoopbackHrtf;
}

// Opens a device of the wanted kind, makes its context current and sets up the reverb. On failure
// device and context are both null again, so that a later attempt starts clean. Samples are not
// touched here; `TryReopen` gives them their objects afterwards.
bool CreateContext() {
    OutputState& s = State();
    if (IsLoopback(s.kind)) {
        s.device = Al(alcLoopbackOpenDeviceSOFT, static_cast<const ALCchar*>(nullptr));
        if (s.device == nullptr) return false;
        // Pairs of name and value, ended by 0. A loop-back device has no hardware to take a format
        // from, so channels, sample type and frequency must all be given.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     44100,
                                     ALC_HRTF_SOFT,
                                     s.kind == OutputKind::LoopbackHrtf ? ALC_TRUE : ALC_FALSE,
                                     0};
        s.context = Al(alcCreateContext, s.device, attributes);
    } else {
        {
            // The inner block ends the redirection as soon as the device call returns, so later
            // messages appear again.
            const QuietStandardError quiet;
            s.device = Al(alcOpenDevice, static_cast<const ALCchar*>(nullptr));
        }
        if (s.device == nullptr) return false;
        s.context = Al(alcCreateContext, s.device, static_cast<const ALCint*>(nullptr));
    }
    if (s.context == nullptr || Al(alcMakeContextCurrent, s.context) != ALC_TRUE) {
        // The context goes first, because a device that still has a context cannot be closed.
        if (s.context != nullptr) Al(alcDestroyContext, s.context);
        Al(alcCloseDevice, s.device);
        s.device = nullptr;
        s.context = nullptr;
        return false;
    }
    // Gain falls as reference / (reference + rolloff * (distance - reference)), with the distance
    // held between reference and maximum. Reference 2, rolloff 1 and distance 8 give 2 / (2 + 6) =
    // 0.25.
    Al(alDistanceModel, AL_INVERSE_DISTANCE_CLAMPED);
    s.efx = AlQuery(alcIsExtensionPresent, s.device, "ALC_EXT_EFX") == ALC_TRUE;
    if (s.efx) {
        Al(alGenEffects, 1, &s.effect);
        Al(alEffecti, s.effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
        Al(alGenAuxiliaryEffectSlots, 1, &s.slot);
        // One check covers the calls above. With both names at 0, `LoadRoom` returns at once and
        // `SendFilters` skips the reverb send, so sound plays on without reverb.
        if (AlQuery(alGetError) != AL_NO_ERROR) {
            s.effect = 0;
            s.slot = 0;
        }
    }
    // A new effect object knows nothing of the room loaded in an earlier context.
    s.roomLoaded = -1;
    LoadRoom(s.drivers.empty() ? 0 : s.drivers.back()->roomType);
    return true;
}

// Deletes the OpenAL side of everything and leaves the records alone. The objects must go while
// the context is still current, and the samples before the slot, since a slot that a source still
// uses cannot be deleted. Returns at once without a context, so closing after a loss is allowed.
void DestroyContext() {
    OutputState& s = State();
    if (s.context == nullptr) return;
    for (auto& sample : s.samples) detail::DestroyAlObjects(*sample);
    if (s.slot != 0) Al(alDeleteAuxiliaryEffectSlots, 1, &s.slot);
    if (s.effect != 0) Al(alDeleteEffects, 1, &s.effect);
    s.slot = 0;
    s.effect = 0;
    Al(alcMakeContextCurrent, static_cast<ALCcontext*>(nullptr));
    Al(alcDestroyContext, s.context);
    Al(alcCloseDevice, s.device);
    s.context = nullptr;
    s.device = nullptr;
}

bool DeviceVanished() {
    OutputState& s = State();
    if (s.forcedDisconnect) return true;
    // Without this extension a loss cannot be seen, and the device counts as present.
    if (AlQuery(alcIsExtensionPresent, s.device, "ALC_EXT_disconnect") != ALC_TRUE) return false;
    ALCint connected = ALC_TRUE;
    AlQuery(alcGetIntegerv, s.device, ALC_CONNECTED, 1, &connected);
    return connected == ALC_FALSE;
}

// Each sample must leave first: its position is read from its source, which `DestroyContext`
// deletes.
void LoseContext() {
    OutputState& s = State();
    for (auto& sample : s.samples) detail::LeaveContext(*sample);
    DestroyContext();
    s.forcedDisconnect = false;
    // The loss counts as an attempt, so the first reopening waits a full interval and does not
    // follow within the same `ServiceOutput` call.
    s.lastReopenTry = TickCount();
}

void TryReopen() {
    OutputState& s = State();
    if (TickCount() - s.lastReopenTry < kReopenIntervalMs) return;
    // Stamped before the attempt, so that a failed one also waits its interval.
    s.lastReopenTry = TickCount();
    if (!CreateContext()) return;
    ++s.reopens;
    for (auto& sample : s.samples) {
        // The objects come first, because `EnterContext` queues the sample's buffer on its source.
        detail::CreateAlObjects(*sample);
        detail::EnterContext(*sample);
    }
}

bool IsSoftwareConfiguration(int speakers) {
    return (speakers >= 1 && speakers <= 11) || speakers == kSpeakersSystem;
}

}  // namespace

namespace detail {

std::atomic<std::uint64_t>& CallCounter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

std::mutex& LayerMutex() {
    static std::mutex mutex;
    return mutex;
}

bool ContextLive() {
    return State().context != nullptr;
}

ALuint ReverbSlot() {
    return State().slot;
}

std::vector<std::unique_ptr<Sample>>& Samples() {
    return State().samples;
}
std::vector<std::unique_ptr<Driver>>& Drivers() {
    return State().drivers;
}

}  // namespace detail

// While open, a second call ignores the kind and only tells whether a context exists now.
bool OpenOutput(OutputKind kind) {
    {
        // The lock ends with this block, before the streaming starts, so that the code there can
        // take the mutex itself.
        std::lock_guard lock(detail::LayerMutex());
        OutputState& s = State();
        if (s.open) return s.context != nullptr;
        s.kind = kind;
        s.reopens = 0;
        // After a failure `open` stays false and `ServiceOutput` does nothing: reopening happens
        // only to an output that was once opened.
        if (s.noDevice || !CreateContext()) return false;
        s.open = true;
    }
    detail::StartStreaming();
    return true;
}

void CloseOutput() {
    detail::StopStreaming();
    std::lock_guard lock(detail::LayerMutex());
    OutputState& s = State();
    // Must come before the records are cleared, since it finds the OpenAL objects through them.
    // After the clearing, every driver and sample handle is dangling.
    DestroyContext();
    s.samples.clear();
    s.drivers.clear();
    s.open = false;
    s.forcedDisconnect = false;
}

bool HasOutput() {
    std::lock_guard lock(detail::LayerMutex());
    return State().context != nullptr;
}

bool RenderOutput(std::span<float> interleavedStereo) {
    std::lock_guard lock(detail::LayerMutex());
    OutputState& s = State();
    if (s.context == nullptr || !IsLoopback(s.kind)) {
        std::fill(interleavedStereo.begin(), interleavedStereo.end(), 0.0f);
        return false;
    }
    // The count is in frames of two floats: a buffer of 882 floats takes 441 frames, 10 ms at
    // 44100 Hz.
    Al(alcRenderSamplesSOFT, s.device, static_cast<ALCvoid*>(interleavedStereo.data()),
       ALCsizei(interleavedStereo.size() / 2));
    return true;
}

void ServiceOutput() {
    std::lock_guard lock(detail::LayerMutex());
    OutputState& s = State();
    if (!s.open) return;
    if (s.context != nullptr && DeviceVanished()) LoseContext();
    if (s.context == nullptr) TryReopen();
    // Runs without a context too, so that samples carried by the clock still reach their end.
    for (auto& sample : s.samples) detail::ServiceSample(*sample);
}

void SimulateDisconnect() {
    std::lock_guard lock(detail::LayerMutex());
    // Set only with a live context; otherwise the flag would strike the next one opened.
    if (State().context != nullptr) State().forcedDisconnect = true;
}

void SimulateNoDevice(bool absent) {
    std::lock_guard lock(detail::LayerMutex());
    State().noDevice = absent;
}

int ReopenCount() {
    std::lock_guard lock(detail::LayerMutex());
    return State().reopens;
}

std::uint64_t CallCount() {
    // Read without the lock: the number stands for itself and orders no other data, so relaxed
    // order is enough.
    return detail::CallCounter().load(std::memory_order_relaxed);
}

Driver* OpenDriver(int rate, int bits, int speakerConfiguration) {
    std::lock_guard lock(detail::LayerMutex());
    OutputState& s = State();
    // Tests `open` and not the context, so a driver can also be opened while a vanished device is
    // being awaited.
    if (!s.open || !IsSoftwareConfiguration(speakerConfiguration)) return nullptr;
    if (rate < 8000 || rate > 192000 || (bits != 8 && bits != 16)) return nullptr;
    auto driver = std::make_unique<Driver>();
    driver->rate = rate;
    driver->bits = bits;
    driver->speakers = speakerConfiguration;
    s.drivers.push_back(std::move(driver));
    return s.drivers.back().get();
}

void CloseDriver(Driver* driver) {
    if (driver == nullptr) return;
    // Streams go first, and outside the lock taken below.
    detail::CloseStreamsOf(driver);
    std::lock_guard lock(detail::LayerMutex());
    OutputState& s = State();
    // Collected before releasing, because each release erases from the list that the loop walks.
    std::vector<Sample*> doomed;
    for (auto& sample : s.samples)
        if (sample->driver == driver) doomed.push_back(sample.get());
    for (Sample* sample : doomed) detail::ReleaseSampleLocked(sample);
    std::erase_if(s.drivers, [driver](const auto& d) { return d.get() == driver; });
}

int SpeakerConfiguration(const Driver* driver) {
    return driver == nullptr ? 0 : driver->speakers;
}

int SpeakerChannels(const Driver* driver) {
    return driver == nullptr ? 0 : 2;
}

void SetRoomType(Driver* driver, int roomType) {
    if (driver == nullptr || roomType < 0 || roomType >= kRoomTypeCount) return;
    std::lock_guard lock(detail::LayerMutex());
    // Kept even without a context, so that `CreateContext` can load it later.
    driver->roomType = roomType;
    if (State().context != nullptr) LoadRoom(roomType);
}

int RoomType(const Driver* driver) {
    return driver == nullptr ? 0 : driver->roomType;
}

void SetMasterReverbLevels(Driver* driver, float dry, float wet) {
    if (driver == nullptr) return;
    std::lock_guard lock(detail::LayerMutex());
    // Clamped before the comparison: a request for 1.5 when the level is already 1.0 counts as
    // unchanged.
    dry = std::clamp(dry, 0.0f, 1.0f);
    wet = std::clamp(wet, 0.0f, 1.0f);
    if (dry == driver->masterDry && wet == driver->masterWet) return;
    driver->masterDry = dry;
    driver->masterWet = wet;
    // The master levels are factors in each sample's own gain and send, so each sample of this
    // driver is sent again.
    for (auto& sample : State().samples)
        if (sample->driver == driver) detail::SendLevels(*sample);
}

void MasterReverbLevels(const Driver* driver, float& dry, float& wet) {
    dry = driver == nullptr ? 0 : driver->masterDry;
    wet = driver == nullptr ? 0 : driver->masterWet;
}

}  // namespace platform::audio
