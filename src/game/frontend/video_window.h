/// The video window of the option screen: the aspect setting and the hardware pointer act at once; the
/// display mode, antialiasing, vertical sync, texture quality and effects quality are chosen with arrows
/// and a switch and act when applied. A mode the device refuses is replaced by the previous one and a
/// message says so; a new effects quality is only stored (it is read at the next start) and a message
/// says that.
///
/// A stored display size that is not in the list of modes stays unchosen: the resolution shows the
/// stored size, the arrows step into the list, and applying switches the mode only once a listed mode
/// has been chosen. With an empty list the resolution and antialiasing read "Error" and the mode is
/// never changed. Main thread only.
#pragma once

#include <array>
#include <span>

#include "drv/interf/gfx_mode.h"
#include "game/frontend/option_window.h"

namespace frontend {

class VideoWindow final : public OptionWindow {
public:
    /// The message of a refused mode.
    static constexpr int kRefusedText = 184;

    /// What the apply button switches and its revert copy.
    struct Choices {
        int mode = -1;
        int textureQuality = -1;
        int effectsQuality = -1;
        int multisample = -1;
        bool verticalSync = false;
        bool operator==(const Choices&) const = default;
    };

    VideoWindow();
    ~VideoWindow() override;

    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    bool FocusDefault() override;
    void Show(bool shown) override;
    void RefreshTexts() override;

    void LoadSettings() override;
    void Revert() override;

    const Choices& GetChoices() const noexcept { return m_chosen; }
    /// What the settings in force would give as choices.
    static Choices Applied();
    gui::LabelButton& GetApply() noexcept { return *m_apply; }
    gui::Label& GetValue(int row) noexcept { return *m_values[static_cast<std::size_t>(row)]; }

    enum Row : int { kAspect, kResolution, kAntialiasing, kTextureQuality, kEffectsQuality, kArrowRows };

private:
    struct ArrowRow {
        v3d_CUtilPtr<gui::GfxButton> left;
        v3d_CUtilPtr<gui::GfxButton> right;
    };
    static std::span<const v3d_CDrvGfxEnumEntry> Modes();
    /// The chosen record, null while none of the list is chosen.
    const v3d_CDrvGfxEnumEntry* ChosenMode() const;
    void Apply();
    void Step(Row row, int direction);
    void LinkNeighbours();

    std::array<ArrowRow, kArrowRows> m_arrows;
    std::array<v3d_CUtilPtr<gui::Label>, kArrowRows> m_captions;
    std::array<v3d_CUtilPtr<gui::Label>, kArrowRows> m_values;
    v3d_CUtilPtr<gui::Label> m_vsyncCaption;
    v3d_CUtilPtr<gui::LabelButton> m_vsync;
    v3d_CUtilPtr<gui::Label> m_mouseCaption;
    v3d_CUtilPtr<gui::LabelButton> m_mouse;
    v3d_CUtilPtr<gui::LabelButton> m_apply;
    Choices m_chosen;
    Choices m_revert;
    int m_revertAspect = 0;
    /// What the resolution and antialiasing labels show; -1 for nothing yet.
    int m_shownWidth = -1;
    int m_shownHeight = -1;
    int m_shownLevel = -1;
};

}  // namespace frontend
