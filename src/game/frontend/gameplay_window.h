/// The gameplay window of the option screen: six on/off switches (subtitles, tutorial hints, the fixed
/// camera for pad and mouse, horizontal and vertical camera inversion), which act at once, and, when
/// more than one is installed, a chooser of the text language and one of the voice language, each
/// applied with its own button. Applying a text language reloads the texts and fonts of every screen.
/// Main thread only.
#pragma once

#include <array>

#include "game/frontend/option_window.h"

namespace frontend {

class GameplayWindow final : public OptionWindow {
public:
    static constexpr int kSwitchCount = 6;

    GameplayWindow();
    ~GameplayWindow() override;

    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    bool FocusDefault() override;
    void Show(bool shown) override;
    void RefreshTexts() override;

    void LoadSettings() override;
    void Revert() override;

    /// The rows of the two choosers; absent with one language or none.
    struct LanguageRow {
        v3d_CUtilPtr<gui::Label> label;
        v3d_CUtilPtr<gui::GfxButton> previous;
        v3d_CUtilPtr<gui::GfxButton> next;
        v3d_CUtilPtr<gui::LabelButton> apply;
        int chosen = 0;
        int revert = 0;
        /// The choice the label shows.
        int shown = -1;
        explicit operator bool() const noexcept { return static_cast<bool>(label); }
    };
    const LanguageRow& GetTextRow() const noexcept { return m_text; }
    const LanguageRow& GetVoiceRow() const noexcept { return m_voice; }
    gui::LabelButton& GetSwitch(int row) noexcept { return *m_switches[static_cast<std::size_t>(row)]; }
    gui::Label& GetCaption(int row) noexcept { return *m_captions[static_cast<std::size_t>(row)]; }

private:
    void BuildLanguageRow(LanguageRow& row, const char* prev, const char* next, const char* apply);
    void LinkNeighbours();
    void PaintLanguageRow(LanguageRow& row, int caption, int count, int applied, std::string_view code);
    void ApplyText();
    void ApplyVoice();

    LanguageRow m_text;
    LanguageRow m_voice;
    std::array<v3d_CUtilPtr<gui::Label>, kSwitchCount> m_captions;
    std::array<v3d_CUtilPtr<gui::LabelButton>, kSwitchCount> m_switches;
    std::array<bool, kSwitchCount> m_revertSwitches{};
};

}  // namespace frontend
