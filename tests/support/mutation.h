// The seeded mutation harness for tests of file readers: it damages a valid image in the ways stored
// data gets damaged and checks that the reader survives every case.
//
// Each case applies one to three edits to a copy of the image: truncating it, flipping bits, splicing
// a piece of the image over or into another place, or planting a huge or negative 32-bit count
// (either byte order). A reader survives a case when it returns or throws a `v3d_CUtilMsg`; anything
// else thrown, a case that takes longer than a second or two, and (under the address sanitizer) a
// single heap block far larger than the image are failures. A crash ends the test program, which is
// a failure too. Cases are reproducible from the seed and the case number, which every failure names.
//
//     const MutationReport report = RunMutations(image, 17, 2000, [](std::span<const std::uint8_t> bytes) {
//         ReadMyFormat(bytes);  // reports through a handler or throws a message
//     });
//     EXPECT_TRUE(report.failures.empty()) << report.Summary();
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

struct Mutant {
    std::vector<std::uint8_t> bytes;
    /// The edits, as "flip 0x10 at 37; truncate to 120".
    std::string what;
};

/// Deterministic damaged copies of one image.
class Mutator {
public:
    Mutator(std::span<const std::uint8_t> original, std::uint32_t seed);

    Mutant Next();

private:
    std::uint32_t Below(std::uint32_t n);
    void Edit(Mutant& m);

    std::vector<std::uint8_t> m_original;
    std::mt19937 m_rng;
};

struct MutationReport {
    int cases = 0;
    /// Cases that ended in a thrown message.
    int thrown = 0;
    /// Cases in which the reader returned.
    int returned = 0;
    std::vector<std::string> failures;

    /// The counts and the first failures, for a test's failure message.
    std::string Summary() const;
};

using MutationReader = std::function<void(std::span<const std::uint8_t> bytes)>;

/// Runs the reader on the intact image first (it must survive that too), then on cases mutated copies.
MutationReport RunMutations(std::span<const std::uint8_t> original, std::uint32_t seed, int cases,
                            const MutationReader& read);
/// Runs the reader on every proper prefix of the image, from the empty one up.
MutationReport RunTruncations(std::span<const std::uint8_t> original, const MutationReader& read);
