/*
 * Runs the menu screens as a stack of ids into a screen table, driven by one shared request value.
 * Set-up builds the table and posts the first request; each step then performs at most one request
 * and paints the tutor view and the shown screens. Incoming commands are offered to the top
 * screen, apart from "callback", and the handlers here mostly post a request instead of touching
 * the stack, so the stack changes in the step and not in the middle of input. The pause flag, the
 * pointer area and the menu state machine are reset whenever closing leaves the stack empty.
 */
#include "game/frontend/front_end.h"

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/frontend/credit_screen.h"
#include "game/frontend/death_screen.h"
#include "game/frontend/free_space_screen.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/ingame_screen.h"
#include "game/frontend/main_menu_screen.h"
#include "game/frontend/message_screen.h"
#include "game/frontend/mobile_screen.h"
#include "game/frontend/mouse_interaction_menu.h"
#include "game/frontend/option_screen.h"
#include "game/frontend/save_load_screens.h"
#include "game/frontend/screen_table_port.h"
#include "game/gui/font_mgr.h"
#include "game/gui/frame.h"
#include "game/gui/gui_render.h"
#include "game/gui/text_database.h"
#include "game/input/mouse_cursor.h"
#include "game/prefs/preference.h"
#include "game/sound/positional_sound.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_engine.h"
#include "game/world/game_state.h"
#include "game/world/save_game_manager.h"

namespace frontend {

namespace {

namespace Code = FrontEndRequestCode;

/// The boolean game variables that the main-menu location's scripts read.
constexpr int kMenuVariableA = 1805325867;
constexpr int kMenuVariableB = 176307339;
constexpr int kFirstMenuVisit = 176366313;
/// The save-game manager's text shown when a new game first writes the preferences.
constexpr int kFirstStartText = 30;

/// The requests that only open a screen, with the screen each opens.
struct OpenRow {
    int code;
    int screen;
};
// Perform searches this table before its switch. The free-space request is not listed because it
// depends on a flag. BuildScreens makes no screen for the debug, radial, inventory and spare ids,
// so their requests do nothing until SetScreen enters one.
constexpr OpenRow kOpenRows[] = {
    {Code::kOpenDebugMenu, ScreenId::kDebugMenu}, {Code::kOpenMouseInteractionMenu, ScreenId::kMouseInteractionMenu},
    {Code::kOpenCredits, ScreenId::kCredits},     {Code::kOpenLoad, ScreenId::kLoad},
    {Code::kOpenSave, ScreenId::kSave},           {Code::kOpenIngame, ScreenId::kIngame},
    {Code::kOpenOptions, ScreenId::kOptions},     {Code::kOpenRadial, ScreenId::kRadial},
    {Code::kOpenMobile, ScreenId::kMobile},       {Code::kOpenInventory, ScreenId::kInventory},
    {Code::kOpenDeath, ScreenId::kDeath},         {Code::kOpenSpare, ScreenId::kSpare},
    {Code::kOpenMessage, ScreenId::kMessage},
};

/// Requests that wait for a black screen.
bool WaitsForBlack(int code) {
    // Only these three are held back by Action; any other code is performed in the step that finds
    // it, whatever the fader level.
    return code == Code::kStartNewGame || code == Code::kLoadNewest || code == Code::kLoadSelected;
}

/// With no screen open, the pointer may go anywhere again: the area the last screen gave it goes,
/// unless it already spans the whole screen (the option screen's close leaves one a little wider).
void FreePointer() {
    input::MouseCursor* cursor = input::MouseCursor::Current();
    if (cursor == nullptr) return;
    // A default-made area stands for the whole screen and is the reference for the test below.
    const input::MouseCursor::PointerArea whole;
    const input::MouseCursor::PointerArea& area = cursor->area;
    const bool free = area.mode == whole.mode && area.left <= whole.left && area.top <= whole.top &&
                      area.right >= whole.right && area.bottom >= whole.bottom;
    if (!free) cursor->area = whole;
}

}  // namespace

FrontEnd::FrontEnd() : m_soundEng(sound::SoundEng::Find()) {
    FrontEndValues& values = FrontEndShared();
    // A later front end leaves the first one registered and works without being reachable through
    // Current.
    if (!values.frontEnd) values.frontEnd = this;
}

FrontEnd::~FrontEnd() {
    FrontEndValues* values = FindFrontEndShared();
    // Only the registered front end undoes the shared set-up; destroying another one must not cut
    // the connections of the first.
    if (values != nullptr && values->frontEnd.Get() == this) {
        values->frontEnd = nullptr;
        base::Globals().frontEnd.frontEndExists = false;
        MessageScreen_Disconnect();
        FrontEndScreenTable_Stop();
    }
}

FrontEnd* FrontEnd::Current() noexcept {
    FrontEndValues* values = FindFrontEndShared();
    return values != nullptr ? values->frontEnd.Get() : nullptr;
}

void FrontEnd::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    // Must be set before BuildScreens, which hands the scope to the mouse interaction menu.
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    const v3d_CUtilStr startAction = cfg.ExtractStr("start_action", true, {});
    BuildScreens();
    cfg.Register(m_entry);
    // Only posted here, so the screens exist by the time a step performs it. It replaces any
    // request still pending.
    PostFrontEndRequest(startAction == "start_new_game" ? Code::kStartNewGame : Code::kGotoMainMenuLocation);
    if (Current() == this) {
        base::Globals().frontEnd.frontEndExists = true;
        MessageScreen_Connect();
        FrontEndScreenTable_Serve();
    }
    SetActorState(v3d_FrmActorState::Active);
    cfg.Finish();
}

void FrontEnd::BuildScreens() {
    // Starts from an empty table of 15 places, so a screen entered through SetScreen before set-up
    // is dropped. Places 1, 7, 9 and 13 stay null below.
    m_screens.assign(ScreenId::kCount, {});
    const v3d_CUtilPtr<MainMenuScreen> mainMenu(new MainMenuScreen(this));
    // "back" on the main menu posts this request: close the top screen.
    mainMenu->SetValue(1, Code::kCloseTop);
    m_screens[ScreenId::kMainMenu] = mainMenu.Get();
    m_screens[ScreenId::kCredits] = new CreditScreen(this);
    m_screens[ScreenId::kLoad] = new LoadScreen(this);
    m_screens[ScreenId::kSave] = new SaveScreen(this);
    m_screens[ScreenId::kIngame] = new IngameScreen();
    m_screens[ScreenId::kDeath] = new DeathScreen();
    m_screens[ScreenId::kFreeSpace] = new FreeSpaceScreen();
    m_screens[ScreenId::kMessage] = new MessageScreen();
    m_screens[ScreenId::kMobile] = new MobileScreen();
    m_screens[ScreenId::kMouseInteractionMenu] = new MouseInteractionMenu(m_scope.Get(), this);
    m_screens[ScreenId::kOptions] = new OptionScreen(this);
    FrontEndShared().tutorView = new gui::TutorView();
    gui::CurrentTutorView() = FrontEndShared().tutorView;
}

void FrontEnd::Action(float frameTime) {
    FrontEndValues& values = FrontEndShared();
    const float fader = base::Globals().ScreenFader.level;
    // A deferred request returns only when no newer one is pending, so a newer one goes first.
    // Example: code 4 posted at fader level 0.4 is stored by DeferUntilFaded and the request is
    // reset to -1; the following steps find nothing to do until the level reaches 1.0, when 4 is
    // posted again here and passes the test below in the same step.
    if (GetFrontEndRequest() == Code::kNone && values.deferredRequest != Code::kNone && fader >= 1.0f) {
        PostFrontEndRequest(values.deferredRequest);
        values.deferredRequest = Code::kNone;
    }
    const int code = GetFrontEndRequest();
    if (WaitsForBlack(code) && fader < 1.0f) {
        DeferUntilFaded(code);
    } else {
        Perform(code, fader);
    }
    // Whatever performing the request posted is dropped with it.
    PostFrontEndRequest(Code::kNone);
    // The counted pointer keeps the view alive while it paints. It is painted before the screens,
    // so they are drawn over it.
    if (const v3d_CUtilPtr<gui::TutorView> tutor(values.tutorView.Get()); tutor && tutor->IsShown()) {
        gui::GuiState().refWidth = 640.0f;
        gui::GuiState().refHeight = 480.0f;
        tutor->Paint(frameTime);
    }
    if (!m_stack.empty()) PaintScreens(frameTime);
}

void FrontEnd::Perform(int code, float /*faderLevel*/) {
    // Runs in steps without a request too: -1 matches no row and ends in the default case of the
    // switch.
    for (const OpenRow& row : kOpenRows) {
        if (row.code == code) return OpenScreen(row.screen);
    }
    switch (code) {
        case Code::kCloseTop:
            // The main menu cannot be closed this way; "back" on it leaves it open.
            // CloseAllScreens does close it.
            if (!m_stack.empty() && m_stack.back() != ScreenId::kMainMenu) CloseTopScreen();
            return;
        case Code::kGotoMainMenuLocation: return GotoMainMenuLocation();
        case Code::kShowMainMenu: return ShowMainMenu();
        case Code::kStartNewGame: return StartNewGame();
        case Code::kCloseAll: return CloseAllScreens();
        case Code::kOpenFreeSpace:
            if (!FrontEndShared().freeSpaceScreenOff) OpenScreen(ScreenId::kFreeSpace);
            return;
        case Code::kQuit: return SendTo(base::GameActorPath::kDispatchInput, "quit");
        case Code::kLoadNewest: CloseAllScreens(); return SendTo(base::GameActorPath::kSaveGameManager, "load_last");
        // The load screen gets its command before the screens close, because the list of saved
        // games that the index refers to is dropped when its view is hidden.
        case Code::kLoadSelected:
            if (gui::Screen* load = GetScreen(ScreenId::kLoad))
                load->OnCommand("load_ok", base::Globals().selectedSave);
            return CloseAllScreens();
        default: return;
    }
}

void FrontEnd::DeferUntilFaded(int code) {
    // Action clears the request right after this call, so this value is the only place that
    // remembers it. A second waiting request before the screen is black replaces the first.
    FrontEndShared().deferredRequest = code;
    base::Globals().ScreenFader.speed = 2.0f;
    sound::GetSoundEngState().masterFadeRate = -2.0f;
}

void FrontEnd::PaintScreens(float frameTime) {
    gui::GuiState().refWidth = 640.0f;
    gui::GuiState().refHeight = 480.0f;
    // By index: a screen's paint may open or close screens.
    for (std::size_t i = 0; i < m_stack.size(); ++i) {
        // Holding the screen keeps it alive if its own paint closes or replaces it. A covered
        // screen is hidden by OpenScreen and is skipped here.
        const v3d_CUtilPtr<gui::Screen> screen(GetScreen(m_stack[i]));
        if (screen && screen->IsShown()) screen->PaintScreen(frameTime);
    }
}

void FrontEnd::call(V3D_FRM_SLOT_PARAMS()) {
    // The top screen has first refusal, and input it takes never reaches the table below. The hold
    // keeps the screen alive if handling the input removes it from the table.
    if (gui::Screen* top = TopScreen()) {
        const v3d_CUtilPtr<gui::Screen> hold(top);
        if (top->OnInput(cmd.View())) return;
    }
    using Self = FrontEnd;
    static constexpr auto post = [](int code) { PostFrontEndRequest(code); };
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"frontend_goto_debug_menu", [](Self&, v3d_FrmCaller) { post(Code::kOpenDebugMenu); }},
        {"frontend_goto_ingame_menu",
         [](Self&, v3d_FrmCaller) {
             if (!base::Globals().menuLevel) post(Code::kOpenIngame);
         }},
        {"frontend_load_game",
         [](Self&, v3d_FrmCaller) {
             // Pauses at once, before the next step opens the load screen; the flag is cleared
             // when the stack becomes empty.
             base::Globals().pause.FrontEndPause = true;
             post(Code::kOpenLoad);
         }},
        // The input goes to the mouse interaction menu only when the focus offers something.
        {"try_set_state_mouseinteractionmenu",
         [](Self& self, v3d_FrmCaller) {
             if (MouseInteractionMenu::FocusHasInteractions())
                 self.SendTo(base::GameActorPath::kDispatchInput, "set_state_mouseinteractionmenu");
         }},
        {"frontend_goto_mouseinteractionmenu", [](Self&, v3d_FrmCaller) { post(Code::kOpenMouseInteractionMenu); }},
        {"frontend_goto_radialmenu", [](Self&, v3d_FrmCaller) { post(Code::kOpenRadial); }},
        {"frontend_open_ingamemenu", [](Self&, v3d_FrmCaller) { post(Code::kOpenIngame); }},
        {"back", [](Self&, v3d_FrmCaller) { post(Code::kCloseTop); }},
        {"frontend_back", [](Self&, v3d_FrmCaller) { post(Code::kCloseTop); }},
        {"frontend_open_mobile",
         [](Self&, v3d_FrmCaller) {
             if (!base::Globals().menuLevel) post(Code::kOpenMobile);
         }},
        {"frontend_close_mobile",
         [](Self& self, v3d_FrmCaller) {
             // The request closes whichever screen is on top. Asking whether the mobile is shown
             // makes sure it is the one meant, since a screen opened over it would have hidden it.
             const gui::Screen* mobile = self.GetScreen(ScreenId::kMobile);
             if (mobile != nullptr && mobile->IsShown()) post(Code::kCloseTop);
         }},
        {"lmb_press", [](Self&, v3d_FrmCaller) {}},
        {"lmb_release", [](Self&, v3d_FrmCaller) {}},
        {"frontend_click", [](Self&, v3d_FrmCaller) {}},
        {"frontend_cancel", [](Self&, v3d_FrmCaller) {}},
        {"frontend_l1", [](Self&, v3d_FrmCaller) {}},
        {"frontend_r1", [](Self&, v3d_FrmCaller) {}},
    };
    // The empty rows above count as handled, which keeps those inputs from the actor base and its
    // report of unknown commands.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void FrontEnd::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    // The request comes first; then an open screen takes every other command; without one, typed
    // characters are taken without effect.
    static constexpr v3d_FrmCmdRow<FrontEnd, int> kRequests[] = {
        {"callback", [](FrontEnd&, v3d_FrmCaller, int request) { PostFrontEndRequest(request); }},
    };
    // Tried before the top screen so that an open screen cannot swallow a request. Example:
    // "callback" with 10 posts the load request, and the next step opens screen 4.
    if (v3d_FrmRunCmd(kRequests, *this, {info, sender}, cmd, param)) return;
    if (gui::Screen* top = TopScreen()) {
        const v3d_CUtilPtr<gui::Screen> hold(top);
        top->OnCommand(cmd.View(), param);
        return;
    }
    static constexpr v3d_FrmNameRow kTaken[] = {{"char_input"}};
    if (v3d_FrmFindCmd(kTaken, cmd) != nullptr) return;
    v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void FrontEnd::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    if (gui::Screen* top = TopScreen()) {
        const v3d_CUtilPtr<gui::Screen> hold(top);
        // The result is ignored: while a screen is open, no float command falls through to the
        // actor base.
        top->OnChildCommand(cmd.View(), param);
        return;
    }
    v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

gui::Screen* FrontEnd::GetScreen(int id) const noexcept {
    // The table is empty until BuildScreens has run, so the test uses its real size and answers
    // null for any id before that.
    if (id < 0 || id >= static_cast<int>(m_screens.size())) return nullptr;
    return m_screens[static_cast<std::size_t>(id)].Get();
}

void FrontEnd::SetScreen(int id, gui::Screen* screen) {
    if (id < 0 || id >= ScreenId::kCount) return;
    if (m_screens.size() < ScreenId::kCount) m_screens.resize(ScreenId::kCount);
    m_screens[static_cast<std::size_t>(id)] = screen;
}

bool FrontEnd::IsOnStack(int id) const noexcept {
    for (const int open : m_stack)
        if (open == id) return true;
    return false;
}

gui::Screen* FrontEnd::TopScreen() const noexcept {
    // Can be null with a screen open, when SetScreen has emptied its place; callers test for it.
    return m_stack.empty() ? nullptr : GetScreen(m_stack.back());
}

void FrontEnd::SendTo(std::string_view path, const char* command) {
    const v3d_CFrmActorHold actor(Actor_FindByPath(path, m_scope.Get()));
    if (actor) actor->call(GetName(), this, command);
}

void FrontEnd::SetMenuState(const char* state) {
    const v3d_CFrmActorHold machine(Actor_FindByPath(base::GameActorPath::kFrontEndFsm, m_scope.Get()));
    if (machine) machine->callStr(GetName(), this, "set_state", v3d_CUtilStr(state));
}

void FrontEnd::OpenScreen(int id) {
    const v3d_CUtilPtr<gui::Screen> screen(GetScreen(id));
    if (!screen) return;
    for (const int open : m_stack) {
        // Compares the screens and not the ids, so one screen entered under two ids cannot be open
        // twice.
        if (GetScreen(open) == screen.Get()) return;
    }
    // Asked before anything else changes: a refusal leaves the old top shown and the state machine
    // as it was.
    if (!screen->Open()) return;
    if (m_stack.empty()) {
        SetMenuState("on");
    } else if (gui::Screen* top = TopScreen()) {
        // The new id is not pushed yet, so this is still the screen about to be covered.
        top->Show(false);
    }
    m_stack.push_back(id);
}

void FrontEnd::CloseScreen(int id) {
    for (std::size_t i = 0; i < m_stack.size(); ++i) {
        if (m_stack[i] != id) continue;
        // Taken off the stack before its Close runs, so code called from there no longer finds the
        // id open and cannot close it a second time.
        m_stack.erase(m_stack.begin() + static_cast<std::ptrdiff_t>(i));
        if (const v3d_CUtilPtr<gui::Screen> screen(GetScreen(id)); screen) screen->Close();
        return AfterClose();
    }
}

void FrontEnd::CloseTopScreen() {
    if (m_stack.empty()) return;
    const int id = m_stack.back();
    m_stack.pop_back();
    if (const v3d_CUtilPtr<gui::Screen> screen(GetScreen(id)); screen) screen->Close();
    AfterClose();
}

void FrontEnd::AfterClose() {
    if (m_stack.empty()) {
        base::Globals().pause.FrontEndPause = false;
        FreePointer();
        SetMenuState("off");
    } else if (gui::Screen* top = TopScreen()) {
        top->Show(true);
    }
}

void FrontEnd::CloseAllScreens() {
    // Works on a copy, which keeps the screens alive and the loop valid if a Close changes the
    // table.
    const std::vector<v3d_CUtilPtr<gui::Screen>> screens = m_screens;
    for (const v3d_CUtilPtr<gui::Screen>& screen : screens) {
        if (screen && screen->IsShown()) screen->Close();
    }
    m_stack.clear();
    m_stack.shrink_to_fit();
    base::Globals().pause.FrontEndPause = false;
    FreePointer();
    // Sent even when no screen was open, so callers need not check the stack first.
    SetMenuState("off");
}

void FrontEnd::ShowMainMenu() {
    // Emptying the stack first puts the main menu at the bottom, and opening it switches the state
    // machine on again.
    CloseAllScreens();
    OpenScreen(ScreenId::kMainMenu);
}

void FrontEnd::GotoMainMenuLocation() {
    FrontEndValues& values = FrontEndShared();
    values.startPromptPassed = false;
    SendTo(base::GameActorPath::kJournal, "clear");
    SendTo(base::GameActorPath::kConversationLog, "clear");
    sound::SoundEng_StopAll();
    if (world::GameState* state = world::GameState::Get()) {
        // Must come before the three values below, which it would otherwise wipe.
        state->vars.Clear();
        // True on the first visit of a run and false afterwards, as the flag is set further down.
        // That happens even without a game state, so such a visit counts as the first.
        const bool first = !values.mainMenuLocationReached;
        state->vars.SetBool(world::Identity(kMenuVariableA), false);
        state->vars.SetBool(world::Identity(kMenuVariableB), false);
        state->vars.SetBool(world::Identity(kFirstMenuVisit), first);
    }
    values.mainMenuLocationReached = true;
    const v3d_CFrmActorHold levels(Actor_FindByPath(base::GameActorPath::kLevelDispatch, m_scope.Get()));
    // Without the level actor the screens stay open, as there is no location to go to.
    if (!levels) return;
    levels->call(GetName(), this, "goto_main_menu_location");
    CloseAllScreens();
}

void FrontEnd::StartNewGame() {
    CloseAllScreens();
    const v3d_CFrmActorHold manager(Actor_FindByPath(base::GameActorPath::kSaveGameManager, m_scope.Get()));
    auto* saves = dynamic_cast<world::SaveGameManager*>(manager.Get());
    // The cast gives null when the manager is missing or of another type. The message and the
    // first writing of the preferences are skipped then, but the game still starts.
    if (!base::Globals().prefs.present && saves != nullptr && !saves->IsSaveDisabled()) {
        saves->ShowMessage(kFirstStartText, 1.0f, 1.0f);
        if (prefs::Preference* prefs = base::GameSingleton<prefs::Preference>::Find()) prefs->RequestSave();
    }
    // The main menu is used through the table, so it need not be open; CloseAllScreens has just
    // closed it.
    if (auto* menu = dynamic_cast<MainMenuScreen*>(GetScreen(ScreenId::kMainMenu))) menu->StartGame();
}

bool FrontEnd::ChangeLanguage(std::string_view name) {
    if (!gui::TextDatabase::SelectLanguage(name)) return false;
    // The fonts come before the texts, so that the screens set their texts with the new fonts in
    // place.
    if (gui::FontMgr* fonts = gui::FontMgr::Get()) fonts->ReloadFonts();
    for (const v3d_CUtilPtr<gui::Screen>& screen : m_screens) {
        // Closed screens are included, because they are built once and live on between openings.
        if (screen) screen->RefreshTexts();
    }
    return true;
}

}  // namespace frontend
