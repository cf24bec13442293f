/*
 * Plays a character's sounds through players kept per event number or per sound group, and keeps
 * the event players in step with the sound volumes the character stands in. Entering a volume adds
 * its event sounds under the volume's identity and lists the volume; leaving undoes both. Commands
 * and the preview end in the same three play methods, which take the place from the position actor
 * and the reverb slot from the volume list. The free functions at the end save and load the event
 * players and choose the engine's environment slot.
 */
#include "game/sound/character_sound.h"

#include <algorithm>
#include <array>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/ports.h"
#include "game/sound/positional_sound.h"
#include "game/sound/sound_driver.h"
#include "game/world/save_game.h"
#include "util/quilm/tree.h"

namespace sound {

namespace {

/// The events of the location's defaults come from no sound volume.
constexpr world::Identity kDefaultsSource{-1};

/// The id of a player's current group; a player without one counts as -1.
int CurrentGroupId(const SoundGroupPlayer& player) {
    const SoundGroup* group = player.current.Get();
    return group != nullptr ? group->id : -1;
}

}  // namespace

CharacterSound::CharacterSound() {
    InitMembers();
}

CharacterSound::~CharacterSound() = default;

// Also drops the defaults that InitActor gave the event players, so whoever calls this later has
// to fill them again. The timer of 0 lets the first preview step play at once.
void CharacterSound::InitMembers() {
    m_previewTimer = 0.0f;
    m_groupPlayers.clear();
    m_params = SoundParams{};
    m_params.minDistance = 2.0f;
    m_params.maxDistance = 15.0f;
    m_params.volume = 1.0f;
    m_eventPlayers.clear();
    m_volumes = SoundVolumeList{};
}

void CharacterSound::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    v3d_CUtilStr positionName, positionInfo;
    cfg.ExtractStr(positionName, positionInfo, "selectpos_actor", false, {});
    cfg.Finish();
    cfg.Register(m_entry);
    m_positionActor = positionName.IsEmpty() ? nullptr : v3d_FrmFindActorReq(scope, positionInfo, positionName);
    // The defaults go in under their own source, so leaving a volume, which removes only that
    // volume's identity, brings them back into force.
    for (const auto& [event, eventCfg] : SoundEng_EventDefaults())
        SoundGroupPlayer_ApplyCfg(m_eventPlayers, kDefaultsSource, event, eventCfg);
}

// Counts the timer down and plays when it falls below zero. With steps of 0.15 s it goes 0.4,
// 0.25, 0.1, -0.05 and plays on the third step; it then restarts from the full 0.4, so the
// overshoot is dropped and the real period is a little longer than the interval.
void CharacterSound::Action(float frameTime) {
    if (m_previewTimer < 0.0f) return;
    v3d_CFrmActor* position = m_positionActor.Get();
    if (position == nullptr) return;
    static const v3d_CUtilStr kInfo("character_sound");
    const std::array<float, 7>& l = GetSoundEngState().listener;
    v3d_FrmTranslQuatf place{{l[0], l[1], l[2]}, {l[3], l[4], l[5], l[6]}};
    // The offset is turned by the listener's rotation and then added to its position: a listener
    // at (10, 0, 0) without rotation gives (10, 5, 0). The rotation itself is passed on unchanged.
    place.t = place.TransformPoint({0.0f, kPreviewDistance, 0.0f});
    {
        const v3d_CFrmActorHold hold(position);
        // Done in every preview step, so the place follows the listener, and before the event,
        // because NotifyEvent plays at this same actor.
        position->callTranslquatf(kInfo, this, "set_transf", place);
    }
    m_previewTimer -= frameTime;
    if (m_previewTimer >= 0.0f) return;
    NotifyEvent(1);
    m_previewTimer = kPreviewInterval;
}

int CharacterSound::intCall(V3D_FRM_SLOT_PARAMS()) {
    // Answers from the actor state and not from the timer, which is also 0 on an actor that has
    // never previewed.
    static constexpr v3d_FrmValueRow<CharacterSound, int> kRows[] = {
        {"is_previewing", [](CharacterSound& self, v3d_FrmCaller) { return self.IsActive() ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

void CharacterSound::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<CharacterSound> kRows[] = {
        {"start_preview",
         [](CharacterSound& self, v3d_FrmCaller) {
             self.SetActorState(v3d_FrmActorState::Active);
             self.m_previewTimer = 0.0f;
         }},
        {"stop_preview",
         [](CharacterSound& self, v3d_FrmCaller) {
             self.SetActorState(v3d_FrmActorState::Deactive);
             // A negative timer makes Action return at once, so a step that still arrives after
             // the stop plays nothing.
             self.m_previewTimer = -1.0f;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void CharacterSound::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    static constexpr v3d_FrmCmdRow<CharacterSound, int> kRows[] = {
        {"notify_event", [](CharacterSound& self, v3d_FrmCaller, int v) { self.NotifyEvent(v); }},
        {"play_soundgroup", [](CharacterSound& self, v3d_FrmCaller, int v) { self.PlaySoundGroup(v); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void CharacterSound::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<CharacterSound, const v3d_CUtilStr&> kRows[] = {
        {"play_sound", [](CharacterSound& self, v3d_FrmCaller, const v3d_CUtilStr& v) { self.PlaySound(v); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void CharacterSound::EnterSoundVolume(SoundVolume& volume) {
    for (const auto& [event, eventCfg] : volume.GetEventSounds())
        SoundGroupPlayer_ApplyCfg(m_eventPlayers, volume.GetIdentity(), event, eventCfg);
    m_volumes.Enter(volume);
}

// Walks the volume's event map as it is now, so the map must still name the events it had on
// entry; an event gone from it meanwhile would keep this volume as a source.
void CharacterSound::LeaveSoundVolume(SoundVolume& volume) {
    for (const auto& entry : volume.GetEventSounds())
        SoundGroupPlayer_RemoveSource(m_eventPlayers, volume.GetIdentity(), entry.first);
    m_volumes.Leave(volume);
}

void CharacterSound::NotifyEvent(int event) {
    SoundGroupPlayer_PlayEvent(m_eventPlayers, event, m_positionActor.Get(), GetEnvironmentSlot());
}

// Looks for a player whose current group has this id, newest first, and makes one only when there
// is none. Reusing the player matters because it remembers the last variant, which is how an
// immediate repeat is avoided.
void CharacterSound::PlaySoundGroup(int groupId) {
    const auto match = std::find_if(m_groupPlayers.rbegin(), m_groupPlayers.rend(),
                                    [groupId](const auto& p) { return CurrentGroupId(*p) == groupId; });
    v3d_CUtilPtr<SoundGroupPlayer> player;
    if (match != m_groupPlayers.rend()) {
        player = *match;
    } else {
        SoundGroup* group = SoundGroupMgr_FindGroup(groupId);
        // Tested before the player is made, so an unknown id leaves no empty player in the list.
        if (group == nullptr) return;
        player = new SoundGroupPlayer;
        player->current = group;
        player->currentParams = group->params;
        player->lastIndex = -1;
        m_groupPlayers.push_back(player);
    }
    SoundGroupPlayer_PickVariant(*player, m_positionActor.Get(), GetEnvironmentSlot());
}

// The sound is not kept in a member, so nothing here can stop or change it once it has started.
void CharacterSound::PlaySound(const v3d_CUtilStr& file) {
    // Without a sound driver nothing is made.
    if (const v3d_CUtilPtr<SoundBase> sound =
            EventSound_CreateFromParams(file, m_positionActor.Get(), m_params, GetEnvironmentSlot()))
        sound->Play(0);
}

void CharacterSound_EnterVolume(CharacterSound* sound, SoundVolume& volume) {
    if (sound != nullptr) sound->EnterSoundVolume(volume);
}

void CharacterSound_LeaveVolume(CharacterSound* sound, SoundVolume& volume) {
    if (sound != nullptr) sound->LeaveSoundVolume(volume);
}

void CharacterSound_SaveEvents(const CharacterSound& sound, world::SaveGame& save) {
    v3d_CUtilQlmField* field = save.GetOrAddField("event_sounds");
    // Clearing first keeps a second save into the same part from appending the players twice.
    QlmField_Clear(field);
    for (const auto& [event, player] : sound.GetEventPlayers()) {
        const v3d_CUtilPtr<world::SaveGame> entry = save.NewPart();
        entry->SetInt("event", event);
        SoundGroupPlayer_Save(*player, *entry);
        field->m_Chunks.PushBack(entry->GetChunkPtr());
    }
}

void CharacterSound_LoadEvents(CharacterSound& sound, const world::SaveGame& save) {
    // Empties the volume list too: the slot is 0 until the character enters its volumes again.
    sound.InitMembers();
    const v3d_CUtilQlmField* field = save.FindField("event_sounds");
    if (field == nullptr) return;
    for (int i = 0; i < field->m_Chunks.GetCount(); ++i) {
        const v3d_CUtilPtr<world::SaveGame> entry = save.PartOver(field->m_Chunks.GetData()[i]);
        int event = 0;
        if (!entry->ReadInt("event", event)) continue;
        v3d_CUtilPtr<SoundGroupPlayer> player = new SoundGroupPlayer;
        SoundGroupPlayer_Load(*player, *entry);
        // When two chunks name the same event, the later one wins.
        sound.GetEventPlayers().insert_or_assign(event, std::move(player));
    }
}

int SoundEng_ChooseEnvironment() {
    int environment = -1;
    if (v3d_CFrmActor* character = base::MainCharacter().GetMainCharacter()) {
        const auto* owner = dynamic_cast<const CharacterSoundOwner*>(character);
        const CharacterSound* sound = owner != nullptr ? owner->GetCharacterSound() : nullptr;
        environment = sound != nullptr ? sound->GetEnvironmentSlot() : 0;
    }
    if (v3d_CFrmActor* camera = base::CameraSwitch().GetActiveCamera()) {
        const auto* holder = dynamic_cast<const SoundEnvironmentHolder*>(camera);
        // Overrides the character's slot even with 0: a character in slot 3 seen by a camera that
        // keeps no volumes gives 0, not 3.
        environment = holder != nullptr ? holder->GetSoundEnvironmentSlot() : 0;
    }
    return environment;
}

}  // namespace sound
