// A stream over bytes in memory for tests of readers and writers: it keeps what is written, reads
// what it was given, and reads past the end the way every stream does (a report, then zero bytes),
// so that readers can be driven over truncated and damaged data.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/stream/stream.h"

class ByteStream final : public v3d_CUtilStream {
public:
    /// An empty stream; reading past the end is thrown without a handler.
    explicit ByteStream(v3d_CUtilMsgHandler* handler = nullptr) : m_handler(handler) {}
    /// A stream holding the bytes, positioned at the start.
    explicit ByteStream(std::span<const std::uint8_t> bytes, v3d_CUtilMsgHandler* handler = nullptr)
        : m_bytes(bytes.begin(), bytes.end()), m_handler(handler) {}

    const std::vector<std::uint8_t>& Bytes() const noexcept { return m_bytes; }
    /// How many reads ran past the end.
    int ReadsPastEnd() const noexcept { return m_readsPastEnd; }

    v3d_CUtilStr GetName() override { return "bytes"; }
    bool IsOpen() override { return m_open; }
    void Close() override { m_open = false; }
    void Read(int size, void* dest) override;
    void Write(int size, const void* src) override;
    int ReadPartial(int size, void* dest) override;
    int WritePartial(int size, const void* src) override;
    std::int64_t GetPos() override { return m_pos; }
    void SetPos(std::int64_t pos) override { m_pos = pos < 0 ? 0 : pos; }
    std::int64_t GetSize() override { return static_cast<std::int64_t>(m_bytes.size()); }
    void Truncate() override { m_bytes.resize(static_cast<std::size_t>(std::min(m_pos, GetSize()))); }
    std::int64_t GetRemain() override { return std::max<std::int64_t>(GetSize() - m_pos, 0); }
    bool IsAtEnd() override { return m_pos >= GetSize(); }
    void Flush() override {}

private:
    std::vector<std::uint8_t> m_bytes;
    std::int64_t m_pos = 0;
    bool m_open = true;
    int m_readsPastEnd = 0;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
};
