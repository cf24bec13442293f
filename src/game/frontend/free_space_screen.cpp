/*
 * Fills a two-button choice box with the low-space warning and turns its answers into front-end
 * requests. Opening lays out the texts, shows the box and focuses the left button; closing empties
 * the warning text again. Either answer posts a request for the front end's step to perform, so
 * neither handler closes the box itself.
 */
#include "game/frontend/free_space_screen.h"

#include "frm/actor/cmd_table.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/screen_support.h"

namespace frontend {

namespace {

constexpr int kWarningText = 163;

}  // namespace

FreeSpaceScreen::FreeSpaceScreen() : ChoiceBox("continue", "free") {}

void FreeSpaceScreen::RefreshTexts() {
    LayoutBox(m_text->GetText(), GuiText(21), GuiText(165));
}

bool FreeSpaceScreen::Open() {
    LayoutBox(GuiText(kWarningText), GuiText(21), GuiText(165));
    Show(true);
    FocusLeft();
    return true;
}

void FreeSpaceScreen::Close() {
    m_text->SetText({});
    Show(false);
}

bool FreeSpaceScreen::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<FreeSpaceScreen, bool> kRows[] = {
        {"continue",
         [](FreeSpaceScreen&) {
             if (FrontEnd* frontEnd = FrontEnd::Current())
                 frontEnd->SendTo(base::GameActorPath::kSaveGameManager, "disable_save");
             base::FrontEndRequests& requests = base::Globals().frontEnd;
             const base::FrontEndCode held = requests.FrontEndScreenAfterFreeSpace;
             // With nothing held, code 0 closes the top screen; a held 11 is posted unchanged and
             // opens the save screen.
             PostFrontEndRequest(held == base::FrontEndCode::None ? FrontEndRequestCode::kCloseTop
                                                                  : static_cast<int>(held));
             // Cleared once it has been posted, so that the same request is not resumed twice.
             requests.FrontEndScreenAfterFreeSpace = base::FrontEndCode::None;
             FrontEndShared().freeSpaceScreenOff = true;
             return true;
         }},
        {"free",
         [](FreeSpaceScreen&) {
             PostFrontEndRequest(FrontEndRequestCode::kQuit);
             return true;
         }},
    };
    bool handled = false;
    // A command without a row here goes on to the base box.
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return ChoiceBox::OnCommand(command, value);
}

void FreeSpaceScreen::Tick(float /*frameTime*/) {
    HoldPointer();
}

}  // namespace frontend
