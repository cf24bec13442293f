/*
 * Plays sounds placed in the world, each through a borrowed sample slot, and damps them by the
 * mufflers between listener and source. A sound moves through state 0 (load pending), 1 (ready to
 * start), 2 (playing), 3 (fading out) and 4 (ended); Play and LoadWave carry it forward, and
 * repeated Update calls retry loads, move the sample, run fades and refresh muffling. Configured
 * actors answer script commands; event sounds are made in code and kept alive by a shared list
 * until SoundEng_UpdatePositional finds them ended. Every live sound also enters a second list, so
 * all can be silenced.
 */
#include "game/sound/positional_sound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/singletons.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_environment.h"
#include "game/sound/sound_files.h"
#include "game/sound/voice_streams.h"
#include "game/world/save_game.h"
#include "mod/engbase/pos_base.h"
#include "platform/audio/sample.h"
#include "platform/random.h"

namespace audio = platform::audio;

namespace sound {

namespace {

// Time between two muffling refreshes of a playing sound, in the unit of frameTime. A refresh asks
// every registered muffler for a path length, so it is not done each frame.
constexpr float kMuffleInterval = 0.1f;
constexpr float kOcclusionEpsilon = 0.00001f;
const v3d_EngTranslQuatf kIdentity{{0, 0, 0}, {0, 0, 0, 1}};

/// Every live sound, so that all can be stopped before the drivers close.
struct LiveSoundList {
    std::vector<SoundBase*> sounds;
};

std::vector<SoundBase*>& LiveSounds() {
    // Released with the drivers: configured sounds outlive the game's release, and the drivers close after it.
    return base::GameValue<LiveSoundList, base::GameRelease::Drivers>().sounds;
}

/// The event sounds that play on by themselves, and the registered mufflers.
struct PositionalState {
    // These references keep an event sound alive when its creator drops the returned pointer.
    std::vector<v3d_CUtilPtr<SoundBase>> list;
    // Plain pointers without ownership: a muffler has to unregister before it is destroyed.
    std::vector<SoundMuffler*> mufflers;
    std::uint64_t computeCount = 0;
};

PositionalState& Positional() {
    return base::GameValue<PositionalState>();
}

bool HasDriver() {
    return GetSoundEngState().primary != nullptr;
}

// A listener whose values are all zero counts as not set yet; a real one has a rotation that is
// not zero, even at the origin.
bool HasListener() {
    const auto& l = GetSoundEngState().listener;
    return std::any_of(l.begin(), l.end(), [](float v) { return v != 0.0f; });
}

// The first three values are the position, the next four the rotation quaternion.
v3d_EngTranslQuatf Listener() {
    const auto& l = GetSoundEngState().listener;
    return {{l[0], l[1], l[2]}, {l[3], l[4], l[5], l[6]}};
}

// Share of a fade covered by one frame: 0.05 of a 0.5 fade gives 0.1, so the fade takes about ten
// steps. A time of zero or less gives infinity, which ends the fade in one step and avoids
// dividing by zero.
float Step(float frameTime, float fadeTime) {
    return fadeTime > 0 ? frameTime / fadeTime : std::numeric_limits<float>::infinity();
}

/// The same name with the other of the two sound extensions, or empty when it is too short to have
/// one.
v3d_CUtilStr OtherExtension(const v3d_CUtilStr& name) {
    const std::string_view text = name.View();
    if (text.size() < 4) return {};
    std::string other(text.substr(0, text.size() - 4));
    // Only an exact lower-case ".mp3" becomes ".wav"; whatever else stands in the last four
    // characters is replaced by ".mp3", so "door.wav" gives "door.mp3".
    other += text.substr(text.size() - 4) == ".mp3" ? ".wav" : ".mp3";
    return v3d_CUtilStr(other.c_str());
}

}  // namespace

SoundBase::SoundBase() {
    LiveSounds().push_back(this);
}

SoundBase::~SoundBase() {
    // The slot goes back before the sound leaves the live list, so a destroyed sound never keeps
    // one busy.
    ReleaseSlot();
    std::erase(LiveSounds(), this);
}

void SoundBase::ReleaseSlot() {
    if (m_slot == nullptr) return;
    SampleSlot_Release(m_slot);
    m_slot = nullptr;
}

void SoundBase::GetTotalTransf(v3d_EngTranslQuatf& out) {
    const v3d_CUtilPtr<v3d_CEngPos> pos = GetEngPos();
    // Evaluated now: the last transform is only there for a position that something else evaluated
    // (one that is drawn), and a sound at a position of its own would otherwise play at the origin.
    out = pos ? pos->GetAliasTotalTransf() : kIdentity;
}

// Position of the sound in the listener's own frame, as SampleSlot_Set3D gets it. Mode 1 ignores
// the world and gives a fixed point 2 units along the local z axis, so such a sound keeps its
// place relative to the listener.
std::array<float, 3> SoundBase::GetListenerPos() {
    if (listenerMode == 1) return {0, 0, 2.0f};
    v3d_EngTranslQuatf own;
    GetTotalTransf(own);
    const v3d_CUtilVec3<float> p = Listener().InverseTransformPoint(own.t);
    return {p.x, p.y, p.z};
}

// Gets the image and a slot that accepts it. True means state 1 with a filled slot. False means
// either state 4, for a final failure, or an unchanged state while the file is still pending; Play
// sets state 0 beforehand, so Update tries again on later frames.
bool SoundBase::LoadWave() {
    if (wave.IsEmpty()) {
        state = 4;
        return false;
    }
    if (SoundImage* cached = SoundImage_FindCached(wave)) {
        image = v3d_CUtilPtr<SoundImage>(cached);
    } else {
        v3d_CUtilPtr<SoundImage> loaded;
        SoundFileLoadPort::Result result = SoundFile_LoadImage(wave, loaded);
        if (result == SoundFileLoadPort::Result::Missing) {
            const v3d_CUtilStr other = OtherExtension(wave);
            if (other.IsEmpty()) {
                state = 4;
                return false;
            }
            // The replacement name stays in the wave field, so later retries, the discarding of a
            // pending load and the saved game all use the name that is really being loaded.
            wave = other;
            result = SoundFile_LoadImage(wave, loaded);
            if (result == SoundFileLoadPort::Result::Missing) {
                state = 4;
                return false;
            }
        }
        if (result == SoundFileLoadPort::Result::Pending) return false;
        image = loaded;
    }
    if (!image) {
        state = 4;
        return false;
    }
    ReleaseSlot();
    // Slots are asked for from driver 0 upwards. The loop ends with a slot that holds the image,
    // or with a null slot once no further driver offers one, and only the latter reaches the
    // failure below.
    m_slot = SampleSlot_Acquire(0);
    while (m_slot != nullptr) {
        if (m_slot->image.Get() != image.Get()) SampleSlot_SetImage(*m_slot, image);
        if (m_slot->image) {
            state = 1;
            return true;
        }
        // That driver refused the file: try the slots of the next drivers.
        const int next = m_slot->driverIndex + 1;
        // The next index was read before this release, because the slot may not be used
        // afterwards.
        SampleSlot_Release(m_slot);
        m_slot = SampleSlot_Acquire(next);
    }
    state = 4;
    return false;
}

// Obstruction and exclusion are passed on only when they differ from what the slot last received,
// which spares needless driver calls.
void SoundBase::SendMuffling() {
    if (m_slot == nullptr) return;
    if (totalObstruction != m_slot->obstruction) {
        m_slot->obstruction = totalObstruction;
        audio::SetSampleObstruction(m_slot->sample, totalObstruction);
    }
    if (totalExclusion != m_slot->exclusion) {
        m_slot->exclusion = totalExclusion;
        audio::SetSampleExclusion(m_slot->sample, totalExclusion);
    }
    SampleSlot_SetOcclusion(*m_slot, totalOcclusion);
}

// Joins the sound's own damping with that of the mufflers. A sound tied to the listener has no
// path through the world, so its totals stay as they are.
void SoundBase::UpdateMuffling() {
    if (listenerMode == 1) return;
    v3d_EngTranslQuatf own;
    GetTotalTransf(own);
    const SoundMuffling m = SoundMuffle_Compute(Listener().t, own.t);
    // The parts that pass through are multiplied, so the result stays within 0 to 1 when both
    // inputs do: an own value of 0.5 and a muffler value of 0.4 give 1 - 0.5 * 0.6 = 0.7.
    totalExclusion = 1.0f - (1.0f - exclusion) * (1.0f - m.exclusion);
    totalObstruction = 1.0f - (1.0f - obstruction) * (1.0f - m.obstruction);
    totalOcclusion = 1.0f - (1.0f - occlusion) * (1.0f - m.occlusion);
    SendMuffling();
}

// Starts the sound at the given sample position, or leaves it in a state from which Update can
// start it later. Without a driver it does nothing. A sound that still holds a slot reuses it and
// skips loading.
void SoundBase::Play(std::uint32_t samplePosition) {
    if (!HasDriver()) return;
    if (!HasListener()) {
        // State 1 makes Update call Play again once there is a listener.
        state = 1;
        return;
    }
    // With a fade time the sound begins silent and Update raises it; without one it begins at full
    // level.
    fade = fadeTime == 0 ? 1.0f : 0.0f;
    if (m_slot == nullptr) {
        state = 0;
        if (!LoadWave()) return;
    }
    // A negative slot means no environment was chosen, and slot 0 is used for it.
    const int sampleEnvironment = environmentSlot < 0 ? 0 : environmentSlot;
    if (sampleEnvironment != m_slot->environmentSlot) {
        m_slot->environmentSlot = sampleEnvironment;
        SoundEnv_SendSlotVolumes(*m_slot);
    }
    // No normal volume equals -1, so the next ApplyVolume cannot take the new sample's volume for
    // one already sent.
    lastVolume = -1.0f;
    state = 2;
    ApplyVolume(volume);
    audio::SetSampleLoopCount(m_slot->sample, looped ? loopCount : 1);
    audio::SetSample3DDistances(m_slot->sample, minDistance, maxDistance);
    SendMuffling();
    m_slot->dopplerFactor = dopplerFactor;
    SampleSlot_SetPitch(*m_slot, pitch);
    if (eax2Room != 0) SampleSlot_SetEax2Room(*m_slot, eax2Room);
    // The elapsed time is 0 because this is a first placement, not a movement from an earlier
    // point.
    SampleSlot_Set3D(*m_slot, GetListenerPos(), {0, 0, 0}, 0);
    // The totals sent above may date from an earlier place or from before the first measurement;
    // measuring here makes the sample start with the right damping instead of waiting for the
    // timer.
    UpdateMuffling();
    muffleTimer = kMuffleInterval;
    // Started last, so that volume, distances, damping, pitch and position already apply to the
    // first samples heard.
    SampleSlot_Start(*m_slot, samplePosition);
}

// One frame of a sound: finish a pending load, start if ready, then fade, move, muffle and set the
// volume. It returns true in every case; callers learn of the end from the state.
bool SoundBase::Update(float t) {
    if (!HasListener()) return true;
    // A successful load leaves state 1, so the next line starts the sound in the same frame.
    if (state == 0 && !LoadWave()) return true;
    if (state == 1) Play(0);
    // IsPlaying also notices a sample that has run out and releases its slot, so nothing below
    // touches a finished sample.
    if (m_slot == nullptr || !IsPlaying()) return true;
    if (fadeTime != 0) {
        if (state == 2) {
            fade += Step(t, fadeTime);
            if (fade >= 1.0f) {
                fade = 1.0f;
                // A completed fade uses up its time. A sound already at full level loses a newly
                // set fade time here on its next update, so the time has to be set directly before
                // the Stop that is meant to use it.
                fadeTime = 0;
            }
        } else if (state == 3) {
            fade -= Step(t, fadeTime);
            if (fade < 0) {
                fade = 0;
                // Cleared before Stop, which would otherwise see a fade time and merely return to
                // state 3, so the sound would never end.
                fadeTime = 0;
                Stop();
                return true;
            }
        }
    }
    const std::array<float, 3> p = GetListenerPos();
    SampleSlot_Set3D(*m_slot, p, {0, 0, 0}, t);
    // Beyond the maximum distance the sound is silent but keeps running. With a maximum of 50, the
    // point (30, 40, 5) is about 50.2 away and is clipped.
    distanceClipped = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) > maxDistance;
    // An inaudible sound skips the muffler walk. Its timer stands still meanwhile and resumes when
    // the volume is raised.
    if (volume > 0 && listenerMode != 1) {
        muffleTimer -= t;
        if (muffleTimer <= 0) {
            muffleTimer = kMuffleInterval;
            UpdateMuffling();
        }
    }
    ApplyVolume(volume);
    return true;
}

// Keeps the requested volume as given and derives the audible one from the sound class, the fade
// and the distance clip. Scripts and saved games therefore see the requested value, not the faded
// one.
void SoundBase::ApplyVolume(float v) {
    volume = v;
    const float e = distanceClipped ? 0.0f : SoundClass_Volume(soundClass, v) * fade;
    if (m_slot == nullptr || e == lastVolume) return;
    lastVolume = e;
    m_slot->volume = e;
    // At practically full occlusion the slot only remembers the volume, and the sample is left
    // untouched.
    if (!(std::fabs(1.0f - m_slot->occlusion) < kOcclusionEpsilon)) audio::SetSampleVolumePan(m_slot->sample, e, 0.5f);
}

// With a slot and a fade time this only begins the fade; Update must keep running to finish it.
// Otherwise the sound ends at once, and a load still pending is given up.
void SoundBase::Stop() {
    if (m_slot != nullptr && fadeTime != 0) {
        state = 3;
        return;
    }
    ReleaseSlot();
    if (state == 0) SoundFile_DiscardLoad(wave);
    state = 4;
}

// Like Stop but without regard to the fade time, for callers after which no further Update may
// come.
void SoundBase::StopNow() {
    ReleaseSlot();
    if (state == 0) SoundFile_DiscardLoad(wave);
    state = 4;
}

// Not a plain query: a finished or stopped sound gives up its slot here, so a slot pointer taken
// earlier may be stale afterwards. Loading, waiting and fading out all count as playing, and so
// does a paused sample.
bool SoundBase::IsPlaying() {
    switch (state) {
        case 0:
        case 1:
        case 3: return true;
        case 2:
            if (m_slot != nullptr && (m_slot->paused || audio::SampleStatus(m_slot->sample) != audio::kStatusDone))
                return true;
            state = 4;
            ReleaseSlot();
            return false;
        default: ReleaseSlot(); return false;
    }
}

// Changes the file and restarts from the beginning if the sound was playing, loading, waiting or
// fading out. The same name changes nothing, and an empty name leaves the sound stopped.
void SoundBase::SetWave(const v3d_CUtilStr& name) {
    if (name == wave) return;
    // Asked first, because the steps below overwrite the state it depends on; the pending load
    // must likewise be discarded while wave still holds the old name.
    const bool wasPlaying = IsPlaying();
    // The slot holds the old file: it goes whatever the fade, so that the next play loads the new one.
    if (state == 0) SoundFile_DiscardLoad(wave);
    ReleaseSlot();
    state = 4;
    image = nullptr;
    wave = name;
    if (wasPlaying && !name.IsEmpty()) Play(0);
}

void SoundBase::SetLooped(bool on) {
    looped = on;
    if (m_slot != nullptr) audio::SetSampleLoopCount(m_slot->sample, on ? 0 : 1);
}

void SoundBase::SetDistances(float minimum, float maximum) {
    minDistance = minimum;
    maxDistance = maximum;
    if (m_slot != nullptr) audio::SetSample3DDistances(m_slot->sample, minimum, maximum);
}

void SoundBase::SetObstruction(float value) {
    obstruction = value;
    if (m_slot != nullptr && value != m_slot->obstruction) {
        m_slot->obstruction = value;
        audio::SetSampleObstruction(m_slot->sample, value);
    }
}

void SoundBase::SetExclusion(float value) {
    exclusion = value;
    if (m_slot != nullptr && value != m_slot->exclusion) {
        m_slot->exclusion = value;
        audio::SetSampleExclusion(m_slot->sample, value);
    }
}

void SoundBase::SetOcclusion(float value) {
    occlusion = value;
    if (m_slot != nullptr) SampleSlot_SetOcclusion(*m_slot, value);
}

void SoundBase::SetReverbLevel(float value) {
    reverbLevel = value;
    if (m_slot == nullptr) return;
    m_slot->reverbLevel = value;
    audio::SetSampleReverbLevels(m_slot->sample, 1.0f, m_slot->reverbScale * value);
}

void SoundBase::SetDopplerFactor(float value) {
    dopplerFactor = value;
    if (m_slot != nullptr) m_slot->dopplerFactor = value;
}

void SoundBase::SetPitch(float semitones) {
    pitch = semitones;
    if (m_slot != nullptr) SampleSlot_SetPitch(*m_slot, semitones);
}

void SoundBase::SetEax2Room(int room) {
    eax2Room = room;
    if (m_slot != nullptr) SampleSlot_SetEax2Room(*m_slot, room);
}

// Only stored; the sample learns of it at the next Play, or when a sound volume is entered or
// left.
void SoundBase::SetEnvironmentSlot(int slot) {
    environmentSlot = slot;
}

void SoundBase::EnterSoundVolume(v3d_CFrmActor* volume) {
    m_volumes.emplace_back(volume);
    ApplyEnvironmentFromVolumes();
}

// Removes every entry of this volume, so one leave undoes repeated enters of the same volume.
void SoundBase::LeaveSoundVolume(v3d_CFrmActor* volume) {
    std::erase_if(m_volumes, [volume](const v3d_CUtilEye<v3d_CFrmActor>& v) { return v.Get() == volume; });
    ApplyEnvironmentFromVolumes();
}

void SoundBase::EnterSoundVolume(SoundVolume& volume) {
    EnterSoundVolume(static_cast<v3d_CFrmActor*>(&volume));
}

void SoundBase::LeaveSoundVolume(SoundVolume& volume) {
    LeaveSoundVolume(static_cast<v3d_CFrmActor*>(&volume));
}

// The volume entered first decides: after entering A and then B, A's environment applies, and B's
// only once A is left. With no volume it is slot 0. If the first entry is gone or is no
// environment source, the current slot stays.
void SoundBase::ApplyEnvironmentFromVolumes() {
    if (m_volumes.empty()) {
        environmentSlot = 0;
    } else if (const auto* source = dynamic_cast<const SoundEnvironmentSource*>(m_volumes.front().Get())) {
        environmentSlot = source->GetEnvironmentSlot();
    }
    // Only a sound that holds a slot has a sample to tell.
    if (m_slot != nullptr && environmentSlot != m_slot->environmentSlot) {
        m_slot->environmentSlot = environmentSlot;
        SoundEnv_SendSlotVolumes(*m_slot);
    }
}

// Fields that are usually 0 are written only when they are not, and Load relies on that. The
// playback fields exist only while a slot is held.
void SoundBase::Save(world::SaveGame& save) {
    world::PositionBase::Save(save);
    save.SetStr("wave", wave);
    if (loopCount != 0) save.SetInt("orgloopcount", loopCount);
    if (eax2Room != 0) save.SetInt("eax", eax2Room);
    if (distanceClipped) save.SetInt("distclip", 1);
    if (looped) save.SetInt("looped", 1);
    save.SetFloat("volume", volume);
    save.SetFloat("mindist", minDistance);
    save.SetFloat("maxdist", maxDistance);
    if (obstruction != 0) save.SetFloat("obst", obstruction);
    if (exclusion != 0) save.SetFloat("excl", exclusion);
    if (occlusion != 0) save.SetFloat("occl", occlusion);
    if (totalOcclusion != 0) save.SetFloat("totoccl", totalOcclusion);
    if (totalObstruction != 0) save.SetFloat("totobst", totalObstruction);
    if (totalExclusion != 0) save.SetFloat("totexcl", totalExclusion);
    save.SetFloat("reve", reverbLevel);
    if (dopplerFactor != 0) save.SetFloat("dopp", dopplerFactor);
    if (pitch != 0) save.SetFloat("pitch", pitch);
    if (m_slot != nullptr) {
        const bool playing = m_slot->paused || audio::SampleStatus(m_slot->sample) != audio::kStatusDone;
        save.SetInt("playing", playing ? 1 : 0);
        // The position is unsigned but saved as an int, so it is capped to keep a huge one from
        // turning negative.
        save.SetInt("soundpos", int(std::min<std::uint32_t>(audio::SamplePosition(m_slot->sample), INT32_MAX)));
        // The loops still to play, kept apart from the configured number in "orgloopcount".
        save.SetInt("loopcount", audio::SampleLoopCount(m_slot->sample));
    }
}

// Restores the settings and, if the sound was playing, starts it at the saved position. Save data
// without fields only stops the sound and leaves its settings alone.
void SoundBase::Load(world::SaveGame& save) {
    world::PositionBase::Load(save);
    Stop();
    muffleTimer = 0;
    if (!save.HasFields()) return;
    v3d_CUtilStr newWave = wave;
    save.ReadStr("wave", newWave);
    if (!(newWave == wave)) {
        // The slot holds the old file.
        ReleaseSlot();
        state = 4;
        image = nullptr;
        wave = newWave;
    }
    // The optional fields are written only when not 0: in a saved chunk their absence means 0.
    auto intOrZero = [&save](const char* name) {
        int v = 0;
        save.ReadInt(name, v);
        return v;
    };
    auto floatOrZero = [&save](const char* name) {
        float v = 0;
        save.ReadFloat(name, v);
        return v;
    };
    loopCount = intOrZero("orgloopcount");
    eax2Room = intOrZero("eax");
    distanceClipped = intOrZero("distclip") != 0;
    looped = intOrZero("looped") != 0;
    save.ReadFloat("volume", volume);
    save.ReadFloat("mindist", minDistance);
    save.ReadFloat("maxdist", maxDistance);
    obstruction = floatOrZero("obst");
    exclusion = floatOrZero("excl");
    occlusion = floatOrZero("occl");
    totalOcclusion = floatOrZero("totoccl");
    totalObstruction = floatOrZero("totobst");
    totalExclusion = floatOrZero("totexcl");
    save.ReadFloat("reve", reverbLevel);
    dopplerFactor = floatOrZero("dopp");
    pitch = floatOrZero("pitch");
    if (intOrZero("playing") == 0) return;
    const int position = intOrZero("soundpos");
    Play(std::uint32_t(std::max(position, 0)));
    int loopsLeft = 0;
    // Must follow Play, which sets the configured loop count and would overwrite the remaining
    // one.
    if (m_slot != nullptr && save.ReadInt("loopcount", loopsLeft)) audio::SetSampleLoopCount(m_slot->sample, loopsLeft);
}

// The actor.

void Sound::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    obstruction = exclusion = occlusion = dopplerFactor = pitch = 0;
    eax2Room = 0;
    muffleTimer = 0;
    reverbLevel = 1.0f;
    ReleaseSlot();
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    bool enable = false;
    cfg.Require("wave", wave)
        .Get("volume", volume, 1.0f)
        .Get("min_distance", minDistance, 10.0f)
        .Get("max_distance", maxDistance, 10000.0f)
        .Get("reverb_level", reverbLevel, 1.0f)
        .Get("looped", looped, true)
        .Get("loopcount", loopCount, 0)
        .Get("enable", enable, false)
        .Get("soundclass", soundClass, 0)
        .Get("obstruction", obstruction, 0.0f)
        .Get("exclusion", exclusion, 0.0f)
        .Get("occlusion", occlusion, 0.0f)
        .Get("doppler_factor", dopplerFactor, 1.0f)
        .Get("eax2_sample_room", eax2Room, 1)
        .Get("pitch", pitch, 0.0f)
        .Finish();
    // An enabled sound is not started here: state 1 leaves that to the first Update that has a
    // listener.
    state = enable ? 1 : 4;
    SetActorState(v3d_FrmActorState::Active);
}

void Sound::DoneActor() {
    ReleaseSlot();
    state = 4;
    image = nullptr;
    world::PositionBase::DoneActor();
}

// Names not found in the table go on to the base class; the other command handlers below work the
// same way. Asking "is_playing" can release the slot of a finished sound.
int Sound::intCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Sound, int> kRows[] = {
        {"get_looped", [](Sound& self, v3d_FrmCaller) { return self.looped ? 1 : 0; }},
        {"is_playing", [](Sound& self, v3d_FrmCaller) { return self.IsPlaying() ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return SoundBase::intCall(info, sender, cmd);
}

// The three totals are those of the last muffling refresh, not measured at the time of the
// question.
float Sound::floatCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Sound, float> kRows[] = {
        {"get_volume", [](Sound& self, v3d_FrmCaller) { return self.volume; }},
        {"get_max_distance", [](Sound& self, v3d_FrmCaller) { return self.maxDistance; }},
        {"get_min_distance", [](Sound& self, v3d_FrmCaller) { return self.minDistance; }},
        {"get_total_obstruction", [](Sound& self, v3d_FrmCaller) { return self.totalObstruction; }},
        {"get_total_exclusion", [](Sound& self, v3d_FrmCaller) { return self.totalExclusion; }},
        {"get_total_occlusion", [](Sound& self, v3d_FrmCaller) { return self.totalOcclusion; }},
    };
    float answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return SoundBase::floatCall(info, sender, cmd);
}

v3d_CUtilStr Sound::strCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Sound, v3d_CUtilStr> kRows[] = {
        {"get_wave", [](Sound& self, v3d_FrmCaller) { return self.image ? self.image->GetName() : v3d_CUtilStr(); }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return SoundBase::strCall(info, sender, cmd);
}

void Sound::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<Sound> kRows[] = {
        {"play", [](Sound& self, v3d_FrmCaller) { self.Play(0); }},
        {"stop", [](Sound& self, v3d_FrmCaller) { self.Stop(); }},
        {"set_looped_on", [](Sound& self, v3d_FrmCaller) { self.SetLooped(true); }},
        {"set_looped_off", [](Sound& self, v3d_FrmCaller) { self.SetLooped(false); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) SoundBase::call(info, sender, cmd);
}

void Sound::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    static constexpr v3d_FrmCmdRow<Sound, int> kRows[] = {
        {"set_eax2_sample_room", [](Sound& self, v3d_FrmCaller, int v) { self.SetEax2Room(v); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) SoundBase::callInt(info, sender, cmd, param);
}

// "set_fadetime" only stores the time: sent before "play" it gives a fade in, sent before "stop" a
// fade out.
void Sound::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    static constexpr v3d_FrmCmdRow<Sound, float> kRows[] = {
        {"set_volume", [](Sound& self, v3d_FrmCaller, float v) { self.ApplyVolume(v); }},
        {"set_fadetime", [](Sound& self, v3d_FrmCaller, float v) { self.fadeTime = v; }},
        {"set_min_distance", [](Sound& self, v3d_FrmCaller, float v) { self.SetDistances(v, self.maxDistance); }},
        {"set_max_distance", [](Sound& self, v3d_FrmCaller, float v) { self.SetDistances(self.minDistance, v); }},
        {"set_obstruction", [](Sound& self, v3d_FrmCaller, float v) { self.SetObstruction(v); }},
        {"set_exclusion", [](Sound& self, v3d_FrmCaller, float v) { self.SetExclusion(v); }},
        {"set_occlusion", [](Sound& self, v3d_FrmCaller, float v) { self.SetOcclusion(v); }},
        {"set_reverb_level", [](Sound& self, v3d_FrmCaller, float v) { self.SetReverbLevel(v); }},
        {"set_doppler_factor", [](Sound& self, v3d_FrmCaller, float v) { self.SetDopplerFactor(v); }},
        {"set_pitch", [](Sound& self, v3d_FrmCaller, float v) { self.SetPitch(v); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) SoundBase::callFloat(info, sender, cmd, param);
}

void Sound::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<Sound, const v3d_CUtilStr&> kRows[] = {
        {"set_wave", [](Sound& self, v3d_FrmCaller, const v3d_CUtilStr& v) { self.SetWave(v); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) SoundBase::callStr(info, sender, cmd, param);
}

// Event sounds.

namespace {

/// An event sound: a positional sound made in code, bound to the position actor it was given.
class EventSound final : public SoundBase {
public:
    // Nothing to configure: EventSound_Create fills the fields directly.
    void InitActor(v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    v3d_CFrmActor* GetPosActor() const override { return m_position.Get(); }
    v3d_CUtilPtr<v3d_CEngPos> GetEngPos() override {
        auto* actor = dynamic_cast<v3d_CModEngUtilPosBase*>(m_position.Get());
        // Without a usable position actor there is no position, and GetTotalTransf falls back to
        // the identity, which puts the sound at the world origin.
        if (actor == nullptr) return nullptr;
        const v3d_CFrmActorHold hold(actor);
        return actor->GetPos(this);
    }
    v3d_CUtilEye<v3d_CFrmActor> m_position;
};

}  // namespace

// Makes a sound and lists it, but does not start it: the caller has to call Play. Null without a
// driver, so callers must check the result.
v3d_CUtilPtr<SoundBase> EventSound_Create(const v3d_CUtilStr& wave, v3d_CFrmActor* positionActor, float minDistance,
                                          float maxDistance, float volume, int soundClass, int listenerMode,
                                          int environmentSlot) {
    if (!HasDriver()) return nullptr;
    v3d_CUtilPtr<EventSound> sound = new EventSound;
    sound->m_position = positionActor;
    sound->wave = wave;
    sound->minDistance = minDistance;
    sound->maxDistance = maxDistance;
    sound->volume = volume;
    sound->soundClass = soundClass;
    sound->listenerMode = listenerMode;
    sound->SetEnvironmentSlot(environmentSlot);
    Positional().list.emplace_back(sound.Get());
    return v3d_CUtilPtr<SoundBase>(sound.Get());
}

// Creates the sound and applies a parameter set before it has a slot, so the setters only store
// their values.
v3d_CUtilPtr<SoundBase> EventSound_CreateFromParams(const v3d_CUtilStr& wave, v3d_CFrmActor* positionActor,
                                                    const SoundParams& params, int environmentSlot) {
    v3d_CUtilPtr<SoundBase> sound = EventSound_Create(wave, positionActor, params.minDistance, params.maxDistance,
                                                      params.volume, params.soundClass, 0, environmentSlot);
    if (!sound) return sound;
    sound->SetReverbLevel(params.reverb);
    sound->SetObstruction(params.obstruction);
    sound->SetExclusion(params.exclusion);
    sound->SetOcclusion(params.occlusion);
    sound->SetDopplerFactor(0);
    const float r = float(platform::NextRandom());
    // Spreads the pitch evenly around its centre: pitch 1 with range 2 runs from -1 for the
    // smallest random number to 3 for the largest.
    sound->SetPitch(params.pitch - params.pitchRange + 2.0f * params.pitchRange * r / float(platform::kRandomMax));
    return sound;
}

// Steps every event sound and drops those that have ended, which destroys them unless someone else
// holds a reference.
void SoundEng_UpdatePositional(float frameTime) {
    auto& list = Positional().list;
    // By index: a sound's step may start others (a group player's next variant), which append.
    for (std::size_t i = 0; i < list.size();) {
        // A copy, not a reference: an append during Update can move the list's storage, and the
        // sound must outlive its own removal below.
        const v3d_CUtilPtr<SoundBase> sound = list[i];
        sound->Update(frameTime);
        bool ended = sound->state == 4;
        if (!ended && sound->state == 2) {
            SampleSlot* slot = sound->GetSlot();
            if (slot != nullptr && !slot->paused && audio::SampleStatus(slot->sample) == audio::kStatusDone) {
                sound->state = 4;
                ended = true;
            }
        }
        if (ended) {
            sound->IsPlaying();  // releases the slot in state 4
            // The next sound slides into this index, so the index advances only when nothing was
            // removed.
            list.erase(list.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

void SoundEng_StopPositional() {
    // Taken out of the shared list first, so whatever happens while stopping cannot disturb this
    // loop.
    auto list = std::move(Positional().list);
    Positional().list.clear();
    for (const v3d_CUtilPtr<SoundBase>& sound : list) {
        if (sound->GetSlot() != nullptr && sound->fadeTime != 0) {
            sound->state = 3;
            continue;
        }
        sound->Stop();
    }
}

// Stops positional sounds, ambients and streams through their own functions first; the slots still
// busy afterwards are ended directly. The pause lists are emptied last, so nothing stopped here is
// resumed later.
void SoundEng_StopAll() {
    SoundEng_StopPositional();
    SoundEng_DropLevelAmbients();
    Stream_CloseAll();
    SoundEngState& s = GetSoundEngState();
    for (const auto& slot : s.slots) {
        if (!slot->busy) continue;
        audio::SampleStatus(slot->sample);
        audio::EndSample(slot->sample);
    }
    SoundEng_StopAmbients();
    s.pausedSlots.clear();
    s.pausedWrappers.clear();
}

int SoundEng_PositionalCount() {
    return int(Positional().list.size());
}

// Null for an index out of range. The pointer is borrowed and the index shifts when an earlier
// sound ends, so neither should be kept across an update.
SoundBase* SoundEng_GetPositional(int index) {
    const auto& list = Positional().list;
    return index >= 0 && index < int(list.size()) ? list[static_cast<std::size_t>(index)].Get() : nullptr;
}

void SoundBase_StopAllNow() {
    // Emptied before the loop: sounds destroyed with the list remove themselves from the live
    // list, which must not change while it is being walked.
    if (PositionalState* state = base::FindGameValue<PositionalState>()) state->list.clear();
    for (SoundBase* sound : LiveSounds()) sound->StopNow();
}

void SoundBase_ForgetAllSlots() {
    // As in SoundBase_StopAllNow, the list must be emptied before the live sounds are walked.
    if (PositionalState* state = base::FindGameValue<PositionalState>()) state->list.clear();
    for (SoundBase* sound : LiveSounds()) sound->ForgetSlot();
}

// Mufflers.

void SoundMuffle_Register(SoundMuffler* muffler) {
    if (muffler == nullptr) return;
    auto& mufflers = Positional().mufflers;
    if (std::find(mufflers.begin(), mufflers.end(), muffler) == mufflers.end()) mufflers.push_back(muffler);
}

// Looks the state up without assuming that it exists, so a muffler may unregister late, when there
// is no list left.
void SoundMuffle_Unregister(SoundMuffler* muffler) {
    if (PositionalState* state = base::FindGameValue<PositionalState>()) std::erase(state->mufflers, muffler);
}

int SoundMuffle_Count() {
    return int(Positional().mufflers.size());
}

// Damping between two points for each muffling type. The order of the mufflers does not matter,
// since their passing parts are multiplied: two occluding ones of 0.5 and 0.4 leave 0.5 * 0.6 =
// 0.3, an occlusion of 0.7.
SoundMuffling SoundMuffle_Compute(const v3d_CUtilVec3<float>& a, const v3d_CUtilVec3<float>& b) {
    ++Positional().computeCount;
    float products[3] = {1.0f, 1.0f, 1.0f};  // occlusion, obstruction, exclusion
    for (const SoundMuffler* muffler : Positional().mufflers) {
        const float length = muffler->PathLength(a, b);
        // Written this way round so that a length that is not a number is skipped along with zero
        // and negative ones.
        if (!(length > 0)) continue;
        // Damping grows with the path inside the muffler up to its maximum. With 0.5 per metre and
        // a maximum of 0.9, half a metre gives 0.25 and four metres give 0.9 instead of 2. The
        // maximum should not exceed 1, or the passing part could become negative.
        const float f = std::min(muffler->GetMufflingPerMeter() * length, muffler->GetMaxMuffling());
        const int type = muffler->GetMufflingType();
        if (type >= 0 && type <= 2) products[type] *= 1.0f - f;
    }
    return {1.0f - products[2], 1.0f - products[1], 1.0f - products[0]};
}

std::uint64_t SoundMuffle_ComputeCount() {
    return Positional().computeCount;
}

// Gives the sound groups the function that starts their files as event sounds. The local pointer
// may go at the end of the callback, because the positional list holds its own reference.
void EventSound_ServeSoundGroups() {
    SoundGroup_SetStarter(
        [](const v3d_CUtilStr& file, v3d_CFrmActor* positionActor, const SoundParams& params, int envSlot) {
            // Without a driver nothing is made, and the event plays silently.
            if (const v3d_CUtilPtr<SoundBase> sound = EventSound_CreateFromParams(file, positionActor, params, envSlot))
                sound->Play(0);
        });
}

}  // namespace sound
