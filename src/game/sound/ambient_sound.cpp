/*
 * Plays ambient sounds with fading, either from a numbered table or embedded in an actor, and
 * saves and restores the numbered ones. A sound moves through numeric states: 0 loading its image,
 * 1 waiting to start, 2 playing, 3 fading out, 4 stopped. Play and Stop request changes, while
 * Update, called per frame, finishes loads, moves the fade and volume, and completes a fade-out. A
 * registry of raw pointers covers table and embedded sounds alike, so they can be unloaded
 * together. Auto-delete sounds in the table are not freed when they stop; they set a purge flag
 * that SoundEng_PurgeIfNeeded acts on later.
 */
#include "game/sound/ambient_sound.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "game/base/singletons.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_engine.h"
#include "game/sound/sound_files.h"
#include "game/sound/sound_levels.h"
#include "game/world/save_game.h"

namespace sound {

namespace {

/// Every live sound, table or embedded, so that all can be unloaded before the drivers close.
struct LiveAmbientSounds {
    // Not owning: the constructor adds a sound and the destructor removes it.
    std::vector<AmbientSound*> sounds;
};

std::vector<AmbientSound*>& LiveAmbients() {
    // Released with the drivers: embedded sounds outlive the game's release, and the drivers close after it.
    return base::GameValue<LiveAmbientSounds, base::GameRelease::Drivers>().sounds;
}

/// The numbered sounds, with the flag of a purge that is due.
struct AmbientTable {
    // The sounds are held by pointer, so addresses handed out by AmbientSound_Create stay valid
    // while the vector grows.
    std::vector<std::pair<int, std::unique_ptr<AmbientSound>>> sounds;
    bool purge = false;

    AmbientTable() = default;
    AmbientTable(const AmbientTable&) = delete;
    AmbientTable& operator=(const AmbientTable&) = delete;
    /// Out of the table first: a sound's unloading must not find itself there.
    ~AmbientTable() { auto doomed = std::move(sounds); }
};

AmbientTable& Table() {
    return base::GameValue<AmbientTable>();
}

bool HasDriver() {
    return GetSoundEngState().primary != nullptr;
}

// A listener whose values are all zero counts as not set yet, and Play then waits in state 1.
bool HasListener() {
    const auto& l = GetSoundEngState().listener;
    return std::any_of(l.begin(), l.end(), [](float v) { return v != 0.0f; });
}

/// Per second of fade time; a fade time of 0 (or less) completes any change in one step.
float Step(float frameTime, float fadeTime) {
    // Example: a frame of 0.5 s with a fade time of 2 s gives a step of 0.25. Infinity works
    // because the callers clamp the result to their limit.
    return fadeTime > 0 ? frameTime / fadeTime : std::numeric_limits<float>::infinity();
}

}  // namespace

AmbientSound::AmbientSound() {
    LiveAmbients().push_back(this);
}

AmbientSound::~AmbientSound() {
    Unload();
    std::erase(LiveAmbients(), this);
}

// A manager set on the sound wins over the engine's; the result is null when neither exists.
v3d_CDrvResMgr* AmbientSound::Resources() const {
    if (m_resources != nullptr) return m_resources;
    SoundEng* engine = SoundEng::Find();
    return engine != nullptr && engine->GetEnv() != nullptr ? engine->GetEnv()->GetResMgr() : nullptr;
}

void AmbientSound::AdoptWrapper(MilesSoundPtr made) {
    wrapper = std::move(made);
    // The loop count may have been set before there was a wrapper, so it is handed over again
    // here. A null argument simply clears the wrapper.
    if (wrapper) wrapper->SetLoopCount(loopCount);
}

// A count of 0 means looping without end and 1 means playing once, as the actor's commands use it.
void AmbientSound::SetLoopCount(int count) {
    loopCount = count;
    if (wrapper) wrapper->SetLoopCount(count);
}

void AmbientSound::SetReverb(float dry, float wet) {
    reverbDry = dry;
    reverbWet = wet;
    if (wrapper) wrapper->SetReverb(dry, wet);
}

void AmbientSound::ApplyVolume() {
    if (!wrapper) return;
    const SoundEngState& s = GetSoundEngState();
    float v = SoundClass_VolumeUnfaded(soundClass, volume) * fade;
    // Auto-delete sounds ignore the master level altogether; level sounds follow it just while the
    // master fade rate is above 0.
    const bool masterIgnored = (flags & kAutoDelete) != 0 || ((flags & kLevelSound) != 0 && !(s.masterFadeRate > 0));
    if (!masterIgnored) v *= s.masterFadeLevel;
    wrapper->SetVolume(v, subwoofer);
    wrapper->SetReverb(reverbDry, reverbWet);
}

bool AmbientSound::IsPlaying() {
    // A sound that is loading or waiting counts as playing, so SetWave restarts it and Save
    // records it as playing.
    if (state == 0 || state == 1) return true;
    if (!wrapper) return false;
    if (wrapper->IsPlaying()) return true;
    // A sound that the engine holds paused still counts as playing: it resumes with the game.
    const auto& paused = GetSoundEngState().pausedWrappers;
    return std::find(paused.begin(), paused.end(), wrapper.get()) != paused.end();
}

void AmbientSound::StopNow() {
    if (wrapper) wrapper->Stop();
    state = 4;
    // Only a flag is set, because this can run inside the sound's own Update while the table is
    // being walked; erasing here would destroy the running object and shift the entries.
    if ((flags & kAutoDelete) != 0) Table().purge = true;
}

// Ends the sound at once or starts a fade-out, depending on fade. With a nonzero fade it only
// enters state 3; Update lowers the fade and calls Stop again with 0, which then reaches StopNow.
void AmbientSound::Stop() {
    if (state == 0) {
        SoundFile_DiscardLoad(wave);
        state = 4;
        return;
    }
    if (!wrapper) {
        // Nothing plays (an image not loaded yet, a stream that did not open): stopped, so that
        // nobody waits for it.
        state = 4;
        return;
    }
    if (fade != 0) {
        state = 3;
        return;
    }
    StopNow();
}

// Releases the wrapper without waiting for a fade-out, so audible output ends here. The wave name
// stays, and a later Play can load an in-memory sound again.
void AmbientSound::Unload() {
    if (state == 0) {
        SoundFile_DiscardLoad(wave);
        state = 4;
    }
    if (wrapper) {
        if (fade == 0) {
            StopNow();
        } else {
            state = 3;
        }
        if (wrapper->IsPlaying()) wrapper->End();
        wrapper = nullptr;
    }
    // Dropping the image makes the next Play go through LoadWave. Streams skip this because they
    // play without an image.
    if (inMemory) image = nullptr;
}

// Returns true once a wrapper has been requested for a loaded image, with state 1. A pending load
// leaves state 0, so Update asks again on its next call; a missing file sets state 4, which ends
// the asking.
bool AmbientSound::LoadWave() {
    if (!SoundImage_FindCached(wave)) {
        v3d_CUtilPtr<SoundImage> loaded;
        switch (SoundFile_LoadImage(wave, loaded)) {
            case SoundFileLoadPort::Result::Missing: state = 4; return false;
            case SoundFileLoadPort::Result::Pending: return false;
            case SoundFileLoadPort::Result::Loaded: image = loaded; break;
        }
    } else {
        image = v3d_CUtilPtr<SoundImage>(SoundImage_FindCached(wave));
    }
    if (!image) {
        state = 4;
        return false;
    }
    AdoptWrapper(MilesSample_Create(image));
    state = 1;
    return true;
}

void AmbientSound::Play(std::uint32_t position) {
    if (!HasDriver()) return;
    // Without a listener the request is remembered as state 1 and Update tries again.
    if (!HasListener()) {
        state = 1;
        return;
    }
    if (inMemory && !image) {
        state = 0;
        // While the load is pending the position is not kept; Update later starts the sound from
        // 0.
        if (!LoadWave()) return;
    }
    if (!wrapper) return;
    state = 2;
    // With a fade time the sound starts silent and Update raises it; without one it starts at full
    // fade.
    fade = fadeTime == 0 ? 1.0f : 0.0f;
    // The volume is set before the start, so the first audible part already has the right level.
    ApplyVolume();
    wrapper->Start(position);
}

void AmbientSound::Update(float t) {
    if (!HasDriver()) return;
    // This comes before the test for zero time, so a load still advances in frames where no time
    // passes.
    if (state == 0 && !LoadWave()) return;
    if (t == 0) return;
    if (!wrapper) {
        // An in-memory sound that waited for the listener has no wrapper until it is played.
        if (state == 1 && HasListener()) Play(0);
        return;
    }
    const float step = Step(t, fadeTime);
    if (state == 2) {
        // Reaches 1 and stays there: with a step of 0.25 a fade-in takes four updates.
        fade += step;
        if (fade >= 1.0f) fade = 1.0f;
    } else if (state == 3) {
        fade -= step;
        // Strictly below 0: with a step of 0.25 a fade-out from 1 reaches 0 on the fourth update
        // and stops on the fifth. Setting fade to 0 first is what makes Stop end the sound instead
        // of fading again.
        if (fade < 0) {
            fade = 0;
            Stop();
            return;
        }
    }
    // The volume moves with the same step as the fade and is clamped at the target: from 0.9 to
    // 0.5 with a step of 0.25 it passes 0.65 and then lands on 0.5.
    if (volume > targetVolume) {
        volume = std::max(volume - step, targetVolume);
    } else if (volume < targetVolume) {
        volume = std::min(volume + step, targetVolume);
    }
    ApplyVolume();
    // Starts a sound that LoadWave finished above or that was waiting for the listener with its
    // wrapper ready.
    if (state == 1) Play(0);
}

// Switches to another wave and restarts from the beginning if the sound was playing. inMemory has
// to be set before the call, since it decides whether a stream is opened here or an image is
// loaded later by Play.
void AmbientSound::SetWave(const v3d_CUtilStr& name) {
    if (!HasDriver()) return;
    // Read before Unload, which changes the state and drops the wrapper.
    const bool wasPlaying = IsPlaying();
    Unload();
    wave = name;
    if (!name.IsEmpty()) {
        image = nullptr;
        wrapper = nullptr;
        if (!inMemory) {
            v3d_CUtilStr virtualName;
            if (SoundFile_RegisterStream(Resources(), name, virtualName))
                AdoptWrapper(MilesStream_Create(std::string(virtualName.View())));
        }
    }
    if (wasPlaying) Play(0);
}

void AmbientSound::Save(v3d_CUtilQlmChunk* chunk) {
    auto setInt = [chunk](const char* name, int v) { QlmField_SetInt(QlmChunk_GetOrAddField(chunk, name), v); };
    auto setFloat = [chunk](const char* name, float v) { QlmField_SetFloat(QlmChunk_GetOrAddField(chunk, name), v); };
    v3d_UtilQlmAddStrField(chunk, v3d_CUtilStr("wave"), wave);
    setInt("nostream", inMemory ? 1 : 0);
    setFloat("volume", volume);
    setFloat("targetvolume", targetVolume);
    // A sound that is fading out is saved as not playing, so loading does not bring it back.
    const bool playing = IsPlaying() && state != 3;
    setInt("playing", playing ? 1 : 0);
    // While loading or waiting there is no place yet: the start.
    if (playing) setInt("soundpos", wrapper ? int(std::min<std::uint32_t>(wrapper->GetPosition(), INT32_MAX)) : 0);
    setFloat("current_fade", fade);
    setFloat("fade_time", fadeTime);
    setInt("sound_class", soundClass);
    setFloat("subwoofer", subwoofer);
    setInt("flags", flags);
    setFloat("rev_dry", reverbDry);
    setFloat("rev_wet", reverbWet);
}

// Values already in the sound serve as defaults for the fields. The sound is stopped first and
// restarted at the end if the chunk says it was playing.
void AmbientSound::Load(const v3d_CUtilQlmChunk* chunk) {
    Stop();
    v3d_CUtilStr newWave = wave;
    world::QlmReadStr(chunk, "wave", newWave);
    int noStream = inMemory ? 1 : 0;
    world::QlmReadInt(chunk, "nostream", noStream);
    world::QlmReadFloat(chunk, "volume", volume);
    // Without a saved target the volume stays where it is instead of drifting to an old target.
    targetVolume = volume;
    world::QlmReadFloat(chunk, "targetvolume", targetVolume);
    targetVolume = std::min(targetVolume, 1.0f);
    int playing = 0;
    world::QlmReadInt(chunk, "playing", playing);
    int position = 0;
    world::QlmReadInt(chunk, "soundpos", position);
    world::QlmReadFloat(chunk, "current_fade", fade);
    world::QlmReadFloat(chunk, "fade_time", fadeTime);
    world::QlmReadInt(chunk, "sound_class", soundClass);
    world::QlmReadFloat(chunk, "subwoofer", subwoofer);
    world::QlmReadInt(chunk, "flags", flags);
    world::QlmReadFloat(chunk, "rev_dry", reverbDry);
    world::QlmReadFloat(chunk, "rev_wet", reverbWet);
    int savedState = -1;
    world::QlmReadInt(chunk, "state", savedState);
    const bool memory = noStream != 0;
    if (!(newWave == wave) || memory != inMemory) {
        // Set before SetWave, which branches on it. If wave and kind are unchanged, the existing
        // wrapper is kept.
        inMemory = memory;
        SetWave(newWave);
    }
    // A negative position would turn into a huge unsigned one, so it is raised to 0.
    if (playing != 0 && savedState != 3) Play(std::uint32_t(std::max(position, 0)));
}

// The table owns the sound; the caller gets a plain pointer, or null without a driver. Ids are not
// checked for duplicates: a second sound with the same id is appended, and AmbientSound_Find and
// AmbientSound_Destroy take the first match.
AmbientSound* AmbientSound_Create(int id) {
    if (!HasDriver()) return nullptr;
    auto& sounds = Table().sounds;
    sounds.emplace_back(id, std::make_unique<AmbientSound>());
    return sounds.back().second.get();
}

AmbientSound* AmbientSound_Find(int id) {
    AmbientTable* table = base::FindGameValue<AmbientTable>();
    if (table == nullptr) return nullptr;
    for (auto& [key, sound] : table->sounds)
        if (key == id) return sound.get();
    return nullptr;
}

void AmbientSound_Destroy(int id) {
    auto& sounds = Table().sounds;
    const auto found = std::find_if(sounds.begin(), sounds.end(), [id](const auto& p) { return p.first == id; });
    if (found == sounds.end()) return;
    // Out of the table first: the sound's unloading must not find itself there.
    std::unique_ptr<AmbientSound> doomed = std::move(found->second);
    sounds.erase(found);
}

namespace {

template <class Pred>
void EraseSounds(Pred pred) {
    auto& sounds = Table().sounds;
    // Matches are moved here and destroyed when the function returns, after the loop. Their
    // destructors can reach the table through StopNow, so they must not run while it is being
    // walked.
    std::vector<std::unique_ptr<AmbientSound>> doomed;
    for (auto it = sounds.begin(); it != sounds.end();) {
        if (pred(*it->second)) {
            doomed.push_back(std::move(it->second));
            it = sounds.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

void SoundEng_PurgeAmbients() {
    EraseSounds([](const AmbientSound& s) { return s.state == 4 && (s.flags & AmbientSound::kAutoDelete) != 0; });
}

// Applies whatever the state is: a level sound still playing is cut off by its destructor without
// a fade-out.
void SoundEng_DropLevelAmbients() {
    EraseSounds([](const AmbientSound& s) { return (s.flags & AmbientSound::kLevelSound) != 0; });
}

// Starts fade-outs for the table's sounds; those end only as SoundEng_UpdateAmbients goes on being
// called. Sounds at fade 0 stop right here.
void SoundEng_StopAmbients() {
    for (auto& [id, sound] : Table().sounds) {
        if (sound->state == 0) {
            SoundFile_DiscardLoad(sound->wave);
            sound->state = 4;
        }
        if (!sound->wrapper) continue;
        if (sound->fade == 0) {
            sound->wrapper->Stop();
            sound->state = 4;
            if ((sound->flags & AmbientSound::kAutoDelete) != 0) Table().purge = true;
        } else {
            sound->state = 3;
        }
    }
}

void SoundEng_PurgeIfNeeded() {
    if (!Table().purge) return;
    // Cleared before the purge, because destroying an auto-delete sound that still has its wrapper
    // sets the flag again. That costs one more scan on the next call.
    Table().purge = false;
    SoundEng_PurgeAmbients();
}

void SoundEng_UpdateAmbients(float frameTime) {
    // By index: a sound's step never adds or removes table entries, but the table may grow from a
    // callee in later code, and an index stays valid where an iterator would not.
    auto& sounds = Table().sounds;
    for (std::size_t i = 0; i < sounds.size(); ++i) sounds[i].second->Update(frameTime);
}

void SoundEng_SaveAmbients(world::SaveGame& save) {
    v3d_CUtilQlmField* field = save.GetOrAddField("ambient_sounds");
    // Removes entries from an earlier save, which would otherwise pile up beside the new ones.
    QlmField_Clear(field);
    for (auto& [id, sound] : Table().sounds) {
        v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
        QlmField_SetInt(QlmChunk_GetOrAddField(chunk.Get(), "id"), id);
        sound->Save(chunk.Get());
        field->m_Chunks.PushBack(std::move(chunk));
    }
}

// Reuses a sound with the saved id or creates one; a chunk without an id is skipped. Table sounds
// that the save does not mention are left as they are.
void SoundEng_LoadAmbients(world::SaveGame& save) {
    const v3d_CUtilQlmField* field = save.FindField("ambient_sounds");
    if (field == nullptr) return;
    for (int i = 0; i < field->m_Chunks.GetCount(); ++i) {
        const v3d_CUtilQlmChunk* chunk = field->m_Chunks.GetData()[i].Get();
        int id = 0;
        if (!world::QlmReadInt(chunk, "id", id)) continue;
        AmbientSound* sound = AmbientSound_Find(id);
        if (sound == nullptr) sound = AmbientSound_Create(id);
        if (sound != nullptr) sound->Load(chunk);
    }
}

void AmbientSound_UnloadAll() {
    // Walks a copy, so a change to the registry during an unload cannot disturb the loop. The
    // sounds themselves stay alive and registered.
    const std::vector<AmbientSound*> live = LiveAmbients();
    for (AmbientSound* sound : live) sound->Unload();
}

void AmbientSound_ResetTable() {
    AmbientTable* table = base::FindGameValue<AmbientTable>();
    if (table == nullptr) return;
    auto doomed = std::move(table->sounds);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly. The sounds are
    // destroyed when doomed goes out of scope at the end.
    table->sounds.clear();
    table->purge = false;
}

int AmbientSound_TableCount() {
    const AmbientTable* table = base::FindGameValue<AmbientTable>();
    return table != nullptr ? int(table->sounds.size()) : 0;
}

// The actor.

AmbientSoundActor::~AmbientSoundActor() = default;

void AmbientSoundActor::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    // Initialising again starts from a released sound.
    m_sound.Unload();
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    v3d_CUtilStr wave;
    float volume = 1.0f, fadeTime = 0, dry = 1.0f, wet = 0;
    bool noStream = false, looped = true, enable = false;
    int soundClass = 1;
    cfg.Require("wave", wave)
        .Get("volume", volume, 1.0f)
        .Get("no_stream", noStream, false)
        .Get("looped", looped, true)
        .Get("enable", enable, false)
        .Get("soundclass", soundClass, 1)
        .Get("fadetime", fadeTime, 0.0f)
        .Get("reverb_dry", dry, 1.0f)
        .Get("reverb_wet", wet, 0.0f)
        .Finish();
    // The manager, volume and inMemory come before SetWave, which may open a stream with them.
    if (GetEnv() != nullptr) m_sound.SetResources(GetEnv()->GetResMgr());
    m_sound.volume = m_sound.targetVolume = std::min(volume, 1.0f);
    m_sound.inMemory = noStream;
    m_sound.soundClass = soundClass;
    // Marked stopped so that SetWave does not take the sound for a playing one and start it before
    // enable is looked at.
    m_sound.state = 4;
    m_sound.SetWave(wave);
    m_sound.SetLoopCount(looped ? 0 : 1);
    m_sound.fadeTime = fadeTime;
    m_sound.SetReverb(dry, wet);
    // Comes last because Play derives the starting fade from fadeTime and applies volume and
    // reverb.
    if (enable) m_sound.Play(0);
    SetActorState(v3d_FrmActorState::Active);
}

void AmbientSoundActor::DoneActor() {
    m_sound.Unload();
    world::DataObjectBase::DoneActor();
}

bool AmbientSoundActor::Update(float frameTime) {
    m_sound.Update(frameTime);
    return true;
}

int AmbientSoundActor::intCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<AmbientSoundActor, int> kRows[] = {
        {"get_looped", [](AmbientSoundActor& self, v3d_FrmCaller) { return self.m_sound.loopCount == 0 ? 1 : 0; }},
        {"is_playing", [](AmbientSoundActor& self, v3d_FrmCaller) { return self.m_sound.IsPlaying() ? 1 : 0; }},
    };
    int answer = 0;
    // Commands not in the table go on to the base class, as in the other call methods below.
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return world::DataObjectBase::intCall(info, sender, cmd);
}

void AmbientSoundActor::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<AmbientSoundActor> kRows[] = {
        {"play", [](AmbientSoundActor& self, v3d_FrmCaller) { self.m_sound.Play(0); }},
        {"stop", [](AmbientSoundActor& self, v3d_FrmCaller) { self.m_sound.Stop(); }},
        {"set_looped_on", [](AmbientSoundActor& self, v3d_FrmCaller) { self.m_sound.SetLoopCount(0); }},
        {"set_looped_off", [](AmbientSoundActor& self, v3d_FrmCaller) { self.m_sound.SetLoopCount(1); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) world::DataObjectBase::call(info, sender, cmd);
}

void AmbientSoundActor::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    static constexpr v3d_FrmCmdRow<AmbientSoundActor, float> kRows[] = {
        {"set_volume",
         [](AmbientSoundActor& self, v3d_FrmCaller, float v) {
             self.m_sound.targetVolume = v;
             // Without a fade time the volume jumps to the new value; otherwise Update moves it
             // there. Either way it is heard once ApplyVolume runs again.
             if (self.m_sound.fadeTime == 0) self.m_sound.volume = v;
         }},
        {"set_fadetime", [](AmbientSoundActor& self, v3d_FrmCaller, float v) { self.m_sound.fadeTime = v; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        world::DataObjectBase::callFloat(info, sender, cmd, param);
}

void AmbientSoundActor::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<AmbientSoundActor, const v3d_CUtilStr&> kRows[] = {
        {"set_wave", [](AmbientSoundActor& self, v3d_FrmCaller, const v3d_CUtilStr& v) { self.m_sound.SetWave(v); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        world::DataObjectBase::callStr(info, sender, cmd, param);
}

}  // namespace sound
