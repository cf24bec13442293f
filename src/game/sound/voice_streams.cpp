/*
 * Plays voice files, each read from its pack in the background, decoded whole and then played from
 * memory. Opening picks a slot and starts the read; the per-frame service polls it, decodes the
 * voice once it has arrived, updates volume and position while it plays, and empties the slot at
 * the end. The slots, the voice finder and the search position are shared by all functions here. A
 * voice makes progress only while the service is called.
 */
#include "game/sound/voice_streams.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "eng/interf/eng_pos.h"
#include "game/base/singletons.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_levels.h"
#include "platform/async_read.h"
#include "platform/audio/decoder.h"
#include "platform/audio/sample.h"
#include "util/base/eye.h"

namespace audio = platform::audio;

namespace sound {

namespace {

// Compared with a squared distance, which saves the root.
constexpr float kFarSquared = 1000.0f * 1000.0f;

// One voice on its way through the service. In use without a sample it is still being read; with a
// sample it has been decoded and is started, playing or paused.
struct StreamSlot {
    bool inUse = false;
    std::unique_ptr<platform::AsyncRead> read;
    std::uint32_t readSize = 0;
    std::uint32_t soundSize = 0;
    std::uint32_t lipSize = 0;
    audio::Sample* sample = nullptr;
    // The sample is given a pointer into these bytes, so they stay until it has been released.
    std::vector<std::uint8_t> decoded;
    v3d_CUtilEye<v3d_CEngPos> position;
    bool positioned = false;
    float dry = 1.0f;
    float wet = 0;
    int flags = 0;
    bool paused = false;
    bool justStarted = false;

    bool Plain() const { return (flags & kStreamPlain) != 0; }
};

struct VoiceStreams {
    std::array<StreamSlot, kStreamSlotCount> slots;
    // Where the next search for a free slot begins.
    int ring = 0;
    VoiceFinder finder;
};

VoiceStreams& Voices() {
    // Released with the drivers: its samples and reads in flight close with them (Stream_CloseAll),
    // after the game's release.
    return base::GameValue<VoiceStreams, base::GameRelease::Drivers>();
}

// Only forgets the sample, so a caller that has one must end and release it first.
void Empty(StreamSlot& slot) {
    slot.read.reset();
    slot.decoded.clear();
    slot.decoded.shrink_to_fit();
    slot.inUse = false;
    slot.sample = nullptr;
    slot.position = nullptr;
    slot.positioned = false;
    slot.paused = false;
    slot.justStarted = false;
    slot.lipSize = 0;
}

/// The voice's bytes as they arrived; fewer than its size when the read was short at the pack's end.
std::span<const std::uint8_t> VoiceBytes(const StreamSlot& slot) {
    const auto data = slot.read->Data();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    return {bytes, std::min<std::size_t>(slot.soundSize, data.size())};
}

audio::Sample* AllocateVoiceSample(const StreamSlot& slot) {
    const SoundEngState& s = GetSoundEngState();
    if (slot.Plain()) return audio::AllocateSample(s.primary);
    // The first two drivers are asked in order and the first free sample wins; plain voices use
    // the primary driver instead.
    for (std::size_t d = 0; d < s.drivers.size() && d < 2; ++d)
        if (audio::Sample* sample = audio::AllocateSample(s.drivers[d].driver)) return sample;
    return nullptr;
}

// On failure no sample is left in the slot, so the caller can simply empty it.
bool Decode(StreamSlot& slot) {
    slot.decoded = audio::DecodeToWav(VoiceBytes(slot));
    if (slot.decoded.empty()) return false;
    slot.sample = AllocateVoiceSample(slot);
    if (slot.sample == nullptr) return false;
    audio::InitSample(slot.sample);
    if (audio::SetSampleFile(slot.sample, slot.decoded.data(), slot.decoded.size())) return true;
    audio::ReleaseSample(slot.sample);
    slot.sample = nullptr;
    return false;
}

/// The speaker relative to the listener, in the listener's frame.
std::array<float, 3> ListenerRelative(const std::array<float, 3>& world) {
    const auto& l = GetSoundEngState().listener;
    const std::array<float, 3> v{world[0] - l[0], world[1] - l[1], world[2] - l[2]};
    // Rotation by the inverse of the listener's quaternion: its vector part negated.
    const std::array<float, 3> q{-l[3], -l[4], -l[5]};
    const float w = l[6];
    // Rotates v by a unit quaternion without a matrix: t = 2(q × v), result v + w·t + q × t. For a
    // listener turned 90 degrees about y, q is (0, -0.707, 0) and w 0.707; v = (1, 0, 0) gives t =
    // (0, 0, 1.414) and the result (0, 0, 1).
    const std::array<float, 3> t{2 * (q[1] * v[2] - q[2] * v[1]), 2 * (q[2] * v[0] - q[0] * v[2]),
                                 2 * (q[0] * v[1] - q[1] * v[0])};
    return {v[0] + w * t[0] + (q[1] * t[2] - q[2] * t[1]), v[1] + w * t[1] + (q[2] * t[0] - q[0] * t[2]),
            v[2] + w * t[2] + (q[0] * t[1] - q[1] * t[0])};
}

void ServiceRead(StreamSlot& slot) {
    switch (slot.read->Poll()) {
        case platform::AsyncRead::Status::Pending: return;
        case platform::AsyncRead::Status::Done:
            if (Decode(slot)) {
                // The read is kept after decoding, because the lip data is still served from its
                // buffer.
                slot.justStarted = true;
                return;
            }
            [[fallthrough]];
        default: Empty(slot);
    }
}

void ServicePlaying(StreamSlot& slot, float frameTime) {
    // A frame time of exactly 0 means time stands still: the sample is stopped once and resumed by
    // the next frame that moves. A voice decoded meanwhile keeps `justStarted` until then.
    if (frameTime == 0) {
        if (!slot.paused) {
            audio::StopSample(slot.sample);
            slot.paused = true;
        }
    } else {
        bool far = false;
        if (v3d_CEngPos* pos = slot.position.Get()) {
            const auto transform = pos->GetAliasTotalTransf();
            const auto p = ListenerRelative({transform.t.x, transform.t.y, transform.t.z});
            SoundListener_SendPosition(slot.sample, p);
            // Beyond 1000 units the voice is muted but plays on, so it is heard again when the
            // distance shrinks. At (600, 0, 900) the sum is 1,170,000, above the limit of
            // 1,000,000.
            far = p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > kFarSquared;
        }
        const float volume = far ? 0.0f : SoundClass_Volume(SoundClass::kVoice, 1.0f);
        audio::SetSampleVolumePan(slot.sample, volume, 0.5f);
        if (slot.justStarted || slot.paused) {
            if (!slot.Plain()) {
                audio::SetSample3DDistances(slot.sample, 3.0f, 1000.0f);
                // A voice without a position gets a fixed point, (0, 0, 1).
                if (slot.position.Get() == nullptr) audio::SetSample3DPosition(slot.sample, 0, 0, 1.0f);
            }
            audio::ResumeSample(slot.sample);
            slot.paused = false;
            slot.justStarted = false;
        }
        // The dry level given at opening counts only for plain voices; others use 1.0.
        audio::SetSampleReverbLevels(slot.sample, slot.Plain() ? slot.dry : 1.0f, slot.wet);
    }
    if (audio::SampleStatus(slot.sample) == audio::kStatusDone) {
        audio::EndSample(slot.sample);
        audio::ReleaseSample(slot.sample);
        Empty(slot);
    }
}

}  // namespace

void Stream_SetVoiceFinder(VoiceFinder finder) {
    Voices().finder = std::move(finder);
}

int Stream_Open(const v3d_CUtilStr& name, v3d_CEngPos* position, float dry, float wet, int /*environmentSlot*/,
                int flags) {
    VoiceStreams& v = Voices();
    if (GetSoundEngState().primary == nullptr) return -1;
    // Stays 0 when every slot is in use; the close below then ends the voice in slot 0.
    int chosen = 0;
    for (int i = 0; i < kStreamSlotCount; ++i) {
        const int candidate = (v.ring + i) % kStreamSlotCount;
        if (!v.slots[std::size_t(candidate)].inUse) {
            chosen = candidate;
            break;
        }
    }
    v.ring = (chosen + 1) % kStreamSlotCount;
    // Must come before the slot is refilled: it releases an old sample and waits for a read still
    // running.
    Stream_Close(chosen);
    if (!v.finder) return -1;
    const std::string_view file = name.View();
    const std::optional<VoiceEntry> voice = v.finder(file, nullptr);
    if (!voice || voice->pack == nullptr) return -1;
    std::uint32_t lipSize = 0;
    if (file.size() >= 3) {
        // The last three characters are swapped, so "a01.wav" looks for "a01.lip", in the voice's
        // own pack. Only the size of that entry is used: its bytes are taken to follow the voice
        // directly, and one read covers both.
        const std::string lipName = std::string(file.substr(0, file.size() - 3)) + "lip";
        if (const std::optional<VoiceEntry> lip = v.finder(lipName, voice->pack)) lipSize = lip->size;
    }
    StreamSlot& slot = v.slots[std::size_t(chosen)];
    slot.soundSize = voice->size;
    slot.lipSize = lipSize;
    // Rounds up to whole read units: one byte more than two units reads three, exactly two units
    // stay two. The sum is 64 bits wide so that adding the sizes cannot wrap.
    const std::uint64_t wanted = std::uint64_t(voice->size) + lipSize + kVoiceReadUnit - 1;
    slot.readSize = std::uint32_t(wanted / kVoiceReadUnit * kVoiceReadUnit);
    slot.position = position;
    slot.positioned = position != nullptr;
    slot.dry = dry;
    slot.wet = wet;
    slot.flags = flags;
    slot.read = std::make_unique<platform::AsyncRead>();
    slot.inUse = true;
    if (!slot.read->Start(*voice->pack, voice->offset, slot.readSize)) {
        Empty(slot);
        return -1;
    }
    return chosen;
}

void Stream_Close(int index) {
    if (index < 0 || index >= kStreamSlotCount) return;
    StreamSlot& slot = Voices().slots[std::size_t(index)];
    if (slot.sample != nullptr) {
        audio::EndSample(slot.sample);
        audio::ReleaseSample(slot.sample);
    } else if (slot.read) {
        // The read may still be writing to the buffer that `Empty` frees. With a sample there is
        // nothing to wait for, since decoding began only after the read was done.
        slot.read->Wait();
    }
    Empty(slot);
}

void Stream_Service(float frameTime) {
    for (StreamSlot& slot : Voices().slots) {
        if (!slot.inUse) continue;
        if (slot.sample == nullptr) ServiceRead(slot);
        // Tested again rather than as an else, so a voice decoded just now starts in the same
        // frame.
        if (slot.sample != nullptr) ServicePlaying(slot, frameTime);
    }
}

void Stream_CloseAll() {
    for (int i = 0; i < kStreamSlotCount; ++i) Stream_Close(i);
}

StreamSlotView Stream_GetSlot(int index) {
    if (index < 0 || index >= kStreamSlotCount) return {};
    const StreamSlot& slot = Voices().slots[std::size_t(index)];
    StreamSlotView view{slot.inUse, slot.sample != nullptr, slot.readSize, {}};
    // The lip bytes are available once the read is done, and the view points into the slot's
    // buffer, so it must not be used after the slot is emptied. With a 1000-byte voice, 200 lip
    // bytes and a read cut short at 1100, the view holds 100 bytes.
    if (slot.inUse && slot.lipSize != 0 && slot.read && slot.read->Poll() == platform::AsyncRead::Status::Done) {
        const auto data = slot.read->Data();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
        if (data.size() > slot.soundSize)
            view.lip = {bytes + slot.soundSize, std::min<std::size_t>(slot.lipSize, data.size() - slot.soundSize)};
    }
    return view;
}

}  // namespace sound
