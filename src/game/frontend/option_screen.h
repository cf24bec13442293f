/// The option screen (screen 10): a row of seven tabs (sound, gameplay, video, keyboard, mouse, pad,
/// exit) above one of six option windows, which edit the live settings at once.
///
/// Every opening reloads each window from the settings in force; the window shown last stays current
/// between openings (the sound window the first time). Leaving ("exit" or "frontend_cancel") after an
/// edit asks whether to keep the changes: keeping writes "prefs.dat" three frames later, any other answer
/// reverts every window to what it had when the screen opened. With too little disk space for a save
/// and a preferences file that was never read or written, leaving does not ask and the changes stay
/// in memory. While painted the pointer is shown and kept on the screen; after closing it is kept within
/// (0, 0)-(648, 480). Built once by the front end. Main thread only.
#pragma once

#include <array>
#include <string_view>

#include "game/frontend/option_window.h"
#include "game/gui/button.h"
#include "game/gui/frame.h"
#include "game/gui/gui_tex.h"
#include "game/gui/window.h"
#include "util/base/eye.h"

namespace frontend {

class FrontEnd;
class GameplayWindow;
class KeyboardWindow;
class MouseWindow;
class PadWindow;
class SoundWindow;
class VideoWindow;

class OptionScreen final : public gui::Screen {
public:
    enum Tab : int { kSound, kGameplay, kVideo, kKeyboard, kMouse, kPad, kExit, kTabCount };
    static constexpr int kWindowCount = 6;

    explicit OptionScreen(FrontEnd* frontEnd);
    ~OptionScreen() override;

    void Layout() override;
    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    bool FocusDefault() override;
    void Show(bool shown) override;
    void RefreshTexts() override;
    void Tick(float frameTime) override;
    bool Open() override;
    void Close() override;

    /// Every window reloads its settings (and hides).
    void Create();
    void ShowWindow(OptionWindow* window);
    /// Every window back to its revert copy; the options-changed flag cleared.
    void RevertAll();
    /// The leave question's answer: 1 keeps the changes, any other reverts them.
    static void OnLeaveAnswer(int answer, int value);

    gui::LabelButton& GetTab(int tab) noexcept { return *m_tabs[static_cast<std::size_t>(tab)]; }
    OptionWindow& GetWindow(int tab) noexcept { return *m_windows[static_cast<std::size_t>(tab)]; }
    SoundWindow& GetSoundWindow() noexcept;
    GameplayWindow& GetGameplayWindow() noexcept;
    VideoWindow& GetVideoWindow() noexcept;
    KeyboardWindow& GetKeyboardWindow() noexcept;
    MouseWindow& GetMouseWindow() noexcept;
    PadWindow& GetPadWindow() noexcept;
    OptionWindow* GetCurrentWindow() const noexcept { return m_current.Get(); }
    gui::BoxSizer& GetColumn() noexcept { return *m_column; }

private:
    void Leave();
    bool ShouldAsk() const;

    v3d_CUtilEye<FrontEnd> m_frontEnd;
    v3d_CUtilPtr<gui::Frame> m_frame;
    v3d_CUtilPtr<gui::BoxSizer> m_column;
    v3d_CUtilPtr<gui::BoxSizer> m_tabRow;
    std::array<v3d_CUtilPtr<gui::LabelButton>, kTabCount> m_tabs;
    v3d_CUtilPtr<gui::Tex> m_separator;
    std::array<v3d_CUtilPtr<OptionWindow>, kWindowCount> m_windows;
    v3d_CUtilEye<gui::Widget> m_rememberedTab;
    v3d_CUtilEye<OptionWindow> m_current;
};

}  // namespace frontend
