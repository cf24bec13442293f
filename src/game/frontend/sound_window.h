/// The sound window of the option screen: four volume sliders (master, effects, voice, music), which
/// act at once, and the speaker configuration, chosen from a fixed table with two arrows and applied
/// with a button.
///
/// Applying tests the configuration by opening a sound driver with it and closing it again; one that
/// the driver refuses stays unavailable for the rest of the run, the choice returns to the stored one
/// and a message says so. An accepted one is stored in the preference "audio_channel_config", which the
/// sound engine opens its drivers with at the next start, and a message says that too. Each slider plays
/// the test sound while it has the focus, at the level it edits. Main thread only.
#pragma once

#include <array>
#include <memory>

#include "game/frontend/option_window.h"
#include "game/gui/gui_slider.h"
#include "game/gui/gui_tex.h"
#include "game/sound/sound_image.h"

namespace sound {
class AmbientSound;
}  // namespace sound

namespace frontend {

class SoundWindow final : public OptionWindow {
public:
    struct Speaker {
        /// The value the sound driver is opened with.
        int configuration;
        int text;
    };
    static constexpr int kSpeakerCount = 14;
    static const std::array<Speaker, kSpeakerCount> kSpeakers;
    static constexpr int kSliderCount = 4;
    static constexpr const char* kTestSound = "sound/gui/effectvolume.wav";
    /// The messages: kept for the next start, refused.
    static constexpr int kRefusedText = 183;

    SoundWindow();
    ~SoundWindow() override;

    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    bool FocusDefault() override;
    void Show(bool shown) override;
    void RefreshTexts() override;

    void LoadSettings() override;
    void Revert() override;

    /// The table entry of the stored configuration, 0 for one not in the table.
    static int StoredEntry();
    static bool IsAvailable(int entry);

    int GetChosen() const noexcept { return m_chosen; }
    gui::VolumeSlider& GetSlider(int row) noexcept { return *m_sliders[static_cast<std::size_t>(row)]; }
    gui::LabelButton& GetApply() noexcept { return *m_apply; }
    gui::Label& GetValueLabel() noexcept { return *m_value; }

private:
    /// Applies the chosen entry; false when the driver refused it.
    bool Apply(bool withMessage);
    void Step(int direction);

    std::array<v3d_CUtilPtr<gui::Label>, kSliderCount> m_captions;
    std::array<v3d_CUtilPtr<gui::VolumeSlider>, kSliderCount> m_sliders;
    std::array<std::unique_ptr<sound::AmbientSound>, kSliderCount> m_previews;
    v3d_CUtilPtr<sound::SoundImage> m_testImage;
    v3d_CUtilPtr<gui::GfxButton> m_left;
    v3d_CUtilPtr<gui::GfxButton> m_right;
    v3d_CUtilPtr<gui::Label> m_speakerCaption;
    v3d_CUtilPtr<gui::Label> m_value;
    v3d_CUtilPtr<gui::LabelButton> m_apply;
    v3d_CUtilPtr<gui::Tex> m_logo;
    int m_chosen = 0;
    int m_revertChosen = 0;
    /// The stored configuration when the settings were loaded.
    int m_revertConfiguration = 0;
};

}  // namespace frontend
