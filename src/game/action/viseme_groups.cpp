/*
 * Finds a group's number by a linear search of a table in which position is the number, so
 * inserting or reordering entries would renumber the groups.
 */
#include "game/action/viseme_groups.h"

#include <array>

namespace action {

namespace {

constexpr std::array<std::string_view, 14> kGroups = {
    "",  // reserved
    "x",    "aa-ao-ow", "aw", "f-v",    "ih-ae-ah-ey-ay-h", "iy-eh-y", "l-el", "m-b-p", "n-ng-ch-j-dh-d-g",
    "r-er", "uw-uh-oy", "w",  "closed",
};

}  // namespace

int VisemeGroupIndex(std::string_view name) noexcept {
    for (std::size_t i = 1; i < kGroups.size(); ++i)
        if (kGroups[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace action
