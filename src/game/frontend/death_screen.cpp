/*
 * Runs a timed sequence from Paint: m_timer counts down, reaching zero sets m_expired, and that
 * moves m_phase from Darkening through Appearing to Choosing. Open stores the effects and sound
 * levels in FrontEndShared().death, UpdateEffects blends from these stored values on each
 * darkening frame, and Close writes them back, so the stored set must stay unchanged in between. A
 * reload takes several frames: the command sets a flag and sends the request, and a later Paint
 * asks for the closing.
 */
#include "game/frontend/death_screen.h"

#include <algorithm>

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/screen_support.h"
#include "game/gui/gui_render.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/sound_driver.h"
#include "game/world/save_game_manager.h"

namespace frontend {

namespace {

namespace Code = FrontEndRequestCode;

constexpr const char* kMusicFile = "sound/gui/death_music.mp3";
constexpr int kGuiSoundClass = 3;
constexpr int kMasterLevel = 6;
/// The game runs at a fifth of its speed while the screen is open.
constexpr float kSlowMotion = -0.8f;
constexpr float kMusicVolume = 0.9f;

// Null when there is no front end, when no actor is found at the path, or when the actor is of
// another type, so callers must check.
world::SaveGameManager* FindSaves() {
    const FrontEnd* frontEnd = FrontEnd::Current();
    if (frontEnd == nullptr) return nullptr;
    return dynamic_cast<world::SaveGameManager*>(
        Actor_FindByPath(base::GameActorPath::kSaveGameManager, frontEnd->GetScope()));
}

// Blends from saved at p 0 to target at p 1 and keeps the result within 0 to 1: from 0.4 towards 1
// at p 0.5 gives 0.7.
float Towards(float saved, float target, float p) {
    return std::clamp(saved + (target - saved) * p, 0.0f, 1.0f);
}

}  // namespace

DeathScreen::DeathScreen() : ChoiceBox("reload", "main") {}

void DeathScreen::Layout() {
    LayoutBox(GuiText(166), GuiText(167), GuiText(168));
}

void DeathScreen::RefreshTexts() {
    Layout();
}

// The values are stored before anything fades. Open must be paired with Close, since a second Open
// in between would store half-faded levels as the ones to return to.
bool DeathScreen::Open() {
    FrontEndValues::DeathSaved& saved = FrontEndShared().death;
    base::ScreenEffectParams& effects = base::Globals().effects;
    saved.glowLevel = effects.glowLevel;
    saved.saturationLevel = effects.saturationLevel;
    std::copy(std::begin(effects.saturationColor), std::end(effects.saturationColor), saved.saturationColor.begin());
    effects.screenLevel = 1.0f;
    // The fade starts from full level whatever was set before, and Close likewise returns to 1.
    saved.screenLevel = 1.0f;
    const sound::SoundEngState& sound = sound::GetSoundEngState();
    std::copy(sound.gameLevels.begin(), sound.gameLevels.end(), saved.soundLevels.begin());
    m_reloadRequested = false;
    Layout();
    Show(true);
    FocusLeft();
    m_phase = Phase::Darkening;
    m_timer = kDarkenTime;
    m_counting = true;
    m_expired = false;
    StartMusic();
    return true;
}

void DeathScreen::StartMusic() {
    // The sound may still exist from an earlier death, since Close does not stop it; then it is
    // reused and its class and wave are left as they are.
    sound::AmbientSound* music = sound::AmbientSound_Find(kMusicId);
    if (music == nullptr) {
        music = sound::AmbientSound_Create(kMusicId);
        // Without a sound driver there is no music: the screen works silently.
        if (music == nullptr) return;
        music->soundClass = kGuiSoundClass;
        music->SetWave(v3d_CUtilStr(kMusicFile));
    }
    music->targetVolume = kMusicVolume;
    // Has to be tested before the fade time is cleared below. A sound with a fade time keeps its
    // present volume here and gets just the new target.
    if (music->fadeTime == 0.0f) music->volume = kMusicVolume;
    music->fadeTime = 0.0f;
    music->Play(0);
}

void DeathScreen::UpdateEffects() {
    const FrontEndValues::DeathSaved& saved = FrontEndShared().death;
    // p runs from 0 to 1 over the darkening: 7.5 seconds left of 10 give 0.25. The timer can end
    // below zero, and the max keeps p from passing 1.
    const float p = 1.0f - std::max(m_timer, 0.0f) / kDarkenTime;
    base::ScreenEffectParams& effects = base::Globals().effects;
    effects.glowLevel = Towards(saved.glowLevel, 1.0f, p);
    effects.saturationLevel = Towards(saved.saturationLevel, 0.0f, p);
    effects.screenLevel = Towards(saved.screenLevel, 0.0f, p);
    for (int c = 0; c < 3; ++c) effects.saturationColor[c] = Towards(saved.saturationColor[c], 0.7f, p);
    sound::SoundEngState& sound = sound::GetSoundEngState();
    for (int c = 0; c < sound::kSoundClassCount; ++c) {
        // The music is in the GUI class, so fading that class would drain it along with the game's
        // sounds. The master level stays for the same reason.
        if (c == kGuiSoundClass || c == kMasterLevel) continue;
        sound.gameLevels[static_cast<std::size_t>(c)] =
            Towards(saved.soundLevels[static_cast<std::size_t>(c)], 0.0f, p);
    }
}

void DeathScreen::Paint(float frameTime) {
    // Set again on each frame while the screen is painted; Close sets it to 0, normal speed.
    base::Globals().timeAdjustment = kSlowMotion;
    if (m_counting && !m_expired) {
        m_timer -= frameTime;
        if (m_timer <= 0.0f) m_expired = true;
    }
    if (m_phase == Phase::Darkening) {
        // Comes before the expiry test so that the last darkening frame still applies the end
        // values at p 1.
        UpdateEffects();
        if (!m_expired) return;
        m_phase = Phase::Appearing;
        m_timer = kAppearTime;
        m_expired = false;
        m_counting = true;
        SetAlpha(0.0f);
        return;
    }
    if (m_phase == Phase::Appearing) {
        if (m_expired) {
            SetAlpha(1.0f);
            // m_expired stays true from here on, which stops the countdown above for as long as
            // the choice is offered.
            m_phase = Phase::Choosing;
        } else {
            // The 0.5 is 1 / kAppearTime: 2 seconds left give alpha 0, 1 second gives 0.5. A
            // change to that constant needs this factor changed too.
            SetAlpha(1.0f - m_timer * 0.5f);
        }
    }
    if (m_reloadRequested) {
        const world::SaveGameManager* saves = FindSaves();
        // While a request is pending the box is not painted. Without a manager there is nothing to
        // wait for, and the closing is posted at once.
        if (saves != nullptr && saves->GetRequest() != world::SaveGameManager::Request::None) return;
        m_reloadRequested = false;
        PostFrontEndRequest(Code::kCloseTop);
        return;
    }
    Screen::Paint(frameTime);
}

bool DeathScreen::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<DeathScreen, bool> kRows[] = {
        {"reload",
         [](DeathScreen& self) {
             self.m_reloadRequested = true;
             if (FrontEnd* frontEnd = FrontEnd::Current())
                 frontEnd->SendTo(base::GameActorPath::kSaveGameManager, "load_last");
             return true;
         }},
        {"main",
         [](DeathScreen&) {
             PostFrontEndRequest(Code::kGotoMainMenuLocation);
             return true;
         }},
    };
    // Returning true swallows the command, so a press during the fades cannot pick a button that
    // is not yet fully shown.
    if (m_phase != Phase::Choosing) return true;
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return ChoiceBox::OnCommand(command, value);
}

// The pointer is held on the box once the darkening is over; before that the box is not painted.
void DeathScreen::Tick(float /*frameTime*/) {
    if (m_phase != Phase::Darkening) HoldPointer();
}

// Writes back all sound levels, including the two that the fade leaves alone.
void DeathScreen::Close() {
    const FrontEndValues::DeathSaved& saved = FrontEndShared().death;
    base::Globals().timeAdjustment = 0.0f;
    base::ScreenEffectParams& effects = base::Globals().effects;
    effects.screenLevel = 1.0f;
    std::copy(saved.saturationColor.begin(), saved.saturationColor.end(), std::begin(effects.saturationColor));
    sound::SoundEngState& sound = sound::GetSoundEngState();
    std::copy(saved.soundLevels.begin(), saved.soundLevels.end(), sound.gameLevels.begin());
    effects.glowLevel = saved.glowLevel;
    effects.saturationLevel = saved.saturationLevel;
    Show(false);
}

}  // namespace frontend
