/*
 * Scrolls one long label by moving a target point and letting the label glide after it. Tick does
 * both on each frame, while the arrow commands shift just the target, so a press eases in instead
 * of jumping. CreditsFromScript picks between looping and running once; OnInput and Tick read it
 * afresh, so it has to be set before the screen runs, and Close clears it again. Leaving is asked
 * for by posting kCloseTop or by calling the front end with "back"; Close itself just resets the
 * two flags and hides the screen.
 */
#include "game/frontend/credit_screen.h"

#include <algorithm>
#include <string>

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/screen_support.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"

namespace frontend {

namespace {

namespace Code = FrontEndRequestCode;

constexpr int kCreditsText = 18;
constexpr int kColumnAlign = gui::Align::kRight | gui::Align::kBottom;

/// The credits with every "<br>" as a line break.
std::string CreditsText() {
    std::string text(GuiText(kCreditsText));
    constexpr std::string_view kBreak = "<br>";
    // A break found at index 1 shrinks from four characters to one, so the search goes on at 2,
    // the first character not yet looked at.
    for (std::size_t at = text.find(kBreak); at != std::string::npos; at = text.find(kBreak, at + 1))
        text.replace(at, kBreak.size(), "\n");
    return text;
}

gui::GfxButton* MakeArrow(gui::Widget* target, int style, const char* command) {
    auto* arrow = new gui::GfxButton();
    arrow->SetStyle(style);
    arrow->SetAlign(kColumnAlign);
    arrow->command = command;
    arrow->target = target;
    return arrow;
}

}  // namespace

CreditScreen::CreditScreen(FrontEnd* frontEnd)
    : m_column(new gui::BoxSizer(gui::BoxSizer::kVertical)),
      m_back(new gui::LabelButton(gui::GetFontOfType(3), {10.0f, 10.0f}, {300.0f, 300.0f})),
      m_up(MakeArrow(this, 9, "up")),
      m_down(MakeArrow(this, 10, "down")),
      m_text(new gui::Label({320.0f, 0.0f}, gui::GetFontOfType(3), gui::Align::kCentreX)),
      m_frontEnd(frontEnd) {
    m_text->SetAlign(gui::Align::kCentreX | gui::Align::kTop);
    // 544 units centred on x 320 leave 48 free at each side of the 640-wide layout. The height
    // limit is far beyond one screen because the whole text is a single label.
    m_text->SetMaxSize({544.0f, 48000.0f});
    AddChild(m_text.Get());
    m_column->SetAlign(kColumnAlign);
    AddChild(m_column.Get());
    m_column->AddChild(m_up.Get());
    m_column->AddChild(m_down.Get());
    m_back->SetStyle(1);
    m_back->SetAlign(kColumnAlign);
    m_back->command = "back";
    m_back->target = this;
    m_column->AddChild(m_back.Get());
    // The links follow the order of the column, up, down, back, so a change to one needs the same
    // change to the other.
    m_up->SetNeighbour(gui::kDownward, m_down.Get(), true);
    m_back->SetNeighbour(gui::kUpward, m_down.Get(), true);
    SetNeighbour(gui::kAllDirections, m_back.Get(), false);
    RefreshTexts();
}

void CreditScreen::RefreshTexts() {
    m_back->SetText(GuiText(8));
    m_text->SetText(CreditsText());
}

bool CreditScreen::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<CreditScreen, bool> kRows[] = {
        {"back",
         [](CreditScreen& self) {
             if (FrontEnd* frontEnd = self.m_frontEnd.Get()) frontEnd->call("credits", nullptr, "back");
             return true;
         }},
        {"down",
         [](CreditScreen& self) {
             // 240 is half of the 480-unit height. A smaller y lifts the text, so "down" subtracts
             // to read on. If "up" overshoots the start, Tick pulls the target back to 480.
             self.m_target.y -= 240.0f;
             return true;
         }},
        {"up",
         [](CreditScreen& self) {
             self.m_target.y += 240.0f;
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return Screen::OnCommand(command, value);
}

bool CreditScreen::OnInput(std::string_view command) {
    // The credits at the story's end close on the in-game menu's input, those from the menu on cancel; a
    // row that does not take its input hands it on to the screen.
    static constexpr v3d_FrmNamedRow<CreditScreen, bool, bool> kRows[] = {
        {"frontend_goto_ingame_menu",
         [](CreditScreen&, bool ending) {
             if (!ending) return false;
             PostFrontEndRequest(Code::kCloseTop);
             return true;
         }},
        {"frontend_cancel",
         [](CreditScreen&, bool ending) {
             if (ending) return false;
             PostFrontEndRequest(Code::kCloseTop);
             return true;
         }},
    };
    const bool ending = base::Globals().frontEnd.CreditsFromScript;
    bool handled = false;
    // The call tells whether a row matched, and handled holds that row's answer. Both must be true
    // to stop here, so a matching row that declines still reaches the screen's own input.
    if (v3d_FrmRunNamed(kRows, *this, command, handled, ending) && handled) return true;
    return Screen::OnInput(gui::ClickAsPointer(command));
}

bool CreditScreen::Open() {
    m_target = {320.0f, 480.0f};
    base::Globals().frontEnd.CreditsRunning = true;
    // The label is put on the target at once; otherwise it would glide in from where the last
    // showing left it. At y 480 its top edge sits on the lower border, just out of sight.
    m_text->SetPos(m_target);
    m_text->Layout();
    m_text->SetAlign(gui::Align::kCentreX | gui::Align::kTop);
    gui::SetFocus(m_back.Get());
    m_back->WarpCursor();
    Show(true);
    return true;
}

// Clearing CreditsFromScript makes it last for one showing: the next opening loops with buttons
// unless the flag is set again.
void CreditScreen::Close() {
    base::Globals().frontEnd.CreditsFromScript = false;
    base::Globals().frontEnd.CreditsRunning = false;
    Show(false);
}

void CreditScreen::Tick(float frameTime) {
    base::GameGlobals& g = base::Globals();
    const bool ending = g.frontEnd.CreditsFromScript;
    if (!ending) {
        ShowPointer();
        LimitPointerTo(*m_column);
    }
    m_target.y = std::min(m_target.y, 480.0f);
    // Capped so that a long frame lands on the target instead of passing it.
    const float step = std::min(4.0f * frameTime, 1.0f);
    const gui::Vec2 pos = m_text->GetPos();
    // Each frame covers a share of the remaining distance, four times the frame time: at 0.05 s a
    // gap of 240 shrinks by 48.
    m_text->SetPos({pos.x - (pos.x - m_target.x) * step, pos.y - (pos.y - m_target.y) * step});
    m_target.y -= kScrollSpeed * frameTime;
    // The test uses the target, which the label trails by about 18 / 4 = 4.5 units in steady
    // scrolling. The extra 5 covers that lag: with a text 1000 high the target passes -1005 while
    // the label is near -1000.5, already above the screen.
    if (m_target.y < -(m_text->GetSize().y + 5.0f)) {
        if (ending) PostFrontEndRequest(Code::kCloseTop);
        // Going back to the start also keeps the close request from being posted again on the next
        // frame.
        m_target.y = 480.0f;
        m_text->SetPos(m_target);
    }
    const float aspectWidth = gui::DisplayAspect() * 480.0f;
    // Takes 91.5% of the right edge of a display centred on the 640-wide layout. At 16:9 the width
    // is 853.3, the right edge 746.7 and x about 683; at 4:3 it is 640 * 0.915 = 585.6.
    m_column->SetPos({((aspectWidth - 640.0f) * 0.5f + 640.0f) * 0.915f, 444.0f});
    gui::BoxSizer::Arrange(gui::BoxSizer::kVertical, m_column.Get());
    m_column->SetVisible(!ending);
    if (!ending) return;
    if (FrontEnd* frontEnd = m_frontEnd.Get()) {
        // Repeated on each frame of the ending, so the state machine is sent back to "off" even if
        // something switched it on in between.
        const v3d_CFrmActorHold machine(Actor_FindByPath(base::GameActorPath::kFrontEndFsm, frontEnd->GetScope()));
        if (machine) machine->callStr(frontEnd->GetName(), frontEnd, "set_state", v3d_CUtilStr("off"));
    }
    g.pause.PlayerPause = false;
    gui::GuiRenderState& gs = gui::GuiState();
    gs.refWidth = 640.0f;
    gs.refHeight = 480.0f;
    // The priority is shared by all GUI drawing, so it is raised for the black rectangle alone and
    // then put back.
    const int priority = gs.drawPriority;
    gs.drawPriority = 39000;
    gui::GUIRender_DrawClippedRect(nullptr, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFF000000u);
    gs.drawPriority = priority;
}

}  // namespace frontend
