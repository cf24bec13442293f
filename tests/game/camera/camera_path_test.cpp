// Camera paths against hand-worked splines: the uniform Catmull-Rom cubics of the keys (written out
// here from the keys, not from the code), their arc length by brute force, the squad rotations about
// one axis, and the walk along the sampled points against a plain polyline walk.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "game/camera/camera_path.h"
#include "util/stream/msg_recorder.h"

using camera::CameraPath;

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Transf = CameraPath::Transf;

std::vector<float> Keys(std::initializer_list<Transf> keys) {
    std::vector<float> values;
    for (const Transf& k : keys)
        for (const float f : {k.t.x, k.t.y, k.t.z, k.q.x, k.q.y, k.q.z, k.q.w}) values.push_back(f);
    return values;
}

Transf At(float x, float y, float z) {
    return {{x, y, z}, {0, 0, 0, 1}};
}

/// A cubic segment d + c u + b u^2 + a u^3.
struct Cubic {
    Vec3 d, c, b, a;
    Vec3 At(float u) const { return d + c * u + b * (u * u) + a * (u * u * u); }
};

std::vector<std::string> Infos(const MsgRecorder& rec) {
    std::vector<std::string> texts;
    for (const auto& e : rec.infos) texts.push_back(std::string(e.msg.FormatText().View()));
    return texts;
}

/// The answer of a plain walk along the polyline from its start.
Vec3 PolylineAt(const std::vector<Transf>& points, float x) {
    if (x <= 0) return points.front().t;
    float walked = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float step = (points[i].t - points[i - 1].t).GetLength();
        if (x <= walked + step) return points[i - 1].t + (points[i].t - points[i - 1].t) * ((x - walked) / step);
        walked += step;
    }
    return points.back().t;
}

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(CameraPathTest, TwoKeysGiveAStraightRunSampledInQuarters) {
    // Keys K0, K0, K1, K1: c = in = delta / 2, b = 1.5 delta, a = -delta, so p(u) = K0 + delta (u/2 +
    // 1.5 u^2 - u^3), whose speed 8 (1/2 + 3u - 3u^2) integrates to 8. A straight run never refines,
    // so the samples are at u = 0, 0.25, 0.5, 0.75 and the last key follows.
    MsgRecorder rec;
    CameraPath path;
    const std::vector<float> keys = Keys({At(0, 0, 0), At(8, 0, 0)});
    path.SetPoints(keys, 2, rec.Handler());
    const float expected[] = {0.0f, 8 * 0.203125f, 4.0f, 8 * 0.796875f, 8.0f};
    ASSERT_EQ(path.GetPoints().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        ExpectNear(path.GetPoints()[i].t, {expected[i], 0, 0}, 1e-5f, "point " + std::to_string(i));
        EXPECT_EQ(path.GetPoints()[i].q, (v3d_CUtilQuat<float>{0, 0, 0, 1}));
    }
    EXPECT_NEAR(path.GetLength(), 8.0f, 1e-5f);
    EXPECT_EQ(Infos(rec),
              std::vector<std::string>{"CameraPath::CreateBSplineLines(): number of interpolated points: 5"});

    const struct {
        float distance;
        float x;
    } cases[] = {{2.0f, 2.0f}, {1.625f, 1.625f}, {7.9f, 7.9f}, {-1.0f, 0.0f}, {100.0f, 8.0f}, {3.0f, 3.0f}};
    for (const auto& c : cases) ExpectNear(path.Evaluate(c.distance).t, {c.x, 0, 0}, 1e-5f, std::to_string(c.distance));
}

TEST(CameraPathTest, ThreeKeysFollowTheHandWorkedCatmullRomCubics) {
    // Keys (0,0,0), (4,0,0), (4,4,0), doubled at both ends.
    // Segment 0 over P0 P0 P1 P2: c = (P1 - P0)/2 = (2,0,0), in = (P2 - P0)/2 = (2,2,0), delta = (4,0,0),
    //   b = 3 delta - 2c - in = (6,-2,0), a = -2 delta + c + in = (-4,2,0).
    // Segment 1 over P0 P1 P2 P2: c = (P2 - P0)/2 = (2,2,0), in = (P2 - P1)/2 = (0,2,0), delta = (0,4,0),
    //   b = (-4,6,0), a = (2,-4,0).
    const Cubic segments[] = {{{0, 0, 0}, {2, 0, 0}, {6, -2, 0}, {-4, 2, 0}},
                              {{4, 0, 0}, {2, 2, 0}, {-4, 6, 0}, {2, -4, 0}}};
    CameraPath path;
    const std::vector<float> keys = Keys({At(0, 0, 0), At(4, 0, 0), At(4, 4, 0)});
    path.SetPoints(keys, 3);

    double brute = 0;
    std::vector<Vec3> dense;
    for (const Cubic& s : segments) {
        const int steps = 20000;
        for (int i = 0; i < steps; ++i) {
            const Vec3 p = s.At(static_cast<float>(i) / steps);
            dense.push_back(p);
            brute += (s.At(static_cast<float>(i + 1) / steps) - p).GetLength();
        }
    }
    dense.push_back(segments[1].At(1));
    EXPECT_NEAR(path.GetLength(), brute, 1e-3 * brute);

    const std::vector<Transf>& points = path.GetPoints();
    ASSERT_GE(points.size(), 9u);
    ExpectNear(points.front().t, {0, 0, 0}, 0, "first");
    ExpectNear(points.back().t, {4, 4, 0}, 0, "last");
    bool middleKey = false;
    for (const Transf& p : points) {
        middleKey = middleKey || p.t == Vec3{4, 0, 0};
        float nearest = 1e9f;
        for (const Vec3& q : dense) nearest = std::min(nearest, (q - p.t).GetLength());
        EXPECT_LT(nearest, 1e-3f) << p.t.x << " " << p.t.y;
    }
    EXPECT_TRUE(middleKey) << "the curve passes through the middle key";
    // Adaptive steps: no chord longer than a quarter interval's, none shorter than a hundredth's worth.
    for (std::size_t i = 1; i < points.size(); ++i) EXPECT_LT((points[i].t - points[i - 1].t).GetLength(), 1.5f);
}

TEST(CameraPathTest, EvaluateWalksFromTheCursorAndAgreesWithAPlainWalk) {
    const std::vector<float> keys = Keys({At(0, 0, 0), At(4, 0, 0), At(4, 4, 0), At(0, 6, 2)});
    CameraPath walked;
    walked.SetPoints(keys, 4);
    const float length = walked.GetLength();
    float polylineLength = 0;
    const std::vector<Transf>& points = walked.GetPoints();
    for (std::size_t i = 1; i < points.size(); ++i) polylineLength += (points[i].t - points[i - 1].t).GetLength();
    // Small steps forward and back, then jumps of more than half the length, each against a fresh path.
    std::vector<float> distances;
    for (float x = 0; x < polylineLength; x += 0.37f) distances.push_back(x);
    for (float x = polylineLength; x > 0; x -= 0.61f) distances.push_back(x);
    for (const float x : {0.1f, length * 0.9f, 0.2f, -3.0f, length * 2, 1.0f}) distances.push_back(x);
    for (const float x : distances) {
        CameraPath fresh;
        fresh.SetPoints(keys, 4);
        const Vec3 expected = PolylineAt(points, x);
        ExpectNear(walked.Evaluate(x).t, expected, 2e-4f, "walked at " + std::to_string(x));
        ExpectNear(fresh.Evaluate(x).t, expected, 2e-4f, "fresh at " + std::to_string(x));
    }
}

TEST(CameraPathTest, AStepThatLeavesTheListAtOnceAnswersTheEndPointAtTheCursor) {
    // A straight run of length 8 from (2, 1, 0) to (10, 1, 0), turned a quarter about z at its end, so
    // that neither end is the origin nor the identity. Each case starts where the one before left the
    // cursor: at the end, then one step past it (the next call brings it back), then a restart at the
    // start and one step before it.
    const float s = std::sin(std::numbers::pi_v<float> / 4);
    const float c = std::cos(std::numbers::pi_v<float> / 4);
    const Transf start = At(2, 1, 0);
    const Transf end = {{10, 1, 0}, {0, 0, s, c}};
    CameraPath path;
    const std::vector<float> keys = Keys({start, end});
    path.SetPoints(keys, 2);
    ASSERT_NEAR(path.GetLength(), 8.0f, 1e-5f);
    const struct {
        float distance;
        Transf expected;
    } cases[] = {{8.0f, end}, {8.5f, end}, {9.0f, end}, {-0.5f, start}, {-2.0f, start}};
    for (const auto& k : cases) {
        const Transf got = path.Evaluate(k.distance);
        ExpectNear(got.t, k.expected.t, 1e-5f, "at " + std::to_string(k.distance));
        EXPECT_NEAR(got.q.z, k.expected.q.z, 1e-5f) << k.distance;
        EXPECT_NEAR(got.q.w, k.expected.q.w, 1e-5f) << k.distance;
    }
}

TEST(CameraPathTest, RotationsFollowTheSquadOfTheKeysAndIgnoreTheirSign) {
    // Identity to a quarter turn about z: half-angles 0 and pi/4, g1 = (0, 0, pi/4), the inner
    // quaternions at half-angles -pi/16 and 5 pi/16. At u = 0.25: slerp(q1, q2) gives pi/16, slerp(a, b)
    // pi/32, and the blend 2u(1 - u) = 0.375 between them pi/16 (1 - 0.1875).
    const float s = std::sin(std::numbers::pi_v<float> / 4);
    const float c = std::cos(std::numbers::pi_v<float> / 4);
    CameraPath path;
    const std::vector<float> keys = Keys({At(0, 0, 0), {{8, 0, 0}, {0, 0, s, c}}});
    path.SetPoints(keys, 2);
    ASSERT_EQ(path.GetPoints().size(), 5u);
    const float half = std::numbers::pi_v<float> / 16 * 0.8125f;
    const v3d_CUtilQuat<float> q = path.GetPoints()[1].q;
    EXPECT_NEAR(q.z, std::sin(half), 1e-5f);
    EXPECT_NEAR(q.w, std::cos(half), 1e-5f);
    EXPECT_NEAR(path.GetPoints()[2].q.z, std::sin(std::numbers::pi_v<float> / 8), 1e-5f);

    CameraPath flipped;
    const std::vector<float> flippedKeys = Keys({{{0, 0, 0}, {0, 0, 0, -1}}, {{8, 0, 0}, {0, 0, -s, -c}}});
    flipped.SetPoints(flippedKeys, 2);
    ASSERT_EQ(flipped.GetPoints().size(), path.GetPoints().size());
    for (std::size_t i = 1; i + 1 < path.GetPoints().size(); ++i) {
        const v3d_CUtilQuat<float> a = path.GetPoints()[i].q;
        const v3d_CUtilQuat<float> b = flipped.GetPoints()[i].q;
        EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.0f, 1e-5f) << i;
    }
}

TEST(CameraPathTest, FewKeysGiveNoPointsAndIdenticalSamplesAreDroppedWithALine) {
    MsgRecorder rec;
    CameraPath path;
    path.SetPoints({}, 0, rec.Handler());
    EXPECT_TRUE(path.GetPoints().empty());
    EXPECT_EQ(path.Evaluate(3.0f), Transf::Identity());
    const std::vector<float> one = Keys({At(1, 2, 3)});
    path.SetPoints(one, 1, rec.Handler());
    EXPECT_TRUE(path.GetPoints().empty());
    EXPECT_EQ(path.Evaluate(3.0f), At(1, 2, 3));
    EXPECT_TRUE(rec.infos.empty()) << "fewer than two keys print nothing";

    const std::vector<float> same = Keys({At(1, 2, 3), At(1, 2, 3)});
    path.SetPoints(same, 2, rec.Handler());
    ASSERT_EQ(path.GetPoints().size(), 1u);
    const std::vector<std::string> infos = Infos(rec);
    // A chord of length 0 never passes the refinement: the steps halve to a hundredth of the interval,
    // so every later sample of the interval is a dropped copy of the first.
    ASSERT_EQ(infos.size(), 101u);
    EXPECT_EQ(infos[0], "skipping point at time 1.010000, since it is identical to the last stored point.");
    EXPECT_EQ(infos.back(), "CameraPath::CreateBSplineLines(): number of interpolated points: 1");
    EXPECT_EQ(path.Evaluate(5.0f), At(1, 2, 3));
}

}  // namespace
