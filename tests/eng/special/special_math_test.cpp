// The special shaders' arithmetic against values worked out by hand.
#include "eng/special/special_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "frm/eng/render/render_util.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(SpecialFogTest, VolumesBlendByTheirDensitiesInOrder) {
    // Red 0.2 then blue 0.6 under no fog: the colour moves to red, then three quarters of the way to blue.
    v3d_CEngSpecialFog fog;
    EngSpecial_BlendFog(fog, 0.2f, {1, 0, 0});
    EngSpecial_BlendFog(fog, 0.6f, {0, 0, 1});
    EXPECT_FLOAT_EQ(fog.densityMax, 0.6f);
    EXPECT_FLOAT_EQ(fog.weightSum, 0.8f);
    ExpectNear(fog.colour, {0.25f, 0, 0.75f});

    // White 0.5 under a black camera fog of 0.5: half way.
    v3d_CEngSpecialFog camera{0.5f, 0.5f, {0, 0, 0}};
    EngSpecial_BlendFog(camera, 0.5f, {1, 1, 1});
    EXPECT_FLOAT_EQ(camera.densityMax, 0.5f);
    ExpectNear(camera.colour, {0.5f, 0.5f, 0.5f});
}

TEST(SpecialFogTest, AVolumeOfNoDensityUnderNoFogLeavesTheColour) {
    v3d_CEngSpecialFog fog{0, 0, {0.1f, 0.2f, 0.3f}};
    EngSpecial_BlendFog(fog, 0, {1, 1, 1});
    EXPECT_EQ(fog.densityMax, 0);
    ExpectNear(fog.colour, {0.1f, 0.2f, 0.3f});
    EXPECT_TRUE(fog.colour.IsFinite());
}

/// The outward faces of the box from lo to hi, counter-clockwise seen from outside.
std::vector<Vec3> BoxPoints(const Vec3& lo, const Vec3& hi) {
    return {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
}
const std::vector<std::uint16_t> kBoxIndices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                                2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};

TEST(SpecialConvexDepthTest, TheDepthIsTheDistanceToTheNearestFace) {
    const std::vector<Vec3> points = BoxPoints({-2, -1, 0}, {2, 1, 6});
    const Vec3 centre{0, 0, 3}, half{2, 1, 3};
    const struct {
        Vec3 p;
        float depth;
    } cases[] = {
        {{0, 0, 3}, 1},                          // the y faces are nearest
        {{1.5f, 0, 3}, 0.5f},                    // the +x face
        {{0, 0, 0.25f}, 0.25f}, {{0, 1, 3}, 0},  // on a face
        {{0, 0, -1}, 0},                         // outside the box
        {{3, 0, 3}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(EngSpecial_ConvexDepth(c.p, centre, half, points, kBoxIndices), c.depth, 1e-5f)
            << c.p.x << " " << c.p.y << " " << c.p.z;
    }
}

TEST(SpecialConvexDepthTest, BrokenMeshesNeitherCrashNorInventFaces) {
    const std::vector<Vec3> points = BoxPoints({-1, -1, -1}, {1, 1, 1});
    const Vec3 half{1, 1, 1};
    // Fewer than three indices: no face limits the volume.
    EXPECT_EQ(EngSpecial_ConvexDepth({}, {}, half, points, std::span<const std::uint16_t>(kBoxIndices).first(2)),
              std::numeric_limits<float>::max());
    // Indices past the points and degenerate faces are passed over; the good faces still count.
    std::vector<std::uint16_t> bad = kBoxIndices;
    bad.insert(bad.end(), {0, 9000, 1, 2, 2, 2});
    EXPECT_NEAR(EngSpecial_ConvexDepth({0.5f, 0, 0}, {}, half, points, bad), 0.5f, 1e-6f);
}

TEST(SpecialBillboardTest, TheTurnFollowsTheFlags) {
    const v3d_CUtilQuat<float> tilted = v3d_CUtilQuat<float>::FromAxisAngle({1, 1, 0}, 0.7f) * 2.0f;  // scale 4
    const Vec3 t{3, -1, 8};
    const float scale = 4;

    // Neither flag: the model's axes are the camera's, the scale kept.
    const v3d_CUtilQuat<float> plain = EngSpecial_BillboardTurn(0, t, tilted);
    ExpectNear(plain.RotateVector({1, 0, 0}), {scale, 0, 0});
    ExpectNear(plain.RotateVector({0, 0, 1}), {0, 0, scale});

    // Axial: the model's z axis stays where the instance put it, and its x axis turns to lie in the
    // plane of z and the view direction (0, 0, 1), on the viewer's far side.
    const std::uint32_t axial = static_cast<std::uint32_t>(v3d_EngBillboardFlag::Axial);
    const v3d_CUtilQuat<float> a = EngSpecial_BillboardTurn(axial, t, tilted);
    ExpectNear(a.RotateVector({0, 0, 1}), tilted.RotateVector({0, 0, 1}), 1e-4f);
    const Vec3 x = a.RotateVector({1, 0, 0});
    EXPECT_NEAR(x.Dot(tilted.RotateVector({0, 0, 1}).Cross({0, 0, 1})), 0, 1e-4f);
    EXPECT_GT(x.z, 0);

    // Viewpoint oriented: the model's z axis points along the line from the camera.
    const std::uint32_t viewpoint = static_cast<std::uint32_t>(v3d_EngBillboardFlag::ViewpointOriented);
    const Vec3 z = EngSpecial_BillboardTurn(viewpoint, t, tilted).RotateVector({0, 0, 1});
    ExpectNear(z, t.GetNormalized() * scale, 1e-4f);
}

TEST(SpecialBillboardTest, NoDirectionGivesTheIdentityTurn) {
    const std::uint32_t viewpoint = static_cast<std::uint32_t>(v3d_EngBillboardFlag::ViewpointOriented);
    const std::uint32_t axial = static_cast<std::uint32_t>(v3d_EngBillboardFlag::Axial);
    const v3d_CUtilQuat<float> q{0, 0, 0, 2};
    const struct {
        std::uint32_t flags;
        Vec3 t;
        v3d_CUtilQuat<float> expected;
    } cases[] = {
        {viewpoint, {0, 0, 0}, q},          // at the camera
        {viewpoint, {0, 0, -5}, q},         // straight behind it
        {axial | viewpoint, {0, 0, 0}, q},  // no direction to turn to
        {axial, {0, 0, 4}, q},              // looking along the model's own axis
    };
    for (const auto& c : cases) {
        const v3d_CUtilQuat<float> r = EngSpecial_BillboardTurn(c.flags, c.t, c.expected);
        EXPECT_TRUE(r.IsFinite()) << c.flags << " " << c.t.z;
        EXPECT_NEAR(r.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(r.z, c.expected.z, 1e-6f);
        EXPECT_NEAR(r.w, c.expected.w, 1e-6f);
    }
}

TEST(SpecialBillboardTest, TheBoundHoldsEveryTurn) {
    Vec3 c{1, -2, 3}, e{1, 2, 1};
    EngSpecial_BillboardBound(static_cast<std::uint32_t>(v3d_EngBillboardFlag::Axial), c, e);
    // sqrt((1 + 1)^2 + (2 + 2)^2) = sqrt(20) about the z axis; z is the child's.
    ExpectNear(c, {0, 0, 3});
    ExpectNear(e, {std::sqrt(20.0f), std::sqrt(20.0f), 1});
    Vec3 c2{1, -2, 3}, e2{1, 2, 1};
    EngSpecial_BillboardBound(0, c2, e2);
    const float r = std::sqrt(4.0f + 16 + 16);
    ExpectNear(c2, {0, 0, 0});
    ExpectNear(e2, {r, r, r});
}

TEST(SpecialParticleTest, FadeRisesAndFallsAndNeverDividesByZero) {
    const struct {
        float m, in, out, expected;
    } cases[] = {
        {0.1f, 0.2f, 0.8f, 0.5f},
        {0.9f, 0.2f, 0.8f, 0.5f},
        {0.5f, 0.2f, 0.8f, 1},
        {-0.5f, 0, 1, 0},  // below 0 with no fade-in: 0, not an infinite sprite
        {1.5f, 0, 1, 0},   // above 1 with no fade-out
        {0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        const float f = EngSpecial_ParticleFade(c.m, c.in, c.out);
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_NEAR(f, c.expected, 1e-6f) << c.m << " " << c.in << " " << c.out;
    }
}

TEST(SpecialParticleTest, RandomNumbersFollowTheHashOfTheCounter) {
    v3d_CEngSpecialRandom random;
    EXPECT_EQ(random.Next01(), static_cast<float>(EngUtil_HashUnit(0)));
    const Vec3 v = random.NextVec3();
    EXPECT_FLOAT_EQ(v.y, static_cast<float>(EngUtil_HashUnit(2) * 2 - 1));
    EXPECT_EQ(random.Next01(), static_cast<float>(EngUtil_HashUnit(4)));
    EXPECT_FLOAT_EQ(EngSpecial_Frac(-0.25f), 0.75f);
    EXPECT_LT(EngSpecial_Frac(-1e-9f), 1.0f);
}

TEST(SpecialGlowTest, ACountdownThatReachesZeroTestsAndRestarts) {
    // Frequency 1: a test every frame (the countdown restarts at 0 each time).
    std::int32_t counter = 0;
    for (int frame = 0; frame < 5; ++frame) EXPECT_TRUE(EngSpecial_GlowCountdown(counter, 1, 42)) << frame;
    // Frequency 4: at most four frames between tests, whatever the instance.
    for (int id = 0; id < 20; ++id) {
        counter = 0;
        int tests = 0;
        for (int frame = 0; frame < 40; ++frame) tests += EngSpecial_GlowCountdown(counter, 4, id) ? 1 : 0;
        EXPECT_GE(tests, 10) << id;
        EXPECT_GE(counter, 0);
        EXPECT_LT(counter, 4);
    }
}

TEST(SpecialGlowTest, TheFadeDependsOnTimeNotOnFrames) {
    // One second at 0.5 per second in 3 frames or in 300: half way either way.
    for (const int frames : {3, 300}) {
        float fade = 0;
        for (int i = 0; i < frames; ++i) fade = EngSpecial_GlowFade(fade, true, 0.5f, 1.0 / frames);
        EXPECT_NEAR(fade, 0.5f, 1e-4f) << frames;
    }
    EXPECT_EQ(EngSpecial_GlowFade(0.3f, true, 0, 0.001), 1.0f);
    EXPECT_EQ(EngSpecial_GlowFade(0.3f, false, -1, 0), 0.0f);
    EXPECT_EQ(EngSpecial_GlowFade(0.9f, true, 2, 1), 1.0f);
}

TEST(SpecialOpticsTest, TheTextureSideIsThePowerOfTwoAboveTheViewPlusTwo) {
    EXPECT_EQ(EngSpecial_OpticsTexSide(300, 120), 512);  // ceil(302) -> 512
    EXPECT_EQ(EngSpecial_OpticsTexSide(62, 10), 64);
    EXPECT_EQ(EngSpecial_OpticsTexSide(62.5f, 10), 128);
    EXPECT_EQ(EngSpecial_OpticsTexSide(0, 0), 2);
}

}  // namespace
