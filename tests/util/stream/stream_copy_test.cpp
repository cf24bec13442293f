/*
 * Checks in which order and in what sizes a copy moves bytes between two streams, and which
 * requests it refuses. Source and destination write to one shared log under the tags 's' and 'd',
 * so a single list shows how reads and writes alternate, while the bytes are compared separately.
 * A refused copy has to answer false and leave the log empty.
 */
#include "util/stream/stream_copy.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A stream over a byte vector that logs each exact transfer as "R<size>" or "W<size>", in order, in a
// log that source and destination share.
class LoggedStream final : public v3d_CUtilStream {
public:
    LoggedStream(std::vector<std::string>& log, char tag) : m_log(log), m_tag(tag) {}

    v3d_CUtilStr GetName() override { return "logged"; }
    bool IsOpen() override { return m_open; }
    void Close() override { m_open = false; }
    void Read(int size, void* dest) override {
        m_log.push_back(std::string(1, m_tag) + "R" + std::to_string(size));
        // ReadPartial makes no entry of its own, so an exact read is logged once; what it could
        // not deliver is zeroed below.
        const int got = ReadPartial(size, dest);
        std::memset(static_cast<char*>(dest) + got, 0, static_cast<std::size_t>(size - got));
    }
    void Write(int size, const void* src) override {
        m_log.push_back(std::string(1, m_tag) + "W" + std::to_string(size));
        WritePartial(size, src);
    }
    int ReadPartial(int size, void* dest) override {
        const int got = static_cast<int>(std::min<std::int64_t>(size, GetRemain()));
        std::memcpy(dest, bytes.data() + m_pos, static_cast<std::size_t>(got));
        m_pos += got;
        return got;
    }
    int WritePartial(int size, const void* src) override {
        // Grows the vector when the write passes the end but never shrinks it: 4 bytes written at
        // 0 over 10 leave 10.
        bytes.resize(std::max<std::size_t>(bytes.size(), static_cast<std::size_t>(m_pos + size)));
        std::memcpy(bytes.data() + m_pos, src, static_cast<std::size_t>(size));
        m_pos += size;
        return size;
    }
    std::int64_t GetPos() override { return m_pos; }
    void SetPos(std::int64_t pos) override { m_pos = pos; }
    std::int64_t GetSize() override { return static_cast<std::int64_t>(bytes.size()); }
    void Truncate() override { bytes.resize(static_cast<std::size_t>(m_pos)); }
    std::int64_t GetRemain() override { return GetSize() - m_pos; }
    bool IsAtEnd() override { return GetRemain() == 0; }
    void Flush() override {}

    std::vector<unsigned char> bytes;

private:
    // A reference, so the log has to be declared before the streams that write to it and outlive
    // them.
    std::vector<std::string>& m_log;
    char m_tag;
    std::int64_t m_pos = 0;
    bool m_open = true;
};

std::vector<unsigned char> Pattern(int n) {
    std::vector<unsigned char> out(static_cast<std::size_t>(n));
    // Bytes 4096 apart differ by 16 or 17 thanks to the i / 251 term, so a piece copied twice or
    // out of order is noticed.
    for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i * 7 + i / 251);
    return out;
}

}  // namespace

TEST(StreamCopyTest, CopiesInPiecesOfTheBufferSizeSourceFirst) {
    std::vector<std::string> log;
    LoggedStream src(log, 's'), dest(log, 'd');
    src.bytes = Pattern(10005);
    // The copy starts at the source's current position: 10000 bytes remain, which makes two pieces
    // of 4096 and one of 1808.
    src.SetPos(5);
    EXPECT_TRUE(v3d_UtilStreamCopy(&dest, 10000, &src));
    EXPECT_EQ(log, (std::vector<std::string>{"sR4096", "dW4096", "sR4096", "dW4096", "sR1808", "dW1808"}));
    EXPECT_TRUE(std::equal(dest.bytes.begin(), dest.bytes.end(), src.bytes.begin() + 5, src.bytes.end()));
    EXPECT_EQ(dest.bytes.size(), 10000u);

    log.clear();
    // An empty or negative size and a null stream on either side are turned down before anything
    // is transferred.
    EXPECT_FALSE(v3d_UtilStreamCopy(&dest, 0, &src));
    EXPECT_FALSE(v3d_UtilStreamCopy(&dest, -1, &src));
    EXPECT_FALSE(v3d_UtilStreamCopy(nullptr, 5, &src));
    EXPECT_FALSE(v3d_UtilStreamCopy(&dest, 5, nullptr));
    EXPECT_TRUE(log.empty());
}

TEST(StreamCopyTest, CopyAllRewindsTheSourceAndRefusesAClosedOne) {
    std::vector<std::string> log;
    LoggedStream src(log, 's'), dest(log, 'd');
    src.bytes = Pattern(4096);
    // Without the rewind just 3996 bytes would follow. The size is exactly one buffer, so the log
    // also shows that no empty second piece is tried.
    src.SetPos(100);
    EXPECT_TRUE(v3d_UtilStreamCopyAll(&dest, &src));
    EXPECT_EQ(dest.bytes, src.bytes);
    EXPECT_EQ(log, (std::vector<std::string>{"sR4096", "dW4096"}));

    log.clear();
    LoggedStream empty(log, 'e');
    // A source without bytes counts as a refusal, not as a successful copy of nothing.
    EXPECT_FALSE(v3d_UtilStreamCopyAll(&dest, &empty));
    // The closed source still holds its 4096 bytes, so it is refused for being closed and not for
    // being empty.
    src.Close();
    EXPECT_FALSE(v3d_UtilStreamCopyAll(&dest, &src));
    EXPECT_FALSE(v3d_UtilStreamCopyAll(nullptr, &src));
    EXPECT_TRUE(log.empty());
}
