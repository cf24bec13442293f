/*
 * Runs the game's sound from one actor and a per-frame step, both working on the shared state that
 * `GetSoundEngState` returns. `InitActor` resets the fades, starts the sound layer and hands the
 * speech component its voice port; the destructor takes these back. Commands mostly just change
 * levels, rates or the listener in that state, and `SoundEng_Update` acts on them at its next
 * step. Pausing records what it silenced in two lists, which resuming works through and empties.
 */
#include "game/sound/sound_engine.h"

#include <array>
#include <vector>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/character_sound.h"
#include "game/sound/miles_sound.h"
#include "game/sound/positional_sound.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_environment.h"
#include "game/sound/sound_levels.h"
#include "game/sound/voice_streams.h"
#include "game/world/save_game.h"
#include "platform/audio/output.h"
#include "platform/audio/sample.h"
#include "util/base/eye.h"

namespace sound {

namespace {

/// The voice slots as the speech component reaches them; lip frames are copied out of the read
/// buffer, where they lie unaligned. Released with the singletons, it takes itself out of the port.
class SoundVoicePort final : public base::VoicePort {
public:
    ~SoundVoicePort() override { base::GamePort<base::VoicePort>::Clear(this); }

    int Open(const v3d_CUtilStr& file, v3d_CEngPos* pos, float dry, float wet, int voice, bool plain) override {
        return Stream_Open(file, pos, dry, wet, voice, plain ? kStreamPlain : 0);
    }
    void Close(int slot) override { Stream_Close(slot); }
    bool IsPlaying(int slot) override { return Stream_GetSlot(slot).inUse; }
    // The span points into this slot's own buffer, so it holds until the next call for the same
    // slot. A slot number out of range gives an empty span.
    std::span<const std::uint32_t> GetLipSync(int slot) override {
        if (slot < 0 || slot >= kStreamSlotCount) return {};
        const std::span<const std::uint8_t> bytes = Stream_GetSlot(slot).lip;
        std::vector<std::uint32_t>& frames = m_lip[std::size_t(slot)];
        // Whole frames only: 10 bytes give 2 frames and the last 2 bytes are dropped.
        frames.resize(bytes.size() / 4);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::uint8_t* b = bytes.data() + 4 * i;
            // Put together byte by byte, lowest first, so neither alignment nor the machine's byte
            // order matters: 01 02 00 00 gives 513.
            frames[i] =
                std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        }
        return frames;
    }

private:
    std::array<std::vector<std::uint32_t>, kStreamSlotCount> m_lip;
};

/// The engine that the game's parts reach.
struct CurrentEngine {
    v3d_CUtilEye<SoundEng> engine;
};

}  // namespace

// Null until an engine has run `InitActor`, and again once that engine is destroyed, so callers
// must check.
SoundEng* SoundEng::Find() noexcept {
    const CurrentEngine* current = base::FindGameValue<CurrentEngine>();
    return current != nullptr ? current->engine.Get() : nullptr;
}

// The voice port is cleared before the shutdown, so that speech can no longer reach the streams
// through it while they close.
SoundEng::~SoundEng() {
    if (SoundVoicePort* port = base::FindGameValue<SoundVoicePort>()) base::GamePort<base::VoicePort>::Clear(port);
    // Only the current engine clears the entry; if another has taken its place since, that one
    // stays reachable.
    if (CurrentEngine* current = base::FindGameValue<CurrentEngine>();
        current != nullptr && current->engine.Get() == this)
        current->engine = nullptr;
    SoundEng_ShutDown();
}

void SoundEng::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    base::GameValue<CurrentEngine>().engine = this;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractBool("software_only", false, false);
    SoundEngState& s = GetSoundEngState();
    // The master level starts at zero with a rising rate, as after "master_fade_in", so the game's
    // sound fades in from silence.
    s.masterFadeLevel = 0.0f;
    s.masterFadeRate = 1.0f;
    SoundEng_ResetClassFades();
    cfg.Finish();
    cfg.Register(m_entry);
    // The preferences are read before the sound engine is made: the drivers open with the stored
    // speaker configuration, and in stereo when it is refused.
    SoundEng_StartUp(base::Globals().prefs.audioChannelConfig);
    // Set whatever the start-up answered: without a device the actor still becomes active and the
    // game runs silently.
    base::GamePort<base::VoicePort>::Set(&base::GameValue<SoundVoicePort>());
    SetActorState(v3d_FrmActorState::Active);
}

// Commands without a row here go on to the base actor.
void SoundEng::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<SoundEng> kRows[] = {
        {"master_fade_in",
         [](SoundEng&, v3d_FrmCaller) {
             GetSoundEngState().masterFadeLevel = 0.0f;
             GetSoundEngState().masterFadeRate = 1.0f;
         }},
        {"master_zero",
         [](SoundEng&, v3d_FrmCaller) {
             // With a zero rate the level stays at zero until another command sets a rate, whereas
             // "master_fade_out" changes only the rate and so falls from the present level.
             GetSoundEngState().masterFadeLevel = 0.0f;
             GetSoundEngState().masterFadeRate = 0.0f;
         }},
        {"master_fade_out", [](SoundEng&, v3d_FrmCaller) { GetSoundEngState().masterFadeRate = -1.0f; }},
        {"pause", [](SoundEng&, v3d_FrmCaller) { SoundEng_Pause(); }},
        {"unpause", [](SoundEng&, v3d_FrmCaller) { SoundEng_Resume(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void SoundEng::callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) {
    static constexpr v3d_FrmCmdRow<SoundEng, const v3d_FrmTranslQuatf&> kRows[] = {
        {"set_transf",
         [](SoundEng&, v3d_FrmCaller, const v3d_FrmTranslQuatf& t) {
             // The order must match the layout of `listener`: translation first, then the
             // quaternion with w last.
             GetSoundEngState().listener = {t.t.x, t.t.y, t.t.z, t.q.x, t.q.y, t.q.z, t.q.w};
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CFrmActor::callTranslquatf(info, sender, cmd, param);
}

void SoundEng::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<SoundEng, v3d_CCompObj*> kRows[] = {
        {"save",
         [](SoundEng&, v3d_FrmCaller, v3d_CCompObj* obj) {
             // An object that is not a save game is ignored.
             if (world::SaveGame* save = world::AsSaveGame(obj)) SoundEng_Save(*save);
         }},
        {"load",
         [](SoundEng&, v3d_FrmCaller, v3d_CCompObj* obj) {
             if (world::SaveGame* save = world::AsSaveGame(obj)) SoundEng_Load(*save);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

// Fades step before the positional and ambient sounds, so that these are updated with this frame's
// levels.
void SoundEng_Update(float frameTime) {
    platform::audio::ServiceOutput();
    // The output is serviced even without a primary driver, but then nothing else advances, the
    // fades included.
    if (GetSoundEngState().primary == nullptr) return;
    SoundEng_StepFades(frameTime);
    SoundEng_PurgeIfNeeded();
    // A negative answer means no choice, and the environment selected before stays.
    if (const int environment = SoundEng_ChooseEnvironment(); environment > -1) SoundEnv_Select(environment);
    SoundEng_UpdatePositional(frameTime);
    SoundEng_UpdateAmbients(frameTime);
    Stream_Service(frameTime);
}

void SoundEng_Pause() {
    SoundEngState& s = GetSoundEngState();
    s.paused = true;
    for (const auto& slot : s.slots) {
        if (!slot->busy) continue;
        // A sample that has already ended is left out, so that resuming does not touch it.
        if (!slot->paused && platform::audio::SampleStatus(slot->sample) == platform::audio::kStatusDone) continue;
        if (slot->sample != nullptr) {
            slot->paused = true;
            platform::audio::StopSample(slot->sample);
        }
        // The pointer cannot go stale while listed: `SampleSlot_Release` and the rebuilding of the
        // pool take slots out of this list.
        s.pausedSlots.push_back(slot.get());
    }
    for (MilesBasicSound* wrapper : s.wrappers) {
        // Wrappers that are silent now are not recorded, so `SoundEng_Resume` leaves them as they
        // are.
        if (!wrapper->IsPlaying()) continue;
        wrapper->Pause();
        s.pausedWrappers.push_back(wrapper);
    }
}

// Only what the lists hold is resumed; a slot borrowed during the pause is not affected.
void SoundEng_Resume() {
    SoundEngState& s = GetSoundEngState();
    s.paused = false;
    for (SampleSlot* slot : s.pausedSlots) {
        slot->paused = false;
        platform::audio::ResumeSample(slot->sample);
    }
    for (MilesBasicSound* wrapper : s.pausedWrappers) wrapper->Resume();
    s.pausedSlots.clear();
    s.pausedWrappers.clear();
}

// Of the levels only the game's own are written, not the user's levels or the running fades.
void SoundEng_Save(world::SaveGame& save) {
    SoundLevels_Write(GetSoundEngState().gameLevels, save.GetChunk());
    SoundEng_SaveAmbients(save);
}

void SoundEng_Load(world::SaveGame& save) {
    SoundLevels_Read(GetSoundEngState().gameLevels, save.GetChunk());
    SoundEng_LoadAmbients(save);
}

}  // namespace sound
