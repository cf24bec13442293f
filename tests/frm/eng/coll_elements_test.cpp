// The element tests of the collision queries: hand-worked contacts, and sweeps of random triangles
// against a time march of the distance worked out another way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "frm/eng/coll/coll_elements.h"

namespace {

using Vec3 = v3d_EngVec3f;

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(CollElementsTest, OverlapMeasuresTheDistanceToTheNearestPart) {
    Vec3 n;
    // A large triangle in the plane z = 0.5: the face is nearest.
    EXPECT_FLOAT_EQ(v3d_FrmCollTriangleOverlap({-5, -5, 0.5f}, {5, -5, 0.5f}, {0, 5, 0.5f}, n), 0.5f);
    ExpectNear(n, {0, 0, -1});
    // Its edge y = 0.6 is nearest when it lies beside the origin: (0, 0.6, 0.8) at distance 1 is not inside.
    EXPECT_EQ(v3d_FrmCollTriangleOverlap({-5, 0.6f, 0.8f}, {5, 0.6f, 0.8f}, {0, 5, 0.8f}, n), 1.0f);
    EXPECT_FLOAT_EQ(v3d_FrmCollTriangleOverlap({-5, 0.3f, 0.4f}, {5, 0.3f, 0.4f}, {0, 5, 0.4f}, n), 0.5f);
    ExpectNear(n, {0, -0.6f, -0.8f});
    // A corner.
    EXPECT_FLOAT_EQ(v3d_FrmCollTriangleOverlap({0.3f, 0, 0.4f}, {5, 0, 5}, {5, 1, 5}, n), 0.5f);
    ExpectNear(n, {-0.6f, 0, -0.8f});
    EXPECT_EQ(v3d_FrmCollTriangleOverlap({0, 0, 0.1f}, {1, 1, 0.1f}, {2, 2, 0.1f}, n), 1.0f) << "zero area";
}

TEST(CollElementsTest, SweepsFindTheFaceTheEdgeAndTheCorner) {
    Vec3 n;
    // The face of the plane z = 3 is met when the centre reaches z = 2.
    EXPECT_FLOAT_EQ(v3d_FrmCollTriangleSweep({-5, -5, 3}, {5, -5, 3}, {0, 5, 3}, {0, 0, 5}, false, n), 0.4f);
    ExpectNear(n, {0, 0, -1});
    // Moving up beside its edge y = 0.6: touching when (0, 0.6, 3) lies at distance 1, at z = 2.2.
    EXPECT_NEAR(v3d_FrmCollTriangleSweep({-5, 0.6f, 3}, {5, 0.6f, 3}, {0, 5.6f, 3}, {0, 0, 10}, false, n), 0.22f,
                1e-6f);
    ExpectNear(n, {0, -0.6f, -0.8f});
    // The same with only a corner there.
    EXPECT_NEAR(v3d_FrmCollTriangleSweep({0, 0.6f, 3}, {-5, 5, 3}, {5, 5, 3}, {0, 0, 10}, false, n), 0.22f, 1e-6f);
    ExpectNear(n, {0, -0.6f, -0.8f});
    // Passing by, beyond the end of the motion, and moving away.
    EXPECT_EQ(v3d_FrmCollTriangleSweep({-5, 1.2f, 3}, {5, 1.2f, 3}, {0, 5, 3}, {0, 0, 10}, false, n),
              v3d_FrmCollNoContact);
    EXPECT_EQ(v3d_FrmCollTriangleSweep({-5, -5, 3}, {5, -5, 3}, {0, 5, 3}, {0, 0, 1.5f}, false, n),
              v3d_FrmCollNoContact);
    EXPECT_EQ(v3d_FrmCollTriangleSweep({-5, -5, 3}, {5, -5, 3}, {0, 5, 3}, {0, 0, -5}, false, n), v3d_FrmCollNoContact);
    EXPECT_EQ(v3d_FrmCollTriangleSweep({0, 0, 3}, {1, 1, 3}, {2, 2, 3}, {0, 0, 5}, false, n), v3d_FrmCollNoContact)
        << "zero area";
}

TEST(CollElementsTest, AnOverlapAtTheStartIsAContactUnlessTheMoverLeaves) {
    Vec3 n;
    const Vec3 a{-5, -5, 0.5f}, b{5, -5, 0.5f}, c{0, 5, 0.5f};
    EXPECT_EQ(v3d_FrmCollTriangleSweep(a, b, c, {0, 0, 1}, false, n), 0.0f);
    EXPECT_EQ(v3d_FrmCollTriangleSweep(a, b, c, {0, 0, -1}, false, n), 0.0f);
    EXPECT_EQ(v3d_FrmCollTriangleSweep(a, b, c, {0, 0, -1}, true, n), v3d_FrmCollNoContact) << "leaving the face";
    EXPECT_EQ(v3d_FrmCollTriangleSweep(a, b, c, {0, 0, 1}, true, n), 0.0f) << "entering it";
    ExpectNear(n, {0, 0, -1});
    // Overlapping a corner at (0.3, 0, 0.4) and moving away from it.
    EXPECT_EQ(v3d_FrmCollTriangleSweep({0.3f, 0, 0.4f}, {5, 0, 5}, {5, 1, 5}, {-1, 0, 0}, true, n),
              v3d_FrmCollNoContact);
}

TEST(CollElementsTest, TheMetricSweepMeetsTheTargetAtMeasureOne) {
    Vec3 n;
    EXPECT_FLOAT_EQ(v3d_FrmCollMetricSweep({3, 0, 0}, {1, 1, 1}, {4, 0, 0}, false, n), 0.5f);
    ExpectNear(n, {-1, 0, 0});
    // Under the metric (1/4, 1, 1) the target at x = 3 is met at distance 2.
    EXPECT_FLOAT_EQ(v3d_FrmCollMetricSweep({3, 0, 0}, {0.25f, 1, 1}, {4, 0, 0}, false, n), 0.25f);
    ExpectNear(n, {-0.5f, 0, 0});
    // Starting outside and moving away meets nothing, whether departing contacts count or not.
    EXPECT_EQ(v3d_FrmCollMetricSweep({3, 0, 0}, {1, 1, 1}, {-4, 0, 0}, false, n), v3d_FrmCollNoContact);
    EXPECT_EQ(v3d_FrmCollMetricSweep({3, 0, 0}, {1, 1, 1}, {-4, 0, 0}, true, n), v3d_FrmCollNoContact);
    EXPECT_EQ(v3d_FrmCollMetricSweep({3, 0, 0}, {1, 1, 1}, {0, 0, 0}, false, n), v3d_FrmCollNoContact);
    // Starting inside.
    EXPECT_EQ(v3d_FrmCollMetricSweep({0.5f, 0, 0}, {1, 1, 1}, {-1, 0, 0}, false, n), 0.0f);
    EXPECT_EQ(v3d_FrmCollMetricSweep({0.5f, 0, 0}, {1, 1, 1}, {-1, 0, 0}, true, n), v3d_FrmCollNoContact);
    EXPECT_EQ(v3d_FrmCollMetricSweep({0.5f, 0, 0}, {1, 1, 1}, {1, 0, 0}, true, n), 0.0f);
    Vec3 overlapNormal;
    EXPECT_FLOAT_EQ(v3d_FrmCollMetricOverlap({0, 2, 0}, {1, 0.25f, 1}, overlapNormal), 1.0f);
    ExpectNear(overlapNormal, {0, 0.5f, 0});
}

// The distance from the origin to a triangle: to its plane where the foot lies inside, else to the
// nearest of its edges, each edge by its own clamped projection.
float Distance(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 n = (b - a).Cross(c - a).GetNormalized();
    const Vec3 foot = p - n * n.Dot(p - a);
    const bool inside = (b - a).Cross(foot - a).Dot(n) >= 0 && (c - b).Cross(foot - b).Dot(n) >= 0 &&
                        (a - c).Cross(foot - c).Dot(n) >= 0;
    if (inside) return std::fabs(n.Dot(p - a));
    float best = 1e30f;
    for (const auto& [s, e] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
        const float f = std::clamp((p - s).Dot(e - s) / (e - s).GetSquaredLength(), 0.0f, 1.0f);
        best = std::min(best, (p - (s + (e - s) * f)).GetLength());
    }
    return best;
}

TEST(CollElementsTest, RandomSweepsMeetWhereTheDistanceFirstReachesOne) {
    std::mt19937 rng(21);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int contacts = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec3 a{uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)};
        const Vec3 b{uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)};
        const Vec3 c{uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)};
        const Vec3 v{uniform(-6, 6), uniform(-6, 6), uniform(-6, 6)};
        if (Distance({0, 0, 0}, a, b, c) < 1.01f) continue;
        // March the distance, then bisect the first step that reaches 1.
        float expected = -1;
        constexpr int kSteps = 4000;
        for (int s = 1; s <= kSteps && expected < 0; ++s) {
            const float t = float(s) / kSteps;
            if (Distance(v * t, a, b, c) <= 1) {
                float lo = float(s - 1) / kSteps, hi = t;
                for (int k = 0; k < 30; ++k) {
                    const float mid = (lo + hi) / 2;
                    (Distance(v * mid, a, b, c) <= 1 ? hi : lo) = mid;
                }
                expected = hi;
            }
        }
        Vec3 n;
        const float t = v3d_FrmCollTriangleSweep(a, b, c, v, false, n);
        SCOPED_TRACE(i);
        if (expected < 0) {
            // A contact that only grazes may fall between two steps of the march.
            if (t != v3d_FrmCollNoContact) {
                EXPECT_NEAR(Distance(v * t, a, b, c), 1, 1e-3f);
            }
            continue;
        }
        ++contacts;
        ASSERT_NE(t, v3d_FrmCollNoContact);
        EXPECT_NEAR(t, expected, 2e-3f);
        EXPECT_NEAR(n.GetLength(), 1, 1e-3f);
        EXPECT_NEAR(Distance(v * t - n, a, b, c), 0, 2e-3f) << "the normal leads from the touched point";
    }
    EXPECT_GT(contacts, 40);
}

}  // namespace
