/*
 * Keeps, for each character, whether it is inside the volume and whether it has just entered or
 * left. Commands from the characters themselves reach `Enter` and `Leave`, which set the flags;
 * `Action` later takes the two "just happened" marks away, and `GetFlags` reads the state in
 * between. The map of entries is saved with its ageing marks, so a loaded game goes on at the same
 * point.
 */
#include "game/story/sensor_volume.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"

namespace story {

namespace {

constexpr const char* kCharacterKind = "Character";
constexpr const char* kVolMap = "volmap";
constexpr const char* kId = "id";
constexpr const char* kEntry = "entry";

}  // namespace

void SensorVolume::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    cfg.Finish();
    SetActorState(v3d_FrmActorState::Active);
}

// Gives the null identity for a sender that is no data object, for one not registered under the
// character kind, and when there is no manager; the command rows then do nothing.
world::Identity SensorVolume::CharacterOf(v3d_CFrmActor* actor) {
    auto* object = dynamic_cast<world::DataObjectBase*>(actor);
    const world::ObjectManager* manager = world::ObjectManager::Find();
    if (object == nullptr || manager == nullptr || !manager->GetObjectsOfKind(kCharacterKind).Contains(object))
        return world::kNoIdentity;
    return object->GetIdentity();
}

void SensorVolume::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<SensorVolume> kRows[] = {
        {"volume_enter",
         [](SensorVolume& self, v3d_FrmCaller caller) {
             if (const world::Identity c = CharacterOf(caller.sender); !c.IsNull()) self.Enter(c);
         }},
        {"volume_leave",
         [](SensorVolume& self, v3d_FrmCaller caller) {
             if (const world::Identity c = CharacterOf(caller.sender); !c.IsNull()) self.Leave(c);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) world::PositionBase::call(info, sender, cmd);
}

void SensorVolume::Enter(world::Identity character) {
    const auto found = m_volume.find(character);
    // A repeated enter while inside changes nothing; otherwise the `kEntered` mark would be
    // renewed each time.
    if (found != m_volume.end() && (found->second.flags & kInside) != 0) return;
    // Replaces the whole entry, so a `kLeft` mark from an earlier visit is gone and the new mark
    // starts unseen.
    m_volume[character] = Entry{kInside | kEntered, false, false};
}

void SensorVolume::Leave(world::Identity character) {
    const auto found = m_volume.find(character);
    if (found == m_volume.end()) return;
    Entry& entry = found->second;
    // `kEntered` is left standing, so a character that enters and leaves between two actions shows
    // both marks.
    entry.flags = (entry.flags & ~kInside) | kOutside | kLeft;
    entry.leftSeen = false;
}

int SensorVolume::GetFlags(world::Identity character) const {
    const auto found = m_volume.find(character);
    // An unknown character reads as outside, without a `kLeft` mark.
    return found != m_volume.end() ? found->second.flags : kOutside;
}

// Each mark lasts until the second action after it was set. After `Enter`, the first action only
// sets `enteredSeen` and the second clears `kEntered`, so the mark can be read for one whole
// interval between actions, wherever in the frame it was set. `kInside` and `kOutside` are not
// touched.
void SensorVolume::Action(float) {
    for (auto& [character, entry] : m_volume) {
        if ((entry.flags & kLeft) != 0) {
            if (entry.leftSeen) {
                entry.flags &= ~kLeft;
            } else {
                entry.leftSeen = true;
            }
        }
        if ((entry.flags & kEntered) != 0) {
            if (entry.enteredSeen) {
                entry.flags &= ~kEntered;
            } else {
                entry.enteredSeen = true;
            }
        }
    }
}

// Nothing to step here: the marks age in `Action`.
bool SensorVolume::Update(float) {
    return true;
}

void SensorVolume::Save(world::SaveGame& save) {
    world::PositionBase::Save(save);
    for (const auto& [character, entry] : m_volume) {
        const v3d_CUtilPtr<world::SaveGame> record = save.NewPart();
        record->SetId(kId, character);
        v3d_CUtilQlmField* values = record->GetOrAddField(kEntry);
        // The position in the field is the format: flags at 0, `enteredSeen` at 1, `leftSeen` at
        // 2, as `Load` reads them.
        values->m_Ints.PushBack(entry.flags);
        values->m_Ints.PushBack(entry.enteredSeen ? 1 : 0);
        values->m_Ints.PushBack(entry.leftSeen ? 1 : 0);
        save.GetOrAddField(kVolMap)->m_Chunks.PushBack(record->GetChunkPtr());
    }
}

void SensorVolume::Load(world::SaveGame& save) {
    // Cleared before anything is read, so a save without "volmap" leaves no character from the
    // previous state.
    m_volume.clear();
    world::PositionBase::Load(save);
    const v3d_CUtilQlmField* records = save.FindField(kVolMap);
    if (records == nullptr) return;
    for (const v3d_CUtilQlmChunkPtr& chunk : records->m_Chunks) {
        const v3d_CUtilPtr<world::SaveGame> record = save.PartOver(chunk);
        world::Identity character;
        int flags = 0;
        int enteredSeen = 0;
        int leftSeen = 0;
        // A record lacking its identity or one of the three numbers is skipped whole; that
        // character then reads as outside.
        if (!record->ReadId(kId, character) || !record->ReadInt(kEntry, flags, 0) ||
            !record->ReadInt(kEntry, enteredSeen, 1) || !record->ReadInt(kEntry, leftSeen, 2))
            continue;
        m_volume[character] = Entry{flags, leftSeen != 0, enteredSeen != 0};
    }
}

}  // namespace story
