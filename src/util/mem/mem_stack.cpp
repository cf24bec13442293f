/*
 * Hands out memory by moving a position forward through the newest of a linked list of blocks, and
 * takes it back by restoring the position saved when a frame opened. A request that does not fit
 * makes NewBlock push another block, from the cache if one there is large enough, otherwise from
 * the heap hook. Frame records live in the stack itself, so BeginFrame uses the same allocation
 * path as callers. Closing a frame moves the intact blocks pushed since its opening to the cache.
 */
#include "util/mem/mem_stack.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/asan.h"
#include "util/mem/hooks.h"

namespace {

// The statistics count a block as its usable size plus these overheads, whatever the record costs.
constexpr int kInUseOverhead = 12;
constexpr int kOwnedOverhead = 16;

[[noreturn]] void ThrowAllocWithoutFrame() {
    v3d_UtilMsgThrow(
        v3d_CUtilMemStackError("util/mem/util_memstack_std.alloc_without_frame", "MemStack alloc not within frame."));
}

[[noreturn]] void ThrowGuardFailed() {
    v3d_UtilMsgThrow(
        v3d_CUtilMemStackError("util/mem/util_memstack_std.check_blk_guard_failed", "CheckBlkGuard failed."));
}

// The mask needs a power of two: for align 16, address 0x1009 rounds up to 0x1010, so p moves 7
// bytes. A null p stays null.
std::byte* AlignUp(std::byte* p, int align) {
    const auto mask = static_cast<std::uintptr_t>(align) - 1;
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    return p + (((address + mask) & ~mask) - address);
}

}  // namespace

struct v3d_CUtilMemStackStd::Block {
    Block* next;
    int size;

    std::byte* Begin() { return reinterpret_cast<std::byte*>(this) + kHeader; }
    std::byte* End() { return Begin() + size; }
    const std::byte* Guard() const { return reinterpret_cast<const std::byte*>(this) + kHeader + size; }

    // Keeps the usable bytes at the default alignment.
    static constexpr std::size_t kHeader = 16;
};

// The state from before the frame opened, which EndFrame puts back. m_total has no copy here
// because cached blocks are still owned.
struct v3d_CUtilMemStackStd::Frame {
    Frame* prev;
    Block* block;
    std::byte* pos;
    std::byte* end;
    int inUse;
    int allocated;
};

// Checks the 64-bit byte count before narrowing: 300,000,000 items of 8 bytes would not fit an
// int.
int v3d_CUtilMemStack::ClampSize(std::int64_t bytes) {
    if (bytes > std::numeric_limits<int>::max() - 2 * kDefaultAlign) v3d_UtilMemHookTable.OutOfMem();
    return static_cast<int>(bytes);
}

v3d_CUtilMemStackStd::~v3d_CUtilMemStackStd() {
    static_assert(sizeof(Block) <= Block::kHeader);
    while (m_block != nullptr) {
        Block* next = m_block->next;
        CacheBlock(m_block);
        m_block = next;
    }
    // Frame records lie inside the blocks, so this pointer must not outlive them.
    m_frame = nullptr;
    m_depth = 0;
    FreeUnused();
}

void* v3d_CUtilMemStackStd::Alloc(int size, int align) {
    if (m_depth <= 0) ThrowAllocWithoutFrame();
    if (size <= 0) size = 1;
    if (align <= 0) align = kDefaultAlign;
    // Leaves room for the alignment and the overhead to be added to size later without passing the
    // int range.
    if (size > std::numeric_limits<int>::max() - 2 * align - kOwnedOverhead) v3d_UtilMemHookTable.OutOfMem();

    std::byte* result = AlignUp(m_pos, align);
    // Compares against the bytes left, so no pointer past the block is formed for a large size.
    if (m_block == nullptr || result > m_end || m_end - result < size) {
        // The extra align bytes cover the worst padding, so the second AlignUp fits: 100 bytes at
        // 16 ask for 116.
        NewBlock(static_cast<std::int64_t>(size) + align);
        result = AlignUp(m_pos, align);
    }
    // Counts padding too: 10 bytes at align 16 from offset 5 start at 16 and take 21.
    const auto taken = static_cast<int>(result + size - m_pos);
    platform::UnpoisonMemory(result, static_cast<std::size_t>(size));
    m_pos = result + size;
    m_allocated += taken;
    m_peakAllocated = std::max(m_peakAllocated, m_allocated);
    return result;
}

void v3d_CUtilMemStackStd::NewBlock(std::int64_t minSize) {
    // Cached blocks too small for this request are freed rather than skipped, until one fits or
    // the cache is empty.
    while (m_cache != nullptr && m_cache->size < minSize) {
        Block* small = m_cache;
        m_cache = small->next;
        DropBlock(small);
    }
    Block* block = m_cache;
    if (block != nullptr) {
        m_cache = block->next;
    } else {
        const int size = static_cast<int>(std::max<std::int64_t>(minSize, kMinBlockSize));
        void* raw = v3d_UtilMemHookTable.AllocArray(Block::kHeader + static_cast<std::size_t>(size) + 4);
        block = new (raw) Block{nullptr, size};
        // Written once, when the block is created; reuse from the cache relies on it still being
        // there. The copy is bytewise because End() need not be aligned for a 32-bit word.
        std::memcpy(block->End(), &kGuardWord, sizeof kGuardWord);
        platform::PoisonMemory(block->Begin(), static_cast<std::size_t>(size));
        m_total += size + kOwnedOverhead;
        m_peakTotal = std::max(m_peakTotal, m_total);
    }
    m_inUse += block->size + kInUseOverhead;
    m_peakInUse = std::max(m_peakInUse, m_inUse);
    // The rest of the former top block stays unused until a closing frame restores a position in
    // it.
    block->next = m_block;
    m_block = block;
    m_pos = block->Begin();
    m_end = block->End();
}

void v3d_CUtilMemStackStd::CacheBlock(Block* block) {
    platform::PoisonMemory(block->Begin(), static_cast<std::size_t>(block->size));
    block->next = m_cache;
    m_cache = block;
}

void v3d_CUtilMemStackStd::DropBlock(Block* block) {
    m_total -= block->size + kOwnedOverhead;
    // The heap must get the memory back accessible, since it may hand it to unrelated code.
    platform::UnpoisonMemory(block->Begin(), static_cast<std::size_t>(block->size));
    block->~Block();
    v3d_UtilMemHookTable.FreeArray(block);
}

bool v3d_CUtilMemStackStd::GuardIntact(const Block* block) {
    std::uint32_t word;
    std::memcpy(&word, block->Guard(), sizeof word);
    return word == kGuardWord;
}

void v3d_CUtilMemStackStd::FreeUnused() {
    while (m_cache != nullptr) {
        Block* block = m_cache;
        m_cache = block->next;
        DropBlock(block);
    }
}

void v3d_CUtilMemStackStd::SnapshotStats() {
    m_lastTotal = m_peakTotal;
    m_lastInUse = m_peakInUse;
    m_lastAllocated = m_peakAllocated;
    m_peakTotal = m_total;
    m_peakInUse = m_inUse;
    m_peakAllocated = m_allocated;
}

void v3d_CUtilMemStackStd::GetStats(int& total, int& inUse, int& allocated) {
    total = m_lastTotal;
    inUse = m_lastInUse;
    allocated = m_lastAllocated;
}

void* v3d_CUtilMemStackStd::BeginFrame() {
    // Must come before Alloc, which throws at depth 0.
    ++m_depth;
    // Taken before the record is allocated, so closing the frame gives back the record's own bytes
    // as well.
    const Frame before{m_frame, m_block, m_pos, m_end, m_inUse, m_allocated};
    auto* frame = static_cast<Frame*>(Alloc(sizeof(Frame), alignof(Frame)));
    *frame = before;
    m_frame = frame;
    return frame;
}

int v3d_CUtilMemStackStd::EndFrame() {
    if (m_frame == nullptr) return 0;
    // Copied out because the record lies in memory that the steps below poison or free.
    const Frame frame = *m_frame;
    m_frame = frame.prev;

    // The whole close is carried out before a broken guard is reported, so that the stack stays
    // usable; the damaged block is not reused.
    bool guardBroken = false;
    // Stops at the block that was on top when the frame opened; for a frame opened on an empty
    // stack that is null, so every block goes.
    while (m_block != nullptr && m_block != frame.block) {
        Block* block = m_block;
        m_block = block->next;
        if (GuardIntact(block)) {
            CacheBlock(block);
        } else {
            guardBroken = true;
            DropBlock(block);
        }
    }
    m_block = frame.block;
    m_pos = frame.pos;
    m_end = frame.end;
    m_inUse = frame.inUse;
    m_allocated = frame.allocated;
    --m_depth;
    if (m_block != nullptr) platform::PoisonMemory(m_pos, static_cast<std::size_t>(m_end - m_pos));
    if (guardBroken) ThrowGuardFailed();
    return m_depth;
}

v3d_CUtilMemStackFrame::~v3d_CUtilMemStackFrame() noexcept(false) {
    // Comparing with the count at construction, not with zero, lets a frame opened and closed
    // inside a destructor during unwinding still report a broken guard.
    if (std::uncaught_exceptions() > m_unwinding) {
        try {
            m_stack.EndFrame();
        } catch (...) {
            // A second exception during unwinding would terminate; the first one already tells.
        }
        return;
    }
    m_stack.EndFrame();
}
