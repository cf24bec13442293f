/// The load screen (screen 4) and the save screen (screen 5): a framed file view of the saves with an
/// up arrow, a down arrow and a back button beside it.
///
/// Load: on the main menu choosing a save waits for black (request 23) and then loads it; in a running
/// game a question comes first. A load the save-game manager cannot start shows the screen again and
/// closes the screens. Save: a free slot saves at once, a used one after the replace question over its
/// row; then every screen closes. Both read "/client/savegame_manager" from the front end's scope on
/// every show; without it the list is empty. Main thread only.
#pragma once

#include <string_view>

#include "game/frontend/file_view.h"
#include "game/gui/button.h"
#include "game/gui/frame.h"
#include "game/gui/window.h"
#include "util/base/eye.h"

namespace frontend {

class FrontEnd;

/// What both screens share.
class SaveListScreen : public gui::Screen {
public:
    SaveListScreen(FrontEnd* frontEnd, FileView::Mode mode);

    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    void Show(bool shown) override;
    void RefreshTexts() override;
    void Tick(float frameTime) override;

    FileView& GetView() noexcept { return *m_view; }
    gui::GfxButton& GetUpArrow() noexcept { return *m_up; }
    gui::GfxButton& GetDownArrow() noexcept { return *m_down; }
    gui::LabelButton& GetBack() noexcept { return *m_back; }

protected:
    void PrepareView();

    v3d_CUtilPtr<gui::Frame> m_frame;
    v3d_CUtilPtr<gui::BoxSizer> m_column;
    v3d_CUtilPtr<gui::BoxSizer> m_mainBox;
    v3d_CUtilPtr<gui::LabelButton> m_back;
    v3d_CUtilPtr<gui::GfxButton> m_up;
    v3d_CUtilPtr<gui::GfxButton> m_down;
    v3d_CUtilPtr<FileView> m_view;
    v3d_CUtilEye<FrontEnd> m_frontEnd;
};

class LoadScreen final : public SaveListScreen {
public:
    explicit LoadScreen(FrontEnd* frontEnd);

    bool OnCommand(std::string_view command, int value) override;
    void Show(bool shown) override;

    /// The answer of the question before loading in a running game.
    static void ConfirmLoad(int answer);

private:
    void Load(int index);
    void LoadNow(int index);
};

class SaveScreen final : public SaveListScreen {
public:
    explicit SaveScreen(FrontEnd* frontEnd);

    bool OnCommand(std::string_view command, int value) override;
    void Show(bool shown) override;
};

}  // namespace frontend
