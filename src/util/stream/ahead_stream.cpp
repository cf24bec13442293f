#include "util/stream/ahead_stream.h"

#include <algorithm>
#include <cstring>

#include "util/stream/stream_error.h"

namespace {

// One key for every operation that is not possible; the texts tell them apart.
#define V3D_AHEAD_NOT_POSSIBLE(text)                                                   \
    v3d_UtilMsgDef {                                                                   \
        "util/stream/util_aheadstream.cannot_write", "[0:]Ahead-stream \"[1]\": " text \
    }
constexpr v3d_UtilMsgDef kWrite = V3D_AHEAD_NOT_POSSIBLE("Write not possible.");
constexpr v3d_UtilMsgDef kWritePartial = V3D_AHEAD_NOT_POSSIBLE("WritePartial not possible.");
constexpr v3d_UtilMsgDef kGetPos = V3D_AHEAD_NOT_POSSIBLE("GetPos not possible.");
constexpr v3d_UtilMsgDef kSetPos = V3D_AHEAD_NOT_POSSIBLE("SetPos not possible.");
constexpr v3d_UtilMsgDef kGetSize = V3D_AHEAD_NOT_POSSIBLE("Cannot GetSize.");
constexpr v3d_UtilMsgDef kTruncate = V3D_AHEAD_NOT_POSSIBLE("Truncate not possible.");
#undef V3D_AHEAD_NOT_POSSIBLE

}  // namespace

v3d_CUtilAheadStream::v3d_CUtilAheadStream(v3d_CUtilMsgHandler* handler, v3d_CUtilStr info, v3d_CUtilStream* inner)
    : m_handler(handler), m_info(std::move(info)), m_inner(inner) {}

std::span<const std::uint8_t> v3d_CUtilAheadStream::Peek(int n) {
    if (m_inner && n > 0) {
        if (m_first > 0) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_first, static_cast<std::size_t>(m_count));
            m_first = 0;
        }
        const auto capacity = static_cast<int>(m_buffer.size());
        if (capacity < n)
            m_buffer.resize(static_cast<std::size_t>(std::max(std::int64_t{2} * capacity, std::int64_t{n})));
        while (m_count < n && !m_inner->IsAtEnd()) {
            m_inner->Read(1, m_buffer.data() + m_count);
            ++m_count;
        }
    }
    return {m_buffer.data() + m_first, static_cast<std::size_t>(m_count)};
}

bool v3d_CUtilAheadStream::StartsWith(const char* text) {
    const std::size_t length = std::strlen(text) + 1;
    const std::span<const std::uint8_t> head = Peek(static_cast<int>(length));
    return head.size() >= length && std::memcmp(head.data(), text, length) == 0;
}

void v3d_CUtilAheadStream::Close() {
    if (m_inner) m_inner->Close();
}

int v3d_CUtilAheadStream::TakeBuffered(int size, void* dest) {
    const int count = std::min(size, m_count);
    if (count <= 0) return 0;
    std::memcpy(dest, m_buffer.data() + m_first, static_cast<std::size_t>(count));
    m_first = count < m_count ? m_first + count : 0;
    m_count -= count;
    return count;
}

void v3d_CUtilAheadStream::Read(int size, void* dest) {
    if (size <= 0) return;
    if (!m_inner) {
        std::memset(dest, 0, static_cast<std::size_t>(size));
        return;
    }
    const int taken = TakeBuffered(size, dest);
    if (taken < size) m_inner->Read(size - taken, static_cast<std::uint8_t*>(dest) + taken);
}

int v3d_CUtilAheadStream::ReadPartial(int size, void* dest) {
    if (size <= 0 || !m_inner) return 0;
    const int taken = TakeBuffered(size, dest);
    if (taken == size) return taken;
    return taken + m_inner->ReadPartial(size - taken, static_cast<std::uint8_t*>(dest) + taken);
}

std::int64_t v3d_CUtilAheadStream::GetRemain() {
    return m_inner ? m_inner->GetRemain() + m_count : 0;
}

bool v3d_CUtilAheadStream::IsAtEnd() {
    return m_count == 0 && (!m_inner || m_inner->IsAtEnd());
}

void v3d_CUtilAheadStream::Write(int, const void*) {
    ReportNotPossible(kWrite);
}

int v3d_CUtilAheadStream::WritePartial(int, const void*) {
    ReportNotPossible(kWritePartial);
    return 0;
}

std::int64_t v3d_CUtilAheadStream::GetPos() {
    ReportNotPossible(kGetPos);
    return 0;
}

void v3d_CUtilAheadStream::SetPos(std::int64_t) {
    ReportNotPossible(kSetPos);
}

std::int64_t v3d_CUtilAheadStream::GetSize() {
    ReportNotPossible(kGetSize);
    return 0;
}

void v3d_CUtilAheadStream::Truncate() {
    ReportNotPossible(kTruncate);
}

void v3d_CUtilAheadStream::ReportNotPossible(const v3d_UtilMsgDef& def) {
    v3d_UtilStreamReport(m_handler, def, m_info, GetName());
}
