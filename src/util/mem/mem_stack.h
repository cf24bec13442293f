/// The temporary allocator: short-lived memory (render lists, query results, per-frame scratch arrays)
/// taken from a stack of blocks instead of the heap.
///
/// Code opens a frame, allocates freely inside it, and closing the frame gives back everything
/// allocated since it was opened; frames nest strictly. Addresses stay valid until their frame
/// closes, and no destructor is ever run on what lives here. Blocks are kept for reuse, so steady
/// per-frame use takes nothing from the heap once warm. Allocating outside a frame throws
/// `v3d_CUtilMemStackError`; so does closing a frame whose block had its guard word (the four bytes
/// behind its usable size) overwritten. The stack belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "util/base/msg.h"
#include "util/base/ptr.h"

/// Thrown as the message itself; see the header comment for when.
class v3d_CUtilMemStackError : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};

class v3d_CUtilMemStack : public v3d_CUtilPtrBase {
public:
    /// The alignment of a request that gives none: enough for any scalar or SIMD vector.
    static constexpr int kDefaultAlign = 16;

    /// Memory of `size` bytes (at least 1) at a multiple of `align` (a power of two; 0 or less means
    /// `kDefaultAlign`), valid until the innermost open frame closes. Not cleared.
    virtual void* Alloc(int size, int align = 0) = 0;
    /// Frees the blocks kept for reuse.
    virtual void FreeUnused() = 0;
    /// Ends a statistics period: the peaks of the period become what `GetStats` answers, and the
    /// next period starts from the current values.
    virtual void SnapshotStats() = 0;
    /// The peaks of the last period: bytes of all blocks owned, bytes of the blocks in use, bytes
    /// handed out in open frames (padding included).
    virtual void GetStats(int& total, int& inUse, int& allocated) = 0;
    /// Opens a frame; the handle is opaque.
    virtual void* BeginFrame() = 0;
    /// Closes the innermost frame and answers the frame depth left; 0 without an open frame.
    virtual int EndFrame() = 0;

    /// Room for `n` objects of type T, aligned for T; nothing is constructed.
    template <class T>
    T* AllocItems(int n) {
        const std::int64_t bytes = static_cast<std::int64_t>(n < 1 ? 1 : n) * static_cast<std::int64_t>(sizeof(T));
        return static_cast<T*>(Alloc(ClampSize(bytes), static_cast<int>(alignof(T))));
    }

protected:
    v3d_CUtilMemStack() = default;

private:
    static int ClampSize(std::int64_t bytes);
};

/// The allocator that the application's set-up creates and shares. Blocks hold at least 4096 bytes;
/// a larger request gets a block of its own size.
class v3d_CUtilMemStackStd final : public v3d_CUtilMemStack {
public:
    v3d_CUtilMemStackStd() = default;
    ~v3d_CUtilMemStackStd() override;
    v3d_CUtilMemStackStd(const v3d_CUtilMemStackStd&) = delete;
    v3d_CUtilMemStackStd& operator=(const v3d_CUtilMemStackStd&) = delete;

    void* Alloc(int size, int align = 0) override;
    void FreeUnused() override;
    void SnapshotStats() override;
    void GetStats(int& total, int& inUse, int& allocated) override;
    void* BeginFrame() override;
    int EndFrame() override;

    int GetFrameDepth() const { return m_depth; }

    static constexpr int kMinBlockSize = 4096;
    static constexpr std::uint32_t kGuardWord = 0xB2B3B7B9u;

private:
    struct Block;
    struct Frame;

    void NewBlock(std::int64_t minSize);
    void CacheBlock(Block* block);
    void DropBlock(Block* block);
    static bool GuardIntact(const Block* block);

    Block* m_block = nullptr;
    std::byte* m_pos = nullptr;
    std::byte* m_end = nullptr;
    int m_inUse = 0;
    int m_allocated = 0;
    int m_total = 0;
    Frame* m_frame = nullptr;
    int m_depth = 0;
    int m_peakTotal = 0;
    int m_peakInUse = 0;
    int m_peakAllocated = 0;
    int m_lastTotal = 0;
    int m_lastInUse = 0;
    int m_lastAllocated = 0;
    Block* m_cache = nullptr;
};

/// Opens a frame for the length of a scope. Closing can throw the guard error, but never while an
/// exception is already unwinding through the scope: then a failed close is dropped.
class v3d_CUtilMemStackFrame {
public:
    explicit v3d_CUtilMemStackFrame(v3d_CUtilMemStack& stack)
        : m_stack(stack), m_unwinding(std::uncaught_exceptions()) {
        m_stack.BeginFrame();
    }
    ~v3d_CUtilMemStackFrame() noexcept(false);
    v3d_CUtilMemStackFrame(const v3d_CUtilMemStackFrame&) = delete;
    v3d_CUtilMemStackFrame& operator=(const v3d_CUtilMemStackFrame&) = delete;

private:
    v3d_CUtilMemStack& m_stack;
    int m_unwinding;
};
