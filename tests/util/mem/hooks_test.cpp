/*
 * Exercises the default entries of the memory hook table, the free functions beside it and the
 * container allocator. Failure is expected to arrive as std::bad_alloc, never as a null pointer.
 */
#include "util/mem/hooks.h"

#include <cstdint>
#include <limits>
#include <vector>

TEST(MemHooksTest, FreeingNullThroughEveryEntryDoesNothing) {
    const auto& t = v3d_UtilMemHookTable;
    for (auto fn : {t.FreeRaw, t.FreeRawAux, t.FreeObj, t.FreeObjAux, t.FreeArray, t.FreeArrayAux}) fn(nullptr);
    v3d_UtilMemFree(nullptr);
    v3d_UtilMemDelete(nullptr);
    v3d_UtilMemDeleteArray(nullptr);
}

TEST(MemHooksTest, ExhaustionThrowsBadAllocationInsteadOfAnsweringNull) {
    try {
        // Half the address range is more than a heap can serve, so the request has to fail.
        v3d_UtilMemHookTable.AllocArray(std::numeric_limits<std::size_t>::max() / 2);
        FAIL() << "allocation succeeded";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    EXPECT_THROW(v3d_UtilMemHookTable.OutOfMemAux(), std::bad_alloc);
}

TEST(MemHooksTest, AlignmentFollowsSize) {
    const struct {
        std::uint32_t size;
        int align;
    } cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {4096, 4}, {0xFFFFFFFFu, 4},
    };
    // The result is the largest power of two not above the size, capped at 4: 3 gives 2, 5 gives
    // 4, and 0 gives 1.
    for (const auto& c : cases) EXPECT_EQ(v3d_UtilMemHookTable.GetAlignForSize(c.size), c.align) << c.size;
}

TEST(MemHooksTest, DefaultHeapExtentIsEmpty) {
    // The non-zero start values show that both fields are overwritten even though the call returns
    // 0.
    v3d_UtilMemHeapExtent extent{7, 9};
    EXPECT_EQ(v3d_UtilMemHookTable.GetHeapExtent(extent), 0);
    EXPECT_EQ(extent.start, 0u);
    EXPECT_EQ(extent.end, 0u);
}

TEST(MemHooksTest, CheckedSizeRefusesWhatDoesNotFitASignedInt) {
    // Count times element size plus extra bytes: 10 * 4 + 9 = 49.
    EXPECT_EQ(v3d_UtilMemCheckedSize(10, 4, 9), 49u);
    EXPECT_EQ(v3d_UtilMemCheckedSize(0x7FFFFFFF - 9, 1, 9), 0x7FFFFFFFu);
    // One more element than the line above passes the largest signed int.
    EXPECT_THROW(v3d_UtilMemCheckedSize(0x7FFFFFFF - 8, 1, 9), std::bad_alloc);
    EXPECT_THROW(v3d_UtilMemCheckedSize(0, 1), std::bad_alloc);
    EXPECT_THROW(v3d_UtilMemCheckedSize(-1, 1), std::bad_alloc);
    // 2^40 * 4 would be 0 if cut to 32 bits, so the range has to be checked before narrowing.
    EXPECT_THROW(v3d_UtilMemCheckedSize(std::int64_t{1} << 40, 4), std::bad_alloc);
}

TEST(MemHooksTest, AllocatorServesStandardContainers) {
    std::vector<int, v3d_CUtilMemAllocator<int>> values;
    for (int i = 0; i < 1000; ++i) values.push_back(i);
    EXPECT_EQ(values[999], 999);
}
