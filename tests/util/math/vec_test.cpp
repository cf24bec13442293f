/*
 * Pins the arithmetic of the two-, three- and four-component vectors against values worked out by
 * hand. Most checks compare floats exactly, so the inputs are small integers and halves whose
 * results a float holds without rounding. The equality and finiteness tests come first because the
 * later checks lean on operator== and IsFinite.
 */
#include "util/math/vec.h"

#include <cmath>
#include <limits>

#include "util/math/mat4x4.h"

namespace {

using Vec2 = v3d_CUtilVec2<float>;
using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(MathVecTest, FiniteMeansTheExponentIsNotAllOnes) {
    const struct {
        float value;
        bool finite;
    } cases[] = {
        {0.0f, true},
        {-0.0f, true},
        {std::numeric_limits<float>::max(), true},
        {-std::numeric_limits<float>::max(), true},
        {std::numeric_limits<float>::denorm_min(), true},
        {kInf, false},
        {-kInf, false},
        {kNan, false},
        {std::bit_cast<float>(0x7F800001u), false},  // signalling NaN
        {std::bit_cast<float>(0xFFFFFFFFu), false},
    };
    // Each type gets the value in a different position (middle, first, last), so a check that
    // looks at one fixed component cannot pass.
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_UtilIsFinite(c.value), c.finite) << c.value;
        EXPECT_EQ((Vec3{1, c.value, 2}.IsFinite()), c.finite) << c.value;
        EXPECT_EQ((Vec2{c.value, 1}.IsFinite()), c.finite) << c.value;
        EXPECT_EQ((Vec4{1, 2, 3, c.value}.IsFinite()), c.finite) << c.value;
    }
    EXPECT_FALSE(v3d_UtilIsFinite(std::numeric_limits<double>::infinity()));
    // The largest double lies far outside the float range, so this holds only if the test looks at
    // the double itself and not at a narrowed copy.
    EXPECT_TRUE(v3d_UtilIsFinite(std::numeric_limits<double>::max()));
}

TEST(MathVecTest, ComparisonsAreExactFloatComparisons) {
    EXPECT_TRUE((Vec3{0.0f, -0.0f, 1} == Vec3{-0.0f, 0.0f, 1}));
    EXPECT_TRUE((Vec3{1, 2, 3}.IsEqual({1, 2, 3})));
    // The neighbouring float above 3 already counts as different: there is no tolerance.
    EXPECT_TRUE((Vec3{1, 2, 3} != Vec3{1, 2, std::nextafter(3.0f, 4.0f)}));
    // NaN differs from itself and the two zeros above are equal, so comparing the bytes would get
    // both cases wrong.
    EXPECT_TRUE((Vec3{kNan, 0, 0} != Vec3{kNan, 0, 0}));
    EXPECT_FALSE((Vec4{kNan, 0, 0, 0}.IsEqual({kNan, 0, 0, 0})));
    EXPECT_TRUE((Vec2{1, -0.0f} == Vec2{1, 0.0f}));

    EXPECT_TRUE((Vec3{-0.0f, 0.0f, -0.0f}.IsZero()));
    EXPECT_FALSE((Vec3{kNan, 0, 0}.IsZero()));
    // The square of the smallest denormal underflows to 0, so a zero test built on the squared
    // length would wrongly answer true here.
    EXPECT_FALSE((Vec3{0, 0, std::numeric_limits<float>::denorm_min()}.IsZero()));
    EXPECT_TRUE((Vec4{0, -0.0f, 0, 0}.IsZero()));
    EXPECT_FALSE((Vec2{0, 1}.IsZero()));
}

TEST(MathVecTest, ArithmeticByHand) {
    const Vec3 a{1, 2, 3};
    const Vec3 b{-4, 0.5f, 2};
    EXPECT_EQ(a + b, (Vec3{-3, 2.5f, 5}));
    EXPECT_EQ(a - b, (Vec3{5, 1.5f, 1}));
    EXPECT_EQ(-a, (Vec3{-1, -2, -3}));
    EXPECT_EQ(a * 2.0f, (Vec3{2, 4, 6}));
    EXPECT_EQ(0.5f * a, (Vec3{0.5f, 1, 1.5f}));
    EXPECT_EQ(a.Dot(b), 3.0f);
    EXPECT_EQ(a.GetSquaredLength(), 14.0f);
    EXPECT_EQ((Vec3{2, 3, 6}.GetLength()), 7.0f);

    Vec3 c = a;
    // c runs through (-3, 2.5, 5), then (-4, 0.5, 2), then (-8, 1, 4).
    c += b;
    c -= a;
    c *= 2.0f;
    EXPECT_EQ(c, (Vec3{-8, 1, 4}));

    EXPECT_EQ((Vec2{3, 4}.GetLength()), 5.0f);
    EXPECT_EQ((Vec2{1, 2}.Dot({3, -1})), 1.0f);
    EXPECT_EQ((Vec2{1, 2} - Vec2{3, -1}), (Vec2{-2, 3}));
    EXPECT_EQ((Vec4{1, 2, 3, 4} + Vec4{1, 1, 1, 1} * 2.0f), (Vec4{3, 4, 5, 6}));
    EXPECT_EQ((Vec4{1, 2, 3, 4}.Dot({4, 3, 2, 1})), 20.0f);
    EXPECT_EQ((Vec4{1, 1, 1, 1}.GetLength()), 2.0f);
    EXPECT_EQ(Vec4::FromVec3(a, 7).GetVec3(), a);
}

TEST(MathVecTest, CrossProductsAreRightHanded) {
    const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    EXPECT_EQ(x.Cross(y), z);
    EXPECT_EQ(y.Cross(z), x);
    EXPECT_EQ(z.Cross(x), y);
    EXPECT_EQ(y.Cross(x), -z);
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    EXPECT_EQ((Vec3{1, 2, 3}.Cross({4, 5, 6})), (Vec3{-3, 6, -3}));
    // The determinant of the rows (2,0,0), (1,3,0), (4,5,7) is 2 * 3 * 7.
    EXPECT_EQ((Vec3{2, 0, 0}.TripleProduct({1, 3, 0}, {4, 5, 7})), 42.0f);
    // Swapping the first two rows keeps the volume and flips the sign.
    EXPECT_EQ((Vec3{1, 3, 0}.TripleProduct({2, 0, 0}, {4, 5, 7})), -42.0f);
    EXPECT_GT((Vec2{1, 0}.Cross({0, 1})), 0.0f);
    EXPECT_EQ((Vec2{2, 3}.Cross({4, 5})), -2.0f);
}

TEST(MathVecTest, NormalisingMultipliesByTheReciprocalAndZeroGivesNonFinite) {
    // The expected values repeat the multiplication by 1/5, since dividing each component can
    // round differently for some inputs.
    EXPECT_EQ((Vec3{0, 3, 4}.GetNormalized()), (Vec3{0, 3.0f * (1.0f / 5.0f), 4.0f * (1.0f / 5.0f)}));
    EXPECT_EQ((Vec3{0, 3, 4}.ScaledToLength(10)), (Vec3{0, 6, 8}));
    // A negative length turns the vector round: the factor is -1/2, and the zeros that become -0
    // still compare equal.
    EXPECT_EQ((Vec3{0, 0, -2}.ScaledToLength(-1)), (Vec3{0, 0, 1}));
    EXPECT_EQ((Vec2{3, 4}.GetNormalized()), (Vec2{3.0f * 0.2f, 4.0f * 0.2f}));
    EXPECT_EQ((Vec4{0, 0, 2, 0}.GetNormalized()), (Vec4{0, 0, 1, 0}));

    // The length 0 gives an infinite reciprocal, and 0 times infinity is NaN. Nothing is thrown,
    // so a caller has to test the result.
    EXPECT_FALSE(Vec3{}.GetNormalized().IsFinite());
    EXPECT_FALSE(Vec3{}.ScaledToLength(1).IsFinite());
    EXPECT_FALSE(Vec2{}.GetNormalized().IsFinite());
    EXPECT_FALSE(Vec4{}.GetNormalized().IsFinite());
}

TEST(MathVecTest, RowVectorTimesMatrixIsTheTransposeApplied) {
    v3d_CUtilMat4x4<float> m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i + 1);
    // Row (1, 0, 2, -1) times the rows 1..4, 5..8, 9..12, 13..16 of m.
    const Vec4 out = Vec4{1, 0, 2, -1}.TransformByTranspose(m);
    // The sums are 6, 8, 10 and 12. Multiplying the rows of m by a column vector would start with
    // 1 + 6 - 4 = 3 instead, so the two conventions cannot be confused.
    EXPECT_EQ(out, (Vec4{1 + 18 - 13, 2 + 20 - 14, 3 + 22 - 15, 4 + 24 - 16}));
}
