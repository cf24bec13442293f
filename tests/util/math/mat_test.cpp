#include <cmath>

#include "util/math/mat3x3.h"
#include "util/math/mat4x4.h"
#include "util/math/reference_maths.h"

namespace {

using Mat3 = v3d_CUtilMat3x3<float>;
using Mat4 = v3d_CUtilMat4x4<float>;
using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;

bool NearIdentity(const Mat4& m, float tol) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (!(std::fabs(m.At(r, c) - (r == c ? 1.0f : 0.0f)) <= tol)) return false;
        }
    }
    return true;
}

}  // namespace

TEST(MathMatTest, StorageIsRowByRowAndMatricesActOnColumns) {
    const Mat3 m{{1, 2, 3, 4, 5, 6, 7, 8, 10}};
    EXPECT_EQ(m.At(1, 2), 6.0f);
    EXPECT_EQ(m.Mul({1, 0, 0}), (Vec3{1, 4, 7}));  // the first column
    EXPECT_EQ(m.Mul({1, -1, 2}), (Vec3{5, 11, 19}));
    EXPECT_EQ(m.GetTransposed(), (Mat3{{1, 4, 7, 2, 5, 8, 3, 6, 10}}));
    EXPECT_EQ(v3d_UtilMat3x3SquaredNorm(m), 304.0f);
    EXPECT_EQ(Mat3::FromColumns({1, 4, 7}, {2, 5, 8}, {3, 6, 10}), m);
    EXPECT_TRUE(m != Mat3::Identity());

    const Mat4 t = Mat4::Assemble(m, {-1, -2, -3}, {9, 8, 7}, 6);
    EXPECT_EQ(t, (Mat4{{1, 2, 3, -1, 4, 5, 6, -2, 7, 8, 10, -3, 9, 8, 7, 6}}));
    EXPECT_EQ(t.At(3, 0), 9.0f);
    EXPECT_EQ(t.Mul(Vec4{0, 0, 0, 1}), (Vec4{-1, -2, -3, 6}));  // the last column
    EXPECT_EQ(t.GetTransposed().At(0, 3), 9.0f);
    EXPECT_EQ(t.GetTransposed().GetTransposed(), t);
    EXPECT_EQ(Mat4::Identity().Mul(t), t);
    EXPECT_EQ(t.Mul(Mat4::Identity()), t);
    EXPECT_TRUE(t != Mat4{});
}

TEST(MathMatTest, ProductsApplyTheRightFactorFirst) {
    // A translation by (1, 0, 0) times a quarter turn about z: (1, 0, 0) turns to (0, 1, 0) first.
    const Mat4 translation = Mat4::Assemble(Mat3::Identity(), {1, 0, 0}, {0, 0, 0}, 1);
    const Mat4 turn = Mat4::Assemble(Mat3{{0, -1, 0, 1, 0, 0, 0, 0, 1}}, {0, 0, 0}, {0, 0, 0}, 1);
    EXPECT_EQ(translation.Mul(turn).Mul(Vec4{1, 0, 0, 1}), (Vec4{1, 1, 0, 1}));
    EXPECT_EQ(turn.Mul(translation).Mul(Vec4{1, 0, 0, 1}), (Vec4{0, 2, 0, 1}));

    ref::Rng rng(44);
    for (int i = 0; i < 50; ++i) {
        Mat3 a, b;
        for (float& v : a.m) v = static_cast<float>(rng.Uniform(-2, 2));
        for (float& v : b.m) v = static_cast<float>(rng.Uniform(-2, 2));
        const Vec3 p{static_cast<float>(rng.Uniform(-2, 2)), 1.5f, -0.5f};
        const Vec3 once = v3d_UtilMat3x3Mul(a, b).Mul(p);
        const Vec3 twice = a.Mul(b.Mul(p));
        EXPECT_TRUE(ref::Near(once, ref::ToRef(twice), 1e-4)) << i;
    }
}

TEST(MathMatTest, InversesUndoTheMatrix) {
    ref::Rng rng(45);
    int tested = 0;
    while (tested < 200) {
        Mat3 m3;
        for (float& v : m3.m) v = static_cast<float>(rng.Uniform(-3, 3));
        const Mat3 i3 = v3d_UtilMat3x3Inverse(m3);
        // Keep to matrices far from singular, where float rounding leaves a clear answer.
        if (v3d_UtilMat3x3SquaredNorm(i3) > 100) continue;
        ++tested;
        const Vec3 p{0.5f, -1, 2};
        EXPECT_TRUE(ref::Near(i3.Mul(m3.Mul(p)), ref::ToRef(p), 1e-4));
        EXPECT_TRUE(ref::Near(v3d_UtilMat3x3Mul(m3, i3), ref::Mat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1e-4));

        Mat4 m4;
        for (float& v : m4.m) v = static_cast<float>(rng.Uniform(-3, 3));
        const Mat4 i4 = m4.GetInverse();
        float norm = 0;
        for (float v : i4.m) norm += v * v;
        if (norm > 100) continue;
        EXPECT_TRUE(NearIdentity(m4.Mul(i4), 1e-4f));
        EXPECT_TRUE(NearIdentity(i4.Mul(m4), 1e-4f));
    }
    // A diagonal by hand.
    EXPECT_EQ(v3d_UtilMat3x3Inverse(Mat3{{2, 0, 0, 0, 4, 0, 0, 0, -8}}),
              (Mat3{{0.5f, 0, 0, 0, 0.25f, 0, 0, 0, -0.125f}}));
    EXPECT_EQ((Mat4{{2, 0, 0, 0, 0, 4, 0, 0, 0, 0, -8, 0, 0, 0, 0, 0.5f}}.GetInverse()),
              (Mat4{{0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, -0.125f, 0, 0, 0, 0, 2}}));
}

TEST(MathMatTest, SingularMatricesGiveNonFiniteInverses) {
    const Mat3 flat{{1, 2, 3, 2, 4, 6, 0, 1, 1}};
    bool finite = true;
    for (float v : v3d_UtilMat3x3Inverse(flat).m) finite = finite && v3d_UtilIsFinite(v);
    EXPECT_FALSE(finite);
    finite = true;
    for (float v : Mat4{}.GetInverse().m) finite = finite && v3d_UtilIsFinite(v);
    EXPECT_FALSE(finite);
}
