/*
 * Lets the player set volume levels and pick a speaker configuration. The entry on display,
 * m_chosen, is separate from the configuration stored in the preferences: stepping changes only
 * the first, and Apply writes the second after a trial opening of the audio driver. LoadSettings
 * notes the values that Revert goes back to, so it has to run before the window is used.
 */
#include "game/frontend/sound_window.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/env.h"
#include "game/base/globals.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/screen_support.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/sound_engine.h"
#include "game/sound/sound_files.h"
#include "platform/audio/output.h"

namespace frontend {

namespace {

/// The rows of sliders: caption and the user level each edits.
struct SliderRow {
    int caption;
    int level;
};
// The order is that of the rows on the window, not of the levels: the first row edits level 6, the
// second level 0. Focus and input handling take entry 0 as the top slider.
constexpr SliderRow kSliderRows[SoundWindow::kSliderCount] = {{117, 6}, {103, 0}, {144, 2}, {128, 1}};
constexpr int kSpeakerCaption = 177;
constexpr int kTestRate = 44100;
constexpr int kTestBits = 16;
constexpr gui::Vec2 kSliderSize{150.0f, 20.0f};
constexpr gui::Vec2 kLogoSize{153.6f, 76.8f};
constexpr float kCaptionPad = 30.0f;

// Returns a reference, so the same function serves for reading and for writing the preference.
int& StoredConfiguration() {
    return base::Globals().prefs.audioChannelConfig;
}

v3d_CDrvResMgr* EngineResources() {
    sound::SoundEng* engine = sound::SoundEng::Find();
    return engine != nullptr && engine->GetEnv() != nullptr ? engine->GetEnv()->GetResMgr() : nullptr;
}

}  // namespace

// Each entry pairs a configuration value with its interface text. Step walks the table in this
// order and speakerAvailable is indexed by the same position, so moving an entry affects both.
const std::array<SoundWindow::Speaker, SoundWindow::kSpeakerCount> SoundWindow::kSpeakers = {{
    {0x10, 68},
    {2, 69},
    {0x20, 70},
    {0x30, 71},
    {0x40, 72},
    {0x50, 73},
    {0x60, 74},
    {0x70, 75},
    {0x80, 76},
    {0x90, 77},
    {0xA0, 78},
    {0xC0, 79},
    {0xD0, 80},
    {0xE0, 81},
}};

SoundWindow::SoundWindow()
    : m_left(options::MakeArrow(this, 7, "left")),
      m_right(options::MakeArrow(this, 8, "right")),
      m_speakerCaption(options::MakeLabel()),
      m_value(options::MakeLabel()),
      m_apply(options::MakeButton(this, "apply")),
      m_logo(new gui::Tex({0.0f, 0.0f}, gui::GetSharedTex(gui::SharedTex::kEaxLogo), kLogoSize)) {
    // Kept in memory so that a preview starts at once.
    m_testImage = sound::SoundImage_Get(EngineResources(), v3d_CUtilStr(kTestSound));
    for (int i = 0; i < kSliderCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        m_captions[at] = options::MakeLabel();
        m_sliders[at] = new gui::VolumeSlider(kSliderRows[i].level);
        m_sliders[at]->SetStyle(gui::Slider::kOptionStyle);
        m_previews[at] = std::make_unique<sound::AmbientSound>();
        m_previews[at]->inMemory = true;
        // The slider gets a bare pointer; the window keeps owning the preview.
        m_sliders[at]->SetPreview(m_previews[at].get(), kTestSound);
        AddChild(options::MakeRow({m_captions[at].Get(), m_sliders[at].Get()}));
    }
    AddChild(options::MakeSpacer(10.0f, 5.0f));
    AddChild(options::MakeRow({m_left.Get(), m_right.Get(), m_speakerCaption.Get(), m_value.Get()}));
    AddChild(m_apply.Get());
    AddChild(options::MakeSpacer(10.0f, 5.0f));
    m_logo->SetEnabled(false);
    AddChild(m_logo.Get());
}

SoundWindow::~SoundWindow() {
    // The body runs before the members are destroyed, so the sliders let go of the previews while
    // these still exist.
    for (const auto& slider : m_sliders) slider->SetPreview(nullptr, {});
}

int SoundWindow::StoredEntry() {
    for (int i = 0; i < kSpeakerCount; ++i)
        if (kSpeakers[static_cast<std::size_t>(i)].configuration == StoredConfiguration()) return i;
    // A stored value that is not in the table shows as entry 0; Revert allows for this.
    return 0;
}

bool SoundWindow::IsAvailable(int entry) {
    // The range test must stay in front, as it guards the array index. An entry turns false when
    // Apply could not open a driver for it.
    return entry >= 0 && entry < kSpeakerCount &&
           FrontEndShared().options.speakerAvailable[static_cast<std::size_t>(entry)];
}

void SoundWindow::LoadSettings() {
    // Links the sliders as a chain: the first one leads up to the window itself, each later one to
    // the slider before it.
    gui::Widget* above = this;
    for (const auto& slider : m_sliders) {
        slider->SetSize(kSliderSize);
        slider->SetNeighbour(gui::kUpward, above, true);
        slider->SaveValue();
        above = slider.Get();
    }
    gui::EqualizeMinSize({m_captions[0].Get(), m_captions[1].Get(), m_captions[2].Get(), m_captions[3].Get()},
                         kCaptionPad, 0.0f);
    gui::Widget* last = m_sliders[kSliderCount - 1].Get();
    m_left->SetNeighbour(gui::kUpward, last, true);
    m_left->SetNeighbour(gui::kRightward, m_right.Get(), true);
    m_left->SetNeighbour(gui::kDownward, m_apply.Get(), true);
    m_left->SetAlign(gui::Align::kCentreX);
    m_right->SetNeighbour(gui::kUpward, last, false);
    m_right->SetNeighbour(gui::kDownward, m_apply.Get(), false);
    m_right->SetAlign(gui::Align::kCentreX);
    m_speakerCaption->SetAlign(gui::Align::kCentreY);
    m_value->SetAlign(gui::Align::kCentreY);
    m_chosen = StoredEntry();
    m_revertChosen = m_chosen;
    // The entry alone would not do: a value outside the table is also shown as entry 0, and only
    // this field still knows what was really stored.
    m_revertConfiguration = StoredConfiguration();
    m_value->SetText(GuiText(kSpeakers[static_cast<std::size_t>(m_chosen)].text));
    gui::BoxSizer::Arrange(kVertical, this);
    SetVisible(false);
}

void SoundWindow::Step(int direction) {
    // Passes over unavailable entries and does not wrap: from entry 3 with 4 unavailable, a step
    // right lands on 5, and with nothing left that way the choice stays. The direction must be 1
    // or -1, since 0 would never advance.
    for (int i = m_chosen + direction; i >= 0 && i < kSpeakerCount; i += direction) {
        if (IsAvailable(i)) {
            m_chosen = i;
            return;
        }
    }
}

bool SoundWindow::Apply(bool withMessage) {
    const int configuration = kSpeakers[static_cast<std::size_t>(m_chosen)].configuration;
    if (configuration != StoredConfiguration()) {
        // Opened only to learn whether the configuration works, and closed again below; the
        // preference is written after that.
        platform::audio::Driver* test = platform::audio::OpenDriver(kTestRate, kTestBits, configuration);
        if (test == nullptr) {
            // From now on Step passes this entry over, and the display returns to the stored one.
            // This notice appears even when withMessage is false.
            FrontEndShared().options.speakerAvailable[static_cast<std::size_t>(m_chosen)] = false;
            m_chosen = StoredEntry();
            options::ShowNotice(kRefusedText);
            return false;
        }
        platform::audio::CloseDriver(test);
        base::Globals().optionsChanged = true;
        StoredConfiguration() = configuration;
    }
    if (withMessage) options::ShowNotice(options::kRestartText);
    return true;
}

bool SoundWindow::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<SoundWindow, bool> kRows[] = {
        {"left",
         [](SoundWindow& self) {
             self.Step(-1);
             return true;
         }},
        {"right",
         [](SoundWindow& self) {
             self.Step(1);
             return true;
         }},
        {"apply",
         [](SoundWindow& self) {
             self.Apply(true);
             return true;
         }},
        {"revert",
         [](SoundWindow& self) {
             // Same path as "apply", but without the restart notice.
             self.Apply(false);
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return Window::OnCommand(command, value);
}

void SoundWindow::Revert() {
    for (const auto& slider : m_sliders) slider->RevertValue();
    // Also when the choice was stepped back after applying: the stored value is what counts.
    const bool applied = StoredConfiguration() != m_revertConfiguration;
    // Example: opened with 0x20 (entry 2), 0x40 applied, then stepped back to entry 2. The entries
    // match, but 0x40 differs from 0x20, so the revert goes on.
    if (m_chosen == m_revertChosen && !applied) return;
    m_chosen = m_revertChosen;
    if (kSpeakers[static_cast<std::size_t>(m_chosen)].configuration == m_revertConfiguration) {
        // Apply compares with the stored value first, so when the choice was only stepped and not
        // applied, no driver is opened and nothing is written.
        OnCommand("revert", 0);
    } else {
        // A stored value outside the table comes back as it was; there is no entry to apply.
        StoredConfiguration() = m_revertConfiguration;
    }
}

void SoundWindow::Paint(float frameTime) {
    const Speaker& chosen = kSpeakers[static_cast<std::size_t>(m_chosen)];
    // Set on every frame, which is why Step and Revert only need to change m_chosen.
    m_value->SetText(options::Text(chosen.text));
    // Dimmed while the entry on display is the stored one and there is nothing new to apply.
    m_apply->SetAlpha(chosen.configuration == StoredConfiguration() ? options::kDimmed : 1.0f);
    // The previews are advanced from here, so they depend on the window being painted.
    for (const auto& preview : m_previews) preview->Update(frameTime);
    // The value text may have changed its width, so the rows are laid out again before painting.
    gui::BoxSizer::Arrange(kVertical, this);
    PaintChildren(frameTime);
}

void SoundWindow::RefreshTexts() {
    for (int i = 0; i < kSliderCount; ++i)
        m_captions[static_cast<std::size_t>(i)]->SetText(GuiText(kSliderRows[i].caption));
    // The value label is left out because Paint fills it.
    m_speakerCaption->SetText(GuiText(kSpeakerCaption));
    m_apply->SetText(GuiText(options::kApplyText));
    Window::RefreshTexts();
}

bool SoundWindow::OnInput(std::string_view command) {
    // A row that does not take its input hands it on to the window.
    static constexpr v3d_FrmNamedRow<SoundWindow, bool, std::string_view> kRows[] = {
        {"frontend_vel_pos_y",
         [](SoundWindow& self, std::string_view input) {
             // Acts only while the top slider has the focus, and answers false so that the window
             // gets the same input afterwards.
             if (self.m_sliders[0]->HasFocus()) self.Navigate(input);
             return false;
         }},
    };
    bool handled = false;
    // Unlike in OnCommand, a matching row is not enough: its answer must be true as well, or the
    // input goes on to Window.
    if (v3d_FrmRunNamed(kRows, *this, command, handled, command) && handled) return true;
    return Window::OnInput(command);
}

bool SoundWindow::FocusDefault() {
    return options::FocusAndWarp(m_sliders[0].Get());
}

void SoundWindow::Show(bool shown) {
    // Only hiding clears the label; the next Paint fills it again.
    if (!shown) m_value->ClearText();
    Window::Show(shown);
}

}  // namespace frontend
