// The way every run of the sample in this process gets into play: the program opens at the main menu
// over its own location, and a player presses Return on the start prompt and Return again on "New
// game" (the first button when there is no save); the front end fades to black, the level manager
// builds the first location behind the loading screen, and its "init_done" ends that. The keys go in
// as the tests send any other key: `press` sends one press of Return.
#pragma once

#include <functional>

#include "frm/actor/actor_path.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/frontend/front_end.h"
#include "game/world/level_manager.h"
#include "mod/core/extern.h"

namespace new_game {

/// The id of the sample's first location, which a new game starts in.
inline constexpr int kFirstLevelId = 100331;

/// Whether the main menu is the screen on top, ready for keys.
inline bool MainMenuOnTop() {
    const frontend::FrontEnd* frontEnd = frontend::FrontEnd::Current();
    return frontEnd != nullptr && !frontEnd->GetStack().empty() &&
           frontEnd->GetStack().back() == frontend::ScreenId::kMainMenu;
}

/// Whether the run plays in a location that is not the menu's: the level manager has made another level
/// current, the location is built and its loading screen has ended: its first frame of play, from which
/// the picture fades in over a second.
inline bool InPlay(v3d_CFrmAdmin* scope) {
    const auto* levels = dynamic_cast<world::LevelManager*>(Actor_FindByPath("levelmanager", scope));
    const auto* location = dynamic_cast<v3d_CModCoreExtern*>(Actor_FindByPath("location", scope));
    if (levels == nullptr || location == nullptr || levels->GetCurrent() < 0) return false;
    const int id = levels->GetLevels()[static_cast<std::size_t>(levels->GetCurrent())].id;
    return !base::Globals().firstLevelActivation && id != world::LevelManager::kMainMenuLevelId &&
           location->GetChild() != nullptr && !location->IsRequestPending() && !base::LoadingScreen().IsShown();
}

/// Steps the run with `frame` and presses Return every `pressEvery` frames while the main menu is on top,
/// until the first location plays; false when it does not within `maxFrames`.
inline bool FromMainMenu(v3d_CFrmAdmin* scope, const std::function<bool()>& frame, const std::function<void()>& press,
                         int pressEvery = 25, int maxFrames = 3000) {
    int sinceMenu = 0;
    for (int i = 0; i < maxFrames; ++i) {
        if (!frame()) return false;
        if (InPlay(scope)) return true;
        if (!MainMenuOnTop()) {
            sinceMenu = 0;
            continue;
        }
        if (++sinceMenu % pressEvery == 0) press();
    }
    return false;
}

}  // namespace new_game
