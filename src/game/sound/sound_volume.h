/// Sound volumes: regions of a location that change how sounds are heard and made inside them
/// ("mod_engobj_zantor.sound_volume"). A volume names the reverb environment slot that applies while
/// the listener or a character is inside, and can replace, for characters inside it, the sound groups
/// and levels of their sound events (footsteps on gravel instead of on stone).
///
///     type "mod_engobj_zantor.sound_volume"
///     param { id 100300 selectpos_actor "cave_pos" env_slot 2
///             sound_event_mapping { event 1 sound_group 1002 sound_level 0.8 reverb_level 0.3
///                                   occlusion_level 0 } }
///
/// The engine's volume notification sends "volume_enter" and "volume_leave" with the actor it follows
/// as the sender. A sender that keeps sound volumes (`SoundVolumeListener`: the camera interface, a
/// character, which passes them to its character sound when it has one, a positional sound) is told;
/// any other sender is ignored. Save and load are those of the position base; the configuration is not
/// saved.
#pragma once

#include <vector>

#include "game/sound/sound_group.h"
#include "game/world/position_base.h"
#include "util/base/eye.h"

class v3d_CUtilQlmChunkArray;

namespace sound {

class SoundVolume;

/// What a sound volume tells the sounds inside it.
class SoundEnvironmentSource {
public:
    virtual ~SoundEnvironmentSource() = default;
    /// The reverb environment slot (0 to 2).
    virtual int GetEnvironmentSlot() const = 0;
};

/// Something that keeps the sound volumes it is inside and answers the environment slot they give it
/// (the camera interface); the sound engine reads it each frame to choose the reverb.
class SoundEnvironmentHolder {
public:
    virtual int GetSoundEnvironmentSlot() const = 0;

protected:
    ~SoundEnvironmentHolder() = default;
};

/// Something that is inside sound volumes and is told when it enters and leaves one.
class SoundVolumeListener {
public:
    virtual void EnterSoundVolume(SoundVolume& volume) = 0;
    virtual void LeaveSoundVolume(SoundVolume& volume) = 0;

protected:
    ~SoundVolumeListener() = default;
};

/// The volumes something is inside, in the order entered (twice when entered twice), and the
/// environment slot they give it: that of the first volume listed, 0 when none is; while the first
/// one is gone the slot stays as it was.
class SoundVolumeList {
public:
    void Enter(SoundVolume& volume);
    /// Every entry of the volume is removed.
    void Leave(SoundVolume& volume);
    int GetEnvironmentSlot() const noexcept { return m_environmentSlot; }
    const std::vector<v3d_CUtilEye<SoundVolume>>& GetVolumes() const noexcept { return m_volumes; }

private:
    void TakeSlot();

    std::vector<v3d_CUtilEye<SoundVolume>> m_volumes;
    int m_environmentSlot = 0;
};

class SoundVolume final : public world::PositionBase, public SoundEventSource, public SoundEnvironmentSource {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

    /// The reverb environment slot (0 to 2) of the volume.
    int GetEnvironmentSlot() const override { return m_environmentSlot; }
    const EventSoundMap& GetEventSounds() const override { return m_events; }

private:
    int m_environmentSlot = 0;
    EventSoundMap m_events;
};

/// Event sounds from mapping chunks ("sound_event_mapping" of a volume, "sound_defaults" of a
/// location): "event" (int, 0 when absent), "sound_group" (int, -1), "sound_level" (float, 1.0),
/// "reverb_level" and "occlusion_level" (floats, 0). Each starts from its group's parameters, or the
/// default parameters without a group, takes the three levels and replaces an earlier one of its event.
void EventSoundMap_ReadMappings(EventSoundMap& map, const v3d_CUtilQlmChunkArray& chunks);

}  // namespace sound
