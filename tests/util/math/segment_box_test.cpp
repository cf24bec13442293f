#include "util/math/segment_box.h"

#include <algorithm>
#include <cmath>

#include "util/math/reference_maths.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;

/// The part of the segment inside the box, by clipping its parameter against each pair of faces in
/// double precision: the length of the parameter range that is inside, negative when there is none.
double InsideParameterRange(const ref::Vec& e, const ref::Vec& p0, const ref::Vec& p1) {
    const double lo[] = {-e.x, -e.y, -e.z}, hi[] = {e.x, e.y, e.z};
    const double a[] = {p0.x, p0.y, p0.z}, b[] = {p1.x, p1.y, p1.z};
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        const double d = b[i] - a[i];
        if (d == 0) {
            if (a[i] < lo[i] || a[i] > hi[i]) return -1;
            continue;
        }
        double enter = (lo[i] - a[i]) / d, leave = (hi[i] - a[i]) / d;
        if (enter > leave) std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
    }
    return t1 - t0;
}

}  // namespace

TEST(MathSegmentBoxTest, HandPickedSegments) {
    const Vec3 e{1, 1, 1};
    const struct {
        Vec3 p0, p1;
        bool meets;
    } cases[] = {
        {{2, 0, 0}, {3, 0, 0}, false},       {{1, 0, 0}, {2, 0, 0}, false},  // touching a face misses
        {{0, 0, 0}, {5, 5, 5}, true},        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {{-3, 0, 0}, {3, 0, 0}, true},       {{-3, 2, 0}, {3, 2, 0}, false},
        {{2.1f, 0, 0}, {0, 2.1f, 0}, false},  // only a cross axis separates these
        {{2, 0, 0}, {0, 2, 0}, true},         // through the edge at (1, 1): touching on a cross axis meets
        {{1.5f, 0, 0}, {0, 1.5f, 0}, true},  {{3, 3, -3}, {-3, -3, 3}, true},
        {{0, 0, 0.9f}, {0, 0, 1.1f}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_UtilSegmentIntersectsBox(e, c.p0, c.p1), c.meets) << c.p0.x << "," << c.p0.y << " " << c.p1.x;
        EXPECT_EQ(v3d_UtilSegmentIntersectsBox(e, c.p1, c.p0), c.meets) << "reversed";
    }
}

TEST(MathSegmentBoxTest, AgreesWithClippingWhereTheAnswerIsClear) {
    ref::Rng rng(5);
    int meets = 0, misses = 0;
    for (int i = 0; i < 20000; ++i) {
        const ref::Vec e = rng.UniformVec(0.1, 2);
        const ref::Vec p0 = rng.UniformVec(-4, 4), p1 = rng.UniformVec(-4, 4);
        const double inside = InsideParameterRange(e, p0, p1);
        if (std::fabs(inside) < 1e-3) continue;
        const bool expected = inside > 0;
        ASSERT_EQ(v3d_UtilSegmentIntersectsBox(ref::ToFloat(e), ref::ToFloat(p0), ref::ToFloat(p1)), expected) << i;
        ++(expected ? meets : misses);
    }
    EXPECT_GT(meets, 1000);
    EXPECT_GT(misses, 1000);
}

TEST(MathSegmentBoxTest, OrientedBoxTakesTheSegmentIntoTheBoxFrame) {
    // A thin box along x, turned a quarter turn about z and moved to (10, 0, 0): it now lies along y.
    const Vec3 centre{10, 0, 0}, e{3, 0.5f, 0.5f};
    const Quat turn = ref::QuatOf({0, 0, 1}, ref::kPi / 2);
    EXPECT_TRUE(v3d_UtilSegmentIntersectsOrientedBox(centre, turn, e, {9, 2.5f, 0}, {11, 2.5f, 0}));
    EXPECT_FALSE(v3d_UtilSegmentIntersectsOrientedBox(centre, turn, e, {9, 3.5f, 0}, {11, 3.5f, 0}));
    EXPECT_FALSE(v3d_UtilSegmentIntersectsOrientedBox(centre, turn, e, {12, -1, 0}, {12, 1, 0}));
    EXPECT_FALSE(v3d_UtilSegmentIntersectsOrientedBox(centre, Quat::Identity(), e, {9, 2.5f, 0}, {11, 2.5f, 0}));
    // A quaternion of squared norm 2 doubles the box.
    const Quat doubled = ref::QuatOf({0, 0, 1}, ref::kPi / 2, 2.0);
    EXPECT_TRUE(v3d_UtilSegmentIntersectsOrientedBox(centre, doubled, e, {9, 5.5f, 0}, {11, 5.5f, 0}));
    EXPECT_FALSE(v3d_UtilSegmentIntersectsOrientedBox(centre, doubled, e, {9, 6.5f, 0}, {11, 6.5f, 0}));
}
