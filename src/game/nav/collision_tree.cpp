/*
 * Clips a segment against an axis-aligned box, narrowing one parameter range axis by axis, and
 * answers whether any of it is left.
 */
#include "game/nav/collision_tree.h"

#include <algorithm>
#include <utility>

namespace nav {

bool SegmentMeetsBox(const NavVec3f& p0, const NavVec3f& q0, const NavVec3f& lo, const NavVec3f& hi) {
    for (int a = 0; a < 3; ++a) {
        if (p0[a] < lo[a] && q0[a] < lo[a]) return false;
        if (p0[a] > hi[a] && q0[a] > hi[a]) return false;
    }
    NavVec3f p = p0;
    NavVec3f q = q0;
    if (p.x > q.x) std::swap(p, q);
    float entering = 0;
    float leaving = 1;
    for (int a = 0; a < 3; ++a) {
        const float from = p[a];
        const float span = q[a] - p[a];
        // The first test leaves a span of the right sign wherever an end lies outside.
        if (from < lo[a]) entering = std::max(entering, (lo[a] - from) / span);
        if (from > hi[a]) entering = std::max(entering, (hi[a] - from) / span);
        if (q[a] < lo[a]) leaving = std::min(leaving, (lo[a] - from) / span);
        if (q[a] > hi[a]) leaving = std::min(leaving, (hi[a] - from) / span);
    }
    // Along x from 0 to 4 against a box from 1 to 2, entering becomes 0.25 and leaving 0.5, a hit;
    // equal values are a touch and count too.
    return entering <= leaving;
}

}  // namespace nav
