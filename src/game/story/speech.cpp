/*
 * Runs a speech as a small state machine around m_index: Start sets it to -1, NextLine closes the
 * old line and opens the next, and Finish puts it back to -1 and deactivates the actor. Action
 * drives it each frame: it moves the mouth, counts the line and its pause down in StepLineEnd, and
 * calls NextLine once m_pauseTime is below zero. All speeches share one SpeechRegistry, through
 * which a starting speech or a new subtitle breaks others. These breaks call back into NextLine
 * and Finish of the other speech, so the order of registry updates matters.
 */
#include "game/story/speech.h"

#include <algorithm>
#include <string_view>

#include "eng/interf/eng_mode.h"
#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/character/character.h"
#include "game/gui/font_mgr.h"
#include "game/story/lip_sync.h"
#include "game/world/object_manager.h"
#include "mod/engbase/cmd_table.h"
#include "platform/clock.h"

namespace story {

namespace {

constexpr int kSubtitleColor = 3;
// Stream numbers from 5 up get no lip-sync, and StepLineEnd counts their voice as over at the
// first step.
constexpr int kVoiceSlots = 5;
// With kTimePerBlank: a text with 8 blanks and no voice stands for 3 + 8 * 0.25 = 5 seconds.
constexpr float kBaseLineTime = 3.0f;
constexpr float kTimePerBlank = 0.25f;
constexpr float kEllipsisPause = 1.0f;
constexpr float kPositionedWet = 0.25f;
// Weight of the old average against one new frame, so a single long frame moves it by 1/21 of the
// difference.
constexpr float kSmoothing = 20.0f;
constexpr float kLeastChannelChange = 0.0001f;

/// What all speeches share: the playing ones (to end another speech of the same speaker) and the one
/// whose line the subtitle shows.
class SpeechRegistry final : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
public:
    static SpeechRegistry& Get() { return *base::GameSingleton<SpeechRegistry>::Get(); }

    // Keeps one entry per speech, so a speech that is started again while it plays is not listed
    // twice.
    void Add(Speech* speech) {
        Prune();
        for (const v3d_CUtilEye<Speech>& held : active)
            if (held.Get() == speech) return;
        active.emplace_back(speech);
    }
    // Erases from the list, so it must not run while someone iterates over active; Start walks a
    // copy for this reason.
    void Remove(const Speech* speech) {
        std::erase_if(active, [&](const v3d_CUtilEye<Speech>& held) { return held.Get() == speech || !held; });
    }
    void Prune() {
        std::erase_if(active, [](const v3d_CUtilEye<Speech>& held) { return !held; });
    }

    std::vector<v3d_CUtilEye<Speech>> active;
    v3d_CUtilEye<Speech> subtitleOwner;
};

// Texts under three characters never match: "--" alone is false, "a--" is true.
bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= 3 && text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Counts the space character alone; tabs and line breaks add no time.
int CountBlanks(std::string_view text) {
    return static_cast<int>(std::count(text.begin(), text.end(), ' '));
}

/// The font manager's ARGB colour as the subtitle port takes it (RRGGBBAA).
std::uint32_t SubtitleColor() {
    // Moves alpha from the top byte to the bottom: 0xFF112233 becomes 0x11223300 | 0xFF =
    // 0x112233FF.
    const std::uint32_t argb = gui::GetColorOfType(kSubtitleColor);
    return (argb << 8) | (argb >> 24);
}

// Gives null for a null id, a missing manager, an unknown object or one that is not a character,
// so callers need a single test.
character::Character* FindCharacterQuietly(world::Identity id) {
    world::ObjectManager* manager = world::ObjectManager::Find();
    return manager != nullptr && !id.IsNull() ? dynamic_cast<character::Character*>(manager->GetObject(id)) : nullptr;
}

/// Sets mouth channel v (1 to 12) of the character when the value differs enough from what it is.
void SetMouthChannel(character::Character& character, int viseme, float value) {
    const auto& modes = character.GetLipSyncModes();
    // A character may have fewer modes than there are channels; the surplus channels are skipped.
    if (viseme >= static_cast<int>(modes.size())) return;
    const v3d_CUtilPtr<v3d_CEngMode>& mode = modes[static_cast<std::size_t>(viseme)];
    if (!mode) return;
    v3d_ModEngGuarded(character, [&] {
        if (std::fabs(mode->GetPhase() - value) >= kLeastChannelChange) mode->JumpPhase(value);
    });
}

void SetMetaState(character::Character& character, std::string_view state) {
    if (zt_CModMetaStateEngine* states = character.GetMetaStates()) states->SetStateActiveByName(state);
}

}  // namespace

void ResetMouthChannels(character::Character& character) {
    // Runs before the loop, because SetMouthChannel fetches the mode list anew and must write to
    // the list as it stands after the reset.
    if (character.GetLipSyncRebuild() > 0) character.ResetLipSyncModes();
    for (int viseme = 1; viseme <= 12; ++viseme) SetMouthChannel(character, viseme, 0.0f);
}

Speech::Speech() = default;

Speech::~Speech() {
    // Uses Find and not Get, as the registry may not exist when a speech is destroyed.
    if (SpeechRegistry* registry = base::GameSingleton<SpeechRegistry>::Find()) {
        registry->Remove(this);
        if (registry->subtitleOwner.Get() == this) {
            registry->subtitleOwner = nullptr;
            // A subtitle shown without time stays until it is taken away: a speech that goes mid-line
            // takes its own.
            if (m_subtitleNumber > 0 && m_subtitleNumber == base::Subtitles().GetShownSubtitle())
                base::Subtitles().HideSubtitle();
        }
    }
    base::Voices().Close(m_voiceStream);
}

// Resets m_delayToNext to 0, so SetDelayToNext has to be called after this. The lines are appended
// in the order of the configuration, which is the order they are played in.
void Speech::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    m_averageFrameTime = 0.05f;
    m_active = false;
    m_index = -1;
    m_lineTime = m_pauseTime = m_delayToNext = 0.0f;
    v3d_CUtilStr dispatcher;
    cfg.Require("dispatcher", dispatcher, v3d_CUtilStr());
    m_dispatcher = v3d_FrmFindActorReq(scope, cfg.GetLastInfo(), dispatcher);
    cfg.Get("can_skip", m_canSkip, false);
    v3d_CUtilQlmChunkArray lines;
    cfg.Require("subtitles", lines);
    for (const v3d_CUtilQlmChunkPtr& line : lines) ReadLine(line.Get());
    cfg.Finish();
}

// Reads the three ids as plain integers first, with -1 for one not given, and then turns them into
// identities.
void Speech::ReadLine(v3d_CUtilQlmChunk* chunk) {
    SpeechEntry line;
    int actor = -1;
    int name = -1;
    int text = -1;
    v3d_CUtilQlmExtract fields(GetMsgHandler(), chunk);
    fields.Get("actor_id", actor, -1).Get("actor_name", name, -1).Require("text", text, -1);
    fields.Get("wavefile", line.waveFile).Get("subtitles", line.subtitles, true).Get("voice_pos", line.voicePos, 0);
    fields.Get("lipsync", line.lipSync, true).Get("reverb_dry", line.reverbDry, 1.0f);
    fields.Get("reverb_wet", line.reverbWet, 0.2f).Finish();
    line.actorId = actor;
    line.actorName = name;
    line.text = text;
    // Overrides the configured value too: "voice_pos" 1 with "reverb_wet" 0.8 still ends up with
    // 0.25.
    if (line.voicePos != 0) line.reverbWet = kPositionedWet;
    m_lines.push_back(std::move(line));
}

void Speech::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<Speech> kRows[] = {
        {"execute", [](Speech& self, v3d_FrmCaller) { self.Start(); }},
        {"execute_next", [](Speech& self, v3d_FrmCaller) { self.NextLine(); }},
        {"skip_speech",
         [](Speech& self, v3d_FrmCaller) {
             base::Globals().lastSkipTime = platform::TickCount();
             self.NextLine();
         }},
        {"break", [](Speech& self, v3d_FrmCaller) { self.Break(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

// Also serves as a restart: it drops the old voice and position first. The speech is marked active
// before the dispatcher hears of it, so a dispatcher that asks back sees it playing.
void Speech::Start() {
    const v3d_CFrmActorHold hold(this);
    m_index = -1;
    m_lineTime = m_pauseTime = 0.0f;
    m_active = false;
    CloseVoice();
    m_speaker = world::kNoIdentity;
    m_active = true;
    if (m_canSkip) {
        const v3d_CFrmActorHold dispatcher(m_dispatcher.Get());
        if (dispatcher) dispatcher->callActor(GetName(), this, "set_active_speech", this);
    }
    // A first line without a speaker leaves the speech out of the registry: it breaks no other
    // speech here and is not found by later ones.
    if (!m_lines.empty()) m_speaker = m_lines.front().actorId;
    if (m_speaker != world::kNoIdentity) {
        SpeechRegistry& registry = SpeechRegistry::Get();
        registry.Prune();
        // Ending a speech changes the list: walk a copy.
        const std::vector<v3d_CUtilEye<Speech>> others = registry.active;
        for (const v3d_CUtilEye<Speech>& other : others) {
            Speech* speech = other.Get();
            // The other speech's m_speaker is that of its current line, since PlayLine updates it.
            // The null test covers a speech that went away while an earlier one was being broken.
            if (speech != nullptr && speech != this && speech->m_active && speech->m_speaker == m_speaker)
                speech->Break();
        }
        registry.Add(this);
    }
    // Must come before NextLine: with no lines at all, NextLine goes straight to Finish, which
    // deactivates the actor, and the reverse order would leave it active.
    SetActorState(v3d_FrmActorState::Active);
    NextLine();
}

void Speech::Break() {
    if (!m_active) return;
    // Jumps to the last line so that NextLine steps past the end: with 3 lines the index goes to
    // 2, then 3, and Finish runs. With none it goes from -1 to 0, which is past the end as well.
    m_index = static_cast<int>(m_lines.size()) - 1;
    NextLine();
}

// Null before the first line and after the last; Action relies on this to do nothing for a
// finished speech.
const SpeechEntry* Speech::CurrentLine() const {
    if (m_index < 0 || m_index >= static_cast<int>(m_lines.size())) return nullptr;
    return &m_lines[static_cast<std::size_t>(m_index)];
}

void Speech::NextLine() {
    const v3d_CFrmActorHold hold(this);
    CloseVoice();
    const SpeechEntry* current = CurrentLine();
    // Once this speech has shown a subtitle, it takes down only the one with its own number, so a
    // newer subtitle put up by someone else stays.
    if (current != nullptr && current->subtitles &&
        (m_subtitleNumber < 0 || m_subtitleNumber == base::Subtitles().GetShownSubtitle())) {
        base::Subtitles().HideSubtitle();
        if (SpeechRegistry* registry = base::GameSingleton<SpeechRegistry>::Find()) registry->subtitleOwner = nullptr;
    }
    ++m_index;
    m_lineTime = m_pauseTime = 0.0f;
    if (m_index >= 0 && m_index < static_cast<int>(m_lines.size()))
        PlayLine(m_lines[static_cast<std::size_t>(m_index)]);
    else
        Finish();
}

// The order counts: OpenVoice looks the speaker up through m_speaker and may switch the line's
// lip-sync off, LipSyncStep needs the open stream, and ShowLine picks the timing by whether a
// stream was opened.
void Speech::PlayLine(SpeechEntry& line) {
    m_speaker = line.actorId;
    if (!line.waveFile.IsEmpty()) OpenVoice(line);
    m_lineClock = 0.0f;
    if (line.lipSync) LipSyncStep(line, 0.0f);
    ShowLine(line);
}

void Speech::OpenVoice(SpeechEntry& line) {
    if (line.voicePos == 0) {
        m_voiceStream = base::Voices().Open(line.waveFile, nullptr, line.reverbDry, line.reverbWet, 0, true);
        return;
    }
    world::ObjectManager* manager = world::ObjectManager::Find();
    world::DataObjectBase* speaker =
        manager != nullptr && !m_speaker.IsNull() ? manager->GetObject(m_speaker) : nullptr;
    if (speaker == nullptr) {
        // The line is the stored entry, not a copy, so the flag stays off when the speech is
        // played again.
        line.lipSync = false;
        speaker = dynamic_cast<world::DataObjectBase*>(base::MainCharacter().GetMainCharacter());
        if (auto* main = dynamic_cast<character::Character*>(speaker)) SetMetaState(*main, "dialog_talking");
    }
    const v3d_CFrmActorHold hold(speaker);
    v3d_CUtilPtr<v3d_CEngPos> pos;
    auto* positioned = dynamic_cast<world::PositionBase*>(speaker);
    // With "voice_pos" 2, pos stays null, but the character's voice value below is still passed
    // on.
    if (positioned != nullptr && line.voicePos != 2) pos = positioned->GetEngPos();
    const auto* character = dynamic_cast<character::Character*>(speaker);
    const int voice = character != nullptr ? character->GetVoiceValue() : 0;
    // Dry level is fixed at 1.0 here; the line's "reverb_dry" applies to plain voices.
    m_voiceStream = base::Voices().Open(line.waveFile, pos.Get(), 1.0f, line.reverbWet, voice, false);
}

void Speech::ShowLine(const SpeechEntry& line) {
    const v3d_CUtilStr text = base::Texts().GetText(line.text.Get());
    const std::string_view chars = text.View();
    // Zero for a voiced line, whose length is found by asking the voice slot. Without a voice,
    // "Wait for me..." has 2 blanks and gets 3.5 seconds, then a pause of m_delayToNext + 1.
    m_lineTime = m_voiceStream >= 0 ? 0.0f : kBaseLineTime + kTimePerBlank * static_cast<float>(CountBlanks(chars));
    if (EndsWith(chars, "--"))
        m_pauseTime = 0.0f;
    else
        m_pauseTime = m_delayToNext + (EndsWith(chars, "...") ? kEllipsisPause : 0.0f);
    // Comes after the timing, so a line without a subtitle still lasts as long as its text needs.
    if (!line.subtitles) return;
    SpeechRegistry& registry = SpeechRegistry::Get();
    Speech* owner = registry.subtitleOwner.Get();
    // The old owner must be broken before this speech takes over, since its NextLine may set
    // subtitleOwner to null and would wipe the new entry.
    if (owner != nullptr && owner != this) owner->Break();
    registry.subtitleOwner = this;
    // Ownership and log do not depend on the player's subtitle preference; that decides the
    // display alone.
    LogLine(line);
    if (base::Globals().prefs.subtitles) m_subtitleNumber = base::Subtitles().ShowSubtitle(text, 0.0f, SubtitleColor());
}

void Speech::LogLine(const SpeechEntry& line) {
    const v3d_CFrmActorHold log(Actor_FindByPath(base::GameActorPath::kConversationLog, m_scope.Get()));
    if (!log) return;
    log->callStr(GetName(), this, "set_actor", world::Identity::ToStr(line.actorName));
    log->callStr(GetName(), this, "add_entry", world::Identity::ToStr(line.text));
}

character::Character* Speech::FirstSpeaker() const {
    return m_lines.empty() ? nullptr : FindCharacterQuietly(m_lines.front().actorId);
}

// Mouth and meta state are put back for the first line's speaker, and only if that line has
// lip-sync. The index is reset before the dispatcher is called, so CurrentLine is already null if
// it asks.
void Speech::Finish() {
    if (!m_lines.empty() && m_lines.front().lipSync) {
        if (character::Character* first = FirstSpeaker()) {
            const v3d_CFrmActorHold hold(first);
            ResetMouthChannels(*first);
            SetMetaState(*first, "dialog_silent");
        }
    }
    m_index = -1;
    if (m_canSkip) SendDispatcher("clear_active_speech");
    m_active = false;
    SetActorState(v3d_FrmActorState::Deactive);
    if (SpeechRegistry* registry = base::GameSingleton<SpeechRegistry>::Find()) registry->Remove(this);
}

void Speech::Action(float frameTime) {
    const v3d_CFrmActorHold hold(this);
    // Running mean with weight 20: an average of 0.05 and a frame of 0.1 give (1.0 + 0.1) / 21,
    // about 0.052. LipSyncStep hands it to LipSyncWeights.
    m_averageFrameTime = (m_averageFrameTime * kSmoothing + frameTime) / (kSmoothing + 1.0f);
    m_lineClock += frameTime;
    const SpeechEntry* line = CurrentLine();
    if (line == nullptr) return;
    if (line->lipSync) LipSyncStep(*line, m_lineClock);
    StepLineEnd(frameTime);
    if (m_pauseTime < 0.0f) NextLine();
}

// Lowers m_pauseTime once the line itself is over; Action advances when it is negative. Example
// with a voice and a pause of 1.0 at 0.1 per frame: the voice ends and leaves 0.9, the next step
// takes m_lineTime from 0 to -0.1 and the pause to 0.8, and from then on the pause is counted down
// directly.
void Speech::StepLineEnd(float frameTime) {
    if (m_voiceStream < 0) {
        if (m_lineTime >= 0.0f) {
            m_lineTime -= frameTime;
            // m_lineTime is negative here, so the overshoot is charged to the pause: 0.05 left and
            // a frame of 0.15 take 0.1 off it. With no pause the next line starts in this same
            // frame.
            if (m_lineTime < 0.0f) m_pauseTime += m_lineTime;
        } else {
            m_pauseTime -= frameTime;
        }
        return;
    }
    if (m_voiceStream >= kVoiceSlots || !base::Voices().IsPlaying(m_voiceStream)) {
        m_voiceStream = -1;
        m_pauseTime -= frameTime;
    }
}

// Does nothing without a usable stream, a lip track or a character with the line's id. The main
// character standing in for a missing speaker is not moved.
void Speech::LipSyncStep(const SpeechEntry& line, float t) {
    if (m_voiceStream < 0 || m_voiceStream >= kVoiceSlots) return;
    const std::span<const std::uint32_t> frames = base::Voices().GetLipSync(m_voiceStream);
    if (frames.empty()) return;
    character::Character* speaker = FindCharacterQuietly(line.actorId);
    if (speaker == nullptr) return;
    const v3d_CFrmActorHold hold(speaker);
    if (speaker->GetLipSyncRebuild() > 0) speaker->ResetLipSyncModes();
    const LipWeights weights = LipSyncWeights(frames, t, m_averageFrameTime);
    for (int viseme = 1; viseme <= 12; ++viseme)
        SetMouthChannel(*speaker, viseme, static_cast<float>(weights[static_cast<std::size_t>(viseme)]) * 0.01f);
}

void Speech::CloseVoice() {
    base::Voices().Close(m_voiceStream);
    m_voiceStream = -1;
}

void Speech::SendDispatcher(const char* cmd) {
    const v3d_CFrmActorHold dispatcher(m_dispatcher.Get());
    if (dispatcher) dispatcher->call(GetName(), this, cmd);
}

// Reads nothing from the save. It undoes by hand what a playing speech has changed elsewhere and
// does not call NextLine or Finish, so no further line starts during a load.
void Speech::Load(world::SaveGame& /*save*/) {
    const v3d_CFrmActorHold hold(this);
    if (m_active) {
        if (CurrentLine() != nullptr) {
            if (character::Character* first = FirstSpeaker()) {
                const v3d_CFrmActorHold speaker(first);
                ResetMouthChannels(*first);
            }
        }
        if (m_canSkip) SendDispatcher("clear_active_speech");
        SpeechRegistry& registry = SpeechRegistry::Get();
        if (registry.subtitleOwner.Get() == this) registry.subtitleOwner = nullptr;
        base::Subtitles().HideSubtitle();
    }
    m_index = -1;
    m_lineTime = m_pauseTime = 0.0f;
    m_active = false;
    CloseVoice();
    m_speaker = world::kNoIdentity;
    if (SpeechRegistry* registry = base::GameSingleton<SpeechRegistry>::Find()) registry->Remove(this);
    SetActorState(v3d_FrmActorState::Deactive);
}

}  // namespace story
