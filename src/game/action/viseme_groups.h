/// The lip-sync viseme groups by number, as the lip-sync animations name them: 1 "x", 2 "aa-ao-ow",
/// 3 "aw", 4 "f-v", 5 "ih-ae-ah-ey-ay-h", 6 "iy-eh-y", 7 "l-el", 8 "m-b-p", 9 "n-ng-ch-j-dh-d-g",
/// 10 "r-er", 11 "uw-uh-oy", 12 "w", 13 "closed". Number 0 is reserved and never matched.
#pragma once

#include <string_view>

namespace action {

/// The number (1 to 13) of the group whose name equals the text byte for byte, or -1.
int VisemeGroupIndex(std::string_view name) noexcept;

}  // namespace action
