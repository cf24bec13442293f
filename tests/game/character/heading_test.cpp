#include "game/character/heading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(HeadingTest, SignedHeadingsArePositiveCounterClockwiseAndZeroWithoutADirection) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        nav::NavVec3f a, b;
        float angle;
    } cases[] = {
        {{0, 1, 0}, {-1, 0, 0}, kPi / 2},   // a quarter turn to the left
        {{0, 1, 0}, {1, 0, 0}, -kPi / 2},   // to the right
        {{0, 1, 0}, {0, -3, 0}, kPi},       // opposite: the arc cosine of -1, not negative
        {{0, 1, 5}, {1, 1, -2}, -kPi / 4},  // height does not count
        {{0, 0, 0}, {1, 0, 0}, 0},          // a zero vector is never normalised
        {{0, 0, 1}, {1, 0, 0}, 0},          // straight up has no heading
        {{nan, 1, 0}, {1, 0, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(character::SignedHeading(c.a, c.b), c.angle, 1e-5f) << c.angle;
}

TEST(HeadingTest, APositiveTurnAboutUpIsCounterClockwise) {
    const nav::NavVec3f f = character::FacingOf(character::HeadingTurn(kPi / 2));
    EXPECT_NEAR(f.x, -1.0f, 1e-6f);
    EXPECT_NEAR(f.y, 0.0f, 1e-6f);
    const nav::NavVec3f t = character::TurnedBy({0, 2, 1}, kPi / 2);
    EXPECT_NEAR(t.x, -2.0f, 1e-6f);
    EXPECT_NEAR(t.y, 0.0f, 1e-6f);
    EXPECT_EQ(t.z, 1.0f);
}

}  // namespace
