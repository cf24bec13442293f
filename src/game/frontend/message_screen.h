/// The message screen (screen 14): the game's one modal box, a framed text over up to three buttons.
///
/// Any part of the game fills it with `MessageScreen::Setup` and then posts front-end request 20, which
/// opens it on top of whatever is open. A button posts request 0 (close the top screen) and then hands
/// its number (1 to 3) to the answer, in the same frame. An empty label hides its button. The set-up is
/// process-wide and kept between openings; closing empties the texts but keeps the answer.
///
/// While shown the box cancels a running fade, so it is never hidden behind black, and keeps the
/// pointer inside itself. `MessageScreen_Connect` makes it the save-game manager's message screen.
#pragma once

#include <functional>
#include <string_view>

#include "game/gui/button.h"
#include "game/gui/frame.h"
#include "game/gui/label.h"
#include "game/gui/window.h"

namespace frontend {

class MessageScreen final : public gui::Screen {
public:
    using Answer = std::function<void(int button)>;

    MessageScreen();

    /// Empties the labels, stores the answer (may be empty) and the texts given.
    static void Setup(std::string_view message, std::string_view label1, std::string_view label2,
                      std::string_view label3, Answer answer);

    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    void Show(bool shown) override;
    void Tick(float frameTime) override;
    bool Open() override;
    void Close() override;

    gui::LabelButton& GetButton(int number) noexcept { return *m_buttons[static_cast<std::size_t>(number - 1)]; }
    gui::Label& GetMessage() noexcept { return *m_message; }

private:
    gui::LabelButton* FirstVisibleButton() noexcept;

    v3d_CUtilPtr<gui::Frame> m_frame;
    v3d_CUtilPtr<gui::BoxSizer> m_box;
    v3d_CUtilPtr<gui::Label> m_message;
    v3d_CUtilPtr<gui::BoxSizer> m_row;
    v3d_CUtilPtr<gui::LabelButton> m_buttons[3];
};

/// Serves the save-game manager's message screen port with `MessageScreen::Setup`.
void MessageScreen_Connect();
void MessageScreen_Disconnect();

}  // namespace frontend
