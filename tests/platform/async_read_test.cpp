/*
 * Checks file reads that run in the background: Start begins a read, Poll tells its state without
 * waiting, and Wait blocks until it has ended. A read that passes the end of the file is short but
 * still successful. Errors show up in the final state, not in the result of Start.
 */
#include "platform/async_read.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/temp_dir.h"

namespace platform {
namespace {

TEST(AsyncReadTest, ReadsAtAnOffsetWithoutBlockingAndIsShortAtTheEnd) {
    TempDir dir;
    std::string content(10000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7);
    dir.WriteFile("pack", content);
    File file;
    ASSERT_FALSE(file.Open(dir.Path("pack"), OpenMode::Read));

    // 5000 + 8192 passes the 10000 bytes of the file, so 5000 come back; a read starting exactly
    // at the end is Done with none.
    const struct {
        std::int64_t offset;
        std::size_t size;
        std::size_t expected;
    } cases[] = {{0, 2048, 2048}, {5000, 8192, 5000}, {10000, 2048, 0}};
    for (const auto& c : cases) {
        AsyncRead read;
        EXPECT_EQ(read.Poll(), AsyncRead::Status::Idle);
        ASSERT_TRUE(read.Start(file, c.offset, c.size));
        int polls = 0;
        while (read.Poll() == AsyncRead::Status::Pending) {  // polled each "frame", never waited for
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Turns a read that never ends into a failure after some five seconds of polling.
            ASSERT_LT(++polls, 5000);
        }
        ASSERT_EQ(read.Poll(), AsyncRead::Status::Done);
        ASSERT_EQ(read.Data().size(), c.expected) << c.offset;
        EXPECT_EQ(std::memcmp(read.Data().data(), content.data() + c.offset, c.expected), 0);
    }
}

TEST(AsyncReadTest, AFailedReadReportsItsErrorAndWaitEndsIt) {
    File closed;
    AsyncRead read;
    ASSERT_TRUE(read.Start(closed, 0, 100));
    EXPECT_EQ(read.Wait(), AsyncRead::Status::Failed);
    EXPECT_TRUE(read.Error());
    AsyncRead negative;
    TempDir dir;
    dir.WriteFile("f", "abc");
    File file;
    ASSERT_FALSE(file.Open(dir.Path("f"), OpenMode::Read));
    ASSERT_TRUE(negative.Start(file, -1, 3));
    EXPECT_EQ(negative.Wait(), AsyncRead::Status::Failed);
}

}  // namespace
}  // namespace platform
