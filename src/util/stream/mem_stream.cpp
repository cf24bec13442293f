/*
 * Keeps a stream's bytes in one contiguous block that is replaced when a write outgrows it. All
 * methods preserve 0 <= m_pos <= m_size <= m_capacity, which lets reads subtract and copy without
 * further tests. Both write methods go through Put, the one place where the block grows, and
 * failures go through ReportOnce.
 */
#include "util/stream/mem_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "util/mem/hooks.h"
#include "util/stream/stream_error.h"

namespace {

constexpr v3d_UtilMsgDef kReadExceedEof{"util/stream/util_memstream.read_exceed_eof",
                                        "[0:]Dynamic memory stream \"[1]\": Read exceeds end of file."};
constexpr v3d_UtilMsgDef kSetPosRange{"util/stream/util_memstream.set_pos_range",
                                      "[0:]Dynamic memory stream \"[1]\": SetPos out of range."};

constexpr std::int64_t kMaxSize = std::numeric_limits<int>::max();
constexpr std::int64_t kMinCapacity = 64;

std::uint8_t* AllocBlock(std::int64_t size) {
    return static_cast<std::uint8_t*>(v3d_UtilMemHookTable.AllocArray(static_cast<std::size_t>(size)));
}

}  // namespace

v3d_CUtilMemStream::v3d_CUtilMemStream(v3d_CUtilMsgHandler* handler, v3d_CUtilStr info, v3d_CUtilStr name)
    : m_handler(handler), m_info(std::move(info)), m_name(std::move(name)) {}

v3d_CUtilMemStream::~v3d_CUtilMemStream() {
    v3d_UtilMemHookTable.FreeArray(m_buffer);
}

void v3d_CUtilMemStream::Read(int size, void* dest) {
    if (size <= 0) return;
    const int remain = m_size - m_pos;
    if (size <= remain) {
        std::memcpy(dest, m_buffer + m_pos, static_cast<std::size_t>(size));
        m_pos += size;
        return;
    }
    // An empty stream may have no block, so the copy is skipped when nothing remains. With 10
    // bytes left and 16 wanted, 10 are copied and 6 cleared; buffer and position are settled
    // before the report, which may throw.
    if (remain > 0) std::memcpy(dest, m_buffer + m_pos, static_cast<std::size_t>(remain));
    std::memset(static_cast<std::uint8_t*>(dest) + remain, 0, static_cast<std::size_t>(size - remain));
    m_pos = m_size;
    ReportOnce(kReadExceedEof);
}

int v3d_CUtilMemStream::ReadPartial(int size, void* dest) {
    // A negative size also ends up as a count below 1 and answers 0.
    const int count = std::min(size, m_size - m_pos);
    if (count <= 0) return 0;
    std::memcpy(dest, m_buffer + m_pos, static_cast<std::size_t>(count));
    m_pos += count;
    return count;
}

void v3d_CUtilMemStream::Write(int size, const void* src) {
    Put(size, src);
}

int v3d_CUtilMemStream::WritePartial(int size, const void* src) {
    Put(size, src);
    return std::max(size, 0);
}

void v3d_CUtilMemStream::Put(int size, const void* src) {
    if (size <= 0) return;
    const std::int64_t end = std::int64_t{m_pos} + size;
    if (end > kMaxSize) v3d_UtilMemHookTable.OutOfMem();
    if (end > m_capacity) {
        // With capacity 64, a write ending at 100 allocates 128, while one ending at 300 allocates
        // 300. The cap cannot cut below end, which was checked against the same limit.
        const std::int64_t capacity = std::min(std::max({end, 2 * std::int64_t{m_capacity}, kMinCapacity}), kMaxSize);
        // Members change only after the allocation, so if it throws, the stream still has its old
        // block and contents.
        std::uint8_t* block = AllocBlock(capacity);
        if (m_size > 0) std::memcpy(block, m_buffer, static_cast<std::size_t>(m_size));
        // The source may lie in the old block, so it is copied before that block goes.
        std::memcpy(block + m_pos, src, static_cast<std::size_t>(size));
        v3d_UtilMemHookTable.FreeArray(m_buffer);
        m_buffer = block;
        m_capacity = static_cast<int>(capacity);
    } else {
        // The source may overlap the target within this same block, hence memmove.
        std::memmove(m_buffer + m_pos, src, static_cast<std::size_t>(size));
    }
    m_pos = static_cast<int>(end);
    // Overwriting in the middle leaves the size alone; only a write past the end raises it.
    m_size = std::max(m_size, m_pos);
}

void v3d_CUtilMemStream::SetPos(std::int64_t pos) {
    // The end itself is a valid position, but nothing beyond it is, so a write can never leave a
    // gap of unset bytes.
    if (pos < 0 || pos > m_size) {
        ReportOnce(kSetPosRange);
        return;
    }
    m_pos = static_cast<int>(pos);
}

void v3d_CUtilMemStream::Flush() {
    if (m_capacity == m_size) return;
    // An empty stream gives up its block entirely and returns to capacity 0.
    std::uint8_t* block = nullptr;
    if (m_size > 0) {
        block = AllocBlock(m_size);
        std::memcpy(block, m_buffer, static_cast<std::size_t>(m_size));
    }
    v3d_UtilMemHookTable.FreeArray(m_buffer);
    m_buffer = block;
    m_capacity = m_size;
}

void v3d_CUtilMemStream::ReportOnce(const v3d_UtilMsgDef& def) {
    if (!m_healthy) return;
    // Cleared before the report, so the failure counts as reported even when the handler throws.
    m_healthy = false;
    v3d_UtilStreamReport<v3d_CUtilMemStreamError>(m_handler, def, m_info, m_name);
}
