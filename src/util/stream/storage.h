/// Named in-memory streams whose bytes live in fixed-size blocks from a manager's shared pool, so that
/// the many short-lived buffers of a frame (the binary writer's work stream, link packets) cost no heap
/// traffic once the pool is warm.
///
/// The application makes one manager at set-up and keeps it in the actor environment; it rolls the
/// statistics once per frame. Each stream holds a counted reference to its manager. Releasing a
/// stream's last reference gives its blocks back to the manager's free list and parks the stream
/// object in the manager's pool for the next `CreateStream`; when that release also drops the
/// manager's last reference, the dying manager deletes the parked stream, which is safe. `FreeUnused`
/// and the manager's destructor give the pooled objects and the free blocks back to the heap.
///
/// A storage stream is always open, `GetName` is empty (the name serves only its messages), and
/// `Close` and `Flush` do nothing. Failures ("util/stream/util_storage.*", class
/// `v3d_CUtilStdStorageError`) go to the stream's handler, or are thrown without one: a short `Read`
/// zero-fills the rest and ends at the end, a bad `SetPos` keeps the position.
#pragma once

#include <cstdint>
#include <vector>

#include "util/base/msg_handler.h"
#include "util/mem/hooks.h"
#include "util/stream/stream.h"

class v3d_CUtilStorageMgr : public v3d_CUtilPtrBase {
public:
    /// A new, empty stream at position 0; info is argument 0 and name argument 1 of its messages.
    virtual v3d_CUtilPtr<v3d_CUtilStream> CreateStream(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                       const v3d_CUtilStr& name) = 0;
    /// Gives pooled stream objects and free blocks back to the heap.
    virtual void FreeUnused() = 0;
    /// Ends a statistics period: its peaks become what `GetStats` answers, and the new period starts
    /// from the current values.
    virtual void SnapshotStats() = 0;
    /// The peaks of the last completed period, in bytes: blocks allocated, blocks held by streams, and
    /// data held by streams.
    virtual void GetStats(int& allocated, int& inUse, int& data) = 0;
};

class v3d_CUtilStdStorageStream;

class v3d_CUtilStdStorageMgr final : public v3d_CUtilStorageMgr {
public:
    struct Stats {
        int allocated = 0;
        int inUse = 0;
        int data = 0;
    };

    static constexpr int kDefaultBlockSize = 4096;

    /// A block size of 0 or less means the default.
    explicit v3d_CUtilStdStorageMgr(int blockSize = kDefaultBlockSize);
    ~v3d_CUtilStdStorageMgr() override;

    v3d_CUtilPtr<v3d_CUtilStream> CreateStream(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                               const v3d_CUtilStr& name) override;
    void FreeUnused() override;
    void SnapshotStats() override;
    void GetStats(int& allocated, int& inUse, int& data) override;

    int GetBlockSize() const noexcept { return m_blockSize; }
    /// The values now, not those of the last period.
    Stats GetCurrentStats() const noexcept;
    int GetFreeBlockCount() const noexcept { return static_cast<int>(m_freeBlocks.size()); }
    int GetPooledStreamCount() const noexcept { return static_cast<int>(m_pool.size()); }

private:
    friend class v3d_CUtilStdStorageStream;

    /// Counts in 64 bits, so that no amount of storage overflows them; answered clamped to int.
    struct Counter {
        std::int64_t now = 0;
        std::int64_t peak = 0;
        std::int64_t last = 0;
        void Add(std::int64_t delta) noexcept;
    };

    std::uint8_t* TakeBlock();
    void GiveBlock(std::uint8_t* block);
    void ChangeData(std::int64_t delta) noexcept { m_data.Add(delta); }
    void Park(v3d_CUtilStdStorageStream* stream);

    int m_blockSize;
    std::vector<v3d_CUtilPtr<v3d_CUtilStdStorageStream>, v3d_CUtilMemAllocator<v3d_CUtilPtr<v3d_CUtilStdStorageStream>>>
        m_pool;
    std::vector<std::uint8_t*, v3d_CUtilMemAllocator<std::uint8_t*>> m_freeBlocks;
    std::int64_t m_streamObjects = 0;  // pooled or in use
    Counter m_allocated;
    Counter m_inUse;
    Counter m_data;
};

class v3d_CUtilStdStorageStream final : public v3d_CUtilStream {
public:
    /// Parks the object in its manager's pool; a parked object, which has no manager, is deleted.
    void Destroy() override;

    v3d_CUtilStr GetName() override { return {}; }
    bool IsOpen() override { return true; }
    void Close() override {}
    void Read(int size, void* dest) override;
    void Write(int size, const void* src) override { WritePartial(size, src); }
    int ReadPartial(int size, void* dest) override;
    int WritePartial(int size, const void* src) override;
    std::int64_t GetPos() override;
    void SetPos(std::int64_t pos) override;
    std::int64_t GetSize() override;
    void Truncate() override;
    std::int64_t GetRemain() override { return GetSize() - GetPos(); }
    bool IsAtEnd() override;
    void Flush() override {}

private:
    friend class v3d_CUtilStdStorageMgr;

    explicit v3d_CUtilStdStorageStream(int blockSize) noexcept : m_blockSize(blockSize) {}
    ~v3d_CUtilStdStorageStream() override = default;

    int GetBlockCount() const noexcept { return static_cast<int>(m_blocks.size()); }
    bool IsLastBlock() const noexcept { return m_current == GetBlockCount() - 1; }
    /// Where the bytes of the current block end: the fill for the last block, else the block size.
    int GetCurrentEnd() const noexcept { return IsLastBlock() ? m_fill : m_blockSize; }
    void AppendBlock();
    void ReturnBlocksFrom(int first);

    // Every block but the last is full; the position is block size x current + offset.
    v3d_CUtilPtr<v3d_CUtilStdStorageMgr> m_manager;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_name;
    int m_blockSize;
    std::vector<std::uint8_t*, v3d_CUtilMemAllocator<std::uint8_t*>> m_blocks;
    int m_current = -1;  // -1 exactly while there are no blocks
    int m_offset = 0;
    int m_fill = 0;  // bytes in the last block
};
