/// `Speech` ("mod_engobj_zantor.speech"): the data object that plays one spoken passage, a sequence of
/// lines, each with a speaker, a text, an optional voice file, a subtitle and lip-sync.
///
///     type "mod_engobj_zantor.speech"
///     param { id 100500 dispatcher "^dispatch" can_skip 1
///             subtitles { actor_id 100400 actor_name 100601 text 100602 wavefile "vox/hero_01.mp3" }
///                       { actor_id 100410 actor_name 100611 text 100612 voice_pos 1 } }
///
/// Line keys: "actor_id" (the speaking character, -1), "actor_name" (the speaker's name text, -1),
/// "text" (required), "wavefile" (empty: a text-only line), "subtitles" (1: shown and logged),
/// "voice_pos" (0 a plain voice, 2 tied to the speaker without a position, others at the speaker's
/// position), "lipsync" (1), "reverb_dry" (1.0), "reverb_wet" (0.2; 0.25 for a voice that is not plain).
///
/// Conversations and scripts start it ("execute"); it plays its lines one after the other, each voice
/// through the game's voice slots (`Voices()`), drives the speaker's mouth channels from the voice's lip
/// track, shows the subtitle (`Subtitles()`, colour 3 of the font manager) and writes each subtitled line
/// to "/client/conversationlog". A line whose voice does not open is timed by its text: 3 s and a
/// quarter second per blank; a text ending in "--" runs on without pause, one ending in "..." waits a
/// second longer. Commands: "execute", "execute_next" and "skip_speech" (the next line; a skip also
/// stamps `Globals().lastSkipTime`), "break" (ends it). With "can_skip" it registers with its dispatcher
/// ("set_active_speech") while it plays and unregisters at the end ("clear_active_speech").
///
/// Starting a speech ends every other playing speech of its first speaker; a subtitled line takes the
/// subtitle from the speech that showed it, which ends. A line whose speaker is missing is spoken by
/// the main character, without lip-sync. It saves nothing; a load cuts a playing speech off and leaves
/// no subtitle, voice or mouth weight behind. Stepped by its actor `Action` while active. Main thread only.
#pragma once

#include <vector>

#include "frm/actor/actor.h"
#include "game/world/data_object.h"
#include "game/world/identity.h"
#include "util/base/eye.h"
#include "util/base/str.h"

namespace character {
class Character;
}  // namespace character

namespace story {

struct SpeechEntry {
    world::Identity actorId = world::kNoIdentity;
    world::Identity actorName = world::kNoIdentity;
    world::Identity text = world::kNoIdentity;
    v3d_CUtilStr waveFile;
    bool subtitles = true;
    int voicePos = 0;
    bool lipSync = true;
    float reverbDry = 1.0f;
    float reverbWet = 0.2f;
};

class Speech final : public world::DataObjectBase {
public:
    Speech();
    ~Speech() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void Load(world::SaveGame& save) override;

    void Start();
    /// Ends the current line and plays the next, or ends the speech after the last.
    void NextLine();
    /// Ends the speech at once (nothing while it is not playing).
    void Break();

    void SetCanSkip(bool canSkip) noexcept { m_canSkip = canSkip; }
    void SetDelayToNext(float delay) noexcept { m_delayToNext = delay; }

    bool IsActive() const noexcept { return m_active; }
    bool CanSkip() const noexcept { return m_canSkip; }
    int GetIndex() const noexcept { return m_index; }
    world::Identity GetSpeaker() const noexcept { return m_speaker; }
    int GetVoiceStream() const noexcept { return m_voiceStream; }
    int GetSubtitleNumber() const noexcept { return m_subtitleNumber; }
    float GetLineTime() const noexcept { return m_lineTime; }
    float GetPauseTime() const noexcept { return m_pauseTime; }
    const std::vector<SpeechEntry>& GetLines() const noexcept { return m_lines; }

private:
    void ReadLine(v3d_CUtilQlmChunk* chunk);
    void PlayLine(SpeechEntry& line);
    void OpenVoice(SpeechEntry& line);
    void ShowLine(const SpeechEntry& line);
    void LogLine(const SpeechEntry& line);
    void Finish();
    void StepLineEnd(float frameTime);
    void LipSyncStep(const SpeechEntry& line, float t);
    void CloseVoice();
    void SendDispatcher(const char* cmd);
    const SpeechEntry* CurrentLine() const;
    /// The first line's speaker, as a character, or null.
    character::Character* FirstSpeaker() const;

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CUtilEye<v3d_CFrmActor> m_dispatcher;
    bool m_canSkip = false;
    std::vector<SpeechEntry> m_lines;
    bool m_active = false;
    world::Identity m_speaker = world::kNoIdentity;
    int m_index = -1;
    float m_lineClock = 0.0f;
    float m_lineTime = 0.0f;
    float m_pauseTime = 0.0f;
    float m_averageFrameTime = 0.05f;
    float m_delayToNext = 0.0f;
    int m_voiceStream = -1;
    int m_subtitleNumber = -1;
};

/// Sets the character's twelve mouth channels to zero.
void ResetMouthChannels(character::Character& character);

}  // namespace story
