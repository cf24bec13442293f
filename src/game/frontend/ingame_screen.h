/// The in-game screen (screen 6): the pause menu of a running game: resume, save, load, options, back
/// to the main menu and quit. It holds the game (the front-end pause flag) while it is open and never
/// opens on the main-menu level.
///
/// Saving is offered only when "/client/play_fsm" exists and is in none of the states "combat",
/// "cinematic" and "conversation" and the main character, when there is one, is free to act; otherwise
/// the save button is greyed, skipped by navigation and left out of the main-menu and quit questions.
/// Main thread only.
#pragma once

#include <string_view>

#include "game/gui/button.h"
#include "game/gui/frame.h"
#include "game/gui/window.h"
#include "util/base/eye.h"

namespace frontend {

class IngameScreen final : public gui::Screen {
public:
    static constexpr int kButtonCount = 8;

    IngameScreen();

    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    void Show(bool shown) override;
    void RefreshTexts() override;
    void Tick(float frameTime) override;
    bool Open() override;

    static void ConfirmMainMenu(int answer);
    static void ConfirmQuit(int answer);

    bool IsSavingAllowed() const noexcept { return !m_savingNotAllowed; }
    gui::LabelButton& GetButton(int n) noexcept { return *m_buttons[static_cast<std::size_t>(n)]; }

private:
    bool SavingAllowed() const;
    void Ask(int messageText, void (*answer)(int));
    void LinkRing();

    v3d_CUtilPtr<gui::Frame> m_frame;
    v3d_CUtilPtr<gui::LabelButton> m_buttons[kButtonCount];
    v3d_CUtilPtr<gui::BoxSizer> m_column;
    v3d_CUtilEye<gui::Widget> m_lastFocus;
    bool m_savingNotAllowed = false;
};

}  // namespace frontend
