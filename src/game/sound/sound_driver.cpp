#include "game/sound/sound_driver.h"

#include <algorithm>
#include <cmath>

#include "game/base/singletons.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/positional_sound.h"
#include "game/sound/voice_streams.h"
#include "platform/audio/output.h"
#include "platform/audio/sample.h"
#include "platform/audio/stream.h"

namespace audio = platform::audio;

namespace sound {

namespace {

constexpr int kRate = 44100;
constexpr int kBits = 16;
constexpr float kOcclusionEpsilon = 0.00001f;

bool IsHardwareConfiguration(int speakers) {
    return speakers == 0xA0 || speakers == 0xC0 || speakers == 0xD0 || speakers == 0xE0;
}

bool IsFinite(const std::array<float, 3>& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

/// The fields that a slot's new handle or new file starts from; the image, driver index, serial and
/// busy flag stay.
void ResetSlotFields(SampleSlot& slot) {
    slot.paused = false;
    slot.dopplerFactor = 0;
    slot.basePlaybackRate = 0;
    slot.position = {0, 0, 0};
    slot.movement = {0, 0, 0};
    slot.obstruction = 0;
    slot.exclusion = 0;
    slot.occlusion = 0;
    slot.reverbLevel = 0;
    slot.reverbScale = 1.0f;
    slot.volume = 1.0f;
    slot.environmentSlot = -1;
}

void EndAndRelease(SampleSlot& slot) {
    if (slot.sample == nullptr) return;
    audio::EndSample(slot.sample);
    audio::ReleaseSample(slot.sample);
    slot.sample = nullptr;
}

void SortPool(SoundEngState& s) {
    std::stable_sort(s.slots.begin(), s.slots.end(), [](const auto& a, const auto& b) {
        return a->driverIndex != b->driverIndex ? a->driverIndex < b->driverIndex : a->serial < b->serial;
    });
}

/// Busy slots first, then free ones, each in pool order: the order in which the pool is rebuilt.
std::vector<SampleSlot*> BusyThenFree(SoundEngState& s) {
    std::vector<SampleSlot*> order;
    for (const auto& slot : s.slots)
        if (slot->busy) order.push_back(slot.get());
    for (const auto& slot : s.slots)
        if (!slot->busy) order.push_back(slot.get());
    return order;
}

void ReleaseHandles(SoundEngState& s) {
    for (SampleSlot* slot : BusyThenFree(s)) EndAndRelease(*slot);
}

void CloseDrivers(SoundEngState& s) {
    for (const SoundDriverEntry& entry : s.drivers) audio::CloseDriver(entry.driver);
    s.drivers.clear();
}

bool OpenDrivers(SoundEngState& s, int speakers) {
    const bool hardware = IsHardwareConfiguration(speakers);
    if (audio::Driver* driver = audio::OpenDriver(kRate, kBits, speakers)) s.drivers.push_back({hardware, driver, 0});
    if (hardware) {
        if (audio::Driver* driver = audio::OpenDriver(kRate, kBits, audio::kSpeakersSystem))
            s.drivers.push_back({false, driver, 0});
    }
    for (SoundDriverEntry& entry : s.drivers)
        if (!entry.hardware) entry.channels = audio::SpeakerChannels(entry.driver);
    return !s.drivers.empty();
}

/// Gives every slot without a handle one from the first driver that has one; slots that get none leave.
void RebindSlots(SoundEngState& s) {
    std::vector<SampleSlot*> orphans;
    for (SampleSlot* slot : BusyThenFree(s)) {
        if (slot->sample != nullptr) continue;
        bool bound = false;
        for (std::size_t d = 0; d < s.drivers.size() && !bound; ++d) {
            if (!SampleSlot_Init(*slot, s.drivers[d].driver)) continue;
            slot->driverIndex = int(d);
            ++s.slotCount;
            bound = true;
        }
        if (!bound) orphans.push_back(slot);
    }
    for (SampleSlot* orphan : orphans) {
        std::erase(s.pausedSlots, orphan);
        std::erase_if(s.slots, [orphan](const auto& slot) { return slot.get() == orphan; });
    }
}

void FillPool(SoundEngState& s) {
    for (std::size_t d = 0; d < s.drivers.size() && s.slotCount < s.slotMaximum; ++d) {
        while (s.slotCount < s.slotMaximum) {
            auto slot = std::make_unique<SampleSlot>();
            slot->serial = s.nextSerial++;
            if (!SampleSlot_Init(*slot, s.drivers[d].driver)) break;
            slot->driverIndex = int(d);
            s.slots.push_back(std::move(slot));
            ++s.slotCount;
        }
    }
}

/// Told when the drivers close, which is after the game's release.
struct DriverCloseHooks {
    base::HookList hooks;
};

}  // namespace

SoundEngState& GetSoundEngState() noexcept {
    // Released with the drivers: the engine closes them after the game's release, and the slots that
    // sounds borrow stay until then.
    return base::GameValue<SoundEngState, base::GameRelease::Drivers>();
}

bool SoundEng_StartUp(int preferredSpeakers) {
    SoundEngState& s = GetSoundEngState();
    s.slotCount = 0;
    s.slotMaximum = kSampleSlotMaximum;
    // A new engine holds nothing paused, whatever the one before it was left in: else a pause would
    // find the engine paused already and leave every sound playing.
    s.paused = false;
    s.pausedSlots.clear();
    s.pausedWrappers.clear();
    audio::OpenOutput(audio::OutputKind::System);
    if (SoundEng_InitDrivers(preferredSpeakers) != 0 && SoundEng_InitDrivers(kSpeakersStereo) != 0)
        return s.primary != nullptr;
    // Every slot applies its first preset, whatever it is.
    s.environmentSlot = -1;
    s.environmentPresets = {-1, -1, -1};
    return true;
}

int SoundEng_InitDrivers(int speakers) {
    SoundEngState& s = GetSoundEngState();
    ReleaseHandles(s);
    Stream_CloseAll();
    CloseDrivers(s);
    if (s.primary == nullptr) s.primary = audio::OpenDriver(kRate, kBits, kSpeakersStereo);
    if (s.primary == nullptr) return -1;
    if (!OpenDrivers(s, speakers)) return -1;
    s.slotCount = 0;
    RebindSlots(s);
    FillPool(s);
    SortPool(s);
    s.speakerConfiguration = speakers;
    s.pausedSlots.reserve(s.slots.size());
    return 0;
}

void SoundEng_ShutDown() {
    SoundEngState& s = GetSoundEngState();
    SoundEng_StopPositional();
    // The configured sounds of a level may outlive the engine (they go with their level, after it):
    // they end here, so that their slots do not keep the drivers open past the end.
    SoundBase_StopAllNow();
    // Ambient sounds play on the primary driver: their wrappers go before it does, and the table's
    // sounds with the engine that owns them.
    AmbientSound_UnloadAll();
    AmbientSound_ResetTable();
    if (std::any_of(s.slots.begin(), s.slots.end(), [](const auto& slot) { return slot->busy; })) {
        // The drivers stay for the busy slot, but the streams end here: what they read (the packs)
        // closes after the sound engine.
        audio::CloseAllStreams();
        return;
    }
    SoundEng_DriverCloseHooks().Run();
    for (const auto& slot : s.slots) EndAndRelease(*slot);
    s.slots.clear();
    s.slotCount = 0;
    Stream_CloseAll();
    CloseDrivers(s);
    audio::CloseDriver(s.primary);
    s.primary = nullptr;
    audio::CloseOutput();
}

base::HookList& SoundEng_DriverCloseHooks() noexcept {
    return base::GameValue<DriverCloseHooks, base::GameRelease::Drivers>().hooks;
}

void SoundEng_Reset() {
    SoundEng_DriverCloseHooks().Run();
    AmbientSound_ResetTable();
    AmbientSound_UnloadAll();
    SoundBase_ForgetAllSlots();
    Stream_CloseAll();
    audio::CloseOutput();
    GetSoundEngState() = SoundEngState{};
}

SampleSlot* SampleSlot_Acquire(int minimumDriverIndex) {
    SoundEngState& s = GetSoundEngState();
    if (s.slotCount == 0) return nullptr;
    for (const auto& slot : s.slots) {
        if (slot->busy || slot->driverIndex < minimumDriverIndex) continue;
        slot->busy = true;
        SampleSlot_Set3D(*slot, {0, 0, 0}, {0, 0, 0}, 0);
        return slot.get();
    }
    return nullptr;
}

void SampleSlot_Release(SampleSlot* slot) {
    if (slot == nullptr) return;
    SoundEngState& s = GetSoundEngState();
    if (s.primary != nullptr) {
        audio::SampleStatus(slot->sample);
        audio::EndSample(slot->sample);
    }
    slot->image = nullptr;
    slot->busy = false;
    std::erase(s.pausedSlots, slot);
}

bool SampleSlot_Init(SampleSlot& slot, audio::Driver* driver) {
    EndAndRelease(slot);
    ResetSlotFields(slot);
    slot.sample = audio::AllocateSample(driver);
    if (slot.sample == nullptr) return false;
    audio::InitSample(slot.sample);
    audio::SetSampleUserData(slot.sample, 0, 0);
    if (slot.image) SampleSlot_SetImage(slot, v3d_CUtilPtr<SoundImage>(slot.image));
    return true;
}

void SampleSlot_SetImage(SampleSlot& slot, const v3d_CUtilPtr<SoundImage>& image) {
    slot.image = image;
    ResetSlotFields(slot);
    audio::InitSample(slot.sample);
    const void* data = slot.image ? slot.image->GetData() : nullptr;
    if (!audio::SetSampleFile(slot.sample, data, 0)) slot.image = nullptr;
    slot.basePlaybackRate = audio::SamplePlaybackRate(slot.sample);
}

void SampleSlot_SetOcclusion(SampleSlot& slot, float occlusion) {
    if (occlusion == slot.occlusion) return;
    if (std::fabs(1.0f - occlusion) < kOcclusionEpsilon) {
        audio::SetSampleVolumePan(slot.sample, 0.0f, 0.5f);
    } else if (std::fabs(1.0f - slot.occlusion) < kOcclusionEpsilon) {
        audio::SetSampleVolumePan(slot.sample, slot.volume, 0.5f);
    }
    slot.occlusion = occlusion;
    audio::SetSampleOcclusion(slot.sample, occlusion);
}

void SampleSlot_SetPitch(SampleSlot& slot, float pitch) {
    const double rate = std::floor(double(slot.basePlaybackRate) * std::exp2(double(pitch) / 12.0));
    const int clamped = !(rate >= 1.0) ? 1 : rate > 1.0e9 ? 1'000'000'000 : int(rate);
    audio::SetSamplePlaybackRate(slot.sample, clamped);
}

void SampleSlot_SetEax2Room(SampleSlot& /*slot*/, int /*room*/) {
    // A room goes only to a sample whose first filter stage is an environmental one, and the layer's
    // samples have none (their reverb is the driver's room type), so nothing is sent.
}

void SampleSlot_Set3D(SampleSlot& slot, const std::array<float, 3>& position, const std::array<float, 3>& movement,
                      float frameTime) {
    if (!IsFinite(position)) return;
    if (position != slot.position) {
        SoundListener_SendPosition(slot.sample, position);
        slot.position = position;
    }
    if (slot.dopplerFactor <= 0) {
        audio::SetSample3DVelocity(slot.sample, 0, 0, 0);
        return;
    }
    if (frameTime > 0 && movement != slot.movement) {
        const float k = slot.dopplerFactor / frameTime * 0.001f;
        SoundListener_SendVelocity(slot.sample, {k * movement[0], k * movement[1], k * movement[2]});
        slot.movement = movement;
    }
}

void SoundListener_SendPosition(audio::Sample* sample, const std::array<float, 3>& position) {
    audio::SetSample3DPosition(sample, position[0], -position[1], position[2]);
}

void SoundListener_SendVelocity(audio::Sample* sample, const std::array<float, 3>& velocity) {
    audio::SetSample3DVelocity(sample, velocity[0], -velocity[1], velocity[2]);
}

void SampleSlot_Start(SampleSlot& slot, std::uint32_t samplePosition) {
    if (!slot.image) return;
    const std::uint32_t length = audio::SampleLength(slot.sample);
    if (samplePosition > 0 && samplePosition < length) {
        audio::SetSamplePosition(slot.sample, samplePosition);
        audio::ResumeSample(slot.sample);
    } else {
        audio::StartSample(slot.sample);
    }
}

}  // namespace sound
