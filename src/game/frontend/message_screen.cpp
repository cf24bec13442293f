/*
 * Builds one box from a sizer holding a text and a row of three buttons, and refills it at each
 * opening from a record shared by the whole front end. Setup only writes that record, so it needs
 * no MessageScreen object; Open copies the texts into the widgets, hides the buttons without a
 * label and sizes the frame to fit. A button press comes back through OnCommand, which asks for
 * the closing and calls the stored answer. Setup therefore has to run before Open, and again after
 * Close, which wipes the texts.
 */
#include "game/frontend/message_screen.h"

#include "frm/actor/cmd_table.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/screen_support.h"
#include "game/gui/font_mgr.h"
#include "game/world/save_game_manager.h"

namespace frontend {

namespace {

constexpr gui::Vec2 kStartSize{500.0f, 400.0f};
constexpr gui::Vec2 kMessageMaxSize{320.0f, 250.0f};

/// The save-game manager's reports, shown as a message with one button.
class MessageScreenService final : public world::MessageScreenPort {
public:
    // The heading becomes the message text and the single label goes to the middle slot, so a
    // press reports button 2. The lambda drops that number, and a null onClose leaves the press
    // with nothing to do beyond closing the box.
    void Prepare(const v3d_CUtilStr& heading, const v3d_CUtilStr& middleButton, int /*result*/,
                 void (*onClose)()) override {
        MessageScreen::Setup(heading.View(), {}, middleButton.View(), {}, [onClose](int) {
            if (onClose != nullptr) onClose();
        });
    }
};

MessageScreenService& Service() {
    static MessageScreenService service;  // process-wide: stateless, only its address is published
    return service;
}

}  // namespace

// The frame and m_box sit directly under the screen, the message and m_row inside m_box, and the
// buttons inside m_row. kStartSize holds only until the first Open measures the real contents.
MessageScreen::MessageScreen()
    : m_frame(new gui::Frame()),
      m_box(new gui::BoxSizer(gui::BoxSizer::kVertical)),
      m_message(new gui::Label({0.0f, 0.0f}, gui::GetFontOfType(1), gui::Align::kLeft)),
      m_row(new gui::BoxSizer(gui::BoxSizer::kHorizontal)) {
    SetDrawPriority(39006);
    SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
    SetPos({320.0f, 240.0f});
    SetSize(kStartSize);
    m_frame->SetPos({0.0f, 0.0f});
    m_frame->SetSize(kStartSize);
    m_frame->SetEnabled(false);
    AddChild(m_frame.Get());
    m_box->SetPos({10.0f, 10.0f});
    AddChild(m_box.Get());
    m_message->SetAlign(gui::Align::kCentreX);
    m_message->SetEnabled(false);
    m_message->SetMaxSize(kMessageMaxSize);
    m_box->AddChild(m_message.Get());
    m_row->SetAlign(gui::Align::kCentreX);
    m_box->AddChild(m_row.Get());
    for (int i = 0; i < 3; ++i) {
        auto* button = new gui::LabelButton(gui::GetFontOfType(1), {10.0f, 10.0f}, {300.0f, 300.0f});
        m_buttons[i] = button;
        button->command = "button";
        // Counted from 1, as GetButton and the answer expect: index 0 sends 1, index 2 sends 3.
        button->commandValue = i + 1;
        button->target = this;
        m_row->AddChild(button);
    }
    SetStyle(1);
}

void MessageScreen::Setup(std::string_view message, std::string_view label1, std::string_view label2,
                          std::string_view label3, Answer answer) {
    FrontEndValues::Message& m = FrontEndShared().message;
    for (std::string& label : m.labels) label.clear();
    m.answer = std::move(answer);
    m.labels[0] = label1;
    m.labels[1] = label2;
    m.labels[2] = label3;
    m.text = message;
}

bool MessageScreen::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<MessageScreen, bool, int> kRows[] = {
        {"button",
         [](MessageScreen&, int button) {
             // Posted before the answer runs, so a request made by the answer is posted after this
             // one.
             PostFrontEndRequest(FrontEndRequestCode::kCloseTop);
             // Copied: the answer may set the box up again.
             const Answer answer = FrontEndShared().message.answer;
             if (answer) answer(button);
             return true;
         }},
    };
    bool handled = false;
    // A true result means a row matched the name; other commands go on to the base screen.
    if (v3d_FrmRunNamed(kRows, *this, command, handled, value)) return handled;
    return Screen::OnCommand(command, value);
}

bool MessageScreen::OnInput(std::string_view command) {
    return Screen::OnInput(gui::ClickAsPointer(command));
}

gui::LabelButton* MessageScreen::FirstVisibleButton() noexcept {
    for (const auto& button : m_buttons) {
        if (button->IsVisible()) return button.Get();
    }
    return nullptr;
}

// Takes the focus only when showing, for the leftmost button in use. With no button visible the
// focus stays where it was.
void MessageScreen::Show(bool shown) {
    if (shown) {
        if (gui::LabelButton* first = FirstVisibleButton()) {
            gui::SetFocus(first);
            first->WarpCursor();
        }
    }
    Screen::Show(shown);
}

void MessageScreen::Tick(float /*frameTime*/) {
    base::Fader& fader = base::Globals().ScreenFader;
    if (fader.level > 0.0f) fader.level = 0.0f;
    ShowPointer();
    LimitPointerTo(*this);
}

bool MessageScreen::Open() {
    // Runs before the labels are read, so it sees the button visibility of the time before; that
    // is why the focus is set once more at the end.
    Show(true);
    const FrontEndValues::Message& m = FrontEndShared().message;
    m_message->SetMaxSize(kMessageMaxSize);
    m_message->SetText(m.text);
    // Close leaves the links in place, so without this a button could still lead to one that is
    // hidden in this opening.
    for (const auto& button : m_buttons) {
        for (int d = 0; d < 4; ++d) button->SetNeighbour(d, nullptr, false);
    }
    gui::LabelButton* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
        gui::LabelButton& button = *m_buttons[i];
        const bool set = !m.labels[static_cast<std::size_t>(i)].empty();
        if (set) {
            button.SetText(m.labels[static_cast<std::size_t>(i)]);
            // Links to the last button with a label, not simply to index i - 1. With labels 1 and
            // 3 set, button 3 gets button 1 as its left neighbour and the hidden button 2 is
            // skipped.
            if (previous != nullptr) button.SetNeighbour(gui::kLeftward, previous, true);
            previous = &button;
        }
        button.SetVisible(set);
    }
    gui::BoxSizer::Arrange(gui::BoxSizer::kVertical, m_box.Get());
    // m_box starts at (10, 10), so adding 20 leaves the same margin on the far sides: a 300 by 120
    // box gives a 320 by 140 screen. Arrange must come first, since it works out the box size from
    // the new texts.
    const gui::Vec2 size = m_box->GetSize() + gui::Vec2{20.0f, 20.0f};
    SetSize(size);
    m_frame->SetSize(size);
    SetPos({320.0f, 240.0f});
    if (gui::LabelButton* first = FirstVisibleButton()) {
        SetNeighbour(gui::kAllDirections, first, false);
        gui::SetFocus(first);
        first->WarpCursor();
    }
    return true;
}

// Empties both copies of the texts, the shared record and the widgets. Button visibility and
// neighbour links stay until the next Open sets them.
void MessageScreen::Close() {
    FrontEndValues::Message& m = FrontEndShared().message;
    m.text.clear();
    for (std::string& label : m.labels) label.clear();
    m_message->SetText({});
    for (const auto& button : m_buttons) button->SetText({});
    Show(false);
}

void MessageScreen_Connect() {
    base::GamePort<world::MessageScreenPort>::Set(&Service());
}

// Clear is given the same address that Set published.
void MessageScreen_Disconnect() {
    base::GamePort<world::MessageScreenPort>::Clear(&Service());
}

}  // namespace frontend
