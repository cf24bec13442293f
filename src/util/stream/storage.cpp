/*
 * Stores streams as chains of equally sized blocks that a shared manager lends out and takes back.
 * A write takes a block when it runs past the last one; Truncate and Destroy return blocks to the
 * manager's free list, and a released stream object is parked for CreateStream to reuse. Each
 * stream in use holds a reference to its manager. A position is a block index with an offset, and
 * m_fill tells how much of the last block is data, since the blocks before it are full.
 */
#include "util/stream/storage.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "util/stream/stream_error.h"

namespace {

constexpr v3d_UtilMsgDef kSetPosRange{"util/stream/util_storage.set_pos_range",
                                      "[0:]Storage stream \"[1]\": SetPos is out of range."};
constexpr v3d_UtilMsgDef kReadExceedEof{"util/stream/util_storage.read_exceed_eof",
                                        "[0:]Storage stream \"[1]\": Read exceeds end of file."};

/// Raises the capacity to at least n, growing geometrically as appending would.
template <class V>
void ReserveFor(V& v, std::int64_t n) {
    const auto need = static_cast<std::size_t>(n);
    if (v.capacity() < need) v.reserve(std::max(need, 2 * v.capacity()));
}

// The counters are 64-bit but the statistics are handed out as int, so larger values stop at the
// int maximum.
int ClampToInt(std::int64_t value) noexcept {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

void v3d_CUtilStdStorageMgr::Counter::Add(std::int64_t delta) noexcept {
    now += delta;
    peak = std::max(peak, now);
}

// A block size of zero or less is replaced by the default; positions and block counts are later
// computed by dividing by it.
v3d_CUtilStdStorageMgr::v3d_CUtilStdStorageMgr(int blockSize)
    : m_blockSize(blockSize > 0 ? blockSize : kDefaultBlockSize) {}

v3d_CUtilStdStorageMgr::~v3d_CUtilStdStorageMgr() {
    FreeUnused();
}

v3d_CUtilPtr<v3d_CUtilStream> v3d_CUtilStdStorageMgr::CreateStream(v3d_CUtilMsgHandler* handler,
                                                                   const v3d_CUtilStr& info, const v3d_CUtilStr& name) {
    v3d_CUtilPtr<v3d_CUtilStdStorageStream> stream;
    if (m_pool.empty()) {
        // Room for every object to come back, so that parking one never allocates (nor throws).
        ReserveFor(m_pool, m_streamObjects + 1);
        stream = new v3d_CUtilStdStorageStream(m_blockSize);
        // Counted after the construction, so an exception from it leaves the count right.
        ++m_streamObjects;
    } else {
        stream = std::move(m_pool.back());
        m_pool.pop_back();
    }
    // From here on Destroy parks the object instead of deleting it.
    stream->m_manager = this;
    stream->m_handler = handler;
    stream->m_info = info;
    stream->m_name = name;
    return stream;
}

void v3d_CUtilStdStorageMgr::FreeUnused() {
    // Pooled objects have no manager, so releasing them deletes them without coming back here.
    while (!m_pool.empty()) {
        m_pool.pop_back();
        --m_streamObjects;
    }
    for (std::uint8_t* block : m_freeBlocks) {
        v3d_UtilMemHookTable.FreeArray(block);
        m_allocated.Add(-m_blockSize);
    }
    m_freeBlocks.clear();
}

// Closes a measuring period: last takes the highest value since the previous snapshot, and the new
// peak starts from the present value. A counter that rose to 300 and fell to 100 gets last 300 and
// peak 100.
void v3d_CUtilStdStorageMgr::SnapshotStats() {
    for (Counter* c : {&m_allocated, &m_inUse, &m_data}) {
        c->last = c->peak;
        c->peak = c->now;
    }
}

// Answers the peaks of the period closed by the latest SnapshotStats, not the present values.
void v3d_CUtilStdStorageMgr::GetStats(int& allocated, int& inUse, int& data) {
    allocated = ClampToInt(m_allocated.last);
    inUse = ClampToInt(m_inUse.last);
    data = ClampToInt(m_data.last);
}

v3d_CUtilStdStorageMgr::Stats v3d_CUtilStdStorageMgr::GetCurrentStats() const noexcept {
    return {ClampToInt(m_allocated.now), ClampToInt(m_inUse.now), ClampToInt(m_data.now)};
}

std::uint8_t* v3d_CUtilStdStorageMgr::TakeBlock() {
    std::uint8_t* block = nullptr;
    if (m_freeBlocks.empty()) {
        // Room for every block to come back, so that giving one back never allocates (nor throws).
        ReserveFor(m_freeBlocks, m_allocated.now / m_blockSize + 1);
        block = static_cast<std::uint8_t*>(v3d_UtilMemHookTable.AllocArray(static_cast<std::size_t>(m_blockSize)));
        // Only a newly allocated block raises this counter; a reused one is already in it and
        // changes m_inUse alone.
        m_allocated.Add(m_blockSize);
    } else {
        block = m_freeBlocks.back();
        m_freeBlocks.pop_back();
    }
    m_inUse.Add(m_blockSize);
    return block;
}

void v3d_CUtilStdStorageMgr::GiveBlock(std::uint8_t* block) {
    m_freeBlocks.push_back(block);
    m_inUse.Add(-m_blockSize);
}

void v3d_CUtilStdStorageMgr::Park(v3d_CUtilStdStorageStream* stream) {
    m_pool.emplace_back(stream);
}

void v3d_CUtilStdStorageStream::Destroy() {
    // Without a manager the object is not in use, as when the pool lets go of it, so it is really
    // deleted.
    if (!m_manager) {
        v3d_CUtilStream::Destroy();
        return;
    }
    // Must come before the blocks go back, because GetSize is computed from them and from m_fill.
    m_manager->ChangeData(-GetSize());
    ReturnBlocksFrom(0);
    m_current = -1;
    m_offset = 0;
    m_fill = 0;
    m_handler.Reset();
    m_info = {};
    m_name = {};
    // The manager is held here, not in the member: when this is its last reference, its destructor
    // deletes this object from the pool, and nothing after that touches the object.
    const v3d_CUtilPtr<v3d_CUtilStdStorageMgr> manager = std::move(m_manager);
    manager->Park(this);
}

void v3d_CUtilStdStorageStream::AppendBlock() {
    std::uint8_t* block = m_manager->TakeBlock();
    try {
        // If the list cannot grow, the block goes back to the manager; otherwise no one would hold
        // it.
        m_blocks.push_back(block);
    } catch (...) {
        m_manager->GiveBlock(block);
        throw;
    }
    // m_fill now describes the new, empty last block. The size does not change, because a block is
    // only appended when the previous last one is full.
    m_fill = 0;
}

// Shortens the chain from its end. The caller must then set m_fill, and m_current if it pointed
// into a returned block.
void v3d_CUtilStdStorageStream::ReturnBlocksFrom(int first) {
    while (GetBlockCount() > first) {
        m_manager->GiveBlock(m_blocks.back());
        m_blocks.pop_back();
    }
}

int v3d_CUtilStdStorageStream::ReadPartial(int size, void* dest) {
    auto* out = static_cast<std::uint8_t*>(dest);
    int done = 0;
    while (done < size && m_current >= 0) {
        const int available = GetCurrentEnd() - m_offset;
        // The step into the next block waits until more bytes are wanted. After a read that ends
        // at a block edge the position is thus the end of the earlier block: with blocks of 100,
        // block 0 at offset 100 and block 1 at offset 0 both mean position 100.
        if (available == 0) {
            if (IsLastBlock()) break;
            ++m_current;
            m_offset = 0;
            continue;
        }
        const int count = std::min(available, size - done);
        std::memcpy(out + done, m_blocks[static_cast<std::size_t>(m_current)] + m_offset,
                    static_cast<std::size_t>(count));
        m_offset += count;
        done += count;
    }
    return done;
}

void v3d_CUtilStdStorageStream::Read(int size, void* dest) {
    if (size <= 0) return;
    const int done = ReadPartial(size, dest);
    if (done == size) return;
    // The rest is cleared before the report, which may throw. The position stays at the end, and
    // every further read past it is reported again.
    std::memset(static_cast<std::uint8_t*>(dest) + done, 0, static_cast<std::size_t>(size - done));
    v3d_UtilStreamReport<v3d_CUtilStdStorageError>(m_handler, kReadExceedEof, m_info, m_name);
}

int v3d_CUtilStdStorageStream::WritePartial(int size, const void* src) {
    const auto* in = static_cast<const std::uint8_t*>(src);
    int done = 0;
    while (done < size) {
        // An index of -1 goes with a stream that has no blocks, so the appended block is number 0.
        if (m_current < 0) {
            AppendBlock();
            m_current = 0;
            m_offset = 0;
        }
        // Moving on only when bytes are left avoids taking a block that would stay empty. With
        // blocks of 100, writing 250 bytes to an empty stream copies 100, 100 and 50 and leaves
        // m_fill at 50.
        if (m_offset == m_blockSize) {
            if (IsLastBlock()) AppendBlock();
            ++m_current;
            m_offset = 0;
        }
        const int count = std::min(m_blockSize - m_offset, size - done);
        std::memcpy(m_blocks[static_cast<std::size_t>(m_current)] + m_offset, in + done,
                    static_cast<std::size_t>(count));
        m_offset += count;
        done += count;
        // Overwriting existing data changes neither the size nor the data counter. Counting in
        // each pass keeps both right if a later AppendBlock throws.
        if (IsLastBlock() && m_offset > m_fill) {
            m_manager->ChangeData(m_offset - m_fill);
            m_fill = m_offset;
        }
    }
    return std::max(size, 0);
}

std::int64_t v3d_CUtilStdStorageStream::GetPos() {
    return m_current < 0 ? 0 : std::int64_t{m_blockSize} * m_current + m_offset;
}

std::int64_t v3d_CUtilStdStorageStream::GetSize() {
    // Three blocks of 100 with m_fill 50 give 2 * 100 + 50 = 250.
    return m_blocks.empty() ? 0 : std::int64_t{m_blockSize} * (GetBlockCount() - 1) + m_fill;
}

bool v3d_CUtilStdStorageStream::IsAtEnd() {
    // Not "the last block at its fill": a truncation at a block edge leaves an empty last block, and a
    // read that ends at that edge stops in the block before it.
    return GetPos() == GetSize();
}

void v3d_CUtilStdStorageStream::SetPos(std::int64_t pos) {
    const std::int64_t count = GetBlockCount();
    const std::int64_t index = pos / m_blockSize;
    const int rest = static_cast<int>(pos % m_blockSize);
    if (pos == 0) {
        m_current = count > 0 ? 0 : -1;
        // Blocks before the last are full, so any offset in them is valid; in the last one the
        // offset may go up to m_fill.
        m_offset = 0;
    } else if (pos > 0 && index < count - 1) {
        m_current = static_cast<int>(index);
        m_offset = rest;
    } else if (pos > 0 && index == count - 1 && rest <= m_fill) {
        m_current = static_cast<int>(index);
        // The end of a full last block divides into the index of a block that does not exist. With
        // two full blocks of 100, position 200 gives index 2 and rest 0, and becomes block 1 at
        // offset 100.
        m_offset = rest;
    } else if (pos > 0 && index == count && rest == 0 && m_fill == m_blockSize) {
        m_current = static_cast<int>(count - 1);
        // Negative positions and those past the end are reported and leave the position as it was.
        m_offset = m_blockSize;
    } else {
        v3d_UtilStreamReport<v3d_CUtilStdStorageError>(m_handler, kSetPosRange, m_info, m_name);
    }
}

void v3d_CUtilStdStorageStream::Truncate() {
    if (m_current < 0) return;
    // Taken before the chain is cut, as the data counter needs the difference. With 250 bytes in
    // blocks of 100 and position 120, blocks 0 and 1 stay, m_fill becomes 20 and the counter
    // changes by -130.
    const std::int64_t oldSize = GetSize();
    ReturnBlocksFrom(m_current + 1);
    m_fill = m_offset;
    m_manager->ChangeData(GetSize() - oldSize);
}
