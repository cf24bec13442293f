/// The main menu (screen 0): the logo, a start prompt and, once the prompt is passed, a column of nine
/// buttons fading in over five seconds.
///
/// The prompt is passed by its own button, by the converter's "system_1" action or by "start"; it
/// checks the disk first and opens the free-space screen when fewer saves fit than the game will
/// write. After 60 seconds without input the screens close and game variable 1805326301 becomes true,
/// for the main-menu location's scripts. "back" posts the request in the screen's value 1 (0: close the
/// top screen, which request 0 never does for the main menu). Without a save-game manager the first
/// button stays hidden and a new game starts without a question. Main thread only.
#pragma once

#include <string_view>

#include "game/gui/button.h"
#include "game/gui/frame.h"
#include "game/gui/gui_tex.h"
#include "game/gui/label.h"
#include "game/gui/window.h"
#include "util/base/eye.h"

namespace world {
class SaveGameManager;
}  // namespace world

namespace frontend {

class FrontEnd;

class MainMenuScreen final : public gui::Screen {
public:
    static constexpr int kButtonCount = 9;
    static constexpr float kFadeInTime = 5.0f;
    static constexpr float kIdleTime = 60.0f;
    static constexpr int kIdleVariable = 1805326301;

    explicit MainMenuScreen(FrontEnd* frontEnd);

    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    void Show(bool shown) override;
    void RefreshTexts() override;
    void Tick(float frameTime) override;
    bool Open() override;

    /// Closes the main menu, clears the game variables and sends "levelmgr" "goto_first_location".
    void StartGame();
    /// The answers of the new-game and quit questions.
    static void ConfirmNewGame(int answer);
    static void ConfirmQuit(int answer);

    gui::LabelButton& GetButton(int n) noexcept { return *m_buttons[static_cast<std::size_t>(n)]; }
    gui::LabelButton& GetPrompt() noexcept { return *m_prompt; }
    bool IsPromptShown() const noexcept { return m_prompt->IsVisible(); }
    float GetIdleTimer() const noexcept { return m_idleTimer; }

private:
    void PassPrompt();
    void ShowMenu();
    void SetTextLine();
    void LinkFocusRing();
    void PlaceWidgets();
    void ButtonAction(int n);
    world::SaveGameManager* FindSaves() const;
    void SendLevelManager(const char* command);

    v3d_CUtilEye<FrontEnd> m_frontEnd;
    float m_fadeTimer = 0.0f;
    v3d_CUtilPtr<gui::Tex> m_logo;
    v3d_CUtilPtr<gui::Frame> m_frame;
    v3d_CUtilPtr<gui::LabelButton> m_prompt;
    v3d_CUtilPtr<gui::Label> m_textLine;
    v3d_CUtilPtr<gui::LabelButton> m_buttons[kButtonCount];
    v3d_CUtilPtr<gui::BoxSizer> m_column;
    bool m_inputSeen = false;
    float m_idleTimer = kIdleTime;
    bool m_idleCounting = false;
    bool m_idleExpired = false;
    v3d_CUtilEye<gui::Widget> m_lastFocus;
};

}  // namespace frontend
