// A stream over a byte vector for the Quilm binary tests, with the two end-of-data behaviours readers
// meet: a buffer that reports a short read and zero-fills, and a file that also closes itself after
// any error. It counts the calls the reader makes, so tests can see buffering and give-back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/stream/stream.h"
#include "util/stream/stream_error.h"

class BytesStream final : public v3d_CUtilStream {
public:
    static constexpr v3d_UtilMsgDef kShortRead{"tests/bytes_stream.short_read", "[0:]Read past the end of \"[1]\"."};
    static constexpr v3d_UtilMsgDef kClosed{"tests/bytes_stream.closed", "[0:]Stream \"[1]\" is closed."};

    explicit BytesStream(std::vector<std::uint8_t> data = {}, v3d_CUtilMsgHandler* handler = nullptr,
                         bool closesOnError = false)
        : bytes(std::move(data)), m_handler(handler), m_closesOnError(closesOnError) {}

    v3d_CUtilStr GetName() override { return "mem.bin"; }
    bool IsOpen() override { return m_open; }
    void Close() override { m_open = false; }
    void Read(int size, void* dest) override {
        ++reads;
        if (size <= 0) return;
        const int got = Take(size, dest);
        if (got == size) return;
        std::memset(static_cast<std::uint8_t*>(dest) + got, 0, static_cast<std::size_t>(size - got));
        Fail(m_open ? kShortRead : kClosed);
    }
    void Write(int size, const void* src) override {
        if (size <= 0) return;
        if (!m_open) return Fail(kClosed);
        const auto* p = static_cast<const std::uint8_t*>(src);
        if (writeLimit >= 0 && pos + size > writeLimit) {
            // A disk that fills up: what fits is written, then the file closes itself.
            const std::int64_t fit = std::max<std::int64_t>(writeLimit - pos, 0);
            Put(p, fit);
            m_open = false;
            return Fail(kClosed);
        }
        Put(p, size);
    }
    int ReadPartial(int size, void* dest) override {
        ++reads;
        return size > 0 && m_open ? Take(size, dest) : 0;
    }
    int WritePartial(int size, const void* src) override {
        Write(size, src);
        return size;
    }
    std::int64_t GetPos() override { return pos; }
    void SetPos(std::int64_t p) override {
        ++seeks;
        pos = std::clamp<std::int64_t>(p, 0, GetSize());
    }
    std::int64_t GetSize() override { return static_cast<std::int64_t>(bytes.size()); }
    void Truncate() override { bytes.resize(static_cast<std::size_t>(pos)); }
    std::int64_t GetRemain() override { return GetSize() - pos; }
    bool IsAtEnd() override { return pos >= GetSize(); }
    void Flush() override {}

    std::vector<std::uint8_t> bytes;
    std::int64_t pos = 0;
    /// Writes beyond this size fail (below 0: no limit).
    std::int64_t writeLimit = -1;
    int reads = 0;
    int seeks = 0;

private:
    int Take(int size, void* dest) {
        const int got = static_cast<int>(std::min<std::int64_t>(size, m_open ? GetRemain() : 0));
        if (got > 0) std::memcpy(dest, bytes.data() + pos, static_cast<std::size_t>(got));
        pos += got;
        return got;
    }
    void Put(const std::uint8_t* p, std::int64_t n) {
        if (pos + n > GetSize()) bytes.resize(static_cast<std::size_t>(pos + n));
        std::memcpy(bytes.data() + pos, p, static_cast<std::size_t>(n));
        pos += n;
    }
    void Fail(const v3d_UtilMsgDef& def) {
        if (m_closesOnError) m_open = false;
        v3d_UtilStreamReport(m_handler, def, "", GetName());
    }

    v3d_CUtilMsgHandler* m_handler;
    bool m_closesOnError;
    bool m_open = true;
};
