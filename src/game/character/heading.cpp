/*
 * Measures and applies turns about the z axis: the angle `SignedHeading` finds from a to b can go
 * to `HeadingTurn` or `TurnedBy` to bring a onto b's heading.
 */
#include "game/character/heading.h"

#include <algorithm>
#include <cmath>

using nav::NavVec3f;

namespace character {

float SignedHeading(const NavVec3f& a, const NavVec3f& b) {
    const NavVec3f u = nav::NormalisedOrZero({a.x, a.y, 0.0f});
    const NavVec3f v = nav::NormalisedOrZero({b.x, b.y, 0.0f});
    if (u.IsZero() || v.IsZero()) return 0.0f;
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    const float angle = std::acos(std::clamp(u.Dot(v), -1.0f, 1.0f));
    // The cross product's z gives the side: from +x to +y is +pi/2, the reverse -pi/2.
    return u.x * v.y - u.y * v.x < 0.0f ? -angle : angle;
}

HeadingQuat HeadingTurn(float angle) {
    return {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
}

NavVec3f FacingOf(const HeadingQuat& q) {
    return q.RotateVector({0.0f, 1.0f, 0.0f});
}

NavVec3f TurnedBy(const NavVec3f& v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace character
