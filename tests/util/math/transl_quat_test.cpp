/*
 * Checks transforms made of a translation and a scaled quaternion, and their 4x4 matrix
 * counterparts, by mapping points and comparing with a double-precision model. A table of
 * transforms feeds the point, composition and inverse tests, and a test of its own makes sure that
 * table reaches every case of the matrix-to-quaternion conversion. The model works from axis,
 * angle and scale, so its expected points do not pass through the quaternion code. Limits grow or
 * shrink with the scales involved, as rounding errors do. The remaining tests pin exact
 * comparisons, NaN handling and the zero rotation.
 */
#include "util/math/transl_quat.h"

#include <cmath>
#include <limits>

#include "util/math/mat4x4.h"
#include "util/math/quat_convert.h"
#include "util/math/reference_maths.h"

namespace {

using TranslQuat = v3d_CUtilTranslQuat<float>;
using Quat = v3d_CUtilQuat<float>;
using Vec3 = v3d_CUtilVec3<float>;
using Mat3 = v3d_CUtilMat3x3<float>;
using ref::kPi;

/// A transform by its parts, with the point map computed independently: p -> scale * turn * p + t.
struct Scaled {
    ref::Vec t;
    // Any length but zero, since the reference code divides by it.
    ref::Vec axis;
    double angle;
    // Must be above zero: Unmap divides by it, and Make needs its square root.
    double scale;

    ref::Mat Linear() const { return ref::RotAxis(axis, angle).Scaled(scale); }
    ref::Vec Map(const ref::Vec& p) const {
        const ref::Vec r = Linear().Apply(p);
        return {r.x + t.x, r.y + t.y, r.z + t.z};
    }
    // Undoes Map in reverse order, translation first. Turn and uniform scale commute, so their
    // order does not matter.
    ref::Vec Unmap(const ref::Vec& p) const {
        const ref::Vec d{p.x - t.x, p.y - t.y, p.z - t.z};
        return ref::RotAxis(axis, -angle).Scaled(1 / scale).Apply(d);
    }
    // The scale goes in as the squared length of the quaternion, so a scale of 4 gives a length of
    // 2.
    TranslQuat Make() const { return {ref::ToFloat(t), ref::QuatOf(axis, angle, scale)}; }
};

/// Which way the quaternion of a matrix is taken: by its largest component x, y, z or w.
char LargestComponentCase(const ref::Mat& m) {
    // In terms of the components, d = 2(x² - y²) and e = 2(w² - z²), and the test below holds just
    // when the larger of x², y² exceeds the larger of z², w². For a half turn about z at scale 0.2
    // the diagonal is (-0.2, -0.2, 0.2): d = 0, e = -0.4, and -0.4 > 0.4 fails, so e < 0 gives
    // 'z'.
    const double d = m.m[0][0] - m.m[1][1], e = m.m[0][0] + m.m[1][1];
    if (std::fabs(d) - std::fabs(e) > 2 * m.m[2][2]) return d > 0 ? 'x' : 'y';
    return e < 0 ? 'z' : 'w';
}

// Scales from 0.2 to 6, turns that cover every case of the matrix-to-quaternion conversion.
const Scaled kTransforms[] = {
    {{1, 2, 3}, {1, 2, -1}, 0.6, 2.5},         // w
    {{-4, 0.5, 2}, {1, 0.2, -0.1}, 2.9, 0.4},  // x
    {{0, -3, 1}, {0.1, -1, 0.3}, -3.0, 6.0},   // y
    {{2, 2, -2}, {-0.2, 0.1, 1}, 2.8, 1.5},    // z
    {{0.5, 0, 0}, {0, 0, 1}, kPi, 0.2},        // z, a half turn
    {{0, 0, 0}, {3, -1, 2}, -1.9, 1.0},
};

// Base limit for a scale near 1; the tests multiply it by the scale of the map under test.
constexpr double kTol = 2e-4;

}  // namespace

// Guards the table: a changed row that loses a case fails here instead of quietly narrowing the
// other tests. The present rows give "wxyzzx".
TEST(MathTranslQuatTest, TheTableCoversEveryCaseOfTheMatrixConversion) {
    std::string seen;
    for (const Scaled& s : kTransforms) seen += LargestComponentCase(s.Linear());
    for (char c : std::string("wxyz")) EXPECT_NE(seen.find(c), std::string::npos) << c;
}

TEST(MathTranslQuatTest, ScaledTransformsAgreeOnPointsInEveryForm) {
    for (const Scaled& s : kTransforms) {
        const TranslQuat transf = s.Make();
        const v3d_CUtilMat4x4<float> matrix = v3d_UtilMat4x4FromTranslQuat(transf);
        // Takes the rotation through the matrix conversion instead of from the axis and angle; q
        // may come out with either sign, which point mapping does not notice.
        const TranslQuat fromMatrix{transf.t, v3d_UtilQuatFromMat3x3(s.Linear().ToFloat())};
        const TranslQuat inverse = transf.GetInverse();
        const v3d_CUtilMat4x4<float> invMatrix = v3d_UtilMat4x4FromInvTranslQuat(transf);
        const v3d_CUtilMat4x4<float> generalInverse = matrix.GetInverse();
        const double tol = kTol * s.scale;
        for (const ref::Vec& p : ref::kPoints) {
            const Vec3 pf = ref::ToFloat(p);
            const ref::Vec image = s.Map(p);
            const Vec3 imagef = ref::ToFloat(image);
            EXPECT_TRUE(ref::Near(transf.TransformPoint(pf), image, tol)) << s.angle;
            EXPECT_TRUE(ref::Near(matrix.MulPoint(pf), image, tol)) << s.angle;
            EXPECT_TRUE(ref::Near(fromMatrix.TransformPoint(pf), image, tol)) << s.angle;
            EXPECT_TRUE(ref::Near(transf.RotateVector(pf), s.Linear().Apply(p), tol)) << s.angle;

            const ref::Vec back = s.Unmap(p);
            // The inverse scales by 1 / scale, and its error with it: at scale 0.2 the limit is
            // 1e-3.
            const double backTol = kTol / s.scale;
            EXPECT_TRUE(ref::Near(inverse.TransformPoint(pf), back, backTol)) << s.angle;
            EXPECT_TRUE(ref::Near(transf.InverseTransformPoint(pf), back, backTol)) << s.angle;
            EXPECT_TRUE(ref::Near(invMatrix.MulPoint(pf), back, backTol)) << s.angle;
            EXPECT_TRUE(ref::Near(generalInverse.MulPoint(pf), back, backTol)) << s.angle;
            // The round trip multiplies by the scale and divides it out again, so the plain limit
            // applies.
            EXPECT_TRUE(ref::Near(inverse.TransformPoint(imagef), p, kTol)) << s.angle;
        }
        EXPECT_NEAR(fromMatrix.q.GetSquaredLength(), s.scale, 1e-5 * s.scale);
    }
}

TEST(MathTranslQuatTest, CompositionsApplyTheRightOperandFirst) {
    for (const Scaled& a : kTransforms) {
        for (const Scaled& b : kTransforms) {
            const TranslQuat ta = a.Make(), tb = b.Make();
            // With a and b as maps, Concat is a after b, InvConcat is the inverse of a after b,
            // and RelativeTo is a after the inverse of b. For scales 2.5 and 0.4 the results have
            // scales 1, 0.16 and 6.25.
            const TranslQuat concat = ta.Concat(tb);
            const TranslQuat invConcat = ta.InvConcat(tb);
            const TranslQuat relative = ta.RelativeTo(tb);
            const v3d_CUtilMat4x4<float> product =
                v3d_UtilMat4x4FromTranslQuat(ta).Mul(v3d_UtilMat4x4FromTranslQuat(tb));
            const v3d_CUtilMat4x4<float> mulTransf = v3d_UtilMat4x4MulTranslQuat(v3d_UtilMat4x4FromTranslQuat(ta), tb);
            const v3d_CUtilMat4x4<float> mulInv = v3d_UtilMat4x4MulInvTranslQuat(v3d_UtilMat4x4FromTranslQuat(ta), tb);
            const v3d_CUtilMat4x4<float> mulRot =
                v3d_UtilMat4x4MulRotTransl(v3d_UtilMat4x4FromTranslQuat(ta), tb.t, b.Linear().ToFloat());
            // Errors grow with the product of both scales: 2.5 and 6 give 2e-4 * 15 * 4 = 0.012.
            // The other two limits use the quotient of the scales in the same way.
            const double tol = kTol * a.scale * b.scale * 4;
            for (const ref::Vec& p : ref::kPoints) {
                const Vec3 pf = ref::ToFloat(p);
                const ref::Vec ab = a.Map(b.Map(p));
                EXPECT_TRUE(ref::Near(concat.TransformPoint(pf), ab, tol)) << a.angle << " " << b.angle;
                EXPECT_TRUE(ref::Near(product.MulPoint(pf), ab, tol)) << a.angle << " " << b.angle;
                EXPECT_TRUE(ref::Near(mulTransf.MulPoint(pf), ab, tol)) << a.angle << " " << b.angle;
                EXPECT_TRUE(ref::Near(mulRot.MulPoint(pf), ab, tol)) << a.angle << " " << b.angle;
                const ref::Vec aUnderB = a.Map(b.Unmap(p));
                const double relTol = kTol * a.scale / b.scale * 4;
                EXPECT_TRUE(ref::Near(relative.TransformPoint(pf), aUnderB, relTol)) << a.angle << " " << b.angle;
                EXPECT_TRUE(ref::Near(mulInv.MulPoint(pf), aUnderB, relTol)) << a.angle << " " << b.angle;
                const ref::Vec unAB = a.Unmap(b.Map(p));
                EXPECT_TRUE(ref::Near(invConcat.TransformPoint(pf), unAB, kTol * b.scale / a.scale * 4))
                    << a.angle << " " << b.angle;
            }
        }
    }
}

TEST(MathTranslQuatTest, ATransformAfterItsInverseIsTheIdentity) {
    for (const Scaled& s : kTransforms) {
        const TranslQuat transf = s.Make();
        for (const TranslQuat& id : {transf.Concat(transf.GetInverse()), transf.GetInverse().Concat(transf),
                                     transf.InvConcat(transf), transf.RelativeTo(transf)}) {
            // The translation is what remains after larger terms cancel, so its limit rises with
            // the scale.
            EXPECT_TRUE(ref::Near(id.t, {0, 0, 0}, 1e-5 * (1 + s.scale))) << s.angle;
            EXPECT_TRUE(ref::Near(id.q.GetVector(), {0, 0, 0}, 1e-6)) << s.angle;
            // The sign of q cancels in a product with its own inverse, so w must be +1 and not
            // just ±1.
            EXPECT_NEAR(id.q.w, 1.0f, 1e-6) << s.angle;
        }
    }
}

TEST(MathTranslQuatTest, ScalarTestsLookAtAllSevenFloats) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(TranslQuat::Identity().EqualsScalar(1));
    // Negative zeros count as zero, so the comparison is by value and not by bits.
    EXPECT_TRUE((TranslQuat{{-0.0f, 0, 0}, {0, -0.0f, 0, 1}}.EqualsScalar(1)));
    EXPECT_FALSE(TranslQuat::Identity().EqualsScalar(0));
    EXPECT_TRUE(TranslQuat{}.EqualsScalar(0));
    EXPECT_TRUE(TranslQuat{}.IsAllZero());
    EXPECT_FALSE(TranslQuat::Identity().IsAllZero());
    // Each of the seven floats on its own breaks the identity.
    for (int i = 0; i < 7; ++i) {
        // A fresh identity on each pass, so one changed float cannot hide behind another.
        TranslQuat t = TranslQuat::Identity();
        float* fields[] = {&t.t.x, &t.t.y, &t.t.z, &t.q.x, &t.q.y, &t.q.z, &t.q.w};
        *fields[i] += 0.5f;
        EXPECT_FALSE(t.EqualsScalar(1)) << i;
        EXPECT_TRUE(t.NotEqualsScalar(1)) << i;
        EXPECT_TRUE(t != TranslQuat::Identity()) << i;
        EXPECT_FALSE(t.IsAllZero()) << i;
        *fields[i] = nan;
        EXPECT_FALSE(t.IsFinite()) << i;
        // NaN equals nothing, so a NaN in any field must make the comparison fail.
        EXPECT_FALSE(t.EqualsScalar(1)) << i;
    }
    EXPECT_TRUE(TranslQuat::Identity() == (TranslQuat{{0, 0, 0}, {0, 0, 0, 1}}));
    // The scalar is compared with w itself, not with the scale, which would be 4 here.
    EXPECT_TRUE((TranslQuat{{0, 0, 0}, {0, 0, 0, 2}}.EqualsScalar(2)));
}

// A zero quaternion means scale 0, which has no inverse; the inverse calls answer with non-finite
// values for the caller to test. The forward map stays finite and sends every point to the
// translation.
TEST(MathTranslQuatTest, ZeroRotationGivesNonFiniteInverses) {
    const TranslQuat zero{{1, 2, 3}, {}};
    EXPECT_FALSE(zero.GetInverse().IsFinite());
    EXPECT_FALSE(zero.InverseTransformPoint({1, 1, 1}).IsFinite());
    EXPECT_EQ(zero.TransformPoint({5, 6, 7}), (Vec3{1, 2, 3}));
}
