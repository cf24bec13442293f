/// Ambient sounds: flat (non-positional) sounds with a volume, a sound class, fades in and out, played
/// once or looped, either streamed from the packs as they play or from a whole image in memory.
///
/// Two kinds of holder exist. Free sounds are made by id (`AmbientSound_Create`) into the sound
/// engine's ambient table (a game singleton: its sounds go with the release of the singletons), stepped
/// by the engine every frame and saved with the game under "ambient_sounds"; the `AmbientSoundActor`
/// ("mod_engobj_zantor.ambient_sound") is a data object that embeds one, stepped by the object manager
/// and never saved:
///
///     type "mod_engobj_zantor.ambient_sound"
///     param { id 100470 wave "sound/amb/wind.mp3" volume 0.8 looped 1 enable 1 fadetime 2.0 }
///
/// States: 0 loading (an in-memory file is being read), 1 wanted but silent (no listener yet, or the
/// image has just arrived: the next step with a frame time plays it), 2 playing or fading in,
/// 3 fading out, 4 stopped. The loop count (0 endless, n passes) belongs to the sound and is given to
/// every wrapper it makes. Without a primary driver every operation does nothing. Main thread only.
#pragma once

#include <string_view>

#include "game/sound/miles_sound.h"
#include "game/sound/sound_image.h"
#include "game/world/data_object.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace world {
class SaveGame;
}  // namespace world
class v3d_CDrvResMgr;

namespace sound {

class AmbientSound {
public:
    /// Flag bits.
    static constexpr int kLevelSound = 1;  // dropped with the level; follows only a master fade-in
    static constexpr int kAutoDelete = 2;  // deleted once stopped; never follows the master fade

    AmbientSound();
    virtual ~AmbientSound();
    AmbientSound(const AmbientSound&) = delete;
    AmbientSound& operator=(const AmbientSound&) = delete;

    /// Replaces the file; a sound that was playing plays the new one from its start.
    void SetWave(const v3d_CUtilStr& name);
    /// Starts at the position (bytes of the sound's data; 0 the start).
    void Play(std::uint32_t position);
    /// Fades out with a fade, else stops at once.
    void Stop();
    void Update(float frameTime);
    /// In states 0 and 1, while the wrapper plays, and while the engine holds it paused.
    bool IsPlaying();
    /// Stops and drops the wrapper and the image.
    void Unload();
    void ApplyVolume();
    /// The in-memory image and its sample; false while loading or when there is none.
    bool LoadWave();
    /// Stored, and sent to the wrapper when there is one.
    void SetLoopCount(int count);
    void SetReverb(float dry, float wet);

    void Save(v3d_CUtilQlmChunk* chunk);
    /// Absent fields keep their values.
    void Load(const v3d_CUtilQlmChunk* chunk);

    /// Streams are opened through these resources; null takes the sound engine's.
    void SetResources(v3d_CDrvResMgr* resources) noexcept { m_resources = resources; }

    v3d_CUtilStr wave;
    bool inMemory = false;
    float targetVolume = 1.0f;
    float volume = 1.0f;
    float subwoofer = 1.0f;
    int state = 4;
    float fade = 0;
    float fadeTime = 0;
    float reverbDry = 1.0f;
    float reverbWet = 0;
    int soundClass = 1;
    int flags = 0;
    int loopCount = 1;
    MilesSoundPtr wrapper;
    v3d_CUtilPtr<SoundImage> image;

private:
    v3d_CDrvResMgr* Resources() const;
    void AdoptWrapper(MilesSoundPtr made);
    void StopNow();

    v3d_CDrvResMgr* m_resources = nullptr;
};

/// Null without a primary driver; otherwise a new sound appended to the table under the id (an id
/// already there is not tested: the first one is found).
AmbientSound* AmbientSound_Create(int id);
/// The first sound of the id, or null.
AmbientSound* AmbientSound_Find(int id);
void AmbientSound_Destroy(int id);
/// Deletes every stopped sound that has the auto-delete flag.
void SoundEng_PurgeAmbients();
/// Deletes every level sound.
void SoundEng_DropLevelAmbients();
/// The ambient part of `SoundEng_StopAll`: loads abandoned, the rest stopped or fading out.
void SoundEng_StopAmbients();
/// One frame: the purge when an auto-delete sound stopped, then every table sound in order.
void SoundEng_PurgeIfNeeded();
void SoundEng_UpdateAmbients(float frameTime);
/// "ambient_sounds": one chunk per table sound with its "id"; a load creates the ids it lacks.
void SoundEng_SaveAmbients(world::SaveGame& save);
void SoundEng_LoadAmbients(world::SaveGame& save);
/// Every live ambient sound, table or embedded, unloaded (before the drivers go).
void AmbientSound_UnloadAll();
/// The table emptied; for tests.
void AmbientSound_ResetTable();
/// How many sounds the table holds.
int AmbientSound_TableCount();

/// The data object that embeds one ambient sound.
///
/// Keys: "wave" (string, required), "volume" (float 1.0, at most 1.0), "no_stream" (bool 0),
/// "looped" (bool 1), "enable" (bool 0: plays at once), "soundclass" (int 1), "fadetime" (float 0),
/// "reverb_dry" (float 1.0), "reverb_wet" (float 0). Commands: "play", "stop", "set_looped_on",
/// "set_looped_off"; floats "set_volume", "set_fadetime"; string "set_wave"; answers "get_looped",
/// "is_playing".
class AmbientSoundActor final : public world::DataObjectBase {
public:
    ~AmbientSoundActor() override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    bool Update(float frameTime) override;

    AmbientSound& GetSound() noexcept { return m_sound; }

private:
    AmbientSound m_sound;
};

}  // namespace sound
