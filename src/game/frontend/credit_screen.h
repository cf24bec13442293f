/// The credit screen (screen 3): the credits text (interface text 18, "<br>" as line breaks) scrolling
/// up the screen at 18 units a second.
///
/// Opened from the main menu it loops, with arrows that move the text by half a screen and a back
/// button. Opened by the story at the end of the game (end-credits mode, game/base/globals.h
/// `CreditsFromScript`) it runs once over black, without buttons, keeps the menu state machine off,
/// and closes itself when the text has passed or on "frontend_goto_ingame_menu". `CreditsRunning` is
/// set while it is open. Main thread only.
#pragma once

#include <string_view>

#include "game/gui/button.h"
#include "game/gui/label.h"
#include "game/gui/window.h"
#include "util/base/eye.h"

namespace frontend {

class FrontEnd;

class CreditScreen final : public gui::Screen {
public:
    static constexpr float kScrollSpeed = 18.0f;

    explicit CreditScreen(FrontEnd* frontEnd);

    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    void RefreshTexts() override;
    void Tick(float frameTime) override;
    bool Open() override;
    void Close() override;

    gui::Label& GetText() noexcept { return *m_text; }
    gui::Vec2 GetTarget() const noexcept { return m_target; }

private:
    v3d_CUtilPtr<gui::BoxSizer> m_column;
    v3d_CUtilPtr<gui::LabelButton> m_back;
    v3d_CUtilPtr<gui::GfxButton> m_up;
    v3d_CUtilPtr<gui::GfxButton> m_down;
    v3d_CUtilPtr<gui::Label> m_text;
    gui::Vec2 m_target{320.0f, 480.0f};
    v3d_CUtilEye<FrontEnd> m_frontEnd;
};

}  // namespace frontend
