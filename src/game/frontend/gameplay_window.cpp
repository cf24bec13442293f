/*
 * Builds the option window's switch rows and its optional language choosers, and turns their
 * command strings into changes of the shared preferences. A switch writes its setting at once,
 * while a chooser moves an index that takes effect when its apply command runs. LoadSettings must
 * run before Revert, because it records the values that Revert puts back. Paint reads the settings
 * again for each frame, so the command handlers change values and leave the widgets alone.
 */
#include "game/frontend/gameplay_window.h"

#include "frm/actor/cmd_table.h"
#include "game/base/globals.h"
#include "game/frontend/front_end.h"
#include "game/frontend/screen_support.h"
#include "game/gui/text_database.h"
#include "game/prefs/preference.h"

namespace frontend {

namespace {

// Ties one switch to its command, to the preference it flips through a pointer to member, and to
// the text numbers shown for on and off.
struct SwitchRow {
    const char* command;
    bool base::PreferenceValues::*setting;
    int onText;
    int offText;
};
// The row number is shared: it also indexes kCaptions, kCaptionSuffix, m_switches, m_captions and
// m_revertSwitches, so reordering or adding a row means changing both caption tables in step.
constexpr SwitchRow kSwitchRows[GameplayWindow::kSwitchCount] = {
    {"subtitle", &base::PreferenceValues::subtitles, 133, 132},
    {"tutor", &base::PreferenceValues::tutorial, 133, 132},
    {"fixed_pad", &base::PreferenceValues::fixedCameraPad, 104, 130},
    {"fixed_mouse", &base::PreferenceValues::fixedCameraMouse, 104, 130},
    {"swapcamx", &base::PreferenceValues::invertCameraX, 113, 130},
    {"swapcamy", &base::PreferenceValues::invertCameraY, 113, 130},
};
/// The captions; the two fixed-camera rows join the camera's text and the tab's ("%s (%s)").
constexpr int kCaptions[GameplayWindow::kSwitchCount] = {145, 151, 93, 93, 94, 97};
// Zero means the caption stands alone. Row 2 has 134, so it becomes text 93, " (", text 134 and
// ")".
constexpr int kCaptionSuffix[GameplayWindow::kSwitchCount] = {0, 0, 134, 119, 0, 0};
constexpr int kTextLanguageCaption = 186;
constexpr int kVoiceLanguageCaption = 187;
constexpr float kCaptionPad = 30.0f;
constexpr std::size_t kLabelLimit = 255;

// Returns a reference into the global preferences, so writing through it changes the live setting.
// The row must lie in 0 to kSwitchCount - 1; it is not checked here.
bool& Setting(int row) {
    return base::Globals().prefs.*kSwitchRows[row].setting;
}

// The limit is counted in chars after joining, so an overlong label loses its end first: the
// closing part, then the tail of the second text.
std::string Joined(std::string_view first, std::string_view second, const char* separator, const char* close) {
    std::string text;
    text.append(first).append(separator).append(second).append(close);
    if (text.size() > kLabelLimit) text.resize(kLabelLimit);
    return text;
}

/// The languages of the preferences; none without them.
std::span<const v3d_CUtilStr> TextCodes(const prefs::Preference* prefs) {
    // The empty span lets callers take size() and compare indices without testing the preferences
    // themselves. The span is a view and owns no strings.
    return prefs != nullptr ? prefs->GetTextLanguages() : std::span<const v3d_CUtilStr>{};
}
std::span<const v3d_CUtilStr> VoiceCodes(const prefs::Preference* prefs) {
    return prefs != nullptr ? prefs->GetAudioLanguages() : std::span<const v3d_CUtilStr>{};
}

}  // namespace

// The choosers are added before the switches, which puts them first among the window's rows.
// LinkNeighbours and RefreshTexts come last because they use the finished buttons and captions.
GameplayWindow::GameplayWindow() {
    AddChild(options::MakeSpacer(10.0f, 5.0f));
    prefs::Preference* prefs = options::FindPreferences();
    // With one language or none the row stays without widgets, its label is null and its operator
    // bool gives false. The other methods test that before they touch the row's widgets.
    if (TextCodes(prefs).size() > 1) BuildLanguageRow(m_text, "lang_prev", "lang_next", "lang_apply");
    if (VoiceCodes(prefs).size() > 1) BuildLanguageRow(m_voice, "audio_prev", "audio_next", "audio_apply");
    for (int i = 0; i < kSwitchCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        m_captions[at] = options::MakeLabel();
        m_switches[at] = options::MakeButton(this, kSwitchRows[i].command);
        m_switches[at]->SetAlign(gui::Align::kCentreX);
        AddChild(options::MakeRow({m_captions[at].Get(), m_switches[at].Get()}));
    }
    LinkNeighbours();
    RefreshTexts();
}

GameplayWindow::~GameplayWindow() = default;

// Creates the four widgets and puts them side by side in one row. The command strings must match
// entries of the table in OnCommand, since this window is the target that receives them.
void GameplayWindow::BuildLanguageRow(LanguageRow& row, const char* prev, const char* next, const char* apply) {
    row.label = options::MakeLabel();
    row.previous = options::MakeArrow(this, 7, prev);
    row.next = options::MakeArrow(this, 8, next);
    row.apply = options::MakeButton(this, apply);
    AddChild(options::MakeRow({row.label.Get(), row.previous.Get(), row.next.Get(), row.apply.Get()}));
}

// Sets the downward path for focus: the text arrows, their apply button, the voice arrows, their
// apply button, then the switches in order. A chooser that was not built drops out of that chain,
// so each link depends on which rows exist.
void GameplayWindow::LinkNeighbours() {
    gui::LabelButton* subtitle = m_switches[0].Get();
    subtitle->SetNeighbour(gui::kUpward, this, true);
    if (m_text) {
        m_text.previous->SetNeighbour(gui::kUpward, this, true);
        m_text.previous->SetNeighbour(gui::kRightward, m_text.next.Get(), true);
        m_text.previous->SetNeighbour(gui::kDownward, m_text.apply.Get(), true);
        m_text.next->SetNeighbour(gui::kDownward, m_text.apply.Get(), false);
        // With no voice row, the way down from the text apply button leads straight to the first
        // switch.
        gui::Widget* below = m_voice ? static_cast<gui::Widget*>(m_voice.previous.Get()) : subtitle;
        m_text.apply->SetNeighbour(gui::kDownward, below, true);
    }
    if (m_voice) {
        m_voice.previous->SetNeighbour(gui::kRightward, m_voice.next.Get(), true);
        m_voice.previous->SetNeighbour(gui::kDownward, m_voice.apply.Get(), true);
        m_voice.next->SetNeighbour(gui::kDownward, m_voice.apply.Get(), false);
        // Upward from the voice arrows leads to the text apply button when there is a text row,
        // and otherwise to the window itself.
        if (m_text) {
            m_voice.next->SetNeighbour(gui::kUpward, m_text.apply.Get(), false);
        } else {
            m_voice.next->SetNeighbour(gui::kUpward, this, true);
        }
        m_voice.apply->SetNeighbour(gui::kDownward, subtitle, true);
    }
    // Stops one short of the end, because each pass links row i to row i + 1. With six switches
    // the last pass links 4 to 5.
    for (int i = 0; i + 1 < kSwitchCount; ++i)
        m_switches[static_cast<std::size_t>(i)]->SetNeighbour(gui::kDownward,
                                                              m_switches[static_cast<std::size_t>(i + 1)].Get(), true);
}

// Takes the snapshot for Revert: the switch values and both language indices. It also resets each
// chooser to the language in force, dropping a choice that was stepped to but not applied. Without
// preferences both indices become 0. The window is left laid out and hidden.
void GameplayWindow::LoadSettings() {
    for (int i = 0; i < kSwitchCount; ++i) m_revertSwitches[static_cast<std::size_t>(i)] = Setting(i);
    prefs::Preference* prefs = options::FindPreferences();
    m_text.chosen = m_text.revert = prefs != nullptr ? prefs->GetTextLanguageIndex() : 0;
    m_voice.chosen = m_voice.revert = prefs != nullptr ? prefs->GetAudioLanguageIndex() : 0;
    gui::BoxSizer::Arrange(kVertical, this);
    SetVisible(false);
}

// Stores the chosen language in the preferences, then has the current front end change to it, if
// there is one. The options are marked as changed even when the index turns out to be out of
// range.
void GameplayWindow::ApplyText() {
    base::Globals().optionsChanged = true;
    prefs::Preference* prefs = options::FindPreferences();
    const auto languages = TextCodes(prefs);
    // This also covers missing preferences: the list is then empty, so every index fails the test
    // and prefs is not dereferenced below.
    if (m_text.chosen < 0 || m_text.chosen >= static_cast<int>(languages.size())) return;
    // Held as a separate string object, so both calls below use the same code without going back
    // to the list.
    const v3d_CUtilStr code = languages[static_cast<std::size_t>(m_text.chosen)];
    prefs->SetTextCode(code);
    if (FrontEnd* frontEnd = FrontEnd::Current()) frontEnd->ChangeLanguage(code.View());
}

// Works like ApplyText for the voice language, but hands the code to the voice language selection
// and needs no front end.
void GameplayWindow::ApplyVoice() {
    base::Globals().optionsChanged = true;
    prefs::Preference* prefs = options::FindPreferences();
    const auto languages = VoiceCodes(prefs);
    if (m_voice.chosen < 0 || m_voice.chosen >= static_cast<int>(languages.size())) return;
    const v3d_CUtilStr code = languages[static_cast<std::size_t>(m_voice.chosen)];
    prefs->SetAudioCode(code);
    prefs::VoiceLanguages().SelectVoiceLanguage(code.View());
}

// Tries the switch commands first, then the chooser commands, and passes anything else to the base
// window. The value argument matters to the base class alone.
bool GameplayWindow::OnCommand(std::string_view command, int value) {
    for (int i = 0; i < kSwitchCount; ++i) {
        if (command == kSwitchRows[i].command) {
            // Flipping the setting is enough, as Paint picks the matching on or off text from it.
            Setting(i) = !Setting(i);
            base::Globals().optionsChanged = true;
            return true;
        }
    }
    prefs::Preference* prefs = options::FindPreferences();
    const int texts = static_cast<int>(TextCodes(prefs).size());
    const int voices = static_cast<int>(VoiceCodes(prefs).size());
    // The lambdas capture nothing, so they fit a plain function pointer; the window and the two
    // language counts reach them as arguments.
    const struct {
        std::string_view command;
        void (*run)(GameplayWindow&, int texts, int voices);
    } kRows[] = {
        {"lang_prev",
         [](GameplayWindow& w, int, int) {
             if (w.m_text.chosen > 0) --w.m_text.chosen;
         }},
        {"lang_next",
         [](GameplayWindow& w, int t, int) {
             // Stops at the last language instead of wrapping. With three languages, 1 becomes 2,
             // and 2 stays because 2 < 2 is false. With an empty list the bound is -1 and index 0
             // stays too.
             if (w.m_text.chosen < t - 1) ++w.m_text.chosen;
         }},
        {"lang_apply", [](GameplayWindow& w, int, int) { w.ApplyText(); }},
        {"audio_prev",
         [](GameplayWindow& w, int, int) {
             if (w.m_voice.chosen > 0) --w.m_voice.chosen;
         }},
        {"audio_next",
         [](GameplayWindow& w, int, int v) {
             if (w.m_voice.chosen < v - 1) ++w.m_voice.chosen;
         }},
        {"audio_apply", [](GameplayWindow& w, int, int) { w.ApplyVoice(); }},
    };
    for (const auto& row : kRows) {
        if (command == row.command) {
            row.run(*this, texts, voices);
            return true;
        }
    }
    return Window::OnCommand(command, value);
}

// Puts back what LoadSettings recorded. Switches are written directly, while languages go through
// the apply commands so that the texts or voices follow. Without preferences the switches are
// still restored.
void GameplayWindow::Revert() {
    for (int i = 0; i < kSwitchCount; ++i) Setting(i) = m_revertSwitches[static_cast<std::size_t>(i)];
    prefs::Preference* prefs = options::FindPreferences();
    // Also when the choice was stepped back after applying: the applied language is what counts.
    if (prefs == nullptr) return;
    // Example: language 0 was loaded, 1 was applied, then the arrow went back to 0. The choice
    // equals the recorded index, but the preferences still report 1, so language 0 is applied
    // again.
    if (m_text.chosen != m_text.revert || prefs->GetTextLanguageIndex() != m_text.revert) {
        m_text.chosen = m_text.revert;
        OnCommand("lang_apply", 0);
    }
    if (m_voice.chosen != m_voice.revert || prefs->GetAudioLanguageIndex() != m_voice.revert) {
        m_voice.chosen = m_voice.revert;
        OnCommand("audio_apply", 0);
    }
}

// Fills the label and dims what would have no effect. With three languages and the last one
// chosen, the next arrow is dimmed since 2 < 2 is false; the apply button is dimmed when the
// choice is already the applied language.
void GameplayWindow::PaintLanguageRow(LanguageRow& row, int caption, int count, int applied, std::string_view code) {
    // Joined again only when the choice changed.
    if (row.shown != row.chosen || row.label->GetText().empty()) {
        const std::string* name = gui::TextDatabase::GetLanguageName(code);
        // A code without a known name leaves the part after ": " empty, so the caption still
        // appears.
        row.label->SetText(Joined(options::Text(caption), name != nullptr ? *name : std::string(), ": ", ""));
        row.shown = row.chosen;
    }
    row.apply->SetAlpha(row.chosen == applied ? options::kDimmed : 1.0f);
    row.next->SetAlpha(row.chosen < count - 1 ? 1.0f : options::kDimmed);
    row.previous->SetAlpha(row.chosen > 0 ? 1.0f : options::kDimmed);
}

// The order matters: texts are set first, then the label widths are evened out from them, then the
// column is arranged, and the children are painted last with their final places.
void GameplayWindow::Paint(float frameTime) {
    prefs::Preference* prefs = options::FindPreferences();
    const auto texts = TextCodes(prefs);
    const auto voices = VoiceCodes(prefs);
    const auto codeOf = [](std::span<const v3d_CUtilStr> list, int index) {
        // An index outside the list gives an empty code instead of reading past the end.
        return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)].View()
                                                                   : std::string_view{};
    };
    if (m_text && prefs != nullptr)
        PaintLanguageRow(m_text, kTextLanguageCaption, static_cast<int>(texts.size()), prefs->GetTextLanguageIndex(),
                         codeOf(texts, m_text.chosen));
    if (m_voice && prefs != nullptr)
        PaintLanguageRow(m_voice, kVoiceLanguageCaption, static_cast<int>(voices.size()),
                         prefs->GetAudioLanguageIndex(), codeOf(voices, m_voice.chosen));
    // Sized for both choosers plus the switches, eight in all. The count marks how many slots are
    // filled, so the null ones at the end are not passed on.
    std::array<gui::Widget*, kSwitchCount + 2> labels{};
    std::size_t count = 0;
    if (m_text) labels[count++] = m_text.label.Get();
    if (m_voice) labels[count++] = m_voice.label.Get();
    for (const auto& caption : m_captions) labels[count++] = caption.Get();
    options::EqualizeMinSize(std::span(labels.data(), count), kCaptionPad, 0.0f);
    for (int i = 0; i < kSwitchCount; ++i) {
        const SwitchRow& row = kSwitchRows[i];
        m_switches[static_cast<std::size_t>(i)]->SetText(options::Text(Setting(i) ? row.onText : row.offText));
    }
    gui::BoxSizer::Arrange(kVertical, this);
    PaintChildren(frameTime);
}

void GameplayWindow::RefreshTexts() {
    // No valid choice is -1, so the next Paint joins both chooser labels again with the current
    // texts.
    m_text.shown = m_voice.shown = -1;
    if (m_text) m_text.apply->SetText(GuiText(options::kApplyText));
    if (m_voice) m_voice.apply->SetText(GuiText(options::kApplyText));
    for (int i = 0; i < kSwitchCount; ++i) {
        const std::string caption = GuiText(kCaptions[i]);
        m_captions[static_cast<std::size_t>(i)]->SetText(
            kCaptionSuffix[i] != 0 ? Joined(caption, GuiText(kCaptionSuffix[i]), " (", ")") : caption);
    }
    Window::RefreshTexts();
}

// The handler moves the focus itself when it is on the topmost row, and still returns false, so
// the base window gets the same input afterwards.
bool GameplayWindow::OnInput(std::string_view command) {
    // A row that does not take its input hands it on to the window.
    static constexpr v3d_FrmNamedRow<GameplayWindow, bool, std::string_view> kRows[] = {
        {"frontend_vel_pos_y",
         [](GameplayWindow& self, std::string_view input) {
             // The topmost row is the text chooser, else the voice chooser, else the first switch.
             // FocusDefault picks its widget in the same order, so the two need to change
             // together.
             const bool top = self.m_text ? options::FocusIsOneOf({self.m_text.previous.Get(), self.m_text.next.Get()})
                              : self.m_voice
                                  ? options::FocusIsOneOf({self.m_voice.previous.Get(), self.m_voice.next.Get()})
                                  : options::FocusIsOneOf({self.m_switches[0].Get()});
             if (top) self.Navigate(input);
             return false;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, command) && handled) return true;
    return Window::OnInput(command);
}

bool GameplayWindow::FocusDefault() {
    if (m_text) return options::FocusAndWarp(m_text.previous.Get());
    if (m_voice) return options::FocusAndWarp(m_voice.previous.Get());
    return options::FocusAndWarp(m_switches[0].Get());
}

void GameplayWindow::Show(bool shown) {
    if (!shown) {
        // The switch texts come back with the next Paint, which sets them from the settings.
        for (const auto& button : m_switches) button->ClearText();
    }
    Window::Show(shown);
}

}  // namespace frontend
