/*
 * Keeps a stream in memory, in m_bytes, with one position shared by reading and writing. Read and
 * Write rest on their partial variants, which move that position.
 */
#include "support/byte_stream.h"

#include <algorithm>
#include <cstring>

#include "util/stream/stream_error.h"

namespace {

constexpr v3d_UtilMsgDef kPastEnd{"tests/support/byte_stream.read_past_end", "[0:]Read past the end of \"[1]\"."};

}  // namespace

void ByteStream::Read(int size, void* dest) {
    if (size <= 0) return;
    const int got = ReadPartial(size, dest);
    if (got == size) return;
    // The missing part is zeroed: asking for 8 bytes with 3 left gives those 3 and five zeros. The
    // shortfall is also counted and reported to the handler.
    std::memset(static_cast<char*>(dest) + got, 0, static_cast<std::size_t>(size - got));
    ++m_readsPastEnd;
    v3d_UtilStreamReport<v3d_CUtilStreamError>(m_handler, kPastEnd, "", GetName());
}

int ByteStream::ReadPartial(int size, void* dest) {
    // A negative size counts as 0.
    const int n = static_cast<int>(std::min<std::int64_t>(std::max(size, 0), GetRemain()));
    if (n > 0) std::memcpy(dest, m_bytes.data() + m_pos, static_cast<std::size_t>(n));
    m_pos += n;
    return n;
}

void ByteStream::Write(int size, const void* src) {
    WritePartial(size, src);
}

int ByteStream::WritePartial(int size, const void* src) {
    if (size <= 0) return 0;
    const auto end = static_cast<std::size_t>(m_pos) + static_cast<std::size_t>(size);
    // Grows the buffer only when needed: 4 bytes at position 2 of 10 overwrite in place and the
    // length stays 10.
    if (end > m_bytes.size()) m_bytes.resize(end);
    std::memcpy(m_bytes.data() + m_pos, src, static_cast<std::size_t>(size));
    m_pos = static_cast<std::int64_t>(end);
    return size;
}
