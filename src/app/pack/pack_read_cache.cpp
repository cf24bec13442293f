/*
 * Serves pack reads from one shared buffer, refilled on a miss. `ReadAt` copies piece by piece and
 * lets `Load` choose new contents, while `LoadBlock` fills the buffer ahead of a read. The holder,
 * start and valid count describe the buffer together and change under the lock.
 */
#include "app/pack/pack_read_cache.h"

#include <cstring>
#include <limits>
#include <mutex>

#include "app/pack/pack_file.h"

namespace {

/// The whole blocks that hold the bytes.
platform::FileRange BlocksHolding(std::uint64_t start, std::size_t size) {
    const std::uint64_t first = start - start % kPackBlockSize;
    const std::uint64_t end = start + size;
    // The outer remainder adds nothing when the end is already on a boundary. Start 131000 and
    // size 200 end at 131200, which rounds up to 262144, so the range covers two blocks.
    const std::uint64_t last = end + (kPackBlockSize - end % kPackBlockSize) % kPackBlockSize;
    return {static_cast<std::int64_t>(first), static_cast<std::size_t>(last - first)};
}

}  // namespace

PackReadCache::PackReadCache() : m_block(new std::byte[kPackBlockSize]), m_mainThread(std::this_thread::get_id()) {}

void PackReadCache::DrawLoading() const {
    if (m_hook != nullptr && std::this_thread::get_id() == m_mainThread) m_hook();
}

void PackReadCache::Clear() {
    std::lock_guard guard(m_lock);
    m_holder = nullptr;
    m_start = 0;
    m_valid = 0;
    m_wholeBlock = false;
}

bool PackReadCache::LoadBlock(std::uint64_t offset, const PackFileRec* pack) {
    if (pack == nullptr) return false;
    std::lock_guard guard(m_lock);
    const std::uint64_t start = offset - offset % kPackBlockSize;
    // The flag matters because the rest of a small resource may also begin on a block boundary
    // without filling the block.
    if (m_holder == pack && m_start == start && m_wholeBlock) return true;
    Load(pack, start, kPackBlockSize, std::nullopt);
    return true;
}

void PackReadCache::Load(const PackFileRec* pack, std::uint64_t start, std::size_t size,
                         std::optional<platform::FileRange> around) {
    // Nothing counts as held until the system has delivered it.
    m_holder = nullptr;
    DrawLoading();
    const auto at = static_cast<std::int64_t>(start);
    const auto into = std::span(m_block.get(), size);
    const auto got = around ? pack->file.ReadAt(at, into, *around) : pack->file.ReadAt(at, into);
    if (got.error) PackFile_RaiseSystemError(got.error.code);
    m_holder = pack;
    m_start = start;
    // May be less than the size asked for at the end of the file; `Holds` compares against this
    // count.
    m_valid = got.value;
    m_wholeBlock = size == kPackBlockSize;
}

bool PackReadCache::ReadAt(std::span<std::byte> into, const PackFileRec* pack, std::uint64_t offset) {
    // The largest possible end never fits in a block, so a miss here loads a whole aligned block.
    return ReadAt(into, pack, offset, std::numeric_limits<std::uint64_t>::max());
}

bool PackReadCache::ReadAt(std::span<std::byte> into, const PackFileRec* pack, std::uint64_t offset,
                           std::uint64_t resourceEnd) {
    while (!into.empty()) {
        if (pack == nullptr) return false;
        // Taken anew for each piece, so another thread may replace the block in between; hence
        // `Holds` is asked every round.
        std::lock_guard guard(m_lock);
        if (!Holds(pack, offset)) {
            const bool sequential = m_holder == pack && offset == m_start + m_valid;
            // The first comparison keeps the unsigned subtraction from wrapping when the offset is
            // at or past the end.
            if (!sequential && resourceEnd > offset && resourceEnd - offset <= kPackBlockSize) {
                const auto size = static_cast<std::size_t>(resourceEnd - offset);
                Load(pack, offset, size, BlocksHolding(offset, size));
            } else {
                Load(pack, offset - offset % kPackBlockSize, kPackBlockSize, std::nullopt);
            }
            // Still not held after a load means that the file ends at or before this offset.
            if (!Holds(pack, offset)) return false;
        }
        const std::uint64_t inBlock = offset - m_start;
        // A read crossing a block takes several rounds: 200 bytes from 131000 in a whole block
        // give 72 bytes, then 128 from the next.
        const std::size_t count = std::min<std::size_t>(into.size(), m_valid - static_cast<std::size_t>(inBlock));
        std::memcpy(into.data(), m_block.get() + inBlock, count);
        into = into.subspan(count);
        offset += count;
    }
    return true;
}
