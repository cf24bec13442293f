/*
 * Shows one text at a time near the bottom of the screen and takes it away when its time is up.
 * The newest Subtitle records itself as the current one on construction, and InitActor makes its
 * label and sets the port. Texts pass through Show, which restarts the timer and returns a new
 * number; Action then paints the label and counts down. Callers keep that number so that they can
 * later hide their own text without removing a newer one.
 */
#include "game/gui/subtitle.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/singletons.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"

namespace gui {

namespace {

// A display time up to this value means no time limit: after Show with 0 the text expires at the
// first paint but is not reset.
constexpr float kKeptAtMost = 0.01f;
constexpr int kDrawPriority = 39000;
constexpr int kRestPriority = 39002;

/// Borrowed: the subtitle clears it when it goes.
struct RecordedSubtitle {
    Subtitle* current = nullptr;
};

Subtitle*& Recorded() {
    return base::GameValue<RecordedSubtitle>().current;
}

/// 0xRRGGBBAA as the label's ARGB.
std::uint32_t ToArgb(std::uint32_t rgba) {
    // For example, 0x11223344 becomes 0x44112233.
    return (rgba >> 8) | (rgba << 24);
}

}  // namespace

Subtitle::Subtitle() {
    Recorded() = this;
}

Subtitle::~Subtitle() {
    base::GamePort<base::SubtitlePort>::Clear(this);
    // A subtitle made later may have taken the record, and it must stay.
    if (Recorded() == this) Recorded() = nullptr;
}

Subtitle* Subtitle::Current() noexcept {
    return Recorded();
}

void Subtitle::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    v3d_CUtilStr info;
    cfg.ExtractFloat(m_maxWidth, info, "max_width", true, 544.0f);
    cfg.Finish();
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
    m_displayTime = 20.0f;
    m_label = new gui::Label({320.0f, 470.0f}, m_follow.GetFont(), gui::Align::kCentreX | gui::Align::kCentreY);
    m_label->SetMaxSize({m_maxWidth, 300.0f});
    m_label->SetAlign(gui::Align::kCentreX | gui::Align::kBottom);
    m_label->SetVisible(false);
    if (Recorded() == this) base::GamePort<base::SubtitlePort>::Set(this);
}

void Subtitle::DoneActor() {
    base::GamePort<base::SubtitlePort>::Clear(this);
    v3d_CFrmActor::DoneActor();
}

void Subtitle::Action(float frameTime) {
    if (!m_label || !m_label->IsVisible()) return;
    m_follow.Update(*m_label);
    GuiState().drawPriority = kDrawPriority;
    m_label->Paint(frameTime);
    GuiState().drawPriority = kRestPriority;
    // Time runs only while the label is visible, and painting comes first, so even a very short
    // text is drawn once.
    if (m_shown && !m_expired) {
        m_remaining -= frameTime;
        if (!(m_remaining > 0)) m_expired = true;
    }
    // The status text stays until it is taken away.
    if (m_expired && m_displayTime > kKeptAtMost && m_showNumber != m_statusNumber) Reset();
}

void Subtitle::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<Subtitle> kRows[] = {
        {"reset", [](Subtitle& self, v3d_FrmCaller) { self.Reset(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

int Subtitle::Show(std::string text, float displayTime) {
    // A negative time keeps the last one set, which carries over from earlier texts.
    if (displayTime >= 0) m_displayTime = displayTime;
    m_remaining = m_displayTime;
    m_shown = true;
    m_expired = false;
    if (m_label) {
        m_label->SetText(text);
        m_label->SetVisible(true);
    }
    return ++m_showNumber;
}

void Subtitle::HideIfCurrent(int number) {
    // If a caller holds 5 and another text has become 6, hiding 5 does nothing. A negative number
    // hides whatever is showing.
    if (number == m_showNumber || number < 0) Reset();
}

void Subtitle::Reset() {
    if (!m_label) return;
    m_label->SetVisible(false);
    m_label->ClearText();
}

int Subtitle::ShowSubtitle(const v3d_CUtilStr& text, float time, std::uint32_t color) {
    if (m_label && color != 0) m_label->SetColor(ToArgb(color));
    return Show(std::string(text.View()), time);
}

int Subtitle::GetShownSubtitle() {
    return m_label && m_label->IsVisible() ? m_showNumber : 0;
}

void Subtitle::HideSubtitle() {
    Reset();
}

void Subtitle::ShowStatus(const v3d_CUtilStr& text) {
    if (text.IsEmpty()) {
        if (m_statusNumber != 0) HideIfCurrent(m_statusNumber);
        m_statusNumber = 0;
        return;
    }
    // Matching numbers exempt the status from the timer; any later Show replaces it for good.
    m_statusNumber = Show(std::string(text.View()), -1.0f);
}

int Subtitle_Show(Subtitle* subtitle, std::string text, float displayTime) {
    return subtitle != nullptr ? subtitle->Show(std::move(text), displayTime) : 0;
}

void Subtitle_HideIfCurrent(Subtitle* subtitle, int number) {
    if (subtitle != nullptr) subtitle->HideIfCurrent(number);
}

}  // namespace gui
