/// Sound groups and the players that play them.
///
/// A sound group is a numbered set of interchangeable sound files (the variants of one footstep, one
/// impact) with the parameters they play with. All groups come from one data file, read by the sound
/// group manager ("mod_engobj_zantor.sound_group_mgr"); the first manager set up serves every lookup
/// until it dies or the game's singletons are released, which forget it, the location's defaults and
/// the starter. A group's images are decoded on first use and released when a location is left.
///
///     type "mod_engobj_zantor.sound_group_mgr"
///     param { name "soundgroups" datafile "sound/sound_groups.qlm" }
///
/// The data file (Quilm, text or binary) holds fields "sound_group", each with one chunk per group:
/// "id" (int; creates the group), "name" (string), "min_distance", "max_distance", "pitch_range"
/// (floats), "soundclass" (int) and "sounds" (strings, every one appended). Fields before a chunk's
/// "id" and every other field are skipped, as is a field without a value of its kind; a file that does
/// not open leaves the manager without groups.
///
/// Events of characters and places are bound to groups through `EventSoundCfg` records, held in
/// event maps: the location's defaults below and one in every sound volume. A `SoundGroupPlayer`
/// keeps for one event which group and parameters are current, which configuration sources gave them
/// (oldest first) and which variant played last, and picks a variant that never repeats the last one
/// when the event fires. Groups are watched, not owned, by players and records: a group that died
/// counts as none. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/sound/sound_image.h"
#include "game/sound/sound_levels.h"
#include "game/world/identity.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace world {
class SaveGame;
}  // namespace world
class v3d_CDrvResMgr;
class v3d_CUtilQlmSeqRead;

namespace sound {

class SoundGroup final : public v3d_CUtilEyeBase {
public:
    int id = -1;
    v3d_CUtilStr name;
    std::vector<v3d_CUtilStr> files;
    SoundParams params;
    /// Empty until first use; files that gave no image are left out.
    std::vector<v3d_CUtilPtr<SoundImage>> images;
};

/// Reads the groups of a data file from its reader, in file order; damage is reported by the reader
/// and reading goes on with what it yields.
std::vector<std::unique_ptr<SoundGroup>> SoundGroup_ReadFile(v3d_CUtilQlmSeqRead& reader);

class SoundGroupMgr final : public v3d_CFrmActor {
public:
    /// The manager that serves the lookups, or null.
    static SoundGroupMgr* Find() noexcept;

    ~SoundGroupMgr() override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

    const std::vector<std::unique_ptr<SoundGroup>>& GetGroups() const noexcept { return m_groups; }
    v3d_CDrvResMgr* GetResources() const noexcept;

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_dataFile;
    std::vector<std::unique_ptr<SoundGroup>> m_groups;
};

/// The first group of the process-wide manager with the id, its images loaded; null without a
/// manager, for an id below 0 or when no group has it.
SoundGroup* SoundGroupMgr_FindGroup(int id);
/// Loads the group's images through the image cache when it has none yet; a file that is missing or
/// holds no sound gives none.
void SoundGroup_LoadImages(SoundGroup& group, v3d_CDrvResMgr* resources);
/// Every group's images released; null does nothing. The process-wide manager's run when a location
/// is left (the level tear-down hooks).
void SoundGroupMgr_ReleaseImages(SoundGroupMgr* manager);

/// What an event plays: a group (by id, and the group itself when it was found) and its parameters.
struct EventSoundCfg {
    int groupId = -1;
    v3d_CUtilEye<SoundGroup> group;
    SoundParams params;
};
using EventSoundMap = std::map<int, EventSoundCfg>;

/// Stores the record under the key, replacing one there; true when the key was there.
bool EventSoundCfg_Insert(EventSoundMap& map, int key, const EventSoundCfg& cfg);

/// The sound engine's default event sounds of the current location, filled by the location's set-up.
EventSoundMap& SoundEng_EventDefaults();

/// A data object that configures event sounds for what is inside it (a sound volume). A source
/// identity of an object without this interface counts as missing.
class SoundEventSource {
public:
    virtual const EventSoundMap& GetEventSounds() const = 0;

protected:
    ~SoundEventSource() = default;
};

class SoundGroupPlayer final : public v3d_CUtilPtrBase {
public:
    v3d_CUtilEye<SoundGroup> current;
    SoundParams currentParams;
    /// The variant played last; -1 for none.
    int lastIndex = -1;
    v3d_CUtilEye<SoundGroup> local;
    SoundParams localParams;
    bool hasFixedGroup = false;
    bool hasFixedLevel = false;
    SoundParams fixedLevel;
    /// The configuration sources, oldest first.
    std::vector<world::Identity> sources;
};
using SoundGroupPlayers = std::map<int, v3d_CUtilPtr<SoundGroupPlayer>>;

/// The source's configuration of the event given to its player (made when missing).
void SoundGroupPlayer_ApplyCfg(SoundGroupPlayers& players, world::Identity source, int event, const EventSoundCfg& cfg);
/// The source dropped from the event's player; without sources left the player goes, otherwise the
/// oldest source left configures it again (from its sound volume, or from the location's defaults).
void SoundGroupPlayer_RemoveSource(SoundGroupPlayers& players, world::Identity source, int event);
/// Fixes the event's group and level offset (null releases either back to the configuration).
void SoundGroupPlayer_SetFixed(SoundGroupPlayers& players, int event, SoundGroup* group, const SoundParams* level);
/// Plays a variant of the event's current group, when the event has a player.
void SoundGroupPlayer_PlayEvent(SoundGroupPlayers& players, int event, v3d_CFrmActor* positionActor, int envSlot);
/// A random variant of the current group, never the last one when there are two or more, started as
/// a positional sound at the actor in the environment slot.
void SoundGroupPlayer_PickVariant(SoundGroupPlayer& player, v3d_CFrmActor* positionActor, int envSlot);

/// The player's state as the fields "current", "local", "has_fixed_group", "has_fixed_level",
/// "fixed" and "volumes" of the save's chunk; the sources through the save's identity calls.
void SoundGroupPlayer_Save(const SoundGroupPlayer& player, world::SaveGame& save);
/// Reads every field the chunk has; absent, empty or short fields keep their values and the sources
/// read are appended, as this run's identities.
void SoundGroupPlayer_Load(SoundGroupPlayer& player, const world::SaveGame& save);

/// How a picked variant is started: the positional sounds install the function that makes an event
/// sound from the file, the actor and the parameters and plays it in the slot. Without one nothing
/// plays.
using SoundGroupStarter = void (*)(const v3d_CUtilStr& file, v3d_CFrmActor* positionActor, const SoundParams& params,
                                   int envSlot);
void SoundGroup_SetStarter(SoundGroupStarter starter) noexcept;

/// The defaults map emptied, the manager forgotten and no starter; for tests.
void SoundGroup_Reset();

}  // namespace sound
