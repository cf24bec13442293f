/// The pad window of the option screen: three sticks (two axes each) and eleven buttons of the game
/// pad, each a `PadSetup` row, with reset, revert and a test mode, and `JoyHelp`, a picture of the pad
/// on which a marker blinks where the control being bound sits.
///
/// Binding a stick is guided: the first axis is captured, then the row waits until the stick is back
/// within 0.1 of the centre, then the second axis is captured. A button row captures once. Each stick
/// row shows a `StickWidget` that tilts with the stick. A row whose command the converter does not know
/// (for a stick row, either of its two) shows as unbound and does nothing. Revert restores each binding's
/// input and flip flag as the option screen found them; reset gives the default input and clears the
/// flip flag. Neither resolves conflicts. Main thread only.
#pragma once

#include <array>
#include <string>

#include "game/frontend/option_window.h"
#include "game/frontend/stick_widget.h"
#include "game/gui/gui_tex.h"
#include "game/input/cmd_converter.h"
#include "util/base/eye.h"

namespace frontend {

class PadSetup final : public gui::BoxSizer {
public:
    enum Phase : int { kIdle, kFirst, kCentre, kSecond };
    /// The stick counts as centred below this deflection.
    static constexpr float kCentred = 0.1f;
    static constexpr std::uint32_t kHeldColor = 0xFF0000FFu;

    PadSetup(const char* first, const char* second, gui::Label* hint);
    ~PadSetup() override;

    void Layout() override;
    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    bool FocusDefault() override;
    void Show(bool shown) override;

    void ResetToDefault();
    void LoadSettings();
    void Revert();

    void SetPrompts(std::string first, std::string centre, std::string second);
    void SetHelpPoint(float x, float y) noexcept {
        m_helpX = x;
        m_helpY = y;
    }
    bool IsStickRow() const noexcept { return static_cast<bool>(m_stick); }
    /// Both bindings the row names exist.
    bool IsKnown() const noexcept;
    int GetPhase() const noexcept { return m_phase; }
    gui::LabelButton& GetButton() noexcept { return *m_button; }
    gui::Label& GetKeyLabel() noexcept { return *m_keyLabel; }
    StickWidget* GetStick() noexcept { return m_stick.Get(); }
    const std::string& GetPrompt(int phase) const noexcept { return m_prompts[static_cast<std::size_t>(phase - 1)]; }

private:
    struct Kept {
        v3d_CUtilStr input;
        bool flip = false;
    };
    void SetHint(std::string_view text);
    void StepCapture();
    void UpdateKeyLabel();

    v3d_CUtilPtr<gui::LabelButton> m_button;
    v3d_CUtilPtr<gui::Label> m_keyLabel;
    std::array<std::string, 3> m_prompts;
    v3d_CUtilPtr<StickWidget> m_stick;
    int m_phase = kIdle;
    bool m_hasSecond = false;
    v3d_CUtilEye<input::CmdConverter::InputEntry> m_first;
    v3d_CUtilEye<input::CmdConverter::InputEntry> m_second;
    v3d_CUtilEye<gui::Label> m_hint;
    float m_helpX = 0.0f;
    float m_helpY = 0.0f;
    Kept m_keptFirst;
    Kept m_keptSecond;
    /// The input the key label shows.
    v3d_CUtilStr m_shownInput;
};

class JoyHelp final : public gui::Widget {
public:
    JoyHelp();
    ~JoyHelp() override;

    void SetSize(gui::Vec2 size) override;
    void Paint(float frameTime) override;

    float GetBlinkTimer() const noexcept { return m_timer; }
    gui::Tex& GetPicture() noexcept { return *m_picture; }
    gui::Tex& GetMarker() noexcept { return *m_marker; }
    /// The marker was drawn in the last paint.
    bool MarkerShown() const noexcept { return m_markerShown; }

private:
    v3d_CUtilPtr<gui::Tex> m_picture;
    v3d_CUtilPtr<gui::Tex> m_marker;
    float m_timer = 0.0f;
    bool m_markerShown = false;
};

class PadWindow final : public OptionWindow {
public:
    static constexpr int kRowCount = 14;
    static constexpr int kLeftRows = 7;
    static constexpr int kTestText = 60;

    PadWindow();
    ~PadWindow() override;

    void Layout() override;
    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    bool FocusDefault() override;
    void RefreshTexts() override;

    void LoadSettings() override;
    /// The command "revert".
    void Revert() override { OnCommand("revert", 0); }
    void ArrangeRows();

    PadSetup& GetRow(int index) noexcept { return *m_rows[static_cast<std::size_t>(index)]; }
    gui::Label& GetHint() noexcept { return *m_hint; }
    JoyHelp& GetHelp() noexcept { return *m_help; }
    gui::LabelButton& GetReset() noexcept { return *m_reset; }
    gui::LabelButton& GetRevertButton() noexcept { return *m_revert; }
    gui::LabelButton& GetTest() noexcept { return *m_test; }

private:
    v3d_CUtilPtr<gui::Label> m_hint;
    v3d_CUtilPtr<gui::LabelButton> m_reset;
    v3d_CUtilPtr<gui::LabelButton> m_revert;
    v3d_CUtilPtr<gui::LabelButton> m_test;
    v3d_CUtilPtr<JoyHelp> m_help;
    std::array<v3d_CUtilPtr<PadSetup>, kRowCount> m_rows;
    /// Innermost first: the reset-revert pair, the button column, the top part, the two columns of rows,
    /// the sizer holding them.
    std::array<v3d_CUtilPtr<gui::BoxSizer>, 6> m_sizers;
};

}  // namespace frontend
