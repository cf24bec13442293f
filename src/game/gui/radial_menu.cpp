/*
 * Arranges a list of options as a ring of buttons, lets the stick or the focus pick one, and sends
 * that option's command to an actor. RadialActor takes the script commands, fills the RadialScreen
 * option by option and then posts a front-end request; the screen lays out its buttons when it is
 * opened. From then on OnChildCommand stores the stick position, and Tick feeds it to the
 * SectorMapper, moves the focus when the sector changes and shows the focused option's text.
 * Options must be filled in before opening, because filling is ignored while the screen is shown,
 * and closing empties them.
 */
#include "game/gui/radial_menu.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"
#include "game/gui/subtitle.h"
#include "game/input/cmd_converter.h"
#include "game/input/mouse_cursor.h"

namespace gui {

namespace {

/// Front-end requests that the menu posts.
constexpr int kRequestCloseTop = 0;
constexpr int kRequestOpenIngame = 12;
constexpr int kRequestOpenRadial = 14;

constexpr int kCentred = gui::Align::kCentreX | gui::Align::kCentreY;
constexpr int kButtonStyle = 6;
constexpr int kSubtitleColorType = 4;

/// The pointer is kept inside this ellipse, in virtual-screen units.
constexpr float kAreaCentreX = 320.0f;
constexpr float kAreaCentreY = 240.0f;
// Both half axes are 0.6 of half the 640 by 480 screen. The farthest position in kRing, (0.35,
// 0.45), lies about 0.57 out, so the pointer can reach the centre of every button. A wider ring
// needs a larger ellipse.
constexpr float kAreaHalfWidth = 192.0f;
constexpr float kAreaHalfHeight = 144.0f;

struct RingPos {
    float x, y;
};

/// Ring positions by option count (row n - 1), option 0 first.
constexpr RingPos kRing[8][8] = {
    {{0, -0.3f}},
    {{0, -0.3f}, {0, 0.3f}},
    {{0, -0.3f}, {0.38f, 0.28f}, {-0.38f, 0.28f}},
    {{0, -0.4f}, {0.5f, 0}, {0, 0.4f}, {-0.5f, 0}},
    {{0, -0.35f}, {0.5f, 0}, {0.4f, 0.35f}, {-0.4f, 0.35f}, {-0.5f, 0}},
    {{0, -0.5f}, {0.45f, -0.2f}, {0.45f, 0.2f}, {0, 0.5f}, {-0.45f, 0.2f}, {-0.45f, -0.2f}},
    {{0, -0.47f}, {0.5f, -0.15f}, {0.5f, 0.15f}, {0.35f, 0.45f}, {-0.35f, 0.45f}, {-0.5f, 0.15f}, {-0.5f, -0.15f}},
    {{0, -0.5f}, {0.35f, -0.25f}, {0.5f, 0}, {0.35f, 0.25f}, {0, 0.5f}, {-0.35f, 0.25f}, {-0.5f, 0}, {-0.35f, -0.25f}},
};

/// Navigation targets in the directions left, right, up, down (-1 none): one row per button, then the
/// screen's own row, by option count (row n - 2).
constexpr int kNone = -1;
using Links = int[4];
// With two options, down leads from button 0 to 1, up leads from 1 to 0, and the screen's row
// leads up to 0 and down to 1. Targets stay below the option count, so no link reaches a hidden
// button. Rows left out of a table are zeros, which would mean button 0, and must not be read.
constexpr Links kLinks[7][9] = {
    {{kNone, kNone, kNone, 1}, {kNone, kNone, 0, kNone}, {kNone, kNone, 0, 1}},
    {{2, 1, kNone, 1}, {2, kNone, 0, kNone}, {kNone, 1, 0, kNone}, {2, 1, 0, kNone}},
    {{3, 1, kNone, 2}, {3, kNone, 0, 2}, {3, 1, 0, kNone}, {kNone, 1, 0, 2}, {3, 1, 0, 2}},
    {{4, 1, kNone, 2}, {4, kNone, 0, 2}, {3, 1, 1, kNone}, {4, 2, 4, kNone}, {kNone, 1, 0, 3}, {4, 1, 0, 2}},
    {{5, 1, kNone, 3},
     {5, kNone, 0, 2},
     {4, kNone, 1, 3},
     {4, 2, 0, kNone},
     {kNone, 2, 5, 3},
     {kNone, 1, 0, 4},
     {5, 1, 0, 3}},
    {{6, 1, kNone, 3},
     {6, kNone, 0, 2},
     {5, kNone, 1, 3},
     {4, 2, 0, kNone},
     {5, 3, 0, kNone},
     {kNone, 2, 6, 4},
     {kNone, 1, 0, 5},
     {6, 1, 0, 3}},
    {{7, 1, kNone, 4},
     {7, 2, 0, 3},
     {6, kNone, 1, 3},
     {5, 2, 1, 4},
     {5, 3, 0, kNone},
     {6, 3, 7, 4},
     {kNone, 2, 7, 5},
     {6, 1, 0, 5},
     {6, 2, 0, 4}},
};

/// The number of the subtitle showing that the radial menu made last.
struct RadialSubtitle {
    int showNumber = 0;
};

int& ShownSubtitle() {
    return base::GameValue<RadialSubtitle>().showNumber;
}

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

v3d_CUtilPtr<gui::Widget> MakeStick() {
    v3d_CUtilPtr<gui::Widget> stick =
        base::GamePort<RadialStickPort>::Get().MakeStick("pad_move_axis_x", "pad_move_axis_y");
    if (!stick) stick = new gui::Widget();
    return stick;
}

}  // namespace

// ---- SectorMapper ----------------------------------------------------------------------------------------

void SectorMapper::Update(float x, float y) {
    // At length 0.3 a stick on its way out still selects nothing, while one coming back from
    // beyond 0.4 keeps its selection. Without this band a stick trembling around one limit would
    // switch the focus on and off.
    const float len = std::sqrt(x * x + y * y);
    if (len < kDeadZone) {
        m_state = 1;
    } else if (len > kDeadZone + 0.2f) {
        m_state = 2;
    }
    if (m_state != 2) {
        m_selected = -1;
        return;
    }
    // Passing x first makes 0 degrees point up and lets angles grow clockwise: (0.5, 0) gives 90,
    // and (-0.5, 0) gives -90, which becomes 270.
    float angle = std::atan2(x, y) * kDegrees;
    if (angle < 0.0f) angle += 360.0f;
    m_selected = FindSector(angle);
}

int SectorMapper::FindSector(float angle) const {
    for (std::size_t i = 0; i < m_sectors.size(); ++i) {
        const SectorCfg& sector = m_sectors[i];
        float lo = sector.centre - sector.width / 2.0f;
        float hi = sector.centre + sector.width / 2.0f;
        float shift = 0.0f;
        // A sector across the 0/360 seam is turned, together with the angle, until it lies on one
        // side of it. Centre 0 with width 80 spans -40 to 40; the shift of 40 makes that 0 to 80,
        // and an angle of 350 becomes 390, then 30, which is inside.
        if (lo < 0.0f) {
            shift = -lo;
        } else if (hi >= 360.0f) {
            shift = -(hi - 360.0f);
        }
        lo += shift;
        hi += shift;
        float a = std::fmod(angle + shift, 360.0f);
        if (a < 0.0f) a += 360.0f;
        // Sectors may overlap, and then the lower index wins: with five options, 110 degrees lies
        // in the sectors of options 1 and 2 and gives 1.
        if (lo <= a && a <= hi) return static_cast<int>(i);
    }
    return -1;
}

void SectorMapper::Clear() {
    m_sectors.clear();
    m_selected = -1;
}

// The upper bound matters because LayoutOptions empties the sectors without resetting m_selected,
// so the index can outlast its sector until the next Update.
int SectorMapper::GetSelectedOption() const {
    if (m_selected < 0 || m_selected >= static_cast<int>(m_sectors.size())) return -1;
    return m_sectors[static_cast<std::size_t>(m_selected)].option;
}

// ---- RadialScreen ----------------------------------------------------------------------------------------

RadialScreen::RadialScreen() : m_stick(MakeStick()) {
    SetSize({640.0f, 480.0f});
    m_stick->SetSize({60.0f, 60.0f});
    m_stick->SetPos({320.0f, 240.0f});
    m_stick->SetAlign(kCentred);
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new gui::LabelButton(gui::GetFontOfType(1), {200.0f, 50.0f}, {640.0f, 480.0f});
        button->command = "button";
        button->commandValue = 0;
        button->target = this;
        button->SetStyle(kButtonStyle);
        button->SetText("");
        button->SetAlign(kCentred);
        button->GetLabel().SetTextAlign(kCentred);
        button->SetVisible(false);
        m_buttons[i] = button;
        AddChild(button);
    }
    AddChild(m_stick.Get());
}

int RadialScreen::ShownCount() const noexcept {
    return std::min(static_cast<int>(m_options.size()), kButtonCount);
}

int RadialScreen::OptionOf(const gui::Widget* widget) const noexcept {
    if (widget == nullptr) return -1;
    // Hidden buttons are left out, so a result other than -1 is also a valid index into m_options.
    for (int i = 0; i < ShownCount(); ++i)
        if (m_buttons[i].Get() == widget) return i;
    return -1;
}

void RadialScreen::AddKeyword(std::string_view keyword) {
    if (IsShown()) return;
    RadialMenuOption& option = m_options.emplace_back();
    option.keyword = keyword;
}

void RadialScreen::SetText(std::string_view text) {
    if (!IsShown() && !m_options.empty()) m_options.back().text = text;
}

void RadialScreen::SetCommand(std::string_view command) {
    if (!IsShown() && !m_options.empty()) m_options.back().command = command;
}

void RadialScreen::SetParam(std::string_view param) {
    if (!IsShown() && !m_options.empty()) m_options.back().parameter = param;
}

// The buttons lose their text but not their visibility or links; those change at the next
// LayoutOptions.
void RadialScreen::Clear() {
    m_options.clear();
    m_mapper.Clear();
    m_stickX = 0.0f;
    m_stickY = 0.0f;
    for (const auto& button : m_buttons) button->ClearText();
}

void RadialScreen::LayoutOptions() {
    // Links of an earlier layout must go first, since a smaller menu would otherwise still lead to
    // buttons that are now hidden.
    for (const auto& button : m_buttons) button->SetNeighbour(gui::kAllDirections, nullptr, false);
    SetNeighbour(gui::kAllDirections, nullptr, false);
    const int n = ShownCount();
    m_mapper.Sectors().clear();
    if (n > 0) {
        // More than eight options: the first eight, laid out as eight.
        const RingPos* ring = kRing[n - 1];
        for (int i = 0; i < n; ++i) {
            m_options[static_cast<std::size_t>(i)].x = ring[i].x;
            m_options[static_cast<std::size_t>(i)].y = ring[i].y;
        }
        if (n >= 2) {
            const Links* links = kLinks[n - 2];
            for (int w = 0; w <= n; ++w) {
                gui::Widget* from = w < n ? static_cast<gui::Widget*>(m_buttons[w].Get()) : this;
                for (int dir = 0; dir < 4; ++dir) {
                    const int to = links[w][dir];
                    if (to != kNone) from->SetNeighbour(dir, m_buttons[to].Get(), false);
                }
            }
        }
        for (int i = 0; i < n; ++i) {
            const RadialMenuOption& option = m_options[static_cast<std::size_t>(i)];
            // The positions used from kRing are all off the centre, so len is not 0. The unused
            // entries of a row are (0, 0) and would divide by zero here.
            const float len = std::sqrt(option.x * option.x + option.y * option.y);
            const float dx = option.x / len;
            const float dy = option.y / len;
            float angle = std::acos(std::clamp(-dy, -1.0f, 1.0f)) * kDegrees;
            if (dx < 0.0f) angle = 360.0f - angle;
            // The width is less than an even share of the circle: four options get 80 degrees
            // each, which leaves gaps such as 40 to 50 where no option is selected.
            m_mapper.Sectors().push_back({i, angle, 320.0f / static_cast<float>(n)});
        }
    }
    for (int i = 0; i < kButtonCount; ++i) {
        gui::LabelButton& button = *m_buttons[i];
        if (i >= n) {
            button.SetVisible(false);
            continue;
        }
        const RadialMenuOption& option = m_options[static_cast<std::size_t>(i)];
        button.SetText(option.keyword);
        // Maps the ring to the 640 by 480 screen: (0, -0.4) becomes (320, 144).
        button.SetPos({(option.x + 1.0f) * 320.0f, (option.y + 1.0f) * 240.0f});
        button.commandValue = i;
        button.SetVisible(true);
    }
}

bool RadialScreen::Open() {
    GUIRender_WarpCursor(0.0f, 0.0f);
    gui::SetFocus(nullptr);
    m_stick->WarpCursor();
    // Forgetting the last focus makes Tick treat the first focused option as a change, so its
    // subtitle shows even if the same button was focused before.
    m_lastFocus = nullptr;
    LayoutOptions();
    Show(true);
    return true;
}

void RadialScreen::Close() {
    Clear();
    Show(false);
}

// With four options, -1 goes to 3 and 4 goes to 0. With no options the focus is left alone, and no
// button is indexed.
void RadialScreen::FocusOption(int index) {
    const int n = ShownCount();
    if (index < 0) index = n - 1;
    if (index >= n) index = 0;
    if (n > 0) gui::SetFocus(m_buttons[index].Get());
    if (gui::Widget* focused = GetFocusedChild()) focused->WarpCursor();
}

void RadialScreen::Activate() {
    const int i = OptionOf(GetFocusedChild());
    if (i < 0) return;
    // Taken as a copy because the dispatcher may answer with "radial_disable", whose Clear empties
    // m_options while the call is still running.
    const RadialMenuOption option = m_options[static_cast<std::size_t>(i)];
    if (option.command.empty()) return;
    Subtitle_HideIfCurrent(Subtitle::Current(), ShownSubtitle());
    const v3d_CFrmActorHold dispatcher(m_dispatcher.Get());
    if (dispatcher) {
        dispatcher->callStr(v3d_CUtilStr(), nullptr, v3d_CUtilStr(option.command.c_str()),
                            v3d_CUtilStr(option.parameter.c_str()));
    }
}

void RadialScreen::Tick(float /*frameTime*/) {
    if (input::MouseCursor* cursor = input::MouseCursor::Current()) {
        cursor->showRequested = true;
        input::MouseCursor::PointerArea& area = cursor->area;
        area.mode = 1;
        area.centreX = kAreaCentreX;
        area.centreY = kAreaCentreY;
        area.halfWidth = kAreaHalfWidth;
        area.halfHeight = kAreaHalfHeight;
    }
    const bool stickShown = base::Globals().prefs.controller == 0 && !base::Globals().pause.Any();
    m_stick->SetVisible(stickShown);
    m_stick->Show(stickShown);

    // The stick moves the focus just when its sector changes. Setting it on every tick would undo
    // any move made with keys or the mouse while the stick is held still.
    const int before = m_mapper.GetSelected();
    m_mapper.Update(m_stickX, m_stickY);
    if (m_mapper.GetSelected() != before) {
        if (m_mapper.GetSelected() >= 0) {
            FocusOption(m_mapper.GetSelectedOption());
        } else {
            gui::SetFocus(nullptr);
            m_stick->WarpCursor();
        }
    }

    gui::Widget* focused = GetFocusedChild();
    // Compares the focus itself, not the sector, so that moves by stick, keys and mouse all update
    // the subtitle, and an unchanged focus does not show the text anew each tick.
    if (focused != m_lastFocus.Get()) {
        const int i = OptionOf(focused);
        Subtitle* subtitle = Subtitle::Current();
        if (i >= 0) {
            if (subtitle != nullptr && subtitle->GetLabel() != nullptr)
                subtitle->GetLabel()->SetColor(gui::GetColorOfType(kSubtitleColorType));
            ShownSubtitle() = Subtitle_Show(subtitle, m_options[static_cast<std::size_t>(i)].text, -1.0f);
        } else {
            // Hiding by number leaves a subtitle alone that someone else has shown since, because
            // each showing gets a new number.
            Subtitle_HideIfCurrent(subtitle, ShownSubtitle());
        }
        m_lastFocus = focused;
    }
    base::Globals().pause.FrontEndPause = false;
}

// The value sent with "button" is not used by the row: Activate takes the option from the focused
// button.
bool RadialScreen::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<RadialScreen, bool> kRows[] = {
        {"button",
         [](RadialScreen& self) {
             self.Activate();
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return Screen::OnCommand(command, value);
}

bool RadialScreen::OnInput(std::string_view command) {
    static constexpr v3d_FrmNamedRow<RadialScreen, bool> kRows[] = {
        {"frontend_goto_debug_menu",
         [](RadialScreen&) {
             base::Globals().frontEnd.FrontEndRequest = static_cast<base::FrontEndCode>(kRequestOpenIngame);
             return true;
         }},
    };
    const std::string_view input = gui::ClickAsPointer(command);
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, input, handled)) return handled;
    return Screen::OnInput(input);
}

bool RadialScreen::OnChildCommand(std::string_view command, float value) {
    static constexpr v3d_FrmNamedRow<RadialScreen, bool, float> kRows[] = {
        {"frontend_vel_pos_x",
         [](RadialScreen& self, float x) {
             self.m_stickX = x;
             return true;
         }},
        {"frontend_vel_pos_y",
         [](RadialScreen& self, float y) {
             // The sign is turned because SectorMapper counts y upwards: an incoming -1 is stored
             // as 1, gives 0 degrees and selects option 0 at the top.
             self.m_stickY = -y;
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, value)) return handled;
    return Screen::OnChildCommand(command, value);
}

// ---- RadialActor -----------------------------------------------------------------------------------------

RadialActor::RadialActor() = default;

RadialActor::~RadialActor() {
    // The screen is still null if InitActor did not run.
    if (m_screen && m_screen->IsShown()) m_screen->Close();
}

void RadialActor::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    // The font is the font manager's type 1; these two are read for the configuration's sake.
    cfg.ExtractStr("radial_font", true, v3d_CUtilStr("verdana"));
    cfg.ExtractInt("radial_fontsize", true, 18);
    v3d_CUtilStr dispatcher, dispatcherInfo;
    cfg.ExtractStr(dispatcher, dispatcherInfo, "dispatcher", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    m_screen = new RadialScreen();
    m_screen->SetDispatcher(v3d_FrmFindActorReq(scope, dispatcherInfo, dispatcher));
    // Without a front end the screen still exists and can be filled, but it is not entered
    // anywhere.
    if (base::FrontEndScreens().IsPresent()) base::FrontEndScreens().PutScreen(kScreenId, m_screen.Get());
    SetActorState(v3d_FrmActorState::Active);
}

void RadialActor::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = RadialActor;
    // Posts a request and opens nothing itself; LayoutOptions runs later, in Open, so options
    // added before then still count.
    static constexpr auto enable = [](Self&, v3d_FrmCaller) {
        base::Globals().frontEnd.FrontEndRequest = static_cast<base::FrontEndCode>(kRequestOpenRadial);
    };
    static constexpr auto clear = [](Self& self, v3d_FrmCaller) {
        // The options go at once, while closing waits for the front end to take the request.
        if (self.m_screen) self.m_screen->Clear();
        base::Globals().frontEnd.FrontEndRequest = static_cast<base::FrontEndCode>(kRequestCloseTop);
    };
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"radial_enable", enable}, {"enable", enable},      {"radial_disable", clear},
        {"disable", clear},        {"radial_clear", clear}, {"clear", clear},
    };
    if (v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) return;
    if (m_screen) {
        // A reference of its own holds the screen for the length of the call.
        const v3d_CUtilPtr<RadialScreen> screen(m_screen);
        screen->OnInput(cmd.View());
    }
}

void RadialActor::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = RadialActor;
    using Row = v3d_FrmCmdRow<Self, const v3d_CUtilStr&>;
    static constexpr auto keyword = [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& text) {
        if (self.m_screen) self.m_screen->AddKeyword(text.View());
    };
    static constexpr auto setText = [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& text) {
        if (self.m_screen) self.m_screen->SetText(text.View());
    };
    static constexpr auto command = [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& text) {
        if (self.m_screen) self.m_screen->SetCommand(text.View());
    };
    static constexpr auto parameter = [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& text) {
        if (self.m_screen) self.m_screen->SetParam(text.View());
    };
    // A leading "radial_" is optional.
    static constexpr Row kRows[] = {
        {"radial_addkeyword", keyword}, {"addkeyword", keyword},    {"radial_addtext", setText},
        {"addtext", setText},           {"radial_addcmd", command}, {"addcmd", command},
        {"radial_addparam", parameter}, {"addparam", parameter},
    };
    // Unknown commands with a parameter go to the base class, whereas those without one go to the
    // screen as input.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

}  // namespace gui
