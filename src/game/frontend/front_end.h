/// The front end ("mod_engobj_zantor.frontend"): the one actor that owns every menu screen.
///
///     type "mod_engobj_zantor.frontend"
///     param { name "frontend" start_action "goto_main_menu" }
///
/// It builds the screens once at set-up into a table by screen id, keeps the stack of the ids that are
/// open (bottom first), routes input to the top screen, paints the open screens each frame and carries
/// out the front-end request (game/base/globals.h), which any part of the game may post and which is
/// performed in the front end's next step. Opening the first screen switches "/client/frontend_fsm"
/// "on", leaving the stack empty switches it "off". A new game, the main-menu location and loading a
/// save wait until the screen has faded to black (`DeferUntilFaded`).
///
/// "start_action" "start_new_game" makes the first request a new game; any other value the main-menu
/// location. Commands no handler takes go to the actor base, which reports them. Actors that are
/// missing ("/client/frontend_fsm", "levelmgr", "/client/savegame_manager", "/client/dispatch_input",
/// "/client/journal", "/client/conversationlog") are skipped silently.
///
/// The first front end made is the process-wide one (`Current`); the flag `frontEndExists` of the
/// game's values is set while it is set up. Main thread only.
#pragma once

#include <string_view>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/gui/window.h"
#include "util/base/ptr.h"

namespace frontend {

/// Places of the screen table.
namespace ScreenId {
inline constexpr int kMainMenu = 0;
inline constexpr int kDebugMenu = 1;
inline constexpr int kMouseInteractionMenu = 2;
inline constexpr int kCredits = 3;
inline constexpr int kLoad = 4;
inline constexpr int kSave = 5;
inline constexpr int kIngame = 6;
inline constexpr int kRadial = 7;
inline constexpr int kMobile = 8;
inline constexpr int kInventory = 9;
inline constexpr int kOptions = 10;
inline constexpr int kDeath = 11;
inline constexpr int kFreeSpace = 12;
inline constexpr int kSpare = 13;
inline constexpr int kMessage = 14;
inline constexpr int kCount = 15;
}  // namespace ScreenId

/// Front-end request codes; the numbers are also what scripts write.
namespace FrontEndRequestCode {
inline constexpr int kNone = -1;
inline constexpr int kCloseTop = 0;
inline constexpr int kGotoMainMenuLocation = 1;
inline constexpr int kShowMainMenu = 2;
inline constexpr int kOpenDebugMenu = 3;
inline constexpr int kStartNewGame = 4;
inline constexpr int kCloseAll = 5;
inline constexpr int kOpenMouseInteractionMenu = 8;
inline constexpr int kOpenCredits = 9;
inline constexpr int kOpenLoad = 10;
inline constexpr int kOpenSave = 11;
inline constexpr int kOpenIngame = 12;
inline constexpr int kOpenOptions = 13;
inline constexpr int kOpenRadial = 14;
inline constexpr int kOpenMobile = 15;
inline constexpr int kOpenInventory = 16;
inline constexpr int kOpenDeath = 17;
inline constexpr int kOpenFreeSpace = 18;
inline constexpr int kOpenSpare = 19;
inline constexpr int kOpenMessage = 20;
inline constexpr int kQuit = 21;
inline constexpr int kLoadNewest = 22;
inline constexpr int kLoadSelected = 23;
}  // namespace FrontEndRequestCode

class FrontEnd final : public v3d_CFrmActor {
public:
    FrontEnd();
    ~FrontEnd() override;

    /// The process-wide front end, or null.
    static FrontEnd* Current() noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;

    /// Opens the screen on top; ids outside the table, empty entries, screens already open and screens
    /// whose `Open` refuses are ignored.
    void OpenScreen(int id);
    /// Closes the screen wherever it is in the stack; an id that is not open does nothing.
    void CloseScreen(int id);
    void CloseTopScreen();
    /// Closes every shown screen of the table and empties the stack.
    void CloseAllScreens();
    void ShowMainMenu();
    void GotoMainMenuLocation();
    void StartNewGame();
    /// Selects the text language of the code, reloads the fonts and sets every screen's texts again;
    /// false, changing nothing, when the language cannot be selected.
    bool ChangeLanguage(std::string_view name);

    /// The screen of the id, or null.
    gui::Screen* GetScreen(int id) const noexcept;
    /// Enters a screen that another part builds (the radial menu, the inventory menu).
    void SetScreen(int id, gui::Screen* screen);
    const std::vector<int>& GetStack() const noexcept { return m_stack; }
    bool IsOnStack(int id) const noexcept;
    v3d_CFrmAdmin* GetScope() const noexcept { return m_scope.Get(); }
    /// Sends a command to an actor of the front end's scope, when it exists.
    void SendTo(std::string_view path, const char* command);

private:
    void BuildScreens();
    void Perform(int code, float faderLevel);
    void DeferUntilFaded(int code);
    void PaintScreens(float frameTime);
    void SetMenuState(const char* state);
    /// After the stack lost its top: the machine off and the pause flag cleared, or the new top shown.
    void AfterClose();
    gui::Screen* TopScreen() const noexcept;

    v3d_CUtilPtr<v3d_CFrmActor> m_soundEng;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    std::vector<v3d_CUtilPtr<gui::Screen>> m_screens;
    std::vector<int> m_stack;
};

}  // namespace frontend
