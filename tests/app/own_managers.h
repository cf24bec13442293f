// The sample's root for a test that drives the game's managers itself: its own actors in place of the
// sample's managers, level dispatch, location and its loads, and the courtyard built at set-up by an external
// child "level" of its own, so that the test has the sample's scene from the start without the main
// menu. The front end finds no "levelmgr" then, and stays without a screen.
#pragma once

#include <string>

namespace own_managers {

/// Replaces the span of main.cdr from the level manager to the location's loads; false, the text
/// unchanged, when the sample's root does not have them.
inline bool Install(std::string& main, const std::string& actors) {
    const std::string first = "    { type \"mod_engobj_zantor.levelmanager\"";
    const std::string last = "{ cmds \"load_now\" targets \"location\" newcmd \"load_perform\" } } }\n";
    const std::size_t from = main.find(first);
    const std::size_t to = main.find(last);
    if (from == std::string::npos || to == std::string::npos || to < from) return false;
    main.replace(from, to + last.size() - from,
                 actors +
                     "\n    { type \"mod_engobj_zantor.extern\" param { name \"level\" res "
                     "\"data/config/client/level.cdr\" } }\n");
    return true;
}

}  // namespace own_managers
