/// Character sounds ("mod_engobj_zantor.character_sound"): the sounds a character makes (footsteps,
/// cloth, weapon hits, breathing). Whoever drives the character's animation and combat sends numbered
/// sound events ("notify_event"); for each, a variant of the event's current sound group plays at the
/// character's position with the event's current parameters, never the variant played just before.
///
///     type "mod_engobj_zantor.character_sound"
///     param { name "hero_sound" selectpos_actor "hero_pos" }
///
/// The events start from the location's default event sounds, so the sound group manager and the
/// location's defaults must be set up before the character sounds of that location. While the
/// character stands inside sound volumes their event maps replace the defaults (the oldest source left
/// wins when one is left) and the first volume entered gives the reverb environment slot its sounds
/// play in; scripts can fix an event's group and level. The actor also plays single files
/// ("play_sound") and whole groups ("play_soundgroup") on command, and has a preview mode for tuning:
/// event 1 repeats every 0.4 s, 5 units from the listener along its local y axis.
///
/// The character owns the save: its chunk "character_sound" holds the event players
/// (`CharacterSound_SaveEvents`). Main thread only.
#pragma once

#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/sound/sound_group.h"
#include "game/sound/sound_levels.h"
#include "game/sound/sound_volume.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace world {
class SaveGame;
}  // namespace world

namespace sound {

class CharacterSound final : public v3d_CFrmActor, public SoundVolumeListener {
public:
    /// Preview repeats event 1 this often, in seconds.
    static constexpr float kPreviewInterval = 0.4f;
    /// The preview plays this far from the listener along its local y axis.
    static constexpr float kPreviewDistance = 5.0f;

    CharacterSound();
    ~CharacterSound() override;

    /// Back to the state of construction: no preview time, no group players, the default own
    /// parameters, no event players, in no volume (slot 0). The position actor stays.
    void InitMembers();

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// The preview step; only while previewing (the actor is active).
    void Action(float frameTime) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    /// The volume's event sounds configure the events; the volume is listed.
    void EnterSoundVolume(SoundVolume& volume) override;
    /// The volume's event sounds are dropped again; every entry of the volume leaves the list.
    void LeaveSoundVolume(SoundVolume& volume) override;

    /// Plays a variant of the event's current group; an event without a player plays nothing.
    void NotifyEvent(int event);
    /// Plays a variant of the group with the id through one group player per group, made on first use;
    /// an id that no group has plays nothing.
    void PlaySoundGroup(int groupId);
    /// Plays the file at the position with the own parameters; nothing without a sound driver or when
    /// the file gives no sound.
    void PlaySound(const v3d_CUtilStr& file);

    /// The reverb environment slot of the first volume the character is inside, 0 in none.
    int GetEnvironmentSlot() const noexcept { return m_volumes.GetEnvironmentSlot(); }
    const SoundVolumeList& GetSoundVolumes() const noexcept { return m_volumes; }
    SoundGroupPlayers& GetEventPlayers() noexcept { return m_eventPlayers; }
    const SoundGroupPlayers& GetEventPlayers() const noexcept { return m_eventPlayers; }
    const std::vector<v3d_CUtilPtr<SoundGroupPlayer>>& GetGroupPlayers() const noexcept { return m_groupPlayers; }
    const SoundParams& GetParams() const noexcept { return m_params; }
    float GetPreviewTimer() const noexcept { return m_previewTimer; }
    v3d_CFrmActor* GetPositionActor() const noexcept { return m_positionActor.Get(); }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_positionActor;
    SoundParams m_params;
    std::vector<v3d_CUtilPtr<SoundGroupPlayer>> m_groupPlayers;
    SoundGroupPlayers m_eventPlayers;
    SoundVolumeList m_volumes;
    float m_previewTimer = 0;
};

/// What a character offers the sound system: its character sound, which may be none.
class CharacterSoundOwner {
public:
    virtual CharacterSound* GetCharacterSound() const = 0;

protected:
    ~CharacterSoundOwner() = default;
};

/// The character sound's entering and leaving a volume, for a character that may have none: without
/// one nothing happens.
void CharacterSound_EnterVolume(CharacterSound* sound, SoundVolume& volume);
void CharacterSound_LeaveVolume(CharacterSound* sound, SoundVolume& volume);

/// The event players into the field "event_sounds" of the save: one chunk per player in event order,
/// "event" and the player's own fields, each a part of the save.
void CharacterSound_SaveEvents(const CharacterSound& sound, world::SaveGame& save);
/// Resets the character sound (`InitMembers`) and makes an event player of every "event_sounds" chunk
/// that names its "event"; other chunks are skipped. A save without "event_sounds" only resets.
void CharacterSound_LoadEvents(CharacterSound& sound, const world::SaveGame& save);

/// The reverb environment slot for this frame: -1 (keep the current one) with neither a main
/// character nor an active camera; the main character's (0 when it has no character sound); then the
/// active camera's, which wins (0 for a camera that keeps no sound volumes).
int SoundEng_ChooseEnvironment();

}  // namespace sound
