// The standard bound tests, their list helpers, the light measures and the standard enumeration job,
// against boxes worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>

#include "eng/interf/bound_test_std.h"
#include "eng/interf/enum_job_std.h"
#include "eng/interf/render_math.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;

const Quat kQuarterZ = Quat::FromAxisAngle({0, 0, 1}, 1.5707964f);
const Quat kEighthZ = Quat::FromAxisAngle({0, 0, 1}, 0.7853982f);

TEST(BoundTestsTest, PointTestsWantThePointStrictlyInside) {
    v3d_CEngUtilBoundTestPoint test;
    test.point = {1, 0, 0};
    EXPECT_TRUE(test.TestBox(0, {0, 0, 0}, {1.5f, 1, 1}));
    EXPECT_FALSE(test.TestBox(0, {0, 0, 0}, {1, 1, 1})) << "on a face is outside";
    // Half extents (2, 0.1, 1) turned a quarter about z reach 0.1 along x: the point is outside...
    EXPECT_FALSE(test.TestOrientedBox(0, {0, 0, 0}, kQuarterZ, {2, 0.1f, 1}));
    // ...and turned an eighth, about (2 + 0.1) / sqrt 2 = 1.48.
    EXPECT_TRUE(test.TestOrientedBox(0, {0, 0, 0}, kEighthZ, {2, 0.1f, 1}));
}

TEST(BoundTestsTest, BoxTestsWantAnOverlapAndEnoughSize) {
    v3d_CEngUtilBoundTestBox test;
    test.centre = {0, 0, 0};
    test.halfExtents = {1, 1, 1};
    EXPECT_TRUE(test.TestBox(0, {1.9f, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(test.TestBox(0, {2, 0, 0}, {1, 1, 1})) << "boxes that only touch";
    test.minSize = 1;
    EXPECT_FALSE(test.TestBox(0, {0, 0, 0}, {0.5f, 0.5f, 0.5f})) << "s = 0.75 is below 1";
    EXPECT_TRUE(test.TestBox(0, {0, 0, 0}, {0.6f, 0.6f, 0.6f}));
    // The size ratio: s = 3 against the squared distance 4 times 0.5²: 1.
    test.minSize = 0;
    test.sizeRatio = 0.5f;
    EXPECT_TRUE(test.TestBox(0, {2, 0, 0}, {1.5f, 0.5f, 0.5f}));
    test.sizeRatio = 1;
    EXPECT_FALSE(test.TestBox(0, {2, 0, 0}, {1.5f, 0.5f, 0.5f})) << "s = 2.75 against 4";
    test.sizeRatio = 0;
    EXPECT_FALSE(test.TestOrientedBox(0, {2.5f, 0, 0}, kQuarterZ, {2, 0.1f, 1})) << "the enclosing box reaches 0.1";
}

TEST(BoundTestsTest, MapTestsClipAndMeasureInClipSpace) {
    v3d_CEngUtilBoundTestMap test;
    test.matrix = v3d_EngMakeProjMatrix(false, 1, 1, 0, 0, 1, 100);
    test.clipScales = {1, 1, 1};
    test.sizeScales = {0, 0, 0};
    EXPECT_TRUE(test.TestBox(0, {0, 0, 10}, {1, 1, 1}));
    EXPECT_FALSE(test.TestBox(0, {0, 0, -10}, {1, 1, 1})) << "behind the eye";
    EXPECT_FALSE(test.TestBox(0, {30, 0, 10}, {1, 1, 1})) << "beside the view";
    EXPECT_FALSE(test.TestBox(0, {10, 0, 10}, {0, 1, 0})) << "on the clip plane x = w with no extent off it";
    EXPECT_TRUE(test.TestBox(0, {10, 0, 10}, {0.01f, 1, 0}));
    // A size scale of 0.5 wants a box whose x extent reaches half the depth it has at its nearest.
    test.sizeScales = {0.5f, 0.5f, 0.5f};
    EXPECT_TRUE(test.TestBox(0, {0, 0, 10}, {5, 1, 1}));
    EXPECT_FALSE(test.TestBox(0, {0, 0, 10}, {1, 1, 1}));
    EXPECT_TRUE(test.TestOrientedBox(0, {0, 0, 10}, kQuarterZ, {1, 5, 1})) << "turned, the long side lies along x";
}

// The short path for a matrix without perspective must answer as the general tests do, also where a
// box only touches a clip plane or just reaches the size (values of a few halves make those sums exact)
// and where zeros carry a sign.
TEST(BoundTestsTest, AffineMapTestsAnswerAsTheGeneralTests) {
    std::mt19937 rng(7);
    const float values[] = {-2, -1, -0.7f, -0.5f, -0.1f, -0.0f, 0, 0.1f, 0.3f, 0.5f, 1, 1.3f, 2, 3};
    auto pick = [&] { return values[std::uniform_int_distribution<std::size_t>(0, std::size(values) - 1)(rng)]; };
    auto pickScale = [&] { return std::fabs(pick()); };
    int passed = 0;
    int failed = 0;
    for (int n = 0; n < 40000; ++n) {
        v3d_CUtilMat4x4<float> matrix;
        for (int i = 0; i < 12; ++i) matrix.m[i] = pick();
        matrix.m[12] = matrix.m[13] = matrix.m[14] = n % 2 == 0 ? 0.0f : -0.0f;
        matrix.m[15] = 1;
        v3d_CUtilMat3x3<float> axes;
        for (float& v : axes.m) v = pick();
        const Vec3 centre{pick(), pick(), pick()};
        const Vec3 clipScales{pickScale(), pickScale(), pickScale()};
        const Vec3 sizeScales{pickScale(), pickScale(), pickScale()};
        ASSERT_TRUE(EngUtil_IsFiniteAffine(matrix));
        const v3d_CUtilMat4x4<float> b = EngUtil_MapBox(matrix, axes, centre);
        const bool expected = v3d_EngBoxInClipSpace(b, clipScales) && v3d_EngBoxExceedsMatrix(b, sizeScales);
        ASSERT_EQ(EngUtil_AffineMappedBoxPasses(matrix, axes, centre, clipScales, sizeScales), expected) << n;
        (expected ? passed : failed)++;

        const Vec3 half{pick(), pick(), pick()};
        const v3d_CUtilMat4x4<float> a = EngUtil_MapBox(matrix, {{half.x, 0, 0, 0, half.y, 0, 0, 0, half.z}}, centre);
        ASSERT_EQ(EngUtil_AffineMappedAxisBoxPasses(matrix, half, centre, clipScales, sizeScales),
                  v3d_EngBoxInClipSpace(a, clipScales) && v3d_EngBoxExceedsMatrix(a, sizeScales))
            << "along the axes " << n;
    }
    EXPECT_GT(passed, 1000);
    EXPECT_GT(failed, 1000);

    // A box with an infinite axis takes the general tests.
    const v3d_CUtilMat4x4<float> identity = v3d_CUtilMat4x4<float>::Identity();
    v3d_CUtilMat3x3<float> wide{{INFINITY, 0, 0, 0, 1, 0, 0, 0, 1}};
    const v3d_CUtilMat4x4<float> b = EngUtil_MapBox(identity, wide, {5, 0, 0});
    EXPECT_EQ(EngUtil_AffineMappedBoxPasses(identity, wide, {5, 0, 0}, {1, 1, 1}, {0, 0, 0}),
              v3d_EngBoxInClipSpace(b, {1, 1, 1}) && v3d_EngBoxExceedsMatrix(b, {0, 0, 0}));
    EXPECT_EQ(EngUtil_AffineMappedAxisBoxPasses(identity, {INFINITY, 1, 1}, {5, 0, 0}, {1, 1, 1}, {0, 0, 0}),
              v3d_EngBoxInClipSpace(b, {1, 1, 1}) && v3d_EngBoxExceedsMatrix(b, {0, 0, 0}));
}

TEST(BoundTestsTest, OnlyFiniteMatricesThatKeepWAreAffine) {
    v3d_CUtilMat4x4<float> m = v3d_CUtilMat4x4<float>::Identity();
    m.At(0, 3) = 7;
    EXPECT_TRUE(EngUtil_IsFiniteAffine(m));
    m.At(3, 2) = 0.5f;
    EXPECT_FALSE(EngUtil_IsFiniteAffine(m)) << "perspective";
    m.At(3, 2) = 0;
    m.At(3, 3) = 2;
    EXPECT_FALSE(EngUtil_IsFiniteAffine(m)) << "w scaled";
    m.At(3, 3) = 1;
    m.At(1, 1) = NAN;
    EXPECT_FALSE(EngUtil_IsFiniteAffine(m));
}

TEST(BoundTestsTest, PlaneTestsWantSomethingBeyondThePlane) {
    v3d_CEngUtilBoundTestPlane test;
    test.normal = {0, 0, 1};
    test.distance = 0;
    EXPECT_TRUE(test.TestBox(0, {0, 0, -0.9f}, {1, 1, 1}));
    EXPECT_FALSE(test.TestBox(0, {0, 0, -1}, {1, 1, 1})) << "its top exactly on the plane";
    // Half extents (1, 1, 0) turned a quarter about x stand up 1 along z.
    EXPECT_TRUE(test.TestOrientedBox(0, {0, 0, -0.9f}, Quat::FromAxisAngle({1, 0, 0}, 1.5707964f), {1, 1, 0}));
    EXPECT_FALSE(test.TestOrientedBox(0, {0, 0, -0.9f}, Quat::Identity(), {1, 1, 0}));
}

// A test that counts its calls and answers as told.
class CountingTest final : public v3d_CEngBoundTest {
public:
    explicit CountingTest(bool answer) : m_answer(answer) {}
    bool TestBox(v3d_EngTreeHandle, const Vec3&, const Vec3&) override { return ++calls, m_answer; }
    bool TestOrientedBox(v3d_EngTreeHandle, const Vec3&, const Quat&, const Vec3&) override {
        return ++calls, m_answer;
    }
    int calls = 0;

private:
    bool m_answer;
};

TEST(BoundTestsTest, ListsPassWhenAllPassAndStopAtTheFirstFailure) {
    CountingTest yes(true);
    CountingTest no(false);
    CountingTest after(true);
    v3d_CEngBoundTest* tests[] = {&yes, nullptr, &no, &after};
    EXPECT_FALSE(EngUtil_BoundTestsBox(tests, 0, {}, {}));
    EXPECT_FALSE(EngUtil_BoundTestsOrientedBox(tests, 0, {}, Quat::Identity(), {}));
    EXPECT_EQ(yes.calls, 2);
    EXPECT_EQ(no.calls, 2);
    EXPECT_EQ(after.calls, 0);
    EXPECT_TRUE(EngUtil_BoundTestsBox({}, 0, {}, {}));
    EXPECT_FALSE(EngUtil_BoundTestListBox(nullptr, 0, {}, {}));
    EXPECT_FALSE(EngUtil_BoundTestListOrientedBox(nullptr, 0, {}, Quat::Identity(), {}));
    v3d_CUtilMemStackStd stack;
    v3d_CUtilMemStackFrame frame(stack);
    v3d_CEngBoundTestList list;
    EXPECT_TRUE(EngUtil_BoundTestListBox(&list, 0, {}, {})) << "an empty list passes";
    list.PushBack(stack, &no);
    EXPECT_FALSE(EngUtil_BoundTestListBox(&list, 0, {}, {}));
}

TEST(BoundTestsTest, LightsReachBoxesByTheirScaledDistance) {
    // A box scaled by 2 (squared length of the rotation): the light at x = 5 lies 2.5 out in its frame,
    // 1.5 beyond its half extent 1; squared 2.25, divided by the scale 1.125.
    const Quat doubled = Quat::Identity() * std::sqrt(2.0f);
    EXPECT_NEAR(EngUtil_LightDistFactor({5, 0, 0}, {0, 0, 0}, doubled, {1, 1, 1}), 1.125f, 1e-5f);
    EXPECT_EQ(EngUtil_LightDistFactor({0.5f, 0, 0}, {0, 0, 0}, Quat::Identity(), {1, 1, 1}), 0.0f);
    // The range over the scale must exceed the distance in the box's frame: 3.1 / 2 > 1.5 > 2.9 / 2.
    EXPECT_TRUE(EngUtil_LightInfluence({5, 0, 0}, 3.1f, nullptr, {0, 0, 0}, doubled, {1, 1, 1}));
    EXPECT_FALSE(EngUtil_LightInfluence({5, 0, 0}, 2.9f, nullptr, {0, 0, 0}, doubled, {1, 1, 1}));
    const v3d_CUtilMat4x4<float> view = v3d_EngMakeProjMatrix(false, 1, 1, 0, 0, 1, 100);
    EXPECT_TRUE(EngUtil_LightInfluence({0, 0, 5}, 10, &view, {0, 0, 5}, Quat::Identity(), {1, 1, 1}));
    EXPECT_FALSE(EngUtil_LightInfluence({0, 0, -5}, 10, &view, {0, 0, -5}, Quat::Identity(), {1, 1, 1}))
        << "in reach, but outside the matrix's view";
}

TEST(BoundTestsTest, TheStandardJobTakesWhatItsTestsPass) {
    v3d_CUtilMemStackStd stack;
    v3d_CUtilMemStackFrame frame(stack);
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStd open(stack, {}, &ids);
    EXPECT_TRUE(open.TestBox(3, {0, 0, 0}, {0, 0, 0})) << "without tests every box passes";
    EXPECT_TRUE(open.TestOrientedBox(3, {0, 0, 0}, Quat::Identity(), {0, 0, 0}));
    EXPECT_EQ(open.GetKindMask(), 0u);
    EXPECT_EQ(open.TakeBox(3, {}, {}), 0);
    EXPECT_TRUE(open.AcceptObjEx(5));
    open.ProcessInst(7);
    open.ProcessInst(9);
    EXPECT_EQ(ids.GetCount(), 2);
    EXPECT_EQ(ids[1], 9);

    CountingTest no(false);
    v3d_CEngBoundTest* tests[] = {&no};
    v3d_CEngUtilEnumJobStd closed(stack, tests, nullptr);
    EXPECT_FALSE(closed.TestBox(3, {}, {}));
    closed.ProcessInst(1);  // no output array: dropped
}

}  // namespace
