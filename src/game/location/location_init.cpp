/*
 * Runs a location's set-up and tear-down around one actor: `InitActor` reads the whole
 * configuration into a `Config` and hands it step by step to the helpers that fill the sound,
 * animation, placement and minigame services. Part of the result lives in the actor (points,
 * ambient ids, the selection) and part in a process-wide `Preloads` value, so `DoneActor` has to
 * clear both by hand. Level hooks frame the work: they run last in set-up and first in tear-down,
 * when the location's objects are in place. The command handlers at the end work on the points
 * through a stored index, with "select_pos" setting what "get_posobj" later answers.
 */
#include "game/location/location_init.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "eng/posgen/bone_anim.h"
#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "frm/eng/render/extra_passes.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/hooks.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/render/paint_quad.h"
#include "game/render/speed_trail.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/positional_sound.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_environment.h"
#include "game/sound/sound_files.h"
#include "game/sound/sound_group.h"
#include "game/sound/sound_image.h"
#include "game/sound/sound_levels.h"
#include "game/sound/voice_streams.h"
#include "game/world/location_bundle.h"
#include "mod/engobj/actor_refs.h"
#include "util/cont/array.h"
#include "util/quilm/access.h"
#include "util/quilm/extract.h"

namespace location {

namespace {

// Floats per placement point in the flat transform array: three for the first part of the
// transform, then four for the second.
constexpr int kTransfFloats = 7;
constexpr int kVoiceSlots = 4;

/// What the current location keeps loaded for as long as it stands.
struct Preloads {
    std::vector<v3d_CUtilStr> animationNames;  // sorted, without repeats
    // Runs parallel to `animationNames`: one element per name in the same order, whatever the load
    // returned.
    std::vector<v3d_CUtilPtr<v3d_CEngPosGen>> animations;
    // Holds only images that were obtained, so it can be shorter than the list of distinct wave
    // names.
    std::vector<v3d_CUtilPtr<sound::SoundImage>> sounds;
};

// The value belongs to the process and not to the actor, so it outlives a `LocationInit` unless
// `DoneActor` or `LocationInit_Reset` empties it.
Preloads& CurrentPreloads() {
    return base::GameValue<Preloads>();
}

// Sorting has to come first because `std::unique` drops only neighbouring repeats: "b", "a", "b"
// becomes "a", "b", "b" and then "a", "b".
std::vector<v3d_CUtilStr> SortedUnique(const v3d_CUtilArray<v3d_CUtilStr>& values) {
    std::vector<v3d_CUtilStr> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const v3d_CUtilStr& a, const v3d_CUtilStr& b) { return a.View() < b.View(); });
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const v3d_CUtilStr& a, const v3d_CUtilStr& b) { return a.View() == b.View(); }),
                 sorted.end());
    return sorted;
}

/// The required fields of an entry, each of one value of its kind; a missing or wrong one is reported
/// by the extractor and makes the entry incomplete.
class EntryFields {
public:
    // Use one object per entry, since the completeness flag starts true and is never set back once
    // a field has failed.
    EntryFields(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* chunk) : m_cfg(handler, chunk) {}

    // On failure `value` keeps what the caller put there and only the flag changes. The chain goes
    // on regardless, so a single pass checks all the fields of an entry and callers must ask
    // `IsComplete` before using any value.
    EntryFields& Int(const char* name, int& value) {
        if (const v3d_CUtilQlmField* field = Take(name); field && v3d_CUtilQlmAccess::CheckSingleInt(Handler(), field))
            value = field->m_Ints.GetAt(0);
        else
            m_complete = false;
        return *this;
    }
    EntryFields& Float(const char* name, float& value) {
        if (const v3d_CUtilQlmField* field = Take(name);
            field && v3d_CUtilQlmAccess::CheckSingleFloat(Handler(), field))
            value = field->m_Floats.GetAt(0);
        else
            m_complete = false;
        return *this;
    }
    EntryFields& Str(const char* name, v3d_CUtilStr& value) {
        if (const v3d_CUtilQlmField* field = Take(name); field && v3d_CUtilQlmAccess::CheckSingleStr(Handler(), field))
            value = field->m_Strs.GetAt(0);
        else
            m_complete = false;
        return *this;
    }
    bool IsComplete() const noexcept { return m_complete; }

private:
    v3d_CUtilMsgHandler* Handler() const noexcept { return m_cfg.GetMsgHandler(); }
    // The raw pointer is kept alive by `m_field`, which the next call overwrites; a caller must be
    // done with one field before it takes another.
    const v3d_CUtilQlmField* Take(const char* name) {
        m_field = m_cfg.ExtractField(name, true);
        return m_field.Get();
    }

    v3d_CUtilQlmExtract m_cfg;
    v3d_CUtilQlmFieldPtr m_field;
    bool m_complete = true;
};

// Guards the steps that work on playing sounds or driver slots; levels, event defaults and groups
// are set up without asking it.
bool HasSoundDriver() {
    return sound::GetSoundEngState().primary != nullptr;
}

}  // namespace

// The order matters at both ends: the configuration is read before the world state is looked up,
// so its errors surface even when set-up stops there, and the helpers that need the state run only
// after that check.
void LocationInit::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    // Kept beyond set-up because "init_done" resolves the output actor's path against this scope.
    m_scope = scope;
    if (scope != nullptr) scope->Register({}, m_entry, kName, this);
    // Fields this actor never reads are left unreported.
    v3d_CFrmConfig cfg(*this, scope, param);
    const Config config = ReadConfig(cfg);

    const v3d_CUtilPtr<v3d_CEngState> state =
        v3d_ModEngObjStateOf(*this, cfg.GetInfo(), Actor_FindByPath(base::GameActorPath::kStateWorld, scope));
    if (!state) return;

    SetUpSoundLevels(config);
    SetUpEventDefaults(config.soundDefaults);
    LoadSoundGroups(config);
    SetUpReverb(config);
    CreatePlacementPoints(config, *state);
    PreloadAnimations(config, *state);
    PreloadSounds(config);
    if (!config.bundle.IsEmpty()) world::LocationBundle_Load(GetEnv(), state.Get(), this, config.bundle);
    LoadAmbientSounds(config.ambientSounds);
    if (config.lockpickGame != 0) base::Minigames().PrepareLockpick();
    if (config.hackingGame != 0) base::Minigames().PrepareHacking();
    // Run last, so a hook finds the placement points, preloads and ambient sounds already made.
    base::LevelSetUpHooks().Run();
}

// Gathers everything without touching any service. Both name tables are positional: entry i of
// `kLevelFields` fills `soundLevels[i]`, and entry i of `kEnvFields` names the preset for reverb
// slot i, so their sizes and order must stay in step with the arrays in `Config`.
LocationInit::Config LocationInit::ReadConfig(v3d_CFrmConfig& cfg) {
    static constexpr std::array<const char*, 6> kLevelFields = {"soundlevel_sfx",       "soundlevel_music",
                                                                "soundlevel_voice",     "soundlevel_gui",
                                                                "soundlevel_footsteps", "soundlevel_combat"};
    static constexpr std::array<const char*, 3> kEnvFields = {"env_slot_0", "env_slot_1", "env_slot_2"};
    Config config;
    for (std::size_t i = 0; i < kLevelFields.size(); ++i) cfg.Get(kLevelFields[i], config.soundLevels[i], 1.0f);
    cfg.ExtractChunkArray(config.soundDefaults, "sound_defaults", false);
    cfg.ExtractIntArray(config.soundGroups, "sound_group_list", true);
    for (std::size_t i = 0; i < kEnvFields.size(); ++i) cfg.Require(kEnvFields[i], config.environments[i], {});
    cfg.ExtractStrArray(config.pointNames, "placement_point_names", false);
    cfg.ExtractFloatArray(config.pointTransfs, config.pointTransfsInfo, "placement_point_transfs", false);
    cfg.ExtractStrArray(config.animations, "bpr_files", false);
    cfg.ExtractStrArray(config.waves, "waves", false);
    cfg.Get("bundle", config.bundle, {});
    cfg.ExtractChunkArray(config.ambientSounds, "ambient_sounds", false);
    cfg.Get("lockpick_game", config.lockpickGame, 0).Get("hacking_game", config.hackingGame, 0);
    // Read for completeness; neighbouring locations are not preloaded.
    v3d_CUtilArray<v3d_CUtilStr> adjacent;
    cfg.ExtractStrArray(adjacent, "adjacent_locations", false);
    return config;
}

void LocationInit::SetUpSoundLevels(const Config& config) {
    sound::SoundEngState& sound = sound::GetSoundEngState();
    // Levels are copied by position, so the order of `kLevelFields` decides which sound class each
    // one reaches. The master level is written after the copy and is therefore 1 whatever the
    // configuration says.
    std::copy(config.soundLevels.begin(), config.soundLevels.end(), sound.gameLevels.begin());
    sound.gameLevels[sound::SoundClass::kMaster] = 1.0f;
    sound::SoundEng_ResetClassFades();
}

void LocationInit::SetUpEventDefaults(const v3d_CUtilQlmChunkArray& chunks) {
    for (const v3d_CUtilQlmChunkPtr& chunk : chunks) {
        int event = 0;
        int groupId = -1;
        float level = 0;
        float reverb = 0;
        float occlusion = 0;
        EntryFields fields(GetMsgHandler(), chunk.Get());
        fields.Int("event", event)
            .Int("sound_group", groupId)
            .Float("sound_level", level)
            .Float("reverb_level", reverb)
            .Float("occlusion_level", occlusion);
        if (!fields.IsComplete()) continue;

        sound::EventSoundCfg record;
        record.groupId = groupId;
        // The group's parameters are copied whole first and the entry's three levels are laid over
        // them, so the order cannot be swapped: a group volume of 0.5 with a "sound_level" of 0.8
        // gives 0.8, while the other parameters stay the group's. With no such group the record is
        // still inserted, with its id and levels but no group.
        if (sound::SoundGroup* group = sound::SoundGroupMgr_FindGroup(groupId)) {
            record.group = group;
            record.params = group->params;
        }
        record.params.volume = level;
        record.params.reverb = reverb;
        record.params.occlusion = occlusion;
        sound::EventSoundCfg_Insert(sound::SoundEng_EventDefaults(), event, record);
    }
}

void LocationInit::LoadSoundGroups(const Config& config) {
    // Repeated ids are dropped so that each group is looked up once; the results are ignored
    // because the lookup is wanted for its loading.
    std::vector<int> sorted(config.soundGroups.begin(), config.soundGroups.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Finding a group loads its images.
    for (int id : sorted) sound::SoundGroupMgr_FindGroup(id);
}

void LocationInit::SetUpReverb(const Config& config) {
    for (int slot = 0; slot < static_cast<int>(config.environments.size()); ++slot)
        sound::SoundEnv_SetSlot(sound::SoundEnv_PresetFromName(config.environments[slot].View()), slot);
    // All three slots have their presets by now. The rest is needed only when a slot other than 0
    // was current: slot 0 is selected again and the busy sound slots are sent their volumes anew.
    if (!HasSoundDriver() || sound::SoundEnv_Current() == 0) return;
    sound::SoundEnv_Select(0);
    for (const auto& slot : sound::GetSoundEngState().slots)
        if (slot->busy) sound::SoundEnv_SendSlotVolumes(*slot);
}

// Keeps three vectors of equal length, so one index serves a point's name, position and instance.
void LocationInit::CreatePlacementPoints(const Config& config, v3d_CEngState& state) {
    // Clearing first makes the later `resize` fill both pointer vectors with nulls, so a skipped
    // point cannot keep a pointer from an earlier set-up.
    ReleasePlacementPoints();
    m_pointNames.assign(config.pointNames.begin(), config.pointNames.end());
    m_pointPos.resize(m_pointNames.size());
    m_pointInst.resize(m_pointNames.size());
    for (std::size_t k = 0; k < m_pointNames.size(); ++k) {
        const v3d_CUtilStr& name = m_pointNames[k];
        const int first = static_cast<int>(k) * kTransfFloats;
        // Point k owns floats 7k to 7k + 6. With two names and 10 floats, point 0 ends at 7 and is
        // made, while point 1 would end at 14 and is reported. It keeps its name and index with
        // null pointers, so later indices do not shift.
        if (first + kTransfFloats > config.pointTransfs.GetCount()) {
            ReportError(kShortTransfs, config.pointTransfsInfo, name);
            continue;
        }
        const float* t = config.pointTransfs.GetData() + first;
        m_pointPos[k] = state.NewPos({}, name);
        m_pointInst[k] = state.NewInst({}, name);
        m_pointPos[k]->SetEnable(true);
        m_pointPos[k]->SetTransf({{t[0], t[1], t[2]}, {t[3], t[4], t[5], t[6]}});
        m_pointInst[k]->SetPos(m_pointPos[k].Get());
    }
}

void LocationInit::PreloadAnimations(const Config& config, v3d_CEngState& state) {
    Preloads& preloads = CurrentPreloads();
    preloads.animationNames = SortedUnique(config.animations);
    preloads.animations.clear();
    for (const v3d_CUtilStr& name : preloads.animationNames)
        preloads.animations.push_back(BoneAnim_Load(name, &state, GetMsgHandler()));
}

void LocationInit::PreloadSounds(const Config& config) {
    v3d_CDrvResMgr* resources = GetEnv() != nullptr ? GetEnv()->GetResMgr() : nullptr;
    std::vector<v3d_CUtilPtr<sound::SoundImage>>& sounds = CurrentPreloads().sounds;
    sounds.clear();
    // A wave that yields no image is left out without stopping the others.
    for (const v3d_CUtilStr& name : SortedUnique(config.waves))
        if (v3d_CUtilPtr<sound::SoundImage> image = sound::SoundImage_Get(resources, name)) sounds.push_back(image);
}

void LocationInit::LoadAmbientSounds(const v3d_CUtilQlmChunkArray& chunks) {
    if (!HasSoundDriver()) return;
    // Every entry starts at -1 and gets its id only as the last step of a successful creation, so
    // the list stays aligned with the configuration even when entries are skipped.
    m_ambientIds.assign(static_cast<std::size_t>(chunks.GetCount()), -1);
    for (int i = 0; i < chunks.GetCount(); ++i) {
        int id = 0, soundClass = 0, looped = 0, enable = 0, noStream = 0;
        float volume = 0, dry = 0, wet = 0;
        v3d_CUtilStr wave;
        EntryFields fields(GetMsgHandler(), chunks[i].Get());
        fields.Int("id", id)
            .Str("wave", wave)
            .Int("soundclass", soundClass)
            .Float("volume", volume)
            .Int("looped", looped)
            .Int("enable", enable)
            .Float("reverb_dry", dry)
            .Float("reverb_wet", wet)
            .Int("no_stream", noStream);
        // An id already in use is left alone and not recorded here, so tear-down will not destroy
        // another owner's sound through it. Two entries with id 100470 give the list 100470, -1.
        if (!fields.IsComplete() || sound::AmbientSound_Find(id) != nullptr) continue;
        sound::AmbientSound* sound = sound::AmbientSound_Create(id);
        if (sound == nullptr) continue;
        sound->soundClass = soundClass;
        // Current and target volume start out equal, so the sound begins at its configured level.
        sound->volume = volume;
        sound->targetVolume = volume;
        sound->inMemory = noStream != 0;
        sound->state = 4;
        sound->SetWave(wave);
        // A loop count of 0 is the looped case and 1 the single play; 0 does not mean silence.
        sound->SetLoopCount(looped != 0 ? 0 : 1);
        sound->SetReverb(dry, wet);
        if (enable != 0) {
            sound->fadeTime = 0;
            sound->Play(0);
        }
        m_ambientIds[static_cast<std::size_t>(i)] = id;
    }
}

void LocationInit::DoneActor() {
    // The hooks go first, while the points and ambient sounds they may use still exist.
    base::LevelTearDownHooks().Run();
    world::LocationBundle_ReleaseBuffers();
    render::PaintQuadBatch_ResetAll();
    EngUtil_ExtraPasses().Reset();
    sound::SoundEng_EventDefaults().clear();
    sound::SoundEng_StopAll();
    sound::SoundGroupMgr_ReleaseImages(sound::SoundGroupMgr::Find());
    // Pending file loads are waited for before the held sound images are dropped below.
    base::GamePort<sound::SoundFileLoadPort>::Get().WaitAll();
    Preloads& preloads = CurrentPreloads();
    preloads.sounds.clear();
    BoneAnim_ClearCache();
    preloads.animationNames.clear();
    preloads.animations.clear();
    base::Globals().SceneFader.level = -1000.0f;
    for (int slot = 0; slot < kVoiceSlots; ++slot) sound::Stream_Close(slot);
    render::SpeedTrail_Clear();
    // Both minigames are taken down without asking whether this location prepared them, as the
    // configuration is not kept after set-up.
    base::Minigames().ReleaseHacking();
    base::Minigames().TearDownLockpick();
    DestroyAmbientSounds();
    ReleasePlacementPoints();
    v3d_CFrmActor::DoneActor();
}

// Works from ids and looks each one up again, so a sound that has gone in the meantime is simply
// passed over.
void LocationInit::DestroyAmbientSounds() {
    if (!HasSoundDriver()) return;
    for (int id : m_ambientIds) {
        sound::AmbientSound* sound = sound::AmbientSound_Find(id);
        if (sound == nullptr) continue;
        // A level sound still fading in is left to finish and go by itself.
        const bool fadingIn = sound->state == 2 && sound->fade < 1.0f;
        // Both conditions are needed: a level sound in state 2 with fade 0.4 is marked for
        // automatic deletion and kept, while one at fade 1.0, or one without the level flag, is
        // destroyed now.
        if (fadingIn && (sound->flags & sound::AmbientSound::kLevelSound) != 0) {
            sound->flags |= sound::AmbientSound::kAutoDelete;
            continue;
        }
        sound::AmbientSound_Destroy(id);
    }
    m_ambientIds.clear();
}

void LocationInit::ReleasePlacementPoints() {
    m_pointNames.clear();
    m_pointPos.clear();
    m_pointInst.clear();
}

void LocationInit::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<LocationInit> kRows[] = {
        {"init_done",
         [](LocationInit& self, v3d_FrmCaller) {
             base::LoadingScreen().Hide();
             const v3d_CFrmActorHold output(Actor_FindByPath(base::GameActorPath::kPerformOutput, self.m_scope.Get()));
             if (output) output->call(self.GetName(), &self, "activate");
         }},
    };
    // Commands outside the table go on to the base actor; the other two handlers follow the same
    // pattern.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void LocationInit::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<LocationInit, const v3d_CUtilStr&> kRows[] = {
        {"select_pos",
         [](LocationInit& self, v3d_FrmCaller, const v3d_CUtilStr& point) {
             const auto found = std::find_if(self.m_pointNames.begin(), self.m_pointNames.end(),
                                             [&](const v3d_CUtilStr& name) { return name.View() == point.View(); });
             // An unknown name stores the number of points, one past the last index, which
             // "get_posobj" then answers with null. With "gate" and "door", "door" selects 1 and
             // any other unknown name selects 2.
             self.m_selected = static_cast<int>(found - self.m_pointNames.begin());
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

v3d_FrmObjPtr LocationInit::objCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<LocationInit, v3d_FrmObjPtr> kRows[] = {
        {"get_posobj",
         [](LocationInit& self, v3d_FrmCaller) -> v3d_FrmObjPtr {
             // The upper bound covers both a failed selection and a location without points, where
             // the initial index 0 is already out of range. A skipped point passes the check but
             // still answers null.
             if (self.m_selected < 0 || self.m_selected >= self.GetPointCount()) return {};
             return self.m_pointPos[static_cast<std::size_t>(self.m_selected)];
         }},
    };
    v3d_FrmObjPtr answer;
    // A handled command returns its answer even when that is null, so null here does not fall
    // through to the base actor.
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

// Returns the live list and not a copy: the next set-up, tear-down or reset changes what the
// reference shows.
const std::vector<v3d_CUtilStr>& LocationInit_PreloadedAnimations() {
    return CurrentPreloads().animationNames;
}

int LocationInit_PreloadedSoundCount() {
    return static_cast<int>(CurrentPreloads().sounds.size());
}

void LocationInit_Reset() {
    Preloads& preloads = CurrentPreloads();
    preloads.sounds.clear();
    preloads.animations.clear();
    preloads.animationNames.clear();
}

}  // namespace location
