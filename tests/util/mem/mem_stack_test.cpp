/*
 * Tests the frame-based stack allocator and the growable array that lives on it. Memory is handed
 * out only between BeginFrame and EndFrame; closing a frame releases everything allocated since it
 * was opened, while the blocks stay cached for later frames until FreeUnused. Block sizes are
 * observed through the period statistics, and damage behind a block through the guard check at
 * close. The array takes the stack as an argument of each growing call, so its entries live no
 * longer than the frame they were allocated in.
 */
#include "util/mem/mem_stack.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/asan.h"
#include "util/mem/mem_stack_array.h"

namespace {

struct Stats {
    int total = 0;
    int inUse = 0;
    int allocated = 0;
};

// GetStats answers for the period that SnapshotStats has just closed, so each call here also
// starts a new period. A test that wants to leave out earlier peaks has to close their period
// first.
Stats PeriodStats(v3d_CUtilMemStackStd& stack) {
    stack.SnapshotStats();
    Stats s;
    stack.GetStats(s.total, s.inUse, s.allocated);
    return s;
}

std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// The statistics count a block as its usable size plus 16 owned, plus 12 in use.
constexpr int Owned(int size) {
    return size + 16;
}
constexpr int InUse(int size) {
    return size + 12;
}

}  // namespace

TEST(MemStackTest, AllocatingOutsideAFrameThrowsAndInsideSucceeds) {
    v3d_CUtilMemStackStd stack;
    try {
        stack.Alloc(8);
        FAIL() << "allocated outside a frame";
    } catch (const v3d_CUtilMsg& e) {
        EXPECT_EQ(e.m_Code, "util/mem/util_memstack_std.alloc_without_frame");
        EXPECT_EQ(e.m_Text, "MemStack alloc not within frame.");
    }
    stack.BeginFrame();
    EXPECT_NE(stack.Alloc(8), nullptr);
    EXPECT_EQ(stack.EndFrame(), 0);
    // The block from the first frame is still cached, yet memory is refused: an open frame is what
    // counts, not free space.
    EXPECT_THROW(stack.Alloc(8), v3d_CUtilMsg);
    EXPECT_EQ(stack.EndFrame(), 0) << "closing without an open frame does nothing";
}

TEST(MemStackTest, SizesAndAlignmentsFallBackToOneByteAndTheDefault) {
    v3d_CUtilMemStackStd stack;
    v3d_CUtilMemStackFrame frame(stack);
    auto* p = static_cast<char*>(stack.Alloc(0, 0));
    EXPECT_EQ(Address(p) % v3d_CUtilMemStack::kDefaultAlign, 0u);
    // Alignment 1 adds no padding, so the distance to p is exactly what the request of size 0
    // consumed.
    EXPECT_EQ(stack.Alloc(1, 1), p + 1) << "a size of 0 takes one byte";
    EXPECT_EQ(Address(stack.Alloc(3, 64)) % 64, 0u);
    EXPECT_EQ(Address(stack.AllocItems<double>(3)) % alignof(double), 0u);
}

TEST(MemStackTest, BlocksAreAtLeast4096BytesAndALargeRequestGetsItsOwn) {
    v3d_CUtilMemStackStd stack;
    stack.BeginFrame();
    stack.Alloc(10);
    Stats s = PeriodStats(stack);
    // Ten bytes still cost a full minimum block: 4096 usable bytes count as 4112 owned and 4108 in
    // use.
    EXPECT_EQ(s.total, Owned(4096));
    EXPECT_EQ(s.inUse, InUse(4096));

    // 5000 bytes do not fit behind the frame record: a block of the request plus its alignment.
    auto* big = static_cast<char*>(stack.Alloc(5000));
    s = PeriodStats(stack);
    EXPECT_EQ(s.total, Owned(4096) + Owned(5016));
    EXPECT_EQ(s.inUse, InUse(4096) + InUse(5016));
    // The block ends exactly 16 bytes behind the request.
    EXPECT_EQ(static_cast<char*>(stack.Alloc(16, 1)), big + 5000);
    stack.EndFrame();
}

TEST(MemStackTest, ClosedBlocksAreReusedByTheNextFrame) {
    v3d_CUtilMemStackStd stack;
    for (int round = 0; round < 3; ++round) {
        stack.BeginFrame();
        stack.Alloc(10);
        stack.Alloc(5000);
        stack.EndFrame();
        // The total stays at 4112 + 5032 = 9144 in each round. Without reuse it would grow with
        // the second round.
        EXPECT_EQ(PeriodStats(stack).total, Owned(4096) + Owned(5016)) << "round " << round;
    }
    stack.FreeUnused();
    // The period still open has seen the blocks before they were freed, so its peak is not 0.
    // Closing it here lets PeriodStats report only what came after FreeUnused.
    stack.SnapshotStats();
    EXPECT_EQ(PeriodStats(stack).total, 0);
}

TEST(MemStackTest, RepeatedFrameTakesNothingFromTheHeapOnceWarm) {
    if (!platform::CanCountHeapAllocations()) GTEST_SKIP() << "heap counting needs the address sanitizer";
    v3d_CUtilMemStackStd stack;
    const auto frame = [&stack] {
        v3d_CUtilMemStackFrame guard(stack);
        v3d_CUtilMemStackArray<int> ids;
        // 3000 entries force repeated doubling up to a capacity of 4096, so the frame runs through
        // several block changes and not just one bump of a pointer.
        for (int i = 0; i < 3000; ++i) ids.PushBack(stack, i);
        // Declared after guard and therefore destroyed before it, which keeps the frames closing
        // in reverse order of opening.
        v3d_CUtilMemStackFrame inner(stack);
        stack.Alloc(7000);
        stack.AllocItems<double>(100);
    };
    // The first run may take blocks from the heap; counting starts only after it.
    frame();
    const long long before = platform::HeapAllocationCount();
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_EQ(platform::HeapAllocationCount() - before, 0);
}

TEST(MemStackTest, ClosingAnInnerFrameRestoresTheOuterPositionAndKeepsItsData) {
    v3d_CUtilMemStackStd stack;
    stack.BeginFrame();
    auto* a = static_cast<unsigned char*>(stack.Alloc(16));
    std::memset(a, 0xAB, 16);
    stack.BeginFrame();
    // 20000 bytes do not fit into the first block, so the inner frame moves on to others. Closing
    // it has to return to the outer frame's block as well as to its offset.
    for (int i = 0; i < 20; ++i) std::memset(stack.Alloc(1000), 0x11, 1000);
    EXPECT_EQ(stack.GetFrameDepth(), 2);
    EXPECT_EQ(stack.EndFrame(), 1);
    // Landing directly behind a proves that nothing of the inner frame is still counted as used.
    EXPECT_EQ(stack.Alloc(16), a + 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], 0xAB) << i;
    EXPECT_EQ(stack.EndFrame(), 0);
}

TEST(MemStackTest, StatisticsReportThePeaksOfThePeriodJustEnded) {
    v3d_CUtilMemStackStd stack;
    stack.BeginFrame();
    stack.Alloc(5000);
    stack.EndFrame();
    Stats s = PeriodStats(stack);
    EXPECT_EQ(s.total, Owned(4096) + Owned(5016));
    EXPECT_EQ(s.inUse, InUse(4096) + InUse(5016));
    // Only a lower bound: the figure may hold more than the bytes requested.
    EXPECT_GE(s.allocated, 5000);
    // Nothing happened since: the peaks are the current values, with the blocks cached.
    s = PeriodStats(stack);
    EXPECT_EQ(s.total, Owned(4096) + Owned(5016));
    // Cached blocks stay owned but are not in use, which is why the total above keeps its value
    // while this one drops to 0.
    EXPECT_EQ(s.inUse, 0);
    EXPECT_EQ(s.allocated, 0);
}

TEST(MemStackTest, AnOverwrittenGuardWordThrowsAtCloseAndLeavesTheStackUsable) {
    v3d_CUtilMemStackStd stack;
    stack.BeginFrame();
    auto* big = static_cast<char*>(stack.Alloc(5000));
    // Together with the 5000 bytes this uses up the 5016 of the block, so offset 5016 is the first
    // byte behind the usable part.
    stack.Alloc(16, 1);  // the rest of the block
    const std::uint32_t junk = 0;
    std::memcpy(big + 5016, &junk, sizeof junk);
    try {
        stack.EndFrame();
        FAIL() << "the broken guard went unnoticed";
    } catch (const v3d_CUtilMsg& e) {
        EXPECT_EQ(e.m_Code, "util/mem/util_memstack_std.check_blk_guard_failed");
        EXPECT_EQ(e.m_Text, "CheckBlkGuard failed.");
    }
    // The frame counts as closed although EndFrame threw; a caller must not close it a second
    // time.
    EXPECT_EQ(stack.GetFrameDepth(), 0);
    // Ends the period in which both blocks were owned, otherwise its peak would hide that the
    // damaged one is gone.
    stack.SnapshotStats();
    EXPECT_EQ(PeriodStats(stack).total, Owned(4096)) << "the damaged block is not kept";
    stack.BeginFrame();
    // 6000 bytes exceed the remaining 4096-byte block, so this needs a new one and writes it to
    // the last byte.
    std::memset(stack.Alloc(6000), 0, 6000);
    EXPECT_EQ(stack.EndFrame(), 0);
}

TEST(MemStackTest, TheScopeGuardClosesOnUnwindingWithoutReplacingTheException) {
    v3d_CUtilMemStackStd stack;
    EXPECT_THROW(
        {
            v3d_CUtilMemStackFrame frame(stack);
            stack.Alloc(100);
            throw std::runtime_error("leaving");
        },
        std::runtime_error);
    EXPECT_EQ(stack.GetFrameDepth(), 0);

    // Damages the word behind a 5016-byte block, so that closing the current frame fails its guard
    // check.
    const auto breakGuard = [&stack] {
        auto* big = static_cast<char*>(stack.Alloc(5000));
        stack.Alloc(16, 1);
        const std::uint32_t junk = 0;
        std::memcpy(big + 5016, &junk, sizeof junk);
    };
    // Two failures meet here: the runtime_error in flight and the broken guard. A destructor that
    // throws during unwinding ends the program through std::terminate, so the scope guard has to
    // swallow its own error and let the first one pass.
    EXPECT_THROW(
        {
            v3d_CUtilMemStackFrame frame(stack);
            breakGuard();
            throw std::runtime_error("leaving");
        },
        std::runtime_error);
    EXPECT_EQ(stack.GetFrameDepth(), 0);
    // With no other exception in flight the scope guard does report the damage. Destructors are
    // noexcept by default, so its destructor must be declared to allow throwing.
    EXPECT_THROW(
        {
            v3d_CUtilMemStackFrame frame(stack);
            breakGuard();
        },
        v3d_CUtilMsg);
    EXPECT_EQ(stack.GetFrameDepth(), 0);
}

TEST(MemStackDeathTest, ReleasedMemoryIsPoisoned) {
    if (!platform::CanCountHeapAllocations()) GTEST_SKIP() << "poisoning needs the address sanitizer";
    // This style starts the program anew and runs the test again up to the death statement, so the
    // child sets up its own stack.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    v3d_CUtilMemStackStd stack;
    stack.BeginFrame();
    // volatile keeps the compiler from dropping the stores, which nothing reads back.
    auto* p = static_cast<volatile char*>(stack.Alloc(64));
    p[0] = 1;
    stack.EndFrame();
    // The block is cached and not returned to the heap, hence the report is about poisoned and not
    // about freed memory.
    EXPECT_DEATH(p[0] = 2, "use-after-poison");
}

TEST(MemStackArrayTest, ResizeZeroesWhatItAddsAndWhatItDrops) {
    v3d_CUtilMemStackStd stack;
    v3d_CUtilMemStackFrame frame(stack);
    v3d_CUtilMemStackArray<int> a;
    a.PushBack(stack, 7);
    a.PushBack(stack, 8);
    a.Resize(stack, 5);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{7, 8, 0, 0, 0}));
    // The 8 and this 9 are left behind the end by the shrink to 1. The array must not show them
    // again when it grows back within the same storage.
    a[4] = 9;
    a.Resize(stack, 1);
    a.Resize(stack, 5);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{7, 0, 0, 0, 0}));
    // A negative count is taken as 0.
    a.Resize(stack, -3);
    EXPECT_TRUE(a.IsEmpty());
}

TEST(MemStackArrayTest, GrowthDoublesAndKeepsAValueTakenFromTheArrayItself) {
    v3d_CUtilMemStackStd stack;
    v3d_CUtilMemStackFrame frame(stack);
    v3d_CUtilMemStackArray<int> a;
    std::vector<int> capacities;
    for (int i = 0; i < 5; ++i) {
        if (i == 0) {
            a.PushBack(stack, 41);
        } else {
            // Growth happens at i = 1, 2 and 4, where the capacity goes to 2, 4 and 8. The value
            // must be copied out before the old entries are cleared, or a 0 would be appended.
            a.PushBack(stack, a[i - 1]);  // growing clears the entry the argument refers to
        }
        capacities.push_back(a.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8}));
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{41, 41, 41, 41, 41}));

    v3d_CUtilMemStackArray<int> b;
    b.PushBack(stack, 1);
    b.AppendArray(stack, a);
    EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{1, 41, 41, 41, 41, 41}));
}

TEST(MemStackArrayTest, HoldsRecordsAlignedForTheirType) {
    struct alignas(32) Block {
        float m[8];
    };
    v3d_CUtilMemStackStd stack;
    v3d_CUtilMemStackFrame frame(stack);
    v3d_CUtilMemStackArray<Block> a;
    // Nine pushes take the capacity through 1, 2, 4, 8 and 16. Each new storage has to be
    // requested with the record's alignment of 32.
    for (int i = 0; i < 9; ++i) a.PushBack(stack, Block{{static_cast<float>(i)}});
    EXPECT_EQ(Address(a.GetData()) % 32, 0u);
    EXPECT_EQ(a[8].m[0], 8.0f);
}

TEST(MemStackArrayTest, BadIndexesAndSelfAppendThrowNamingTheOperation) {
    v3d_CUtilMemStackStd stack;
    v3d_CUtilMemStackFrame frame(stack);
    v3d_CUtilMemStackArray<int> a;
    a.Resize(stack, 2);
    const struct {
        int index;
        bool getAt;
    } cases[] = {{-1, false}, {2, false}, {2, true}};
    // Index 2 is the first one behind two entries, so the upper bound is tested exactly, once for
    // each way of access.
    for (const auto& c : cases) {
        try {
            if (c.getAt) {
                a.GetAt(c.index);
            } else {
                a[c.index] = 1;
            }
            FAIL() << c.index;
        } catch (const v3d_CUtilMsg& e) {
            EXPECT_EQ(e.m_Code, "util/mem/util_memstack_array.idx_out_of_range");
            // The arguments are, in order, the element type, the function, the count and the
            // offending index.
            EXPECT_EQ(e.GetArg(0), "int");
            EXPECT_EQ(e.GetArg(1), c.getAt ? "GetAt" : "operator[]");
            EXPECT_EQ(e.GetArg(2), "2");
            EXPECT_EQ(e.GetArg(3), c.index < 0 ? "-1" : "2");
        }
    }
    try {
        a.AppendArray(stack, a);
        FAIL() << "appended to itself";
    } catch (const v3d_CUtilMsg& e) {
        EXPECT_EQ(e.m_Code, "util/mem/util_memstack_array.param_is_self");
        // m_Text holds the pattern with its placeholders; the values stay separate in the
        // arguments.
        EXPECT_EQ(e.m_Text,
                  "Array of element type \"[0]\". Function \"[1]\". Containing [2] elements. Parameter is the array "
                  "itself.");
        EXPECT_EQ(e.GetArg(1), "AppendArray");
        EXPECT_EQ(e.GetArg(2), "2");
    }
    // The check comes before any change, so the refused append leaves the count alone.
    EXPECT_EQ(a.GetCount(), 2);
}
