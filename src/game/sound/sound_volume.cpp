/*
 * Tracks which sound volumes something is inside, and sets up the volumes with the event sounds
 * they give. An enter or leave command reaches the sender through its listener interface; a
 * listener that keeps a list has its environment slot chosen again after each change. Event
 * mappings become records tied to sound groups when they are read.
 */
#include "game/sound/sound_volume.h"

#include <algorithm>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/world/save_game.h"

namespace sound {

namespace {

// The cast also turns a null sender into null, so a command without a sender does nothing.
void Tell(v3d_CFrmActor* sender, SoundVolume& volume, bool entering) {
    auto* listener = dynamic_cast<SoundVolumeListener*>(sender);
    if (listener == nullptr) return;
    if (entering) {
        listener->EnterSoundVolume(volume);
    } else {
        listener->LeaveSoundVolume(volume);
    }
}

}  // namespace

void SoundVolumeList::Enter(SoundVolume& volume) {
    m_volumes.emplace_back(&volume);
    TakeSlot();
}

void SoundVolumeList::Leave(SoundVolume& volume) {
    std::erase_if(m_volumes, [&volume](const v3d_CUtilEye<SoundVolume>& v) { return v.Get() == &volume; });
    TakeSlot();
}

// Inside A (slot 2) and then also B (slot 1) the slot stays 2; leaving A makes B the first entry
// and gives 1.
void SoundVolumeList::TakeSlot() {
    if (m_volumes.empty()) {
        m_environmentSlot = 0;
    } else if (const SoundVolume* first = m_volumes.front().Get()) {
        m_environmentSlot = first->GetEnvironmentSlot();
    }
}

void SoundVolume::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    m_environmentSlot = cfg.ExtractInt("env_slot", true, 0);
    v3d_CUtilQlmChunkArray mappings;
    cfg.ExtractChunkArray(mappings, "sound_event_mapping", false);
    cfg.Finish();
    // Inserting replaces only records of the same event, so others from an earlier set-up would
    // survive without this.
    m_events.clear();
    EventSoundMap_ReadMappings(m_events, mappings);
    SetActorState(v3d_FrmActorState::Active);
}

void SoundVolume::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<SoundVolume> kRows[] = {
        {"volume_enter", [](SoundVolume& self, v3d_FrmCaller caller) { Tell(caller.sender, self, true); }},
        {"volume_leave", [](SoundVolume& self, v3d_FrmCaller caller) { Tell(caller.sender, self, false); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) world::PositionBase::call(info, sender, cmd);
}

void EventSoundMap_ReadMappings(EventSoundMap& map, const v3d_CUtilQlmChunkArray& chunks) {
    for (int i = 0; i < chunks.GetCount(); ++i) {
        const v3d_CUtilQlmChunk* chunk = chunks.GetAt(i);
        if (chunk == nullptr) continue;
        int event = 0;
        world::QlmReadInt(chunk, "event", event);
        EventSoundCfg cfg;
        world::QlmReadInt(chunk, "sound_group", cfg.groupId);
        // Looked up once, here: the group manager must be set up before the mappings are read, or
        // the record keeps its id without a group.
        cfg.group = SoundGroupMgr_FindGroup(cfg.groupId);
        if (const SoundGroup* group = cfg.group.Get()) cfg.params = group->params;
        // Volume, reverb and occlusion never come from the group, even when the chunk leaves them
        // out; distances, pitch range and class do.
        cfg.params.volume = 1.0f;
        world::QlmReadFloat(chunk, "sound_level", cfg.params.volume);
        cfg.params.reverb = 0;
        world::QlmReadFloat(chunk, "reverb_level", cfg.params.reverb);
        cfg.params.occlusion = 0;
        world::QlmReadFloat(chunk, "occlusion_level", cfg.params.occlusion);
        EventSoundCfg_Insert(map, event, cfg);
    }
}

}  // namespace sound
