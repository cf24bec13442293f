/*
 * Maps reads and writes at a window's own position onto a range of an inner stream. Each transfer
 * is first cut to what the range still holds, then the inner stream is positioned and used, and
 * finally the window's position advances. The exact operations report a cut transfer, while the
 * partial ones just answer the smaller count.
 */
#include "util/stream/sub_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "util/stream/stream_error.h"

namespace {

constexpr v3d_UtilMsgDef kReadExceedEof{"util/stream/util_substream.read_exceed_eof",
                                        "[0:]Sub-stream \"[1]\": Read exceeds eof."};
constexpr v3d_UtilMsgDef kWriteExceedEof{"util/stream/util_substream.write_exceed_eof",
                                         "[0:]Sub-stream \"[1]\": Write exceeds eof."};
constexpr v3d_UtilMsgDef kSetPosRange{"util/stream/util_substream.set_pos_range",
                                      "[0:]Sub-stream \"[1]\": SetPos out of range."};
constexpr v3d_UtilMsgDef kSetSize{"util/stream/util_substream.set_size",
                                  "[0:]Sub-stream \"[1]\": SetSize is not possible."};

}  // namespace

v3d_CUtilSubStream::v3d_CUtilSubStream(v3d_CUtilMsgHandler* handler, v3d_CUtilStr info, v3d_CUtilStr name,
                                       v3d_CUtilStream* inner, std::int64_t start, std::int64_t size)
    : m_handler(handler), m_info(std::move(info)), m_name(std::move(name)), m_inner(inner) {
    // The name is settled first because an empty info falls back to it.
    if (m_name.IsEmpty()) m_name = v3d_UtilStreamGetName(inner);
    if (m_info.IsEmpty()) m_info = m_name;
    // The size stays 0, so no transfer gets as far as using the null inner stream.
    if (inner == nullptr) return;
    m_start = std::max<std::int64_t>(start, 0);
    // Keeps m_start + m_size from overflowing: a start 10 below the maximum cuts a size of 100 to
    // 10. The inner stream's own size is not consulted.
    m_size = std::min(std::max<std::int64_t>(size, 0), std::numeric_limits<std::int64_t>::max() - m_start);
}

int v3d_CUtilSubStream::Fitting(int size) const noexcept {
    // With 4 bytes left, a size of 10 gives 4. A negative size comes back negative, which is why
    // callers test for a count above 0.
    return static_cast<int>(std::min<std::int64_t>(size, m_size - m_pos));
}

void v3d_CUtilSubStream::ReadInner(int count, void* dest) {
    m_inner->SetPos(m_start + m_pos);
    m_inner->Read(count, dest);
    // Reached only if the inner read did not throw, so a failed transfer leaves the window's
    // position unchanged.
    m_pos += count;
}

void v3d_CUtilSubStream::WriteInner(int count, const void* src) {
    m_inner->SetPos(m_start + m_pos);
    m_inner->Write(count, src);
    m_pos += count;
}

void v3d_CUtilSubStream::Read(int size, void* dest) {
    const int count = Fitting(size);
    if (count < size) {
        const int kept = std::max(count, 0);
        // The tail is cleared before the report, so it is zero even if the handler throws: for 10
        // bytes with 4 left, bytes 4 to 9.
        std::memset(static_cast<std::uint8_t*>(dest) + kept, 0, static_cast<std::size_t>(size - kept));
        Report(kReadExceedEof);
    }
    if (count > 0) ReadInner(count, dest);
}

void v3d_CUtilSubStream::Write(int size, const void* src) {
    const int count = Fitting(size);
    if (count < size) Report(kWriteExceedEof);
    if (count > 0) WriteInner(count, src);
}

int v3d_CUtilSubStream::ReadPartial(int size, void* dest) {
    const int count = Fitting(size);
    if (count <= 0) return 0;
    ReadInner(count, dest);
    return count;
}

int v3d_CUtilSubStream::WritePartial(int size, const void* src) {
    const int count = Fitting(size);
    if (count <= 0) return 0;
    WriteInner(count, src);
    return count;
}

void v3d_CUtilSubStream::SetPos(std::int64_t pos) {
    // A position equal to the size is allowed; it is the end.
    if (pos < 0 || pos > m_size) {
        Report(kSetPosRange);
        return;
    }
    m_pos = pos;
}

void v3d_CUtilSubStream::Truncate() {
    Report(kSetSize);
}

void v3d_CUtilSubStream::Flush() {
    if (m_inner) m_inner->Flush();
}

void v3d_CUtilSubStream::Report(const v3d_UtilMsgDef& def) {
    v3d_UtilStreamReport(m_handler, def, m_info, m_name);
}
