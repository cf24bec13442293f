/// The death screen (screen 11): when the player character dies the game slows to a fifth, colour and
/// sound drain for ten seconds, then a text with "reload" and "main" fades in over two seconds.
///
/// "reload" asks the save-game manager for the newest save and closes the screen once the manager has
/// no request pending any more; "main" goes to the main-menu location. Until the choice is offered
/// every command is taken and ignored. Closing puts back the screen effects and the game's sound levels
/// saved at the opening; the death music plays on. Without a sound driver there is no music and the
/// rest works silently. Main thread only.
#pragma once

#include <string_view>

#include "game/frontend/choice_box.h"

namespace sound {
class AmbientSound;
}  // namespace sound

namespace frontend {

class DeathScreen final : public ChoiceBox {
public:
    enum class Phase : int { Darkening = 0, Appearing = 1, Choosing = 2 };

    static constexpr float kDarkenTime = 10.0f;
    static constexpr float kAppearTime = 2.0f;
    static constexpr int kMusicId = 470;

    DeathScreen();

    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    void RefreshTexts() override;
    void Tick(float frameTime) override;
    bool Open() override;
    void Close() override;

    Phase GetPhase() const noexcept { return m_phase; }
    float GetTimer() const noexcept { return m_timer; }

private:
    /// The box laid out again for the current texts, also when the display changes.
    void Layout() override;
    void UpdateEffects();
    void StartMusic();

    Phase m_phase = Phase::Darkening;
    float m_timer = 0.0f;
    bool m_counting = false;
    bool m_expired = false;
    bool m_reloadRequested = false;
};

}  // namespace frontend
