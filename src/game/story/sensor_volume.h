/// `SensorVolume` ("mod_engobj_zantor.sensorvolume"): a positioned data object that records which
/// characters are inside a volume of the level, for scripts to ask.
///
///     type "mod_engobj_zantor.sensorvolume"
///     param { id 100300 selectpos_actor "gate_volume_pos" }
///
/// Whatever the configuration wires to it (a volume notifier with a responder, say) sends `call`
/// "volume_enter" and "volume_leave" with the character as the sending actor; a sender that is not a
/// character (a data object registered under the kind "Character") changes nothing. Each character
/// has flags: inside (4) or outside (8), and for one step after the change entered (1) or left (2): a
/// transient bit set during a frame is seen by every question until the second step after it. A
/// character never seen inside is outside (8). The object steps in the actor tree (`Action`).
///
/// Saved: the positioned object's fields, then "volmap", one chunk per character in ascending id order
/// with "id" and "entry" (flags, entered seen, left seen). A load empties the map first and skips a
/// record missing a value.
#pragma once

#include <map>

#include "game/world/identity.h"
#include "game/world/position_base.h"

namespace story {

class SensorVolume final : public world::PositionBase {
public:
    enum Flag : int { kEntered = 0x1, kLeft = 0x2, kInside = 0x4, kOutside = 0x8 };

    struct Entry {
        int flags = kOutside;
        bool leftSeen = false;
        bool enteredSeen = false;
    };

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    bool Update(float frameTime) override;
    void Save(world::SaveGame& save) override;
    void Load(world::SaveGame& save) override;

    void Enter(world::Identity character);
    void Leave(world::Identity character);
    /// The character's flags; 8 (outside) for one without an entry.
    int GetFlags(world::Identity character) const;

private:
    /// The character's id when the actor is a character, else -1.
    static world::Identity CharacterOf(v3d_CFrmActor* actor);

    std::map<world::Identity, Entry> m_volume;
};

}  // namespace story
