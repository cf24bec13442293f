/// The keyboard and mouse windows of the option screen.
///
/// `KeySetup` is one row of the keyboard window: a button with the action's name and a label with the
/// input bound to it. Pressing the button starts a capture in the converter: the next keyboard or mouse
/// input becomes the binding (other bindings that held it lose it), "Escape" keeps the old one. A row
/// whose command the converter does not know shows as unbound and does nothing. `KeyboardWindow` holds
/// fifteen rows with reset (every row to its default) and revert (every row to what it had when the
/// option screen opened); neither resolves conflicts. `MouseWindow` switches the mouse mode and sets
/// five sensitivities with sliders; the pointer sensitivity shows only without the hardware pointer.
/// Every change acts at once. Main thread only.
#pragma once

#include <array>

#include "game/frontend/option_window.h"
#include "game/gui/gui_slider.h"
#include "game/input/cmd_converter.h"
#include "util/base/eye.h"

namespace frontend {

class KeySetup final : public gui::BoxSizer {
public:
    KeySetup(const char* command, int caption, gui::Label* hint);
    ~KeySetup() override;

    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    bool FocusDefault() override;
    void Show(bool shown) override;
    void RefreshTexts() override;

    void UpdateKeyLabel();
    void ResetToDefault();
    void Revert();
    /// The revert copy takes the current input.
    void KeepInput();

    bool IsCapturing() const noexcept { return m_capturing; }
    input::CmdConverter::InputEntry* GetEntry() const noexcept { return m_entry.Get(); }
    gui::LabelButton& GetButton() noexcept { return *m_button; }
    gui::Label& GetKeyLabel() noexcept { return *m_keyLabel; }

private:
    v3d_CUtilPtr<gui::LabelButton> m_button;
    int m_caption;
    v3d_CUtilPtr<gui::Label> m_keyLabel;
    bool m_capturing = false;
    v3d_CUtilEye<input::CmdConverter::InputEntry> m_entry;
    v3d_CUtilStr m_revertInput;
    /// The input the key label shows.
    v3d_CUtilStr m_shownInput;
    v3d_CUtilEye<gui::Label> m_hint;
};

class KeyboardWindow final : public OptionWindow {
public:
    static constexpr int kLeftRows = 7;
    static constexpr int kRowCount = 15;

    KeyboardWindow();
    ~KeyboardWindow() override;

    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    bool FocusDefault() override;
    void RefreshTexts() override;

    void LoadSettings() override;
    /// The command "revert".
    void Revert() override { OnCommand("revert", 0); }

    KeySetup& GetRow(int index) noexcept { return *m_rows[static_cast<std::size_t>(index)]; }
    gui::Label& GetHint() noexcept { return *m_hint; }
    gui::LabelButton& GetReset() noexcept { return *m_reset; }
    gui::LabelButton& GetRevertButton() noexcept { return *m_revert; }

private:
    v3d_CUtilPtr<gui::Label> m_hint;
    std::array<v3d_CUtilPtr<KeySetup>, kRowCount> m_rows;
    v3d_CUtilPtr<gui::LabelButton> m_reset;
    v3d_CUtilPtr<gui::LabelButton> m_revert;
    std::array<v3d_CUtilPtr<gui::BoxSizer>, 4> m_sizers;
};

class MouseWindow final : public OptionWindow {
public:
    static constexpr int kSliderCount = 5;
    /// The row of the pointer sensitivity, shown only without the hardware pointer.
    static constexpr int kCursorRow = 3;

    MouseWindow();
    ~MouseWindow() override;

    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    bool FocusDefault() override;
    void Show(bool shown) override;
    void RefreshTexts() override;

    void LoadSettings() override;
    void Revert() override;
    void ArrangeRows();

    gui::LabelButton& GetModeButton() noexcept { return *m_mode; }
    gui::MouseSensSlider& GetSlider(int index) noexcept { return *m_sliders[static_cast<std::size_t>(index)]; }
    gui::BoxSizer& GetRowSizer(int row) noexcept { return *m_rows[static_cast<std::size_t>(row)]; }

private:
    std::array<v3d_CUtilPtr<gui::Label>, kSliderCount + 1> m_captions;
    std::array<v3d_CUtilPtr<gui::BoxSizer>, kSliderCount + 1> m_rows;
    v3d_CUtilPtr<gui::LabelButton> m_mode;
    std::array<v3d_CUtilPtr<gui::MouseSensSlider>, kSliderCount> m_sliders;
    int m_revertMode = 0;
};

}  // namespace frontend
