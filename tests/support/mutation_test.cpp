/*
 * Drives the mutation harness over a 16-byte image with small readers whose outcome is known.
 * Readers that return or throw a message must leave no failures; one that throws another exception
 * or takes a huge block must fail. RunMutations reads the intact image too, so the expected totals
 * are one above the number of mutants asked for.
 */
#include "support/mutation.h"

#include <stdexcept>

#include "platform/asan.h"
#include "util/base/msg.h"

namespace {

const std::vector<std::uint8_t> kImage = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

}  // namespace

TEST(MutationTest, CasesAreReproducibleFromTheSeed) {
    Mutator a(kImage, 5), b(kImage, 5), c(kImage, 6);
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        const Mutant ma = a.Next(), mb = b.Next(), mc = c.Next();
        EXPECT_EQ(ma.bytes, mb.bytes);
        EXPECT_EQ(ma.what, mb.what);
        // One differing case in fifty is enough, as two seeds may agree on a single case by
        // chance.
        differs = differs || ma.bytes != mc.bytes;
    }
    EXPECT_TRUE(differs);
}

TEST(MutationTest, ReadersThatReturnOrThrowMessagesSurvive) {
    int calls = 0;
    const MutationReport report = RunMutations(kImage, 1, 100, [&](std::span<const std::uint8_t> bytes) {
        ++calls;
        if (bytes.size() != kImage.size()) throw v3d_CUtilMsg("x", "wrong size");
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    EXPECT_EQ(report.cases, 101);
    EXPECT_EQ(calls, 101);
    EXPECT_EQ(report.thrown + report.returned, 101);
    EXPECT_GT(report.thrown, 0);

    const MutationReport cut = RunTruncations(kImage, [](std::span<const std::uint8_t>) {});
    // The prefixes of 0 to 15 bytes; the whole image is not among them.
    EXPECT_EQ(cut.cases, 16);
}

TEST(MutationTest, OtherExceptionsAndHugeBlocksAreFailures) {
    const MutationReport thrown =
        RunMutations(kImage, 1, 3, [](std::span<const std::uint8_t>) { throw std::runtime_error("boom"); });
    ASSERT_EQ(thrown.failures.size(), 4u);
    EXPECT_NE(thrown.failures[0].find("intact image: threw boom"), std::string::npos) << thrown.failures[0];

    if (!platform::CanCountHeapAllocations()) GTEST_SKIP() << "block sizes are seen only under the sanitizer";
    // With no mutants only the intact image is read. Its 200 MiB block is over the 64 MiB that so
    // small an image is allowed.
    const MutationReport huge = RunMutations(kImage, 1, 0, [](std::span<const std::uint8_t>) {
        std::vector<char> block(std::size_t{200} << 20);
        block[1] = 1;
    });
    ASSERT_EQ(huge.failures.size(), 1u);
    EXPECT_NE(huge.failures[0].find("allocated a block of"), std::string::npos) << huge.failures[0];
}
