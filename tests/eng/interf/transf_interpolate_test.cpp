/*
 * Checks v3d_EngTransfInterpolate against quaternions worked out by hand. One test runs a table of
 * turns and length changes through ExpectQuat, which allows a small rounding error. The other
 * covers inputs whose interpolated squared length cannot be used, where the target itself must
 * come back.
 */
#include "eng/interf/transf_interpolate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Quat = v3d_CUtilQuat<float>;

const float h = std::sqrt(0.5f);
// sin and cos of 22.5 and 67.5 degrees: half angles of 45 and 135 degree turns.
constexpr float s22 = 0.38268343f;
constexpr float c22 = 0.92387953f;

// Compares component by component, so q and -q count as different here although they are the same
// turn. The expected values therefore fix the sign of the result too.
void ExpectQuat(const Quat& actual, const Quat& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
    EXPECT_NEAR(actual.w, expected.w, 1e-6f) << what;
}

// The squared length runs linearly, not the length: halfway from 1 to 2 gives sqrt(2.5), about
// 1.58, and not 1.5.
TEST(TransfInterpolateTest, TurnsAlongTheShorterArcWithTheLengthInterpolated) {
    const float root = std::sqrt(2.5f);  // squared length 1 + (4 - 1) / 2
    const struct {
        const char* what;
        Quat from;
        Quat to;
        float f;
        Quat expected;
    } cases[] = {
        {"half of 90 degrees about z", Quat::Identity(), {0, 0, h, h}, 0.5f, {0, 0, s22, c22}},
        {"the negated target is the same turn", Quat::Identity(), {0, 0, -h, -h}, 0.5f, {0, 0, s22, c22}},
        {"270 degrees about z goes back by 90", Quat::Identity(), {0, 0, h, -h}, 0.5f, {0, 0, -s22, c22}},
        {"from 90 to 180 degrees about x", {h, 0, 0, h}, {1, 0, 0, 0}, 0.5f, {c22, 0, 0, s22}},
        {"length 1 to 2, no turn", Quat::Identity(), {0, 0, 0, 2}, 0.5f, {0, 0, 0, root}},
        {"a quarter of the way in length", Quat::Identity(), {0, 0, 0, 2}, 0.25f, {0, 0, 0, std::sqrt(1.75f)}},
        {"turn and length together", Quat::Identity(), {0, 0, 2 * h, 2 * h}, 0.5f, {0, 0, root * s22, root * c22}},
        {"f 0 stays", {h, 0, 0, h}, {0, h, 0, h}, 0, {h, 0, 0, h}},
        {"f 1 arrives", {h, 0, 0, h}, {0, h, 0, h}, 1, {0, h, 0, h}},
    };
    for (const auto& c : cases) ExpectQuat(v3d_EngTransfInterpolate(c.from, c.to, c.f), c.expected, c.what);
}

// A zero source has no direction to turn from, so the target is expected even at f 0, and exactly.
TEST(TransfInterpolateTest, AnUnusableLengthTakesTheTarget) {
    const Quat target{0, 0, h, h};
    for (const float f : {0.0f, 0.5f, 1.0f}) {
        const Quat r = v3d_EngTransfInterpolate({}, target, f);
        EXPECT_EQ(r, target) << "zero source, f " << f;
    }
    // Towards a zero quaternion beyond f = 1 the squared length would fall below zero.
    EXPECT_EQ(v3d_EngTransfInterpolate(Quat::Identity(), {}, 2), Quat{});
    // Up to there it only shrinks, finite and unturned.
    ExpectQuat(v3d_EngTransfInterpolate(Quat::Identity(), {}, 0.75f), {0, 0, 0, 0.5f}, "shrinking");
}

}  // namespace
