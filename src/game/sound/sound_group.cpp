/*
 * Turns game events into one of several sound variants. The manager reads the groups from a data
 * file at set-up, and `SoundGroupMgr_FindGroup` loads a group's images when it is looked up. For
 * each event a player keeps the sources that configured it, the local group and level they gave,
 * and a fixed group or level that overrides or shifts these; the current values are derived from
 * both. Playing an event draws an image from the current group and passes its name to the
 * installed starter. Leaving a location drops the images but keeps the groups, so a later lookup
 * can load them again.
 */
#include "game/sound/sound_group.h"

#include <algorithm>
#include <string_view>

#include "comp/core/res_mgr.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "game/base/hooks.h"
#include "game/base/singletons.h"
#include "game/sound/sound_files.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "platform/random.h"
#include "util/quilm/load_store.h"
#include "util/quilm/seq.h"

namespace sound {

namespace {

constexpr const char* kInfo = "sound_group_mgr";

struct GroupState {
    v3d_CUtilEye<SoundGroupMgr> manager;
    EventSoundMap defaults;
    SoundGroupStarter starter = nullptr;
    /// The manager's images go when a location is left.
    base::HookKey tearDown = 0;
};

GroupState& State() {
    return base::GameValue<GroupState>();
}

// The manager and its hook are set together in `InitActor` and go together here; a hook left
// behind would be joined by a second one when the next manager registers. The event defaults and
// the starter stay.
void ForgetManager() {
    GroupState& state = State();
    state.manager = nullptr;
    base::LevelTearDownHooks().Remove(state.tearDown);
    state.tearDown = 0;
}

/// One field of a group's chunk: the value of its kind when it has one; otherwise it is skipped.
void ReadGroupField(v3d_CUtilQlmSeqRead& in, std::string_view field, SoundGroup& group) {
    const auto readFloat = [&in](float& out) {
        if (in.GetRemainFloat() > 0) out = in.ReadFloat();
    };
    if (field == "name") {
        if (in.GetRemainStr() > 0) group.name = in.ReadStr();
    } else if (field == "min_distance") {
        readFloat(group.params.minDistance);
    } else if (field == "max_distance") {
        readFloat(group.params.maxDistance);
    } else if (field == "pitch_range") {
        readFloat(group.params.pitchRange);
    } else if (field == "soundclass") {
        if (in.GetRemainInt() > 0) group.params.soundClass = in.ReadInt();
    } else if (field == "sounds") {
        while (in.GetRemainStr() > 0) group.files.push_back(in.ReadStr());
    }
}

/// One "sound_group" chunk: each "id" starts a group, the fields after it fill the newest one.
void ReadGroupChunk(v3d_CUtilQlmSeqRead& in, std::vector<std::unique_ptr<SoundGroup>>& groups) {
    // Null until the chunk's first "id", so fields before it are ignored and cannot reach a group
    // of the chunk before.
    SoundGroup* group = nullptr;
    while (in.HasRemainField()) {
        const v3d_CUtilStr field = in.BeginField();
        if (field.View() == "id") {
            // An "id" without an integer starts no group; the fields after it then still go to the
            // previous one.
            if (in.GetRemainInt() > 0) {
                groups.push_back(std::make_unique<SoundGroup>());
                // Each group has its own allocation, so this pointer stays good while the vector
                // grows.
                group = groups.back().get();
                group->id = in.ReadInt();
            }
        } else if (group != nullptr) {
            ReadGroupField(in, field.View(), *group);
        }
        in.EndField();
    }
}

/// The configuration of the event given by the source: its sound volume's when the identity names
/// a live object that configures event sounds, otherwise the location's defaults.
const EventSoundCfg* FindSourceCfg(world::Identity source, int event) {
    const EventSoundMap* map = &State().defaults;
    if (!source.IsNull()) {
        if (world::ObjectManager* objects = world::ObjectManager::Find()) {
            // An object that is gone or of another class leaves the defaults in place. Once a
            // sound volume is found, only its own map counts: an event missing there gives null
            // and does not fall back to the defaults.
            if (const auto* volume = dynamic_cast<const SoundEventSource*>(objects->GetObject(source)))
                map = &volume->GetEventSounds();
        }
    }
    const auto found = map->find(event);
    return found != map->end() ? &found->second : nullptr;
}

SoundGroupPlayer& FindOrAddPlayer(SoundGroupPlayers& players, int event) {
    // Indexing adds an empty pointer for a new event, and the next line fills it, so entries made
    // here hold a player.
    v3d_CUtilPtr<SoundGroupPlayer>& player = players[event];
    if (!player) player = new SoundGroupPlayer;
    return *player;
}

void UseLevel(SoundGroupPlayer& player) {
    // Starts again from the local values each time, so the fixed level is added once and does not
    // pile up over repeated calls.
    player.currentParams = player.localParams;
    if (player.hasFixedLevel) SoundParams_AddOffset(player.currentParams, player.fixedLevel);
}

void WriteGroupChunk(v3d_CUtilQlmChunk* chunk, const char* name, const SoundGroup* group, const SoundParams& params) {
    v3d_CUtilQlmChunkPtr sub = QlmChunk_New();
    // -1 stands for no group; on loading, `SoundGroupMgr_FindGroup` answers null for a negative
    // id.
    QlmField_SetInt(QlmChunk_GetOrAddField(sub.Get(), "groupid"), group != nullptr ? group->id : -1);
    SoundParams_Write(params, sub.Get());
    QlmField_SetChunk(QlmChunk_GetOrAddField(chunk, name), sub);
}

/// A saved group and its parameters; true when the saved group id named a group that exists.
bool ReadSavedGroup(const v3d_CUtilQlmChunk* sub, v3d_CUtilEye<SoundGroup>& group, SoundParams& params) {
    if (sub == nullptr) return false;
    int id = -1;
    bool found = false;
    // Without a "groupid" the group stays as it was; with an id that no longer exists it becomes
    // null. The parameters are read in both cases.
    if (world::QlmReadInt(sub, "groupid", id)) {
        group = SoundGroupMgr_FindGroup(id);
        found = group.Get() != nullptr;
    }
    SoundParams_Read(params, sub);
    return found;
}

void ReadFlag(const v3d_CUtilQlmChunk* chunk, std::string_view name, bool& flag) {
    int value = 0;
    if (world::QlmReadInt(chunk, name, value)) flag = value != 0;
}

}  // namespace

std::vector<std::unique_ptr<SoundGroup>> SoundGroup_ReadFile(v3d_CUtilQlmSeqRead& in) {
    std::vector<std::unique_ptr<SoundGroup>> groups;
    while (in.HasRemainField()) {
        const v3d_CUtilStr field = in.BeginField();
        if (field.View() == "sound_group") {
            for (int n = in.GetRemainChunk(); n > 0; --n) {
                in.BeginChunk();
                ReadGroupChunk(in, groups);
                in.EndChunk();
            }
        }
        in.EndField();
    }
    return groups;
}

SoundGroupMgr* SoundGroupMgr::Find() noexcept {
    const GroupState* state = base::FindGameValue<GroupState>();
    return state != nullptr ? state->manager.Get() : nullptr;
}

SoundGroupMgr::~SoundGroupMgr() {
    // Only the registered manager clears the state; another one that dies must not take it from
    // the one in use.
    if (Find() == this) ForgetManager();
}

v3d_CDrvResMgr* SoundGroupMgr::GetResources() const noexcept {
    return GetEnv() != nullptr ? GetEnv()->GetResMgr() : nullptr;
}

void SoundGroupMgr::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    // The first manager set up stays the registered one. A later one still reads its own file, but
    // `Find` goes on answering the first.
    if (State().manager.Get() == nullptr) {
        State().manager = this;
        // The hook captures nothing and looks the manager up when it runs;
        // `SoundGroupMgr_ReleaseImages` accepts null.
        State().tearDown = base::LevelTearDownHooks().Add([] { SoundGroupMgr_ReleaseImages(SoundGroupMgr::Find()); });
    }
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    v3d_CUtilStr fileInfo;
    cfg.ExtractStr(m_dataFile, fileInfo, "datafile", true, {});
    cfg.Finish();
    cfg.Register(m_entry);

    // Cleared ahead of the early returns, so a set-up without resources or data file ends with no
    // groups and not with old ones.
    m_groups.clear();
    v3d_CDrvResMgr* resources = GetResources();
    if (resources == nullptr || m_dataFile.IsEmpty()) return;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    resources->GetResource(stream, final, nullptr, kInfo, m_dataFile, true, v3d_DrvResGenerosity::WantFinal);
    if (!stream) return;
    const v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader =
        v3d_UtilQlmOpenSeqRead(GetMsgHandler(), m_dataFile, stream.Get(), true);
    if (reader) {
        m_groups = SoundGroup_ReadFile(*reader);
        reader->Finish();
    }
    stream->Close();
}

SoundGroup* SoundGroupMgr_FindGroup(int id) {
    SoundGroupMgr* manager = SoundGroupMgr::Find();
    if (manager == nullptr || id < 0) return nullptr;
    for (const auto& group : manager->GetGroups()) {
        // The first group with the id wins when the file repeats one.
        if (group->id != id) continue;
        SoundGroup_LoadImages(*group, manager->GetResources());
        return group.get();
    }
    return nullptr;
}

void SoundGroup_LoadImages(SoundGroup& group, v3d_CDrvResMgr* resources) {
    // A filled list counts as loaded. An empty one, after a release or when no file could be
    // loaded, is tried again at the next lookup.
    if (!group.images.empty()) return;
    for (const v3d_CUtilStr& file : group.files) {
        v3d_CUtilPtr<SoundImage> image = SoundImage_Get(resources, file);
        // Files without usable data are left out, so a group of three files with one missing has
        // two images and the draw runs over two.
        if (image && image->GetData() != nullptr) group.images.push_back(image);
    }
}

void SoundGroupMgr_ReleaseImages(SoundGroupMgr* manager) {
    if (manager == nullptr) return;
    // Players may go on pointing at these groups; with no images, `SoundGroupPlayer_PickVariant`
    // returns without playing until a lookup loads them again.
    for (const auto& group : manager->GetGroups()) group->images.clear();
}

bool EventSoundCfg_Insert(EventSoundMap& map, int key, const EventSoundCfg& cfg) {
    const auto [it, added] = map.insert_or_assign(key, cfg);
    // `added` is true for a new key, so the answer is true when an existing configuration was
    // replaced.
    return !added;
}

EventSoundMap& SoundEng_EventDefaults() {
    return State().defaults;
}

void SoundGroupPlayer_ApplyCfg(SoundGroupPlayers& players, world::Identity source, int event,
                               const EventSoundCfg& cfg) {
    SoundGroupPlayer& player = FindOrAddPlayer(players, event);
    // The newest source goes to the back, and its configuration becomes the local one.
    player.sources.push_back(source);
    // A group set directly in the configuration wins; the id is looked up only without one.
    player.local = cfg.group.Get() != nullptr ? cfg.group.Get() : SoundGroupMgr_FindGroup(cfg.groupId);
    player.localParams = cfg.params;
    // A fixed group keeps playing, and the local one is just remembered for when it is lifted. An
    // unknown local group leaves the current one as it was.
    if (!player.hasFixedGroup && player.local.Get() != nullptr) {
        player.current = player.local.Get();
        // The last index belongs to the previous group; -1 equals no drawn index, so the first
        // draw from the new group is taken as it falls.
        player.lastIndex = -1;
    }
    UseLevel(player);
}

void SoundGroupPlayer_RemoveSource(SoundGroupPlayers& players, world::Identity source, int event) {
    const auto found = players.find(event);
    if (found == players.end()) return;
    // The map entry may be replaced below: hold the player itself.
    const v3d_CUtilPtr<SoundGroupPlayer> player = found->second;
    // Removes every entry of the source, as it may have been added more than once.
    std::erase(player->sources, source);
    if (player->sources.empty()) {
        players.erase(found);
        return;
    }
    const world::Identity oldest = player->sources.front();
    // `SoundGroupPlayer_ApplyCfg` adds the source again at the back, so it leaves the front first.
    // With sources A, B, C and B removed, A, C remains; A is taken out and applied, giving C, A
    // with A's configuration in use. If A has no configuration for the event any more, it drops
    // out and the player keeps its values.
    player->sources.erase(player->sources.begin());
    if (const EventSoundCfg* cfg = FindSourceCfg(oldest, event)) {
        const EventSoundCfg copy = *cfg;
        SoundGroupPlayer_ApplyCfg(players, oldest, event, copy);
    }
}

void SoundGroupPlayer_SetFixed(SoundGroupPlayers& players, int event, SoundGroup* group, const SoundParams* level) {
    SoundGroupPlayer& player = FindOrAddPlayer(players, event);
    // Each call decides both overrides anew: a null group lifts the fixed group and returns to the
    // local one, if there is one, and a null level lifts the fixed level.
    player.hasFixedGroup = group != nullptr;
    if (group != nullptr) {
        player.current = group;
        player.lastIndex = -1;
    } else if (player.local.Get() != nullptr) {
        player.current = player.local.Get();
        player.lastIndex = -1;
    }
    player.hasFixedLevel = level != nullptr;
    if (level != nullptr) player.fixedLevel = *level;
    UseLevel(player);
}

void SoundGroupPlayer_PlayEvent(SoundGroupPlayers& players, int event, v3d_CFrmActor* positionActor, int envSlot) {
    const auto found = players.find(event);
    if (found == players.end()) return;
    // Holds the player through the call, since the starter could change the map.
    const v3d_CUtilPtr<SoundGroupPlayer> player = found->second;
    SoundGroupPlayer_PickVariant(*player, positionActor, envSlot);
}

void SoundGroupPlayer_PickVariant(SoundGroupPlayer& player, v3d_CFrmActor* positionActor, int envSlot) {
    SoundGroup* group = player.current.Get();
    if (group == nullptr || group->images.empty()) return;
    const int n = static_cast<int>(group->images.size());
    int i = platform::NextRandom() % n;
    // Avoids playing a variant twice in a row: with three images and 2 played last, a drawn 2
    // becomes (2 + 1) % 3 = 0. A single image gives 0 again and repeats.
    if (i == player.lastIndex) i = (i + 1) % n;
    player.lastIndex = i;
    // The starter may release the group's images (a location left): keep the image for the call.
    const v3d_CUtilPtr<SoundImage> image = group->images[std::size_t(i)];
    if (State().starter != nullptr) State().starter(image->GetName(), positionActor, player.currentParams, envSlot);
}

void SoundGroupPlayer_Save(const SoundGroupPlayer& player, world::SaveGame& save) {
    v3d_CUtilQlmChunk* chunk = save.GetChunk();
    WriteGroupChunk(chunk, "current", player.current.Get(), player.currentParams);
    WriteGroupChunk(chunk, "local", player.local.Get(), player.localParams);
    QlmField_SetInt(QlmChunk_GetOrAddField(chunk, "has_fixed_group"), player.hasFixedGroup ? 1 : 0);
    QlmField_SetInt(QlmChunk_GetOrAddField(chunk, "has_fixed_level"), player.hasFixedLevel ? 1 : 0);
    v3d_CUtilQlmChunkPtr fixed = QlmChunk_New();
    SoundParams_Write(player.fixedLevel, fixed.Get());
    QlmField_SetChunk(QlmChunk_GetOrAddField(chunk, "fixed"), fixed);
    v3d_CUtilQlmField* volumes = QlmChunk_GetOrAddField(chunk, "volumes");
    // Written in list order, because `SoundGroupPlayer_RemoveSource` goes by the position of the
    // sources.
    for (const world::Identity source : player.sources) {
        v3d_CUtilQlmChunkPtr entry = QlmChunk_New();
        QlmField_SetInt(QlmChunk_GetOrAddField(entry.Get(), "id"), save.WriteId(source));
        volumes->m_Chunks.PushBack(entry);
    }
}

void SoundGroupPlayer_Load(SoundGroupPlayer& player, const world::SaveGame& save) {
    const v3d_CUtilQlmChunk* chunk = save.GetChunk();
    // The current values are restored as saved and not derived again through `UseLevel`. The last
    // index starts over only when the saved group was found.
    if (ReadSavedGroup(world::QlmReadChunk(chunk, "current"), player.current, player.currentParams))
        player.lastIndex = -1;
    ReadSavedGroup(world::QlmReadChunk(chunk, "local"), player.local, player.localParams);
    ReadFlag(chunk, "has_fixed_group", player.hasFixedGroup);
    ReadFlag(chunk, "has_fixed_level", player.hasFixedLevel);
    if (const v3d_CUtilQlmChunk* fixed = world::QlmReadChunk(chunk, "fixed"))
        SoundParams_Read(player.fixedLevel, fixed);
    // The saved sources are added behind those the player already has; the list is not emptied
    // first.
    const v3d_CUtilQlmField* volumes = chunk->FindField("volumes");
    if (volumes == nullptr) return;
    for (int i = 0; i < volumes->m_Chunks.GetCount(); ++i) {
        int id = 0;
        if (world::QlmReadInt(volumes->m_Chunks.GetAt(i), "id", id)) player.sources.push_back(save.LoadId(id));
    }
}

void SoundGroup_SetStarter(SoundGroupStarter starter) noexcept {
    State().starter = starter;
}

void SoundGroup_Reset() {
    // Goes further than the manager's death: the event defaults and the starter are dropped too,
    // so after this `SoundGroupPlayer_PickVariant` starts nothing until a starter is set again.
    ForgetManager();
    State().defaults.clear();
    State().starter = nullptr;
}

}  // namespace sound
