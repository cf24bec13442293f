/*
 * Checks the generator by comparing equally seeded sequences and then by the statistics of about a
 * million draws. The seeds are fixed, so the outcome is repeatable for a given generator.
 */
#include "platform/random.h"

#include <array>
#include <cmath>

TEST(RandomTest, ASeedAlwaysGivesTheSameSequence) {
    platform::Random a(12345);
    platform::Random b(12345);
    platform::Random other(12346);
    int differing = 0;
    for (int i = 0; i < 1000; ++i) {
        const int x = a.Next();
        EXPECT_EQ(x, b.Next());
        differing += x != other.Next();
    }
    // Unrelated sequences still agree by chance about once in 32768 draws, so a few equal values
    // are allowed.
    EXPECT_GT(differing, 990);
    a.Seed(12345);
    platform::Random fresh(12345);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Next(), fresh.Next());
}

TEST(RandomTest, ProcessWideGeneratorStartsFromOneAndIsReseeded) {
    platform::SeedRandom(1);
    platform::Random expected(1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(platform::NextRandom(), expected.Next());
    platform::SeedRandom(77);
    platform::Random again(77);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(platform::NextRandom(), again.Next());
}

TEST(RandomTest, CoversTheWholeRangeEvenlyInEveryBit) {
    platform::Random random(2024);
    // 1048576 draws over 32768 values give 32 for each on average, enough to expect both the exact
    // lowest and the exact highest value.
    constexpr int kDraws = 1 << 20;
    std::array<int, 16> buckets{};
    std::array<int, 15> ones{};
    int lowest = platform::kRandomMax;
    int highest = 0;
    for (int i = 0; i < kDraws; ++i) {
        const int x = random.Next();
        ASSERT_GE(x, 0);
        // The range checks end the test on failure because x picks an array element below.
        ASSERT_LE(x, platform::kRandomMax);
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        // The top four of fifteen bits choose the bucket: 32767 >> 11 is 15, the last one.
        ++buckets[static_cast<std::size_t>(x >> 11)];
        for (int bit = 0; bit < 15; ++bit) ones[static_cast<std::size_t>(bit)] += (x >> bit) & 1;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, platform::kRandomMax);
    // Chi-square with 15 degrees of freedom stays below 37.7 in 999 of 1000 uniform samples.
    const double expected = kDraws / 16.0;
    double chiSquare = 0;
    for (const int count : buckets) chiSquare += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chiSquare, 37.7);
    // Each bit is set half of the time, within six standard deviations.
    for (const int count : ones) EXPECT_NEAR(count, kDraws / 2, 6 * std::sqrt(kDraws / 4.0));
}
