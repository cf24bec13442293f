#include "eng/interf/render_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Mat = v3d_CUtilMat4x4<float>;
using Vec3 = v3d_CUtilVec3<float>;

Mat Rows(std::initializer_list<float> values) {
    Mat r;
    int i = 0;
    for (const float v : values) r.m[i++] = v;
    return r;
}

// The unit cube moved to centre c and scaled to half extents h, as the bound tests build it.
Mat BoxMatrix(const Vec3& c, const Vec3& h) {
    return Rows({h.x, 0, 0, c.x, 0, h.y, 0, c.y, 0, 0, h.z, c.z, 0, 0, 0, 1});
}

// Brute force: a plane s_i·w ± x_i ≥ 0 is missed when no corner of the carried cube lies strictly inside.
bool BoxInClipSpaceByCorners(const Mat& m, const Vec3& s) {
    for (int i = 0; i < 3; ++i) {
        for (const float sign : {1.0f, -1.0f}) {
            bool anyInside = false;
            for (int k = 0; k < 8; ++k) {
                const v3d_CUtilVec4<float> p =
                    m.Mul(v3d_CUtilVec4<float>{k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f, 1});
                const float coord = i == 0 ? p.x : i == 1 ? p.y : p.z;
                if (s[i] * p.w + sign * coord > 0) anyInside = true;
            }
            if (!anyInside) return false;
        }
    }
    return true;
}

TEST(RenderMathTest, PerspectiveProjectionMatchesHandValues) {
    // openX 0.5, openY 0.25, centre (0.1, -0.2), near 1, far 3.
    const Mat p = v3d_EngMakeProjMatrix(false, 0.5f, 0.25f, 0.1f, -0.2f, 1, 3);
    const Mat expected = Rows({2, 0, -0.2f, 0, 0, 4, 0.8f, 0, 0, 0, 2, -3, 0, 0, 1, 0});
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p.m[i], expected.m[i]) << i;

    // The near plane maps to -1 and the far plane to +1; (1, 1, 2) lands at (1.6, 5.6, 1) / 2.
    EXPECT_FLOAT_EQ(v3d_EngProjectPoint(p, {0, 0, 1}).z, -1);
    EXPECT_FLOAT_EQ(v3d_EngProjectPoint(p, {0, 0, 3}).z, 1);
    const Vec3 q = v3d_EngProjectPoint(p, {1, 1, 2});
    EXPECT_FLOAT_EQ(q.x, 0.8f);
    EXPECT_FLOAT_EQ(q.y, 2.8f);
    EXPECT_FLOAT_EQ(q.z, 0.5f);
}

TEST(RenderMathTest, OrthographicProjectionMatchesHandValues) {
    const Mat p = v3d_EngMakeProjMatrix(true, 2, 4, 1, 2, 0, 10);
    const Mat expected = Rows({0.5f, 0, 0, -0.5f, 0, 0.25f, 0, -0.5f, 0, 0, 0.2f, -1, 0, 0, 0, 1});
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p.m[i], expected.m[i]) << i;

    // The opening's corner (centre + open) goes to (1, 1); the depth range to -1 .. +1.
    const Vec3 corner = v3d_EngProjectPoint(p, {3, 6, 10});
    EXPECT_FLOAT_EQ(corner.x, 1);
    EXPECT_FLOAT_EQ(corner.y, 1);
    EXPECT_FLOAT_EQ(corner.z, 1);
    EXPECT_FLOAT_EQ(v3d_EngProjectPoint(p, {1, 2, 0}).z, -1);
}

TEST(RenderMathTest, DegenerateProjectionIsTheZeroMatrix) {
    const struct {
        bool ortho;
        float openX, openY, nearZ, farZ;
    } cases[] = {
        {false, 0, 1, 1, 10}, {false, 1, 0, 1, 10}, {false, 1, 1, 5, 5},
        {true, 0, 1, 1, 10},  {true, 1, 0, 1, 10},  {true, 1, 1, 5, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_EngMakeProjMatrix(c.ortho, c.openX, c.openY, 0.5f, 0.5f, c.nearZ, c.farZ), Mat())
            << c.ortho << " " << c.openX << " " << c.openY << " " << c.nearZ;
    }
}

TEST(RenderMathTest, RelativeTransformIsInTheOtherFrame) {
    const float h = std::sqrt(0.5f);
    // b: at (1, 2, 3), turned 90 degrees about z; a: one unit along b's world y, unturned.
    const v3d_CUtilTranslQuat<float> b{{1, 2, 3}, {0, 0, h, h}};
    const v3d_CUtilTranslQuat<float> a{{1, 3, 3}, {0, 0, 0, 1}};
    const v3d_CUtilTranslQuat<float> r = v3d_EngTranslQuatRelativeTo(a, b);
    // World +y is b's local +x; a's rotation seen from b is the turn back.
    EXPECT_NEAR(r.t.x, 1, 1e-6f);
    EXPECT_NEAR(r.t.y, 0, 1e-6f);
    EXPECT_NEAR(r.t.z, 0, 1e-6f);
    EXPECT_NEAR(r.q.z, -h, 1e-6f);
    EXPECT_NEAR(r.q.w, h, 1e-6f);
    // Round trip: b after the relative transform is a again.
    const v3d_CUtilTranslQuat<float> back = b.Concat(r);
    EXPECT_NEAR(back.t.y, 3, 1e-6f);
    EXPECT_NEAR(back.q.w, 1, 1e-6f);
}

TEST(RenderMathTest, BoxInClipSpaceAgainstHandCases) {
    const Vec3 one{1, 1, 1};
    const Mat persp = v3d_EngMakeProjMatrix(false, 1, 1, 0, 0, 1, 100);
    const struct {
        const char* what;
        Mat m;
        Vec3 s;
        bool expected;
    } cases[] = {
        {"the view volume itself", Mat::Identity(), one, true},
        {"shifted by 1.9: overlaps", BoxMatrix({1.9f, 0, 0}, one), one, true},
        {"shifted by 2: only touches", BoxMatrix({2, 0, 0}, one), one, false},
        {"shifted by -3", BoxMatrix({-3, 0, 0}, one), one, false},
        {"shifted by 3 in y", BoxMatrix({0, 3, 0}, one), one, false},
        {"shifted by 3 with the region widened to 3", BoxMatrix({3, 0, 0}, one), {3, 1, 1}, true},
        {"in front of the eye", persp.Mul(BoxMatrix({0, 0, 5}, one)), one, true},
        {"in front, partly inside the side plane", persp.Mul(BoxMatrix({5, 0, 5}, one)), one, true},
        {"beside the frustum", persp.Mul(BoxMatrix({10, 0, 5}, one)), one, false},
        {"behind the eye", persp.Mul(BoxMatrix({0, 0, -5}, one)), one, false},
        {"beyond the far plane", persp.Mul(BoxMatrix({0, 0, 150}, one)), one, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_EngBoxInClipSpace(c.m, c.s), c.expected) << c.what;
        EXPECT_EQ(BoxInClipSpaceByCorners(c.m, c.s), c.expected) << c.what << " (by corners)";
    }
}

TEST(RenderMathTest, BoxInClipSpaceAgreesWithCornersOnTurnedBoxes) {
    // A box turned 45 degrees about z, moved along x: its corner reaches x = c - sqrt(2).
    const float h = std::sqrt(0.5f);
    for (const float c : {2.0f, 2.3f, 2.4f, 2.5f, 3.0f}) {
        const Mat m = Rows({h, -h, 0, c, h, h, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        const Vec3 one{1, 1, 1};
        EXPECT_EQ(v3d_EngBoxInClipSpace(m, one), c - 2 * h < 1) << c;
        EXPECT_EQ(v3d_EngBoxInClipSpace(m, one), BoxInClipSpaceByCorners(m, one)) << c;
    }
}

TEST(RenderMathTest, BoxExceedsMatrixComparesExtentWithNearestW) {
    const Mat persp = v3d_EngMakeProjMatrix(false, 1, 1, 0, 0, 1, 100);
    // Half extent 1 at depth 10: the nearest w is 9, so the apparent half size is 1/9.
    const Mat far = persp.Mul(BoxMatrix({0, 0, 10}, {1, 1, 1}));
    const struct {
        const char* what;
        Mat m;
        Vec3 s;
        bool expected;
    } cases[] = {
        {"x extent 2 against 1", BoxMatrix({0, 0, 0}, {2, 0.5f, 0.5f}), {1, 1, 1}, true},
        {"no axis reaches 3", BoxMatrix({0, 0, 0}, {2, 0.5f, 0.5f}), {3, 3, 3}, false},
        {"equal counts as reaching", BoxMatrix({0, 0, 0}, {2, 0.5f, 0.5f}), {2, 3, 3}, true},
        {"only z reaches", BoxMatrix({0, 0, 0}, {0.5f, 0.5f, 2}), {1, 1, 1}, true},
        {"1/9 reaches 0.1", far, {0.1f, 0.1f, 100}, true},
        {"1/9 misses 0.2", far, {0.2f, 0.2f, 100}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(v3d_EngBoxExceedsMatrix(c.m, c.s), c.expected) << c.what;
}

void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST(RenderMathTest, PickSegmentsRunFromTheNearPlaneAtTheSameScreenPosition) {
    // Opening 1 by 1, near 1, far 3: clip (x, y, 2z - 3) over w = z, so clip z -1 lies at z = 1 and +1 at
    // z = 3, and a screen position (cx, cy) sits at (cx z, cy z).
    const Mat persp = v3d_EngMakeProjMatrix(false, 1, 1, 0, 0, 1, 3);
    const v3d_CEngPickSegment toPoint = v3d_EngPickSegmentToPoint(persp, {2, 1, 4});
    ExpectNear(toPoint.start, {0.5f, 0.25f, 1}, "seen at (0.5, 0.25) on the near plane");
    ExpectNear(toPoint.end, {2, 1, 4}, "ends at the point");

    const v3d_CEngPickSegment atScreen = v3d_EngPickSegmentAtScreen(persp, 0.75f, 0.5f);
    ExpectNear(atScreen.start, {0.5f, 0, 1}, "clip (0.5, 0) at the near plane");
    ExpectNear(atScreen.end, {1.5f, 0, 3}, "and at the far plane");

    // Opening 2 by 4 around (1, 2), depth 0 to 10: screen y 0.25 lies below the centre.
    const Mat ortho = v3d_EngMakeProjMatrix(true, 2, 4, 1, 2, 0, 10);
    const v3d_CEngPickSegment flat = v3d_EngPickSegmentAtScreen(ortho, 0.75f, 0.25f);
    ExpectNear(flat.start, {2, 0, 0}, "orthographic near point");
    ExpectNear(flat.end, {2, 0, 10}, "orthographic far point");
}

TEST(RenderMathTest, PickSegmentOfATurnedCameraStartsOnTheLineOfSight) {
    // A camera at (5, 0, 0) looking along world -x (turned -90 degrees about y): view-projection is the
    // projection after the inverse camera. Camera x runs along world z, so the
    // camera-space point (1, 0.5, 2) is world (3, 0.5, 1).
    const float h = std::sqrt(0.5f);
    const v3d_CUtilTranslQuat<float> camera{{5, 0, 0}, {0, -h, 0, h}};
    const Mat viewProj = v3d_UtilMat4x4MulInvTranslQuat(v3d_EngMakeProjMatrix(false, 1, 1, 0, 0, 1, 3), camera);
    ExpectNear(camera.TransformPoint({1, 0.5f, 2}), {3, 0.5f, 1}, "the point in world space");
    const v3d_CEngPickSegment s = v3d_EngPickSegmentToPoint(viewProj, camera.TransformPoint({1, 0.5f, 2}));
    // On the near plane at camera (0.5, 0.25, 1).
    ExpectNear(s.start, camera.TransformPoint({0.5f, 0.25f, 1}), "start");
    ExpectNear(s.start, {4, 0.25f, 0.5f}, "start in world space");
}

}  // namespace
