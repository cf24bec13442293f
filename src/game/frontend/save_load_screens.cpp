/*
 * Builds the save list that loading and saving share and routes the commands of its buttons and
 * rows. A command is looked up in the table of the most derived screen first, then in the shared
 * one, then in the gui base class. Scrolling only moves the view's target scroll, which Tick reads
 * back to dim the arrows. A load is carried by the global selectedSave: Load sets it, and LoadNow
 * or a refused question puts it back to -1, which lets the next choice through.
 */
#include "game/frontend/save_load_screens.h"

#include <algorithm>
#include <cmath>

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/message_screen.h"
#include "game/frontend/screen_support.h"
#include "game/gui/font_mgr.h"
#include "game/world/save_game_manager.h"

namespace frontend {

namespace {

namespace Code = FrontEndRequestCode;

constexpr int kRowAlign = gui::Align::kRight | gui::Align::kCentreY;

// Runs from the constructor's initialiser list, before the view and the front-end link exist, so
// it may store the target but must not call into it.
gui::GfxButton* MakeArrow(gui::Widget* target, int style, const char* command) {
    auto* arrow = new gui::GfxButton();
    arrow->SetStyle(style);
    arrow->SetAlign(kRowAlign);
    arrow->command = command;
    arrow->target = target;
    return arrow;
}

/// The message of a question: the first text, a blank, the second, at most 255 bytes.
std::string JoinTexts(std::string_view first, std::string_view second) {
    // The cut counts bytes: texts of 200 and 100 bytes make 301 with the blank, and the last 46
    // are dropped.
    std::string text;
    text.append(first).append(" ").append(second);
    if (text.size() > 255) text.resize(255);
    return text;
}

}  // namespace

SaveListScreen::SaveListScreen(FrontEnd* frontEnd, FileView::Mode mode)
    : m_frame(new gui::Frame()),
      m_column(new gui::BoxSizer(gui::BoxSizer::kVertical)),
      m_mainBox(new gui::BoxSizer(gui::BoxSizer::kHorizontal)),
      m_back(new gui::LabelButton(gui::GetFontOfType(3), {10.0f, 10.0f}, {300.0f, 300.0f})),
      m_up(MakeArrow(this, 9, "up")),
      m_down(MakeArrow(this, 10, "down")),
      m_view(new FileView(mode, this)),
      m_frontEnd(frontEnd) {
    SetDrawPriority(39006);
    SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
    AddChild(m_frame.Get());
    AddChild(m_mainBox.Get());
    // The view joins the row before the column of buttons; the leftward links below, from the
    // buttons to the view, rely on this order.
    m_mainBox->AddChild(m_view.Get());
    m_column->SetAlign(gui::Align::kRight | gui::Align::kBottom);
    m_mainBox->AddChild(m_column.Get());
    m_column->AddChild(m_up.Get());
    m_column->AddChild(m_down.Get());
    m_back->SetStyle(1);
    m_back->SetAlign(kRowAlign);
    m_back->command = "back";
    m_back->target = this;
    m_column->AddChild(m_back.Get());
    // The load and save screens focus the back button in Show and then move leftward, so this link
    // is what takes them into the list.
    m_back->SetNeighbour(gui::kLeftward, m_view.Get(), true);
    m_up->SetNeighbour(gui::kLeftward, m_view.Get(), false);
    m_up->SetNeighbour(gui::kUpward, m_view.Get(), false);
    m_up->SetNeighbour(gui::kDownward, m_down.Get(), true);
    m_down->SetNeighbour(gui::kLeftward, m_view.Get(), false);
    m_back->SetNeighbour(gui::kUpward, m_down.Get(), true);
    SetNeighbour(gui::kAllDirections, m_back.Get(), false);
    // A virtual call made in a constructor reaches this class's version, so an override in a
    // derived screen would not run here.
    RefreshTexts();
}

void SaveListScreen::RefreshTexts() {
    m_back->SetText(GuiText(8));
    Screen::RefreshTexts();
}

bool SaveListScreen::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<SaveListScreen, bool> kRows[] = {
        {"back",
         [](SaveListScreen& self) {
             if (FrontEnd* frontEnd = self.m_frontEnd.Get()) frontEnd->call("savelist", nullptr, "back");
             return true;
         }},
        {"up",
         [](SaveListScreen& self) {
             // Scroll is counted in rows: one press moves the target by one and stops at 0.
             FileView& view = *self.m_view;
             view.SetTargetScroll(std::max(view.GetTargetScroll() - 1.0f, 0.0f));
             return true;
         }},
        {"down",
         [](SaveListScreen& self) {
             // The furthest target is the count less the rows in view, or 0 when all saves fit. If
             // 4 rows were in view, 10 saves would give a limit of 6, and a target of 5.5 would go
             // to 6, not 6.5.
             FileView& view = *self.m_view;
             const float limit = std::max(static_cast<float>(view.GetCount()) - FileView::kRowsInView, 0.0f);
             view.SetTargetScroll(std::max(std::min(view.GetTargetScroll() + 1.0f, limit), 0.0f));
             return true;
         }},
    };
    // The call tells whether a row of that name exists, while handled takes the row's own answer.
    // Only a name without a row goes on to the base class.
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return Screen::OnCommand(command, value);
}

bool SaveListScreen::OnInput(std::string_view command) {
    static constexpr v3d_FrmNamedRow<SaveListScreen, bool, std::string_view> kRows[] = {
        {"frontend_cancel",
         [](SaveListScreen& self, std::string_view input) {
             // The view answers first while the replace question is open.
             if (self.m_view->IsConfirmShown()) return self.m_view->OnInput(input);
             PostFrontEndRequest(Code::kCloseTop);
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, command)) return handled;
    // The table is matched against the raw command; only input that goes on to Screen passes
    // through ClickAsPointer.
    return Screen::OnInput(gui::ClickAsPointer(command));
}

void SaveListScreen::PrepareView() {
    const FrontEnd* frontEnd = m_frontEnd.Get();
    // The cast gives null for a missing actor and for one of another class alike, so Bind gets
    // either a usable manager or null.
    m_view->Bind(frontEnd != nullptr ? dynamic_cast<world::SaveGameManager*>(Actor_FindByPath(
                                           base::GameActorPath::kSaveGameManager, frontEnd->GetScope()))
                                     : nullptr);
    // The box must be arranged before its size is read, since the screen and the frame both copy
    // it.
    gui::BoxSizer::Arrange(gui::BoxSizer::kHorizontal, m_mainBox.Get());
    SetSize(m_mainBox->GetSize());
    m_frame->SetSize(m_mainBox->GetSize());
    SetPos({320.0f, 240.0f});
}

void SaveListScreen::Show(bool shown) {
    // Runs for hiding as well as showing, so the view is bound and laid out again on either call.
    PrepareView();
    Screen::Show(shown);
    m_frame->SetStyle(!shown ? 14 : base::Globals().menuLevel ? 3 : 1);
}

void SaveListScreen::Tick(float /*frameTime*/) {
    ShowPointer();
    LimitPointerTo(*this);
    // The target decides here, not the position being drawn, and the cast drops the fraction: 2.7
    // counts as row 2. Only the alpha changes; the limits in OnCommand are what stop the scroll.
    const int top = static_cast<int>(m_view->GetTargetScroll());
    m_up->SetAlpha(top != 0 ? 1.0f : 0.3f);
    m_down->SetAlpha(m_view->GetCount() == top + FileView::kRowsInView ? 0.3f : 1.0f);
}

// ---- Load -----------------------------------------------------------------------------------------

LoadScreen::LoadScreen(FrontEnd* frontEnd) : SaveListScreen(frontEnd, FileView::Mode::Load) {}

void LoadScreen::Show(bool shown) {
    // Has to come first: it binds the view, so the count tested below belongs to the saves as they
    // are now.
    SaveListScreen::Show(shown);
    if (!shown) return;
    gui::SetFocus(m_back.Get());
    m_back->WarpCursor();
    // The back button already has the focus, so an empty list still leaves something to press.
    if (m_view->GetCount() > 0) m_back->MoveFocus(gui::kLeftward);
}

// The value is the index of the save. "load" may ask first, while "load_ok" starts the load at
// once and is what ConfirmLoad sends after a yes.
bool LoadScreen::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<LoadScreen, bool, int> kRows[] = {
        {"load",
         [](LoadScreen& self, int index) {
             self.Load(index);
             return true;
         }},
        {"load_ok",
         [](LoadScreen& self, int index) {
             self.LoadNow(index);
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, value)) return handled;
    return SaveListScreen::OnCommand(command, value);
}

void LoadScreen::Load(int index) {
    base::GameGlobals& g = base::Globals();
    // Any value but -1 means a choice is already under way. After row 2 was chosen, a press on row
    // 3 is dropped until the first one is settled.
    if (g.selectedSave != -1) return;
    g.selectedSave = index;
    // The request carries no index; the choice stays in selectedSave until the load takes it.
    if (g.menuLevel) return PostFrontEndRequest(Code::kLoadSelected);
    // The callback is a static function that gets nothing but the answer, so the index has to wait
    // in selectedSave while the question is open.
    MessageScreen::Setup(JoinTexts(GuiText(178), GuiText(172)), GuiText(21), {}, GuiText(12), &LoadScreen::ConfirmLoad);
    PostFrontEndRequest(Code::kOpenMessage);
}

// Being static, it finds the load screen again through the current front end. Answer 1 loads; any
// other answer drops the choice.
void LoadScreen::ConfirmLoad(int answer) {
    FrontEnd* frontEnd = FrontEnd::Current();
    if (frontEnd != nullptr) frontEnd->CloseScreen(ScreenId::kMessage);
    if (answer == 1) {
        gui::Screen* load = frontEnd != nullptr ? frontEnd->GetScreen(ScreenId::kLoad) : nullptr;
        // The index is passed by value, so it stays good when LoadNow resets the global.
        if (load != nullptr) load->OnCommand("load_ok", base::Globals().selectedSave);
    } else {
        base::Globals().selectedSave = -1;
    }
    PostFrontEndRequest(Code::kCloseAll);
}

void LoadScreen::LoadNow(int index) {
    if (!m_view->LoadEntry(index)) {
        // A load from the main menu starts on a black screen, so when it cannot start the fader
        // has to be opened here or the picture would stay dark.
        base::Globals().ScreenFader.level = 0.0f;
        PostFrontEndRequest(Code::kCloseAll);
    }
    // Needed after success and failure alike, because Load turns down every choice while this is
    // not -1.
    base::Globals().selectedSave = -1;
}

// ---- Save -----------------------------------------------------------------------------------------

SaveScreen::SaveScreen(FrontEnd* frontEnd) : SaveListScreen(frontEnd, FileView::Mode::Save) {}

void SaveScreen::Show(bool shown) {
    SaveListScreen::Show(shown);
    if (!shown) return;
    gui::SetFocus(m_back.Get());
    // Moves into the view without testing the count, unlike the load screen, and leaves the
    // pointer where it is.
    m_back->MoveFocus(gui::kLeftward);
}

bool SaveScreen::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<SaveScreen, bool, int> kRows[] = {
        {"save",
         [](SaveScreen& self, int index) {
             // The replace question belongs to the view, so none is asked at this point.
             self.m_view->SaveEntry(index);
             PostFrontEndRequest(Code::kCloseAll);
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, value)) return handled;
    return SaveListScreen::OnCommand(command, value);
}

}  // namespace frontend
