// The grid arithmetic of the spatial tree, against values worked out by hand in binary.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "eng/space/fractal_grid.h"

namespace {

TEST(FractalGridTest, SnapDownFloorsToMultiplesOfThePowerOfTwo) {
    const struct {
        float v, g, expected;
    } cases[] = {
        {5.5f, 2, 4},
        {-0.5f, 1, -1},
        {-4, 4, -4},
        {3, 0.25f, 3},
        {0, 8, 0},
        {-1e-30f, 1e30f, -1e30f},  // the quotient underflows in floats: the negative side still
                                   // snaps down
        {1e-30f, 1e30f, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(v3d_EngFractalSnapDown(c.v, c.g), c.expected) << c.v << " " << c.g;
}

TEST(FractalGridTest, SplitSizeIsTheHighestDifferingDigit) {
    const struct {
        float a, b, expected;
    } cases[] = {
        {1, 1, 0},
        {5, 7, 2},  // 101 and 111
        {4, 3, 4},  // 100 and 011
        {0.75f, 0.5f, 0.25f},
        {0, 3, 2},  // a zero takes the other's exponent
        {1, 1.0f / 1024, 1},
        {-1, 2, v3d_EngFractalSignSplit},
        {0, -1, v3d_EngFractalSignSplit},
        {-5, -7, 2},  // negatives on the same scale, two's complement
    };
    for (const auto& c : cases) EXPECT_EQ(v3d_EngFractalSplitSize(c.a, c.b), c.expected) << c.a << " " << c.b;
}

// Checks the rules every placement cell keeps for the box [lo, hi].
void ExpectPlacementRules(const v3d_EngVec3f& lo, const v3d_EngVec3f& hi, const v3d_CEngFractalCell& cell) {
    v3d_EngVec3f half = (cell.max - cell.min) * 0.5f;
    const v3d_EngVec3f centre = cell.GetCentre();
    for (int a = 0; a < 3; ++a) {
        int e = 0;
        EXPECT_EQ(std::frexp(half[a], &e), 0.5f) << "half size is a power of two";
        EXPECT_EQ(std::fmod(cell.min[a], 2 * half[a]), 0.0f) << "aligned on its own grid";
        EXPECT_LE(centre[a] - 2 * half[a], lo[a]) << "the doubled cell holds the box";
        EXPECT_GE(centre[a] + 2 * half[a], hi[a]);
    }
    EXPECT_LE(half.x, half.y);
    EXPECT_LE(half.y, half.z);
    EXPECT_LE(half.z, 2 * half.x);
    const int next = half.x == half.y && half.y == half.z ? 0 : half.x < half.y && half.y == half.z ? 1 : 2;
    EXPECT_EQ(v3d_EngFractalAxisIndex(cell.splitAxis), next);
}

TEST(FractalGridTest, PlacementCellIsTheSmallestThatHoldsTheBoxWhenDoubled) {
    v3d_CEngFractalCell cell;
    // Extent 1 (m = 0.5 · 2^1, S = 4): halving ends where x no longer fits at half size 0.25.
    ASSERT_TRUE(v3d_EngFractalPlacementCell({0.1f, 0.1f, 0.1f}, {1.1f, 1.1f, 1.1f}, cell));
    EXPECT_EQ(cell.min, (v3d_EngVec3f{0, 0, 0}));
    EXPECT_EQ(cell.max, (v3d_EngVec3f{1, 1, 1}));
    EXPECT_EQ(cell.splitAxis, v3d_EngFractalAxis::X);
    ExpectPlacementRules({0.1f, 0.1f, 0.1f}, {1.1f, 1.1f, 1.1f}, cell);

    // A box flat in x and z but long in y is still placed by its largest extent alone.
    ASSERT_TRUE(v3d_EngFractalPlacementCell({-3, -9, -3}, {-3, 7, -3}, cell));
    ExpectPlacementRules({-3, -9, -3}, {-3, 7, -3}, cell);
}

TEST(FractalGridTest, PlacementCellsKeepTheirRulesOverManyBoxes) {
    for (int i = 0; i < 2000; ++i) {
        const float size = std::ldexp(1.0f + (i % 7) / 7.0f, (i % 40) - 20);
        const v3d_EngVec3f lo{std::sin(i * 1.3f) * 1000, std::cos(i * 0.7f) * 10, std::sin(i * 0.3f) * 0.01f};
        const v3d_EngVec3f hi = lo + v3d_EngVec3f{size, size * 0.5f, size * 0.25f};
        v3d_CEngFractalCell cell;
        ASSERT_TRUE(v3d_EngFractalPlacementCell(lo, hi, cell)) << i;
        ExpectPlacementRules(lo, hi, cell);
    }
}

TEST(FractalGridTest, BoxesOfZeroSizeGetTheSmallestCellFloatsResolve) {
    const v3d_EngVec3f points[] = {{0, 0, 0}, {1, 2, 3}, {-1e6f, 0.5f, 7e-20f}, {3e37f, -3e37f, 1}};
    for (const v3d_EngVec3f& p : points) {
        v3d_CEngFractalCell cell;
        ASSERT_TRUE(v3d_EngFractalPlacementCell(p, p, cell));
        const v3d_EngVec3f centre = cell.GetCentre();
        for (int a = 0; a < 3; ++a) {
            EXPECT_LT(cell.min[a], centre[a]) << "the cell keeps distinct bounds";
            EXPECT_LT(centre[a], cell.max[a]);
            EXPECT_LE(cell.min[a], p[a]);
            EXPECT_LE(p[a], cell.max[a]);
            EXPECT_GE(cell.max[a] - cell.min[a], FLT_MIN);
        }
    }
}

TEST(FractalGridTest, BoxesThatCannotBePlacedGetNoCell) {
    v3d_CEngFractalCell cell;
    EXPECT_FALSE(v3d_EngFractalPlacementCell({1, 0, 0}, {0, 1, 1}, cell));
    EXPECT_FALSE(v3d_EngFractalPlacementCell({NAN, 0, 0}, {1, 1, 1}, cell));
    EXPECT_FALSE(v3d_EngFractalPlacementCell({-FLT_MAX, 0, 0}, {FLT_MAX, 1, 1}, cell));
}

TEST(FractalGridTest, JoinCellSeparatesTheCentresAlongTheirLargestDifference) {
    // Centres 1.5 and 6.5 on x (001.1 and 110.1): highest differing digit 4, a cell of half size 4.
    v3d_CEngFractalCell join = v3d_EngFractalJoinCell({1.5f, 0.5f, 0.5f}, {6.5f, 0.5f, 0.5f});
    EXPECT_EQ(join.min, (v3d_EngVec3f{0, 0, 0}));
    EXPECT_EQ(join.max, (v3d_EngVec3f{8, 8, 8}));
    EXPECT_EQ(join.splitAxis, v3d_EngFractalAxis::X);
    // Differing most in y: half sizes (d/2, d, d), split on y.
    join = v3d_EngFractalJoinCell({0.5f, 1.5f, 0.5f}, {0.5f, 6.5f, 0.5f});
    EXPECT_EQ(join.min, (v3d_EngVec3f{0, 0, 0}));
    EXPECT_EQ(join.max, (v3d_EngVec3f{4, 8, 8}));
    EXPECT_EQ(join.splitAxis, v3d_EngFractalAxis::Y);
    // On both sides of 0 the cells meet in one centred on 0.
    join = v3d_EngFractalJoinCell({-1, 0.5f, 0.5f}, {1, 0.5f, 0.5f});
    EXPECT_EQ(join.min.x, -v3d_EngFractalSignSplit);
    EXPECT_EQ(join.max.x, v3d_EngFractalSignSplit);
    EXPECT_EQ(join.GetCentre(), (v3d_EngVec3f{0, 0, 0}));
}

}  // namespace
