// A stream over bytes in memory for the text tests: it can hand out its bytes in small pieces, so
// that readers meet every block boundary, and it counts reads past the end instead of reporting them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "util/base/ptr.h"
#include "util/stream/stream.h"

// Private to each test file: tests/support has a stream of the same name in the same program.
namespace {

class ByteStream final : public v3d_CUtilStream {
public:
    explicit ByteStream(std::string bytes = {}, v3d_CUtilStr name = "test.qlm", int piece = 1 << 30)
        : bytes(std::move(bytes)), m_name(std::move(name)), m_piece(piece) {}

    v3d_CUtilStr GetName() override { return m_name; }
    bool IsOpen() override { return true; }
    void Close() override {}
    void Read(int size, void* dest) override {
        const int got = ReadPartial(size, dest);
        if (got < size) {
            std::memset(static_cast<char*>(dest) + std::max(got, 0), 0, static_cast<std::size_t>(size - got));
            ++readsPastEnd;
        }
    }
    void Write(int size, const void* src) override { WritePartial(size, src); }
    int ReadPartial(int size, void* dest) override {
        const auto left = static_cast<std::int64_t>(bytes.size()) - m_pos;
        const int n = static_cast<int>(std::clamp<std::int64_t>(std::min<std::int64_t>(size, m_piece), 0, left));
        if (n > 0) std::memcpy(dest, bytes.data() + m_pos, static_cast<std::size_t>(n));
        m_pos += n;
        return n;
    }
    int WritePartial(int size, const void* src) override {
        if (size <= 0) return 0;
        bytes.replace(static_cast<std::size_t>(m_pos), std::min<std::size_t>(size, bytes.size() - m_pos),
                      static_cast<const char*>(src), static_cast<std::size_t>(size));
        m_pos += size;
        ++writes;
        return size;
    }
    std::int64_t GetPos() override { return m_pos; }
    void SetPos(std::int64_t pos) override { m_pos = std::clamp<std::int64_t>(pos, 0, GetSize()); }
    std::int64_t GetSize() override { return static_cast<std::int64_t>(bytes.size()); }
    void Truncate() override { bytes.resize(static_cast<std::size_t>(m_pos)); }
    std::int64_t GetRemain() override { return GetSize() - m_pos; }
    bool IsAtEnd() override { return m_pos >= GetSize(); }
    void Flush() override { ++flushes; }

    std::string bytes;
    int readsPastEnd = 0;
    int writes = 0;
    int flushes = 0;

private:
    v3d_CUtilStr m_name;
    int m_piece;
    std::int64_t m_pos = 0;
};

/// A counted stream over the bytes, handed out `piece` bytes per partial read.
inline v3d_CUtilPtr<ByteStream> MakeByteStream(std::string_view bytes, int piece = 1 << 30) {
    return v3d_CUtilPtr<ByteStream>(new ByteStream(std::string(bytes), "test.qlm", piece));
}

}  // namespace
