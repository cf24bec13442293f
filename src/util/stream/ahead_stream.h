/// A read-only stream that can look at the first bytes of another stream without consuming them,
/// so that a reader can tell a format by its header and still read the header.
///
/// Holds a counted reference to the inner stream, which it reads from its current position on;
/// looked-at bytes wait in a buffer (from the hook table's array group) and are delivered first.
/// Writing, positions, the size and truncation are not possible: each reports
/// "util/stream/util_aheadstream.cannot_write" (a plain message, with its own text, to the handler,
/// thrown without one) and answers 0 or nothing. Without an inner stream reads give zero bytes or 0.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "util/base/msg_handler.h"
#include "util/mem/hooks.h"
#include "util/stream/stream.h"

class v3d_CUtilAheadStream : public v3d_CUtilStream {
public:
    v3d_CUtilAheadStream(v3d_CUtilMsgHandler* handler, v3d_CUtilStr info, v3d_CUtilStream* inner);

    /// Buffers at least n bytes, as far as the inner stream has them, and answers what is buffered;
    /// valid until the next read or peek.
    std::span<const std::uint8_t> Peek(int n);
    /// True when the stream begins with the zero-terminated text followed by its zero byte.
    bool StartsWith(const char* text);

    v3d_CUtilStr GetName() override { return v3d_UtilStreamGetName(m_inner); }
    bool IsOpen() override { return m_inner && m_inner->IsOpen(); }
    void Close() override;
    void Read(int size, void* dest) override;
    void Write(int size, const void* src) override;
    int ReadPartial(int size, void* dest) override;
    int WritePartial(int size, const void* src) override;
    std::int64_t GetPos() override;
    void SetPos(std::int64_t pos) override;
    std::int64_t GetSize() override;
    void Truncate() override;
    std::int64_t GetRemain() override;
    bool IsAtEnd() override;
    void Flush() override {}

private:
    /// Copies up to size buffered bytes and answers how many.
    int TakeBuffered(int size, void* dest);
    void ReportNotPossible(const v3d_UtilMsgDef& def);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilPtr<v3d_CUtilStream> m_inner;
    std::vector<std::uint8_t, v3d_CUtilMemAllocator<std::uint8_t>> m_buffer;
    int m_first = 0;
    int m_count = 0;
};
