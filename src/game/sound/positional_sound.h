/// Positional sounds: a sound file played at a place in the world from an image in memory, through a
/// sample slot borrowed from the pool while it plays, with minimum and maximum distance (silent
/// beyond the maximum), its own obstruction, exclusion and occlusion combined with the muffler volumes
/// between the listener and the sound, reverb, pitch, a fade-out and the environment slot of the
/// sound volume it stands in.
///
/// Event sounds are made on the fly (`EventSound_Create`) into the sound engine's positional list,
/// which steps them and drops them once they end; the `Sound` actor ("mod_engobj_zantor.sound") is a
/// data object placed from configuration and stepped by the object manager:
///
///     type "mod_engobj_zantor.sound"
///     param { id 100801 selectpos_actor "fountain_pos" wave "sound/amb/fountain.wav" min_distance 2.0
///             max_distance 30.0 looped 1 enable 1 }
///
/// States: 0 loading, 1 wanted but silent (no listener yet, or loaded and waiting for the next step),
/// 2 playing or fading in, 3 fading out, 4 stopped. The slot is held from a successful load until the
/// sound stops. Muffling is recomputed at most ten times a second, only for a sound that is heard;
/// parameters reach the sound layer only when they change. Main thread only.
#pragma once

#include <array>
#include <vector>

#include "game/sound/sound_image.h"
#include "game/sound/sound_levels.h"
#include "game/sound/sound_volume.h"
#include "game/world/position_base.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace sound {

struct SampleSlot;

class SoundBase : public world::PositionBase, public SoundVolumeListener {
public:
    SoundBase();
    ~SoundBase() override;

    void Play(std::uint32_t samplePosition);
    void Stop();
    bool Update(float frameTime) override;
    bool IsPlaying();
    /// Stops and replaces the file; a sound that was playing plays the new one.
    void SetWave(const v3d_CUtilStr& name);
    /// Sets the own volume and sends the effective one when it changed.
    void ApplyVolume(float volume);
    /// The loaded image and a slot that accepts it; false while loading or when none is to be had.
    bool LoadWave();
    void UpdateMuffling();
    /// The sound's place relative to the listener (x right, y up, z forward).
    std::array<float, 3> GetListenerPos();

    void SetLooped(bool looped);
    void SetDistances(float minimum, float maximum);
    void SetObstruction(float value);
    void SetExclusion(float value);
    void SetOcclusion(float value);
    void SetReverbLevel(float value);
    void SetDopplerFactor(float value);
    void SetPitch(float semitones);
    void SetEax2Room(int room);
    void SetEnvironmentSlot(int slot);

    /// The sound volumes it stands in, in order of entry; the first one gives the environment slot.
    void EnterSoundVolume(v3d_CFrmActor* volume);
    void LeaveSoundVolume(v3d_CFrmActor* volume);
    void EnterSoundVolume(SoundVolume& volume) override;
    void LeaveSoundVolume(SoundVolume& volume) override;

    void Save(world::SaveGame& save) override;
    void Load(world::SaveGame& save) override;
    /// The alias's world transformation of the position, evaluated now, or the identity without one.
    void GetTotalTransf(v3d_EngTranslQuatf& out) override;

    /// Drops the slot without touching it (the pool is going away).
    void ForgetSlot() noexcept { m_slot = nullptr; }
    /// Ends at once, without a fade: the slot goes back, a pending load is dropped, state 4.
    void StopNow();

    SampleSlot* GetSlot() const noexcept { return m_slot; }

    v3d_CUtilPtr<SoundImage> image;
    v3d_CUtilStr wave;
    bool looped = false;
    int loopCount = 0;
    float volume = 1.0f;
    float lastVolume = -1.0f;
    int listenerMode = 0;
    float minDistance = 10.0f;
    float maxDistance = 10000.0f;
    bool distanceClipped = false;
    float occlusion = 0, obstruction = 0, exclusion = 0;
    float totalOcclusion = 0, totalObstruction = 0, totalExclusion = 0;
    float reverbLevel = 1.0f;
    float dopplerFactor = 0;
    int eax2Room = 0;
    float pitch = 0;
    float muffleTimer = 0;
    int state = 4;
    float fade = 0;
    float fadeTime = 0;
    int soundClass = 0;
    int environmentSlot = -1;

protected:
    /// Releases the slot (ending its sample) and forgets it.
    void ReleaseSlot();

private:
    void ApplyEnvironmentFromVolumes();
    void SendMuffling();

    SampleSlot* m_slot = nullptr;
    std::vector<v3d_CUtilEye<v3d_CFrmActor>> m_volumes;
};

/// The configurable positional sound. Keys (after the position keys "id" and "selectpos_actor"):
/// "wave" (string, required), "volume" (float 1.0), "min_distance" (10.0), "max_distance" (10000.0),
/// "reverb_level" (1.0), "looped" (bool 1), "loopcount" (int 0), "enable" (bool 0: starts with the
/// first step that has a listener), "soundclass" (int 0), "obstruction", "exclusion", "occlusion"
/// (float 0), "doppler_factor" (1.0), "eax2_sample_room" (int 1), "pitch" (float 0, semitones).
class Sound final : public SoundBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    float floatCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
};

/// A new event sound in the positional list, following the position actor (null: the identity
/// place), not yet playing; null without a primary driver.
v3d_CUtilPtr<SoundBase> EventSound_Create(const v3d_CUtilStr& wave, v3d_CFrmActor* positionActor, float minDistance,
                                          float maxDistance, float volume, int soundClass, int listenerMode,
                                          int environmentSlot);
/// The same from a parameter block, with its reverb, damping and a random pitch within its range.
v3d_CUtilPtr<SoundBase> EventSound_CreateFromParams(const v3d_CUtilStr& wave, v3d_CFrmActor* positionActor,
                                                    const SoundParams& params, int environmentSlot);
/// One frame of the positional list: each sound stepped, the ended ones dropped.
void SoundEng_UpdatePositional(float frameTime);
/// Lets the sound groups play their picked variants as event sounds (`SoundGroup_SetStarter`).
void EventSound_ServeSoundGroups();
/// Every listed sound fades out (with a fade time and a slot) or stops; the list is emptied.
void SoundEng_StopPositional();
/// Positional sounds stopped, level ambients dropped, voices closed, every busy slot's sample ended,
/// the other ambient sounds stopped, nothing left paused.
void SoundEng_StopAll();
int SoundEng_PositionalCount();
/// The listed sound at the index, in the order made; null outside the list.
SoundBase* SoundEng_GetPositional(int index);
/// Every live positional sound forgets its slot; the list is emptied (the pool is going away).
void SoundBase_ForgetAllSlots();
/// Every live positional sound, listed or a configured one, ends at once and gives back its slot.
void SoundBase_StopAllNow();

/// Muffler volumes as the positional sounds see them: an oriented box with a type (0 occlusion,
/// 1 obstruction, 2 exclusion), a damping per metre of path inside the box and a maximum.
class SoundMuffler {
public:
    virtual ~SoundMuffler() = default;
    virtual int GetMufflingType() const = 0;
    virtual float GetMufflingPerMeter() const = 0;
    virtual float GetMaxMuffling() const = 0;
    /// The length of the part of the segment inside the box, 0 when it misses or only touches it.
    virtual float PathLength(const v3d_CUtilVec3<float>& from, const v3d_CUtilVec3<float>& to) const = 0;
};

void SoundMuffle_Register(SoundMuffler* muffler);
void SoundMuffle_Unregister(SoundMuffler* muffler);
int SoundMuffle_Count();
struct SoundMuffling {
    float exclusion = 0, obstruction = 0, occlusion = 0;
};
/// The damping of the registered mufflers along the segment from a to b.
SoundMuffling SoundMuffle_Compute(const v3d_CUtilVec3<float>& a, const v3d_CUtilVec3<float>& b);
/// How many muffling computations ran (each over every muffler); for tests and benchmarks.
std::uint64_t SoundMuffle_ComputeCount();

}  // namespace sound
