/*
 * Checks the File class from opening to closing: modes and error codes, case-blind names, 64-bit
 * positions, and reads that the system cuts short or interrupts. Read, Write and Seek share one
 * position per file, while ReadAt takes its own offset and leaves that position alone. The later
 * tests watch ReadAt through process-wide counters, taking a value before and after, and through
 * CachedPages, which tells which pages of a file the system holds in memory. Some of what they
 * stage depends on the kernel and its timing, so they repeat, skip or loosen a check where the
 * system does not play along.
 */
#include "platform/file.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "platform/cached_pages.h"
#include "platform/temp_dir.h"

namespace {

using platform::CaseMatch;
using platform::File;
using platform::OpenMode;

// The bytes are those of the text itself, so it has to live until the write returns.
std::span<const std::byte> Bytes(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// Reads from the current position and cuts the result to what arrived, so a short read gives a
// shorter string and not one padded with zeros.
std::string ReadAll(File& file, std::size_t size) {
    std::string text(size, '\0');
    const auto got = file.Read(std::as_writable_bytes(std::span(text.data(), text.size())));
    EXPECT_FALSE(got.error);
    text.resize(got.value);
    return text;
}

}  // namespace

TEST(FileTest, WritesSeeksTruncatesAndReadsBack) {
    TempDir dir;
    File file;
    ASSERT_FALSE(file.Open(dir.Path("f.bin"), OpenMode::Create | OpenMode::Read | OpenMode::Write));
    EXPECT_EQ(file.Write(Bytes("0123456789")).value, 10u);
    EXPECT_EQ(file.GetPosition().value, 10);
    ASSERT_FALSE(file.Seek(3));
    EXPECT_EQ(ReadAll(file, 4), "3456");
    // Truncate cuts at the current position: the seek to 3 and the read of 4 bytes have left it at
    // 7, so "789" goes.
    ASSERT_FALSE(file.Truncate());
    EXPECT_EQ(file.GetSize().value, 7);
    ASSERT_FALSE(file.Seek(0));
    EXPECT_EQ(ReadAll(file, 100), "0123456");  // short only because the file ends
    EXPECT_FALSE(file.Flush());
    EXPECT_FALSE(file.Sync());
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(dir.ReadFile("f.bin"), "0123456");
}

TEST(FileTest, PositionsBeyondFourGigabytesKeepAllBits) {
    TempDir dir;
    File file;
    ASSERT_FALSE(file.Open(dir.Path("sparse"), OpenMode::Create | OpenMode::Read | OpenMode::Write));
    // The value is 5368709127, above the 4294967296 that 32 bits can count. The file is sparse, so
    // it takes hardly any disk space.
    const std::int64_t far = (std::int64_t{5} << 30) + 7;
    ASSERT_FALSE(file.Seek(far));
    ASSERT_EQ(file.Write(Bytes("x")).value, 1u);
    EXPECT_EQ(file.GetSize().value, far + 1);
    ASSERT_FALSE(file.Seek(far));
    EXPECT_EQ(ReadAll(file, 1), "x");
    // This is 1073741831, the position that would remain if the upper bits were lost. It lies in
    // the hole and reads as zero; an "x" here would mean that the write had landed at the
    // shortened position.
    ASSERT_FALSE(file.Seek(far - (std::int64_t{1} << 32)));
    EXPECT_EQ(file.GetPosition().value, far - (std::int64_t{1} << 32));
    EXPECT_EQ(ReadAll(file, 1), std::string(1, '\0'));
}

TEST(FileTest, CreatingReplacesWhileOpeningKeepsContent) {
    TempDir dir;
    dir.WriteFile("f.txt", "old content");
    File file;
    ASSERT_FALSE(file.Open(dir.Path("f.txt"), OpenMode::Read | OpenMode::Write));
    // Opening without Create keeps the content and starts at position 0, so three bytes overwrite
    // "old" and the rest stays.
    EXPECT_EQ(file.Write(Bytes("new")).value, 3u);
    file.Close();
    EXPECT_EQ(dir.ReadFile("f.txt"), "new content");
    // Create empties the file on opening, even when nothing is written afterwards.
    ASSERT_FALSE(file.Open(dir.Path("f.txt"), OpenMode::Create | OpenMode::Write));
    file.Close();
    EXPECT_EQ(dir.ReadFile("f.txt"), "");
    EXPECT_EQ(file.Open(dir.Path("f.txt"), OpenMode::CreateNew | OpenMode::Write).code, EEXIST);
}

TEST(FileTest, FailuresGiveTheirCodes) {
    TempDir dir;
    dir.WriteFile("plain", "x");
    dir.MakeDir("sub");
    // Creating a file does not create its parent directory, so that row fails like the reads. The
    // system itself would open a directory for reading, yet "sub" has to give EISDIR in both
    // modes.
    const struct {
        std::string path;
        OpenMode mode;
        int code;
    } cases[] = {
        {dir.Path("missing"), OpenMode::Read, platform::kMissingFile},
        {dir.Path("nodir/f"), OpenMode::Read, platform::kMissingFile},
        {dir.Path("nodir/f"), OpenMode::Create | OpenMode::Write, platform::kMissingFile},
        {dir.Path("plain/f"), OpenMode::Read, platform::kMissingPath},
        {dir.Path("sub"), OpenMode::Read, EISDIR},
        {dir.Path("sub"), OpenMode::Write, EISDIR},
        // A trailing separator fails before the system sees the path, even for an existing directory.
        {dir.Path("sub/"), OpenMode::Read, platform::kMissingFile},
        {dir.Path("sub\\"), OpenMode::Read, platform::kMissingFile},
        {"", OpenMode::Read, platform::kMissingFile},
    };
    for (const auto& c : cases) {
        File file;
        EXPECT_EQ(file.Open(c.path, c.mode).code, c.code) << c.path;
        // A failed Open leaves the object closed.
        EXPECT_FALSE(file.IsOpen()) << c.path;
    }
}

TEST(FileTest, OperationsOnAClosedOrWrongWayFileFailWithoutHarm) {
    TempDir dir;
    dir.WriteFile("f", "abc");
    File file;
    std::byte buffer[4]{};
    EXPECT_EQ(file.Read(buffer).error.code, EBADF);
    EXPECT_EQ(file.Write(Bytes("x")).error.code, EBADF);
    EXPECT_EQ(file.Seek(1).code, EBADF);
    EXPECT_EQ(file.GetSize().error.code, EBADF);
    EXPECT_EQ(file.Truncate().code, EBADF);
    // Closing a file that is not open is not an error, unlike the operations above.
    EXPECT_FALSE(file.Close());
    ASSERT_FALSE(file.Open(dir.Path("f"), OpenMode::Read));
    // The file is open, but for reading only; the failed write reports zero bytes and does not
    // close it.
    const auto written = file.Write(Bytes("x"));
    EXPECT_EQ(written.value, 0u);
    EXPECT_EQ(written.error.code, EBADF);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(dir.ReadFile("f"), "abc");
}

TEST(FileTest, BackslashesSeparateComponents) {
    TempDir dir;
    dir.WriteFile("a/b/c.txt", "deep");
    File file;
    ASSERT_FALSE(file.Open(dir.Root() + "\\a\\b/c.txt", OpenMode::Read));
    EXPECT_EQ(ReadAll(file, 10), "deep");
}

TEST(FileTest, ExistingFilesAreFoundCaseBlindUnlessTheCaseIsChecked) {
    TempDir dir;
    dir.WriteFile("Data/a.txt", "payload");
    dir.WriteFile("Data/.Cfg", "payload");
    // A zero in exactCode means that the strict open succeeds too. A wrong case in the file name
    // outweighs one in a directory, as in DATA\A.TXT. Directories after ".." are checked as well,
    // and "." and ".." remain in the disk path.
    const struct {
        const char* path;
        CaseMatch match;
        int exactCode;  // with OpenMode::ExactCase
        const char* onDisk;
    } cases[] = {
        {"Data/a.txt", CaseMatch::Exact, 0, "Data/a.txt"},
        {"data/a.txt", CaseMatch::DirDiffers, platform::kCaseMismatchDir, "Data/a.txt"},
        {"Data/A.txt", CaseMatch::FileDiffers, platform::kCaseMismatchFile, "Data/a.txt"},
        {"DATA\\A.TXT", CaseMatch::FileDiffers, platform::kCaseMismatchFile, "Data/a.txt"},
        {"data/./A.txt", CaseMatch::FileDiffers, platform::kCaseMismatchFile, "Data/./a.txt"},
        {"Data/../data/a.txt", CaseMatch::DirDiffers, platform::kCaseMismatchDir, "Data/../Data/a.txt"},
        {"Data/.cfg", CaseMatch::FileDiffers, platform::kCaseMismatchFile, "Data/.Cfg"},
    };
    for (const auto& c : cases) {
        File file;
        ASSERT_FALSE(file.Open(dir.Path(c.path), OpenMode::Read)) << c.path;
        EXPECT_EQ(file.GetCaseMatch(), c.match) << c.path;
        EXPECT_EQ(file.DiskPath(), dir.Path(c.onDisk)) << c.path;
        EXPECT_EQ(ReadAll(file, 3), "pay") << c.path;
        // The object is still open from the lookup above, so this also covers opening again
        // without a Close between.
        EXPECT_EQ(file.Open(dir.Path(c.path), OpenMode::Read | OpenMode::ExactCase).code, c.exactCode) << c.path;
    }
    File file;
    // The directory's case is wrong too, but a file that is not there at all counts as missing,
    // not as a mismatch.
    EXPECT_EQ(file.Open(dir.Path("data/b.txt"), OpenMode::Read | OpenMode::ExactCase).code, platform::kMissingFile);
}

TEST(FileTest, CreatingFindsDirectoriesAndExistingFilesCaseBlind) {
    TempDir dir;
    dir.WriteFile("Save/Slot.dat", "old");
    File file;
    // ExactCase does not hinder creating: the existing Slot.dat is found and overwritten, with no
    // second file beside it.
    ASSERT_FALSE(file.Open(dir.Path("SAVE/slot.dat"), OpenMode::Create | OpenMode::Write | OpenMode::ExactCase));
    file.Write(Bytes("new"));
    file.Close();
    // Nothing matches other.dat, so only the directory takes its case from the disk.
    ASSERT_FALSE(file.Open(dir.Path("save/other.dat"), OpenMode::Create | OpenMode::Write));
    file.Close();
    EXPECT_EQ(dir.List(), std::set<std::string>{"Save"});
    EXPECT_EQ(dir.List("Save"), (std::set<std::string>{"Slot.dat", "other.dat"}));
    EXPECT_EQ(dir.ReadFile("Save/Slot.dat"), "new");
}

namespace {

// A handler that does nothing is still needed: an ignored signal would not interrupt the read, and
// the default action would end the process.
void IgnoreSignal(int) {}

}  // namespace

TEST(FileTest, ReadGathersShortAndInterruptedTransfers) {
    TempDir dir;
    const std::string fifo = dir.Path("pipe");
    // Opening one end of a pipe waits for the other, so the writer needs its own thread.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Without SA_RESTART, a signal that arrives while the read waits makes it fail with EINTR.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = IgnoreSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    // The signal is aimed at this thread, because one sent to the process could be delivered to
    // the writer.
    const pthread_t reader = pthread_self();
    std::thread writer([&] {
        File out;
        ASSERT_FALSE(out.Open(fifo, OpenMode::Write));
        for (const char* piece : {"first,", "second,", "third"}) {
            // The pauses let the reader come to rest in its read, first for the signal and then
            // for the next piece. Each piece thus tends to arrive as a short transfer of its own.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            out.Write(Bytes(piece));
        }
    });
    File in;
    ASSERT_FALSE(in.Open(fifo, OpenMode::Read));
    // The pieces are 6, 7 and 5 bytes long, so one call must gather all 18 across the
    // interruptions.
    EXPECT_EQ(ReadAll(in, 18), "first,second,third");
    writer.join();
    // The handler belongs to the whole process, so the old one is put back once the writer can
    // send no more signals.
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST(FileTest, ReadAtLeavesThePositionAndCountsItsSystemReads) {
    TempDir dir;
    dir.WriteFile("f.bin", "0123456789");
    File file;
    ASSERT_FALSE(file.Open(dir.Path("f.bin"), OpenMode::Read));
    // A position other than 0 and other than the offset read below, so a ReadAt that moved it
    // would show.
    ASSERT_FALSE(file.Seek(2));
    std::string got(4, '\0');
    const std::uint64_t before = platform::PositionedReadCount();
    // Four bytes from offset 5 are "5678", and the position is still 2 afterwards.
    const auto read = file.ReadAt(5, std::as_writable_bytes(std::span(got.data(), got.size())));
    EXPECT_FALSE(read.error);
    EXPECT_EQ(read.value, 4u);
    EXPECT_EQ(got, "5678");
    EXPECT_EQ(platform::PositionedReadCount() - before, 1u);
    EXPECT_EQ(file.GetPosition().value, 2);

    // Short only at the end; one more call finds the end.
    const auto tail = file.ReadAt(8, std::as_writable_bytes(std::span(got.data(), got.size())));
    EXPECT_EQ(tail.value, 2u);
    EXPECT_FALSE(tail.error);
    EXPECT_EQ(file.ReadAt(-1, std::as_writable_bytes(std::span(got.data(), got.size()))).error.code, EINVAL);
    File closed;
    EXPECT_EQ(closed.ReadAt(0, std::as_writable_bytes(std::span(got.data(), got.size()))).error.code, EBADF);
}

// However much of the bytes the system's cache holds, a read that names the range around it delivers
// them exactly; when they had to come from the disk, the whole range follows them into the cache.
TEST(FileTest, ReadAtAroundDeliversTheBytesFromTheCacheOrTheDiskAndBringsInTheRange) {
    TempDir dir;
    std::string content(1 << 20, '\0');
    // The product alone repeats every 256 bytes, which would make all pages alike. The second term
    // shifts the pattern every 4093 bytes, so bytes from a wrong page are noticed.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13 + i / 4093);
    dir.WriteFile("f.bin", content);
    File file;
    ASSERT_FALSE(file.Open(dir.Path("f.bin"), OpenMode::Read));
    CachedPages cache(dir.Path("f.bin"));
    const std::size_t page = CachedPages::PageSize();
    const std::size_t middle = content.size() / 2;
    // Eight pages on either side of the middle: with pages of 4096 bytes, 65536 bytes from offset
    // 491520, in a file of 1048576.
    const platform::FileRange around{static_cast<std::int64_t>(middle - 8 * page), 16 * page};
    const auto read = [&](std::size_t at, std::size_t size) {
        std::string got(size, '\0');
        const auto result =
            file.ReadAt(static_cast<std::int64_t>(at), std::as_writable_bytes(std::span(got.data(), size)), around);
        EXPECT_FALSE(result.error) << at;
        got.resize(result.value);
        return got;
    };

    // All in the cache, as written: one system read.
    const std::uint64_t before = platform::PositionedReadCount();
    EXPECT_EQ(read(middle + 10, 100), content.substr(middle + 10, 100));
    EXPECT_EQ(platform::PositionedReadCount() - before, 1u);
    // The range named does not even contain these bytes, yet they are delivered. Only 30 of the
    // 100 asked for exist.
    EXPECT_EQ(read(content.size() - 30, 100), content.substr(content.size() - 30)) << "short only at the end";

    if (!cache.Drop()) GTEST_SKIP() << "the file system keeps the file's pages";
    const auto from = static_cast<std::size_t>(around.offset);
    // The system may drop read-ahead while its disk is busy, so each case has a few cold starts. A
    // system that cannot read from its cache alone brings in nothing more, but the bytes hold.
    const int attempts = cache.ReadsCacheOnly() ? 3 : 1;
    // Runs the read from a cold cache until the whole range turns up, and gives up after the last
    // attempt. With a single attempt it returns true without looking at the cache, so then only
    // the bytes are checked.
    const auto bringsInTheRange = [&](const std::function<void()>& coldRead) {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            EXPECT_TRUE(cache.Drop());
            coldRead();
            if (attempts == 1 || cache.HoldsSoon(from, from + around.size)) return true;
        }
        return false;
    };
    EXPECT_TRUE(bringsInTheRange([&] { EXPECT_EQ(read(middle + 10, 100), content.substr(middle + 10, 100)); }));
    // The last page lies far behind the end of the range, so finding it in the cache would mean
    // that too much was fetched.
    EXPECT_FALSE(cache.Holds(content.size() - page, content.size())) << "nothing beyond the range";

    // The first page of a read in the cache and the next not: another descriptor, with no history of
    // reads that the system's own read-ahead would follow, reads the first alone.
    File other;
    ASSERT_FALSE(other.Open(dir.Path("f.bin"), OpenMode::Read));
    bool staged = true;
    const auto partlyCachedRead = [&] {
        std::string first(page, '\0');
        other.ReadAt(static_cast<std::int64_t>(middle), std::as_writable_bytes(std::span(first.data(), page)));
        // The case is set up only if the first page is in the cache and the second is not; the
        // kernel may have read ahead and spoiled it.
        staged = cache.Holds(middle, middle + page) && !cache.Holds(middle + page, middle + 2 * page);
        // The read starts 50 bytes before the page boundary, so 50 bytes come from the cached page
        // and 250 from the next one.
        EXPECT_EQ(read(middle + page - 50, 300), content.substr(middle + page - 50, 300));
    };
    // If the last attempt could not be set up, a range that is not in the cache proves nothing and
    // is let pass. The bytes were compared in any case.
    EXPECT_TRUE(bringsInTheRange(partlyCachedRead) || !staged);

    // An empty range asks for nothing more than the bytes, not for the rest of the file.
    ASSERT_TRUE(cache.Drop());
    std::string got(100, '\0');
    EXPECT_EQ(file.ReadAt(static_cast<std::int64_t>(middle), std::as_writable_bytes(std::span(got.data(), 100)),
                          platform::FileRange{})
                  .value,
              100u);
    EXPECT_EQ(got, content.substr(middle, 100));
    // Reading ahead can go on after the call has returned, so the check allows time for pages that
    // come late.
    EXPECT_FALSE(cache.HoldsSoon(content.size() - page, content.size(), std::chrono::milliseconds(300)));
}

// A file in memory, which some systems will not read from their cache alone: a read that names a
// range around it still costs one system read and counts its bytes once.
TEST(FileTest, ReadAtAroundCountsOneReadWhereTheSystemCannotReadFromItsCacheAlone) {
    // The file has no name in any directory and lives only as long as something holds it open.
    const int fd = memfd_create("f", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string content(1 << 16, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 11 + i / 509);
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    File file;
    // The /proc entry gives the descriptor a path that File can open. That open holds the memory
    // file by itself, so the first descriptor can be closed at once.
    ASSERT_FALSE(file.Open("/proc/self/fd/" + std::to_string(fd), OpenMode::Read));
    close(fd);

    std::string got(300, '\0');
    const std::uint64_t reads = platform::PositionedReadCount();
    const std::uint64_t bytes = platform::PositionedReadBytes();
    const auto result =
        file.ReadAt(1000, std::as_writable_bytes(std::span(got.data(), got.size())), platform::FileRange{0, 8192});
    EXPECT_FALSE(result.error);
    EXPECT_EQ(got, content.substr(1000, 300));
    EXPECT_EQ(platform::PositionedReadCount() - reads, 1u);
    // Neither the range around the bytes nor an attempt on the cache that failed may add to the
    // count.
    EXPECT_EQ(platform::PositionedReadBytes() - bytes, 300u);
}

TEST(FileTest, ThreadsReadingOneFileAtOffsetsGetTheirOwnBytes) {
    TempDir dir;
    std::string content(1 << 16, '\0');
    // Bytes that are 256 apart would be equal without the second term, and a read at a wrong
    // offset could pass unnoticed.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
    dir.WriteFile("f.bin", content);
    File file;
    ASSERT_FALSE(file.Open(dir.Path("f.bin"), OpenMode::Read));
    // Both threads count here, so the counter is atomic.
    std::atomic<int> wrong{0};
    auto reader = [&](std::size_t stride) {
        // Each thread has a buffer of its own; the File is all they share for reading.
        std::string got(97, '\0');
        // The condition stops before a read would pass the end, so each one can be compared at its
        // full length.
        for (std::size_t at = 0; at + got.size() <= content.size(); at += stride) {
            file.ReadAt(static_cast<std::int64_t>(at), std::as_writable_bytes(std::span(got.data(), got.size())));
            if (got != content.substr(at, got.size())) ++wrong;
        }
    };
    // Different strides drive the two threads apart: 131 leaves gaps between reads of 97 bytes,
    // and 89 makes them overlap. If ReadAt went through the shared position, one thread would get
    // bytes from the other's offset.
    std::thread a(reader, 131);
    std::thread b(reader, 89);
    // Both threads must have ended before the count is final and the locals they refer to go away.
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}
