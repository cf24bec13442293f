/*
 * Checks a cache that keeps one window of an inner stream in memory and serves small transfers
 * from it. CallLog stands between the cache and a memory stream and notes what gets through, so a
 * test can compare the exact calls; LoggedCache wires them together with a message recorder. Other
 * tests use cached files on disk and look at the bytes left there, or compare random use with a
 * byte array. Written bytes wait in the window until a flush, a close or a move elsewhere sends
 * them on; destruction drops them.
 */
#include "util/stream/stream_cache.h"

#include <fstream>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "util/stream/cached_file.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"
#include "util/stream/stream_model.h"

namespace {

/// Passes every call on to a memory stream and writes down the transfers, seeks and flushes.
class CallLog final : public v3d_CUtilStream {
public:
    explicit CallLog(v3d_CUtilMsgHandler* handler) : m_inner(new v3d_CUtilMemStream(handler, "", "logged")) {}

    // Queries and Close are passed on without a note, so an expected log lists only transfers,
    // seeks, truncations and flushes.
    v3d_CUtilStr GetName() override { return m_inner->GetName(); }
    bool IsOpen() override { return m_inner->IsOpen(); }
    void Close() override { m_inner->Close(); }
    void Read(int size, void* dest) override {
        Note("Read", size);
        m_inner->Read(size, dest);
    }
    void Write(int size, const void* src) override {
        Note("Write", size);
        m_inner->Write(size, src);
    }
    int ReadPartial(int size, void* dest) override {
        Note("ReadPartial", size);
        return m_inner->ReadPartial(size, dest);
    }
    int WritePartial(int size, const void* src) override {
        Note("WritePartial", size);
        return m_inner->WritePartial(size, src);
    }
    std::int64_t GetPos() override { return m_inner->GetPos(); }
    void SetPos(std::int64_t pos) override {
        Note("SetPos", pos);
        m_inner->SetPos(pos);
    }
    std::int64_t GetSize() override { return m_inner->GetSize(); }
    void Truncate() override {
        // Truncate has no argument, so the note carries the position at which it cuts.
        Note("Truncate", m_inner->GetPos());
        m_inner->Truncate();
    }
    std::int64_t GetRemain() override { return m_inner->GetRemain(); }
    bool IsAtEnd() override { return m_inner->IsAtEnd(); }
    void Flush() override {
        Note("Flush", 0);
        m_inner->Flush();
    }

    // Reaches the memory stream past the log, for filling or inspecting it without leaving notes.
    v3d_CUtilMemStream& Inner() { return *m_inner; }
    /// The calls since the last `Take`, as "Read 4096 SetPos 10".
    std::string Take() { return std::exchange(m_calls, std::string()); }

private:
    void Note(const char* call, std::int64_t value) {
        if (!m_calls.empty()) m_calls += ' ';
        m_calls += call;
        m_calls += ' ';
        m_calls += std::to_string(value);
    }

    v3d_CUtilPtr<v3d_CUtilMemStream> m_inner;
    std::string m_calls;
};

// The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0, byte 256 is 1 and byte 4096
// is 16. Data taken from the wrong window therefore shows.
std::vector<std::uint8_t> Pattern(int size) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

/// A call log holding the pattern, at position 0, behind a new cache.
struct LoggedCache {
    LoggedCache(int size, int capacity) : log(new CallLog(rec.Handler())), cache(new v3d_CUtilStreamCache) {
        const auto bytes = Pattern(size);
        // Filling and rewinding go around the log and come before Attach, so the log starts empty
        // and the cache starts at position 0.
        log->Inner().Write(size, bytes.data());
        log->Inner().SetPos(0);
        cache->Attach(log.Get(), capacity);
    }

    // Has to stay the first member: members are built in this order, and the log's constructor
    // already needs the recorder's handler.
    MsgRecorder rec;
    v3d_CUtilPtr<CallLog> log;
    v3d_CUtilPtr<v3d_CUtilStreamCache> cache;
};

/// Read system calls of this process so far (the kernel's count, which includes the reading of it).
std::int64_t ReadSystemCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    // Walks the pairs of name and number until the key matches; -1 means that the file could not
    // be read or has no such entry.
    while (io >> key >> value) {
        if (key == "syscr:") return value;
    }
    return -1;
}

}  // namespace

TEST(StreamCacheTest, RandomUseThroughSmallCachesMatchesAByteArray) {
    // A window of one byte puts an edge between any two bytes, and 7 keeps the edges off the
    // powers of two.
    for (const int capacity : {0, 1, 7, 64, 300}) {
        for (const std::uint32_t seed : {1u, 2u, 3u}) {
            StreamModelConfig config;
            config.seed = seed;
            config.grain = capacity;
            const auto make = [capacity](v3d_CUtilMsgHandler* handler) -> v3d_CUtilPtr<v3d_CUtilStream> {
                v3d_CUtilPtr<v3d_CUtilStreamCache> cache = new v3d_CUtilStreamCache;
                cache->Attach(new v3d_CUtilMemStream(handler, "", "inner"), capacity);
                return cache;
            };
            EXPECT_EQ(RunStreamModel(make, config), "") << "capacity " << capacity;
        }
    }
}

TEST(StreamCacheTest, RandomUseOfACachedFileOnDiskMatchesAByteArrayAcrossReopening) {
    TempDir dir;
    const v3d_CUtilStr path(dir.Path("model.bin"));
    for (const std::uint32_t seed : {4u, 5u}) {
        StreamModelConfig config;
        config.seed = seed;
        config.grain = 100;
        config.reopen = [&path](v3d_CUtilPtr<v3d_CUtilStream> old) -> v3d_CUtilPtr<v3d_CUtilStream> {
            // Closing has to come before the file is opened again, since bytes still in the window
            // reach the disk here and would be lost at destruction.
            old->Close();
            return new v3d_CUtilCachedFile(nullptr, "", "", path, v3d_UtilFileFlag::Read | v3d_UtilFileFlag::Write,
                                           100);
        };
        const auto make = [&path](v3d_CUtilMsgHandler* handler) -> v3d_CUtilPtr<v3d_CUtilStream> {
            return new v3d_CUtilCachedFile(handler, "", "", path, v3d_UtilFileFlag::Output, 100);
        };
        EXPECT_EQ(RunStreamModel(make, config), "");
    }
}

TEST(StreamCacheTest, ReadPartialAtTheEndAnswersWhatIsThereAndKeepsTheFileOpen) {
    TempDir dir;
    dir.WriteFile("ten.bin", "0123456789");
    MsgRecorder rec;
    v3d_CUtilCachedFile file(rec.Handler(), "", "", v3d_CUtilStr(dir.Path("ten.bin")),
                             v3d_UtilFileFlag::Read | v3d_UtilFileFlag::Write, 4);
    char buf[128] = {};
    EXPECT_EQ(file.ReadPartial(3, buf), 3);
    // One byte is left in the window of 4 and six more are in the file, so a request far larger
    // than the window gets 7 and no error.
    EXPECT_EQ(file.ReadPartial(100, buf + 3), 7);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(file.ReadPartial(100, buf), 0);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.IsAtEnd());
    EXPECT_EQ(rec.ErrorCount(), 0);
    // The reads stopped at position 10, so this write appends.
    file.Write(2, "ab");
    file.Close();
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(dir.ReadFile("ten.bin"), "0123456789ab");
}

TEST(StreamCacheTest, ALargeReadBypassesTheWindow) {
    LoggedCache t(20000, 4096);
    const auto bytes = Pattern(20000);
    std::vector<std::uint8_t> got(10000);
    // More than a window is wanted, so the bytes go straight to the caller in one inner read of
    // the full size.
    t.cache->Read(10000, got.data());
    EXPECT_EQ(t.log->Take(), "Read 10000");
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin()));
    std::uint8_t byte = 0;
    // The inner stream already stands at 10000, so the window is filled from there without a seek.
    t.cache->Read(1, &byte);
    EXPECT_EQ(t.log->Take(), "Read 4096");
    EXPECT_EQ(byte, bytes[10000]);
}

TEST(StreamCacheTest, AJumpBackKeepsHalfAWindowBeforeTheTarget) {
    LoggedCache t(20000, 4096);
    const auto bytes = Pattern(20000);
    std::uint8_t byte = 0;
    t.cache->SetPos(10000);
    t.cache->Read(1, &byte);
    EXPECT_EQ(t.log->Take(), "SetPos 10000 Read 4096");
    ASSERT_EQ(t.cache->GetWindowStart(), 10000);

    // The window moves back by half its capacity from its old start, 10000 - 2048 = 7952, and is
    // loaded within SetPos itself. It now covers 7952 to 12047, so 9900 and the bytes after it are
    // at hand.
    t.cache->SetPos(9900);
    EXPECT_EQ(t.cache->GetWindowStart(), 10000 - 2048);
    EXPECT_EQ(t.cache->GetPos(), 9900);
    EXPECT_EQ(t.log->Take(), "SetPos 7952 Read 4096");
    t.cache->Read(1, &byte);
    EXPECT_EQ(byte, bytes[9900]);

    // Everything up to the window's end is served without the inner stream.
    t.cache->SetPos(7952);
    t.cache->Read(1, &byte);
    // The last byte of the window, 12047; one further would need the inner stream again.
    t.cache->SetPos(7952 + 4095);
    t.cache->Read(1, &byte);
    EXPECT_EQ(byte, bytes[7952 + 4095]);
    EXPECT_EQ(t.log->Take(), "");
}

TEST(StreamCacheTest, TheInnerStreamIsOnlyMovedWhereItIsNotAlready) {
    LoggedCache t(10000, 1000);
    std::vector<std::uint8_t> got(2500);
    // 2500 single reads need three windows of 1000, and since one begins where the last ended, no
    // seek is logged.
    for (auto& b : got) t.cache->Read(1, &b);
    EXPECT_EQ(t.log->Take(), "Read 1000 Read 1000 Read 1000");
    t.cache->SetPos(0);
    t.cache->Write(3, "abc");
    // Leaving the window sends out the three changed bytes and nothing more. The inner stream
    // stood at 3000, hence the seek to 0, while the move to 5000 itself waits until a transfer
    // needs it.
    t.cache->SetPos(5000);
    EXPECT_EQ(t.log->Take(), "SetPos 0 Write 3");
    EXPECT_EQ(t.rec.ErrorCount(), 0);
}

TEST(StreamCacheTest, WrittenBytesReachTheInnerStreamAtFlushOrCloseButNotAtDestruction) {
    LoggedCache t(0, 64);
    t.cache->Write(5, "hello");
    t.cache->Flush();
    EXPECT_EQ(t.log->Take(), "Write 5 Flush 0");
    t.cache->Flush();
    EXPECT_EQ(t.log->Take(), "");  // a clean window does not flush the inner stream
    t.cache->Write(1, "!");
    // Releases the cache while the log lives on in the fixture, which lets the test see that the
    // "!" was never passed on.
    t.cache.Reset();
    EXPECT_EQ(t.log->Take(), "");
    EXPECT_EQ(t.log->Inner().GetSize(), 5);

    TempDir dir;
    // The round without Close comes first, on a path not used before, so no earlier content can be
    // mistaken for its output.
    for (const bool close : {false, true}) {
        {
            v3d_CUtilCachedFile file(nullptr, "", "", v3d_CUtilStr(dir.Path("bytes.txt")), v3d_UtilFileFlag::Output);
            for (const char c : std::string("byte by byte")) file.Write(1, &c);
            if (close) file.Close();
        }
        EXPECT_EQ(dir.ReadFile("bytes.txt"), close ? "byte by byte" : "");
    }
}

TEST(StreamCacheTest, TruncatingACachedFileEndsItAtThePosition) {
    TempDir dir;
    dir.WriteFile("hundred.bin", std::string(100, 'h'));
    MsgRecorder rec;
    v3d_CUtilCachedFile file(rec.Handler(), "", "", v3d_CUtilStr(dir.Path("hundred.bin")),
                             v3d_UtilFileFlag::Read | v3d_UtilFileFlag::Write);
    char c = 0;
    // Loads the whole file of 100 bytes into the window, so that the cut at 10 has to shorten the
    // cached bytes as well as the file.
    file.Read(1, &c);
    file.SetPos(10);
    file.Truncate();
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_TRUE(file.IsAtEnd());
    file.Close();
    EXPECT_EQ(dir.ReadFile("hundred.bin"), std::string(10, 'h'));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(StreamCacheTest, ASeekBeyondTheEndNeitherReportsNorClosesAndAWriteThereLeavesAHole) {
    TempDir dir;
    dir.WriteFile("short.bin", "0123456789");
    MsgRecorder rec;
    v3d_CUtilCachedFile file(rec.Handler(), "", "", v3d_CUtilStr(dir.Path("short.bin")),
                             v3d_UtilFileFlag::Read | v3d_UtilFileFlag::Write);
    file.SetPos(20);
    EXPECT_EQ(file.GetPos(), 20);
    EXPECT_TRUE(file.IsOpen());
    // The file ends at 10 and the write lands at 20, so positions 10 to 19 become zeros and the
    // size 21.
    file.Write(1, "x");
    file.Close();
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(dir.ReadFile("short.bin"), std::string("0123456789") + std::string(10, '\0') + "x");
}

TEST(StreamCacheTest, AfterCloseTheCacheIsEmptyReadsZerosAndDropsWrites) {
    LoggedCache t(100, 16);
    t.cache->Write(4, "data");
    // Close first sends out the waiting bytes and then lets go of the inner stream, which is why
    // the name is empty and GetInner answers null.
    t.cache->Close();
    EXPECT_EQ(t.log->Take(), "Write 4");
    EXPECT_FALSE(t.cache->IsOpen());
    EXPECT_EQ(t.cache->GetName(), "");
    EXPECT_EQ(t.cache->GetInner(), nullptr);
    t.cache->SetPos(0);
    // With no inner stream these bytes are dropped without a report, so reading the same place
    // gives zeros and not "xyz".
    t.cache->Write(3, "xyz");
    t.cache->SetPos(0);
    char got[3] = {'?', '?', '?'};
    t.cache->Read(3, got);
    EXPECT_EQ(std::string(got, 3), std::string(3, '\0'));
    EXPECT_EQ(t.log->Take(), "");
    EXPECT_EQ(t.rec.ErrorCount(), 0);
}

// The cache's purpose: byte-wise reading costs one system call per window, counted by the kernel.
TEST(StreamCacheTest, ByteWiseReadsOfACachedFileMakeOneSystemCallPerBlock) {
    constexpr int kBlocks = 25;
    TempDir dir;
    dir.WriteFile("blocks.bin", std::string(kBlocks * 4096, 'b'));
    // Two counts in a row show what one measurement itself costs; that is taken off the result
    // below.
    const std::int64_t calibration = [] {
        const std::int64_t first = ReadSystemCalls();
        return ReadSystemCalls() - first;
    }();
    ASSERT_GE(calibration, 0) << "the kernel does not count system calls here";

    v3d_CUtilCachedFile file(nullptr, "", "", v3d_CUtilStr(dir.Path("blocks.bin")), v3d_UtilFileFlag::Read);
    // Taken after the file is opened, so that opening it does not count.
    const std::int64_t before = ReadSystemCalls();
    char c = 0;
    std::int64_t sum = 0;
    for (int i = 0; i < kBlocks * 4096; ++i) {
        file.Read(1, &c);
        sum += c;
    }
    const std::int64_t calls = ReadSystemCalls() - before - calibration;
    // Shows that all 102400 reads delivered a 'b', so the low number of calls is not due to failed
    // reads.
    EXPECT_EQ(sum, std::int64_t{kBlocks} * 4096 * 'b');
    EXPECT_EQ(calls, kBlocks);
}
