/*
 * Exercises a stream that shows a byte range of another stream as a stream of its own. Positions
 * in the window count from its start, while the inner stream's position is shared by the windows
 * over it. With a handler, errors are recorded and the call goes on with what fits; without one,
 * the overrun tests expect an exception and unchanged state.
 */
#include "util/stream/sub_stream.h"

#include <limits>

#include "util/stream/mem_bytes.h"
#include "util/stream/msg_recorder.h"

namespace {

/// 200 bytes, each its own position.
v3d_CUtilPtr<v3d_CUtilMemStream> Counting(v3d_CUtilMsgHandler* handler = nullptr) {
    ByteList bytes(200);
    // The highest value is 199, which fits a byte, so a byte read back tells exactly where it came
    // from.
    for (int i = 0; i < 200; ++i) bytes[static_cast<std::size_t>(i)] = i;
    return MemStreamOf(bytes, handler);
}

}  // namespace

TEST(SubStreamTest, ReadsOnlyItsRangeAndZeroFillsBeyond) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> file = Counting();
    v3d_CUtilSubStream sub(rec.Handler(), "", "", file.Get(), 100, 50);
    EXPECT_EQ(sub.GetSize(), 50);
    // The 0xA5 filling shows that the last ten zeros are written by Read and not merely left over.
    std::vector<std::uint8_t> got(60, 0xA5);
    sub.Read(60, got.data());
    for (int i = 0; i < 60; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i < 50 ? 100 + i : 0) << i;
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.LastCode(), "util/stream/util_substream.read_exceed_eof");
    EXPECT_EQ(rec.errors[0].msg.GetArg(0), "mem");
    EXPECT_EQ(rec.errors[0].msg.GetArg(1), "mem");
    EXPECT_EQ(sub.GetPos(), 50);
    EXPECT_TRUE(sub.IsAtEnd());

    // A position equal to the size is valid, being the end; 51 and -1 are reported and leave the
    // position at 50.
    sub.SetPos(50);
    EXPECT_EQ(rec.ErrorCount(), 1);
    sub.SetPos(51);
    EXPECT_EQ(rec.LastCode(), "util/stream/util_substream.set_pos_range");
    sub.SetPos(-1);
    EXPECT_EQ(rec.ErrorCount(), 3);
    EXPECT_EQ(sub.GetPos(), 50);
}

TEST(SubStreamTest, WindowsOverOneStreamReadInTurn) {
    v3d_CUtilPtr<v3d_CUtilMemStream> file = Counting();
    v3d_CUtilSubStream a(nullptr, "a.info", "a", file.Get(), 10, 20);
    v3d_CUtilSubStream b(nullptr, "b.info", "b", file.Get(), 150, 50);
    std::uint8_t x[3];
    std::uint8_t y[3];
    // Each read moves the shared file position, so a window has to seek to its own place before it
    // reads.
    for (int i = 0; i < 5; ++i) {
        a.Read(3, x);
        b.Read(3, y);
        EXPECT_EQ(x[2], 10 + 3 * i + 2);
        EXPECT_EQ(y[0], 150 + 3 * i);
    }
    std::uint8_t rest[100];
    // Five reads of 3 took 15 of the 20 bytes, so 5 remain.
    EXPECT_EQ(a.ReadPartial(100, rest), 5);
    EXPECT_EQ(a.GetRemain(), 0);
    EXPECT_EQ(file->GetPos(), 30);
}

TEST(SubStreamTest, WritesStayInsideTheRange) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> file = MemStreamOf(ByteList(10, 0));
    v3d_CUtilSubStream sub(rec.Handler(), "here", "part", file.Get(), 4, 4);
    const std::uint8_t ones[6] = {1, 1, 1, 1, 1, 1};
    sub.SetPos(1);
    // From position 1 only 3 of the window's 4 bytes are left; a partial write stops there without
    // a report.
    EXPECT_EQ(sub.WritePartial(6, ones), 3);
    EXPECT_EQ(rec.ErrorCount(), 0);
    sub.SetPos(2);
    // Two bytes fit, at file positions 6 and 7; bytes 8 and 9 lie outside the window and must stay
    // 0.
    sub.Write(6, ones);
    EXPECT_EQ(rec.LastCode(), "util/stream/util_substream.write_exceed_eof");
    EXPECT_EQ(rec.errors[0].msg.GetArg(0), "here");
    EXPECT_EQ(BytesOf(*file), (ByteList{0, 0, 0, 0, 0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(sub.WritePartial(1, ones), 0);

    sub.Truncate();
    EXPECT_EQ(rec.LastCode(), "util/stream/util_substream.set_size");
    EXPECT_EQ(sub.GetSize(), 4);
    EXPECT_EQ(file->GetSize(), 10);
}

TEST(SubStreamTest, WithoutInnerStreamIsEmptyAndClosed) {
    MsgRecorder rec;
    v3d_CUtilSubStream sub(rec.Handler(), "", "orphan", nullptr, 5, 10);
    EXPECT_FALSE(sub.IsOpen());
    EXPECT_EQ(sub.GetSize(), 0);
    std::uint8_t got[2] = {0xA5, 0xA5};
    sub.Read(2, got);
    EXPECT_EQ(got[1], 0);
    sub.Write(2, got);
    sub.Flush();
    EXPECT_EQ(rec.ErrorCount(), 2);
    EXPECT_EQ(rec.errors[0].msg.GetArg(0), "orphan");
}

TEST(SubStreamTest, RangesAtTheEdgesOfSixtyFourBitsDoNotOverflow) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> file = Counting(rec.Handler());
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

    // Start 100 plus this length would pass the largest 64-bit value, so the length is cut to kMax
    // - 100.
    v3d_CUtilSubStream clamped(rec.Handler(), "", "", file.Get(), 100, kMax);
    EXPECT_EQ(clamped.GetSize(), kMax - 100);
    v3d_CUtilSubStream negative(rec.Handler(), "", "", file.Get(), -5, -5);
    EXPECT_EQ(negative.GetSize(), 0);

    v3d_CUtilSubStream huge(rec.Handler(), "", "huge", file.Get(), 0, kMax);
    huge.SetPos(kMax - 5);
    std::uint8_t got[10];
    huge.Read(10, got);
    EXPECT_EQ(huge.GetPos(), kMax);
    // The window reports first; the memory stream's own report of the far position follows.
    ASSERT_GE(rec.ErrorCount(), 2);
    EXPECT_EQ(rec.errors[rec.errors.size() - 2].msg.m_Code, "util/stream/util_substream.read_exceed_eof");
    EXPECT_EQ(rec.LastCode(), "util/stream/util_memstream.set_pos_range");
    // Nothing remains at the end, so even a count far larger than got must not touch the buffer.
    EXPECT_EQ(huge.ReadPartial(std::numeric_limits<int>::max(), got), 0);
    EXPECT_EQ(huge.WritePartial(std::numeric_limits<int>::max(), got), 0);
}

TEST(SubStreamTest, ThrownOverrunLeavesPositionAndDataAsTheyWere) {
    v3d_CUtilPtr<v3d_CUtilMemStream> file = MemStreamOf(ByteList(10, 0));
    v3d_CUtilSubStream sub(nullptr, "here", "part", file.Get(), 2, 6);
    sub.SetPos(4);
    // Moves the file away from the window's place, so that a seek made before the throw would be
    // noticed.
    file->SetPos(9);
    std::uint8_t got[4] = {0xA5, 0xA5, 0xA5, 0xA5};
    // Position 4 plus 4 bytes passes the size of 6, and no handler is there to take the message.
    EXPECT_THROW(sub.Read(4, got), v3d_CUtilMsg);
    EXPECT_EQ(sub.GetPos(), 4);
    EXPECT_EQ(file->GetPos(), 9);

    const std::uint8_t ones[4] = {1, 1, 1, 1};
    EXPECT_THROW(sub.Write(4, ones), v3d_CUtilMsg);
    EXPECT_EQ(sub.GetPos(), 4);
    EXPECT_EQ(BytesOf(*file), ByteList(10, 0));
}
