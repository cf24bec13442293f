/// The location set-up ("mod_engobj_zantor.locationinit"): the actor every location's configuration
/// makes once, which prepares the process-wide services for that location when it is built and takes
/// them down again when the location goes.
///
///     type "mod_engobj_zantor.locationinit"
///     param { sound_group_list 1 2 env_slot_0 "STONEROOM" env_slot_1 "GENERIC" env_slot_2 "CAVE"
///             placement_point_names "gate"
///             placement_point_transfs 4.0 0.0 2.5 0.0 0.0 0.0 1.0
///             ambient_sounds { id 100470 wave "sound/amb/wind.wav" soundclass 1 volume 0.8 looped 1
///                              enable 1 reverb_dry 1.0 reverb_wet 0.2 no_stream 0 } }
///
/// Set-up, in one pass: the game's sound class levels and fades, the event-sound defaults, the sound
/// groups to keep loaded, the three reverb environments, the placement points (a position and an
/// instance each in the world state "/client/state_world"), the preloaded animation files and sound
/// images, the location model bundle, the ambient sounds and the minigames (through the minigame port,
/// game/base/ports.h); then the level set-up hooks run. Without the world state it only registers
/// itself, under the fixed name "locationinit" (its configuration is read and checked all the same).
///
/// Commands: `call` "init_done" (the location has finished loading: the loading screen fades out and
/// "/client/perform_output" is told "activate"); `callStr` "select_pos" (the first placement point of
/// that name, or none); `objCall` "get_posobj" (the selected point's position, null for none).
///
/// Tear-down undoes the process-wide work: the level tear-down hooks run, then the bundle's buffers,
/// paint quads, event defaults, sounds, pending file loads, preloaded files, scene fade, voice slots,
/// speed trails, minigames and this location's ambient sounds go, and the placement points are let go.
///
/// Bad data is reported at its position and skipped: an ambient sound or event default without one of
/// its fields, a placement point without seven floats of its own. One location at a time; main thread
/// only.
#pragma once

#include <array>
#include <vector>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/config.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/quilm/extract.h"
#include "util/quilm/tree.h"

namespace location {

class LocationInit final : public v3d_CFrmActor {
public:
    static constexpr v3d_UtilMsgDef kShortTransfs{
        "mod_engobj_zantor.locationinit.short_transfs",
        "[0:]Placement point \"[1]\" has no seven floats of its own in \"placement_point_transfs\"; it is "
        "skipped."};

    /// The fixed name under which every location set-up registers itself.
    static constexpr const char* kName = "locationinit";

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    /// Creates an ambient sound for each entry whose id is not taken yet; nothing without a sound
    /// driver. An entry that lacks one of its nine fields is reported and skipped.
    void LoadAmbientSounds(const v3d_CUtilQlmChunkArray& chunks);

    int GetPointCount() const noexcept { return static_cast<int>(m_pointNames.size()); }
    /// Null for a point that was skipped.
    v3d_CEngPos* GetPointPos(int index) const { return m_pointPos[index].Get(); }
    v3d_CEngInst* GetPointInst(int index) const { return m_pointInst[index].Get(); }
    int GetSelected() const noexcept { return m_selected; }
    /// One id per entry of the last `LoadAmbientSounds`, -1 for an entry that made no sound.
    const std::vector<int>& GetAmbientIds() const noexcept { return m_ambientIds; }

private:
    /// The configuration as read, before anything is set up.
    struct Config {
        std::array<float, 6> soundLevels{};
        v3d_CUtilQlmChunkArray soundDefaults;
        v3d_CUtilArray<int> soundGroups;
        std::array<v3d_CUtilStr, 3> environments;
        v3d_CUtilArray<v3d_CUtilStr> pointNames;
        v3d_CUtilArray<float> pointTransfs;
        v3d_CUtilStr pointTransfsInfo;
        v3d_CUtilArray<v3d_CUtilStr> animations;
        v3d_CUtilArray<v3d_CUtilStr> waves;
        v3d_CUtilStr bundle;
        v3d_CUtilQlmChunkArray ambientSounds;
        int lockpickGame = 0;
        int hackingGame = 0;
    };

    Config ReadConfig(v3d_CFrmConfig& cfg);
    void SetUpSoundLevels(const Config& config);
    void SetUpEventDefaults(const v3d_CUtilQlmChunkArray& chunks);
    void LoadSoundGroups(const Config& config);
    void SetUpReverb(const Config& config);
    void CreatePlacementPoints(const Config& config, v3d_CEngState& state);
    void PreloadAnimations(const Config& config, v3d_CEngState& state);
    void PreloadSounds(const Config& config);
    void DestroyAmbientSounds();
    void ReleasePlacementPoints();

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    std::vector<v3d_CUtilStr> m_pointNames;
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> m_pointPos;
    std::vector<v3d_CUtilPtr<v3d_CEngInst>> m_pointInst;
    int m_selected = 0;
    std::vector<int> m_ambientIds;
};

/// The process-wide preloads of the current location, for tests: the sorted animation names kept and
/// how many sound images are held.
const std::vector<v3d_CUtilStr>& LocationInit_PreloadedAnimations();
int LocationInit_PreloadedSoundCount();
/// Drops the preloads without the tear-down's other steps; for tests.
void LocationInit_Reset();

}  // namespace location
