/*
 * Pins down which bytes the string helpers write and how far they read, because a reader that
 * takes one byte too many spoils whatever is read next. The tests therefore check the position as
 * well as the result, and use MsgRecorder where a report is expected. The edge cases are a missing
 * terminator, a stream that is no longer open, sizes that cannot be allocated and a null stream.
 */
#include "util/stream/stream_str.h"

#include <limits>

#include "util/stream/mem_bytes.h"
#include "util/stream/msg_recorder.h"

TEST(StreamStrTest, WritersPutExactlyTheirBytes) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{});
    v3d_UtilStreamWriteStrZ(s.Get(), "");
    v3d_UtilStreamWriteStrZ(s.Get(), "ab");
    v3d_UtilStreamWriteStr(s.Get(), "");
    v3d_UtilStreamWriteStr(s.Get(), "cd");
    v3d_UtilStreamWriteText(s.Get(), "ef");
    v3d_UtilStreamWriteLine(s.Get(), "abc");
    v3d_UtilStreamWriteNewline(s.Get());
    v3d_UtilStreamPutByte(s.Get(), 0xFF);
    // An empty WriteStrZ still writes its zero, while an empty WriteStr writes nothing. Line ends
    // are the two bytes 0x0D 0x0A.
    EXPECT_EQ(BytesOf(*s), (ByteList{0, 'a', 'b', 0, 'c', 'd', 'e', 'f', 'a', 'b', 'c', 0x0D, 0x0A, 0x0D, 0x0A, 0xFF}));
}

TEST(StreamStrTest, ZeroTerminatedStringsReadBack) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{});
    for (const char* text : {"", "first", "", "\xC3\xA9t\xC3\xA9"}) v3d_UtilStreamWriteStrZ(s.Get(), text);
    s->SetPos(0);
    for (const char* text : {"", "first", "", "\xC3\xA9t\xC3\xA9"}) {
        // The old content shows that ReadStrZ replaces its target, even when the string read is
        // empty.
        v3d_CUtilStr read("stale");
        v3d_UtilStreamReadStrZ(read, s.Get());
        EXPECT_EQ(read, text);
    }
    EXPECT_TRUE(s->IsAtEnd());

    v3d_CUtilStrBuf buf("kept:");
    // Skips the lone zero of the first, empty string, so "first" comes next. Unlike ReadStrZ,
    // ReadTextZ appends to what the buffer holds.
    s->SetPos(1);
    v3d_UtilStreamReadTextZ(buf, s.Get());
    EXPECT_STREQ(buf.GetChars(), "kept:first");
}

TEST(StreamStrTest, TruncatedStringEndsAtTheEndOfTheStream) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf("abc", rec.Handler());
    v3d_CUtilStr read;
    v3d_UtilStreamReadStrZ(read, s.Get());
    EXPECT_EQ(read, "abc");
    EXPECT_EQ(rec.ErrorCount(), 1);
    EXPECT_TRUE(s->IsAtEnd());
}

TEST(StreamStrTest, ReadingStopsOnceTheStreamIsNoLongerOpen) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf("xyz", rec.Handler());
    s->SetPos(99);  // the memory stream is not open after its first report
    ASSERT_FALSE(s->IsOpen());
    v3d_CUtilStr read("stale");
    v3d_UtilStreamReadStrZ(read, s.Get());
    EXPECT_EQ(read, "");
    // The failed SetPos left the position at 0. The reader then consumed one byte, found the
    // stream not open and did not keep the 'x'.
    EXPECT_EQ(s->GetPos(), 1);
}

TEST(StreamStrTest, MatchReadsNoMoreThanTheTextAndItsTerminator) {
    const struct {
        const char* text;
        const char* bytes;
        int length;
        bool zeroMatch;
        int zeroPos;
        bool match;
        int matchPos;
    } cases[] = {
        {"ab", "ab\0", 3, true, 3, true, 2}, {"ab", "abc", 3, false, 3, true, 2}, {"ab", "ax", 2, false, 2, false, 2},
        {"ab", "ab", 2, false, 2, true, 2},  {"ab", "a", 1, false, 1, false, 1},  {"", "\0z", 2, true, 1, true, 0},
        {"", "z", 1, false, 1, true, 0},
    };
    // A mismatching byte is consumed. For "ab" against "abc", MatchTextZ reads the 'c' where it
    // wants the zero and stops at 3, while MatchText is done at 2.
    for (const auto& c : cases) {
        // The length is given explicitly because some of the byte strings contain zeros.
        v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(std::string_view(c.bytes, static_cast<std::size_t>(c.length)));
        EXPECT_EQ(v3d_UtilStreamMatchTextZ(s.Get(), c.text), c.zeroMatch) << c.text << " / " << c.bytes;
        EXPECT_EQ(s->GetPos(), c.zeroPos) << c.text << " / " << c.bytes;
        // Meeting the end while matching is a plain mismatch and not a failure; a report would
        // have closed the memory stream.
        EXPECT_TRUE(s->IsOpen());
        s->SetPos(0);
        EXPECT_EQ(v3d_UtilStreamMatchText(s.Get(), c.text), c.match) << c.text << " / " << c.bytes;
        EXPECT_EQ(s->GetPos(), c.matchPos) << c.text << " / " << c.bytes;
    }
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf("ab");
    // A null text matches like an empty one and reads nothing.
    EXPECT_TRUE(v3d_UtilStreamMatchText(s.Get(), nullptr));
    EXPECT_EQ(s->GetPos(), 0);
}

TEST(StreamStrTest, ReadBytesZReplacesTheBufferWithNBytesAndAZero) {
    std::uint8_t* buffer = nullptr;
    // Even without a stream the caller gets a buffer of n + 1 bytes, here four zeros.
    v3d_UtilStreamReadBytesZ(buffer, nullptr, 3);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));

    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf("abcdef");
    v3d_UtilStreamReadBytesZ(buffer, s.Get(), 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "abcd");
    v3d_UtilStreamReadBytesZ(buffer, s.Get(), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(s->GetPos(), 4);

    // A size that cannot be allocated leaves the old buffer, which the caller still frees.
    for (std::int64_t n : {std::int64_t{-1}, std::int64_t{std::numeric_limits<std::int32_t>::max()},
                           std::numeric_limits<std::int64_t>::max()}) {
        std::uint8_t* const before = buffer;
        // Room for the terminator is needed on top of n, so the two largest sizes would overflow
        // 32 and 64 bits when one is added.
        EXPECT_THROW(v3d_UtilStreamReadBytesZ(buffer, s.Get(), n), std::bad_alloc) << n;
        EXPECT_EQ(buffer, before);
    }
    // The throwing calls have read nothing.
    EXPECT_EQ(s->GetPos(), 4);
    // The buffer belongs to the caller and goes back through the hook table, not through delete[].
    v3d_UtilMemHookTable.FreeArray(buffer);
}

TEST(StreamStrTest, NullStreamReadsNothingAndWritesNothing) {
    EXPECT_EQ(v3d_UtilStreamReadByteOrZero(nullptr), 0);
    v3d_CUtilStr read("stale");
    v3d_UtilStreamReadStrZ(read, nullptr);
    EXPECT_EQ(read, "");
    v3d_CUtilStrBuf buf("kept");
    v3d_UtilStreamReadTextZ(buf, nullptr);
    EXPECT_STREQ(buf.GetChars(), "kept");
    // On a real stream an empty text matches, but without a stream even that fails.
    EXPECT_FALSE(v3d_UtilStreamMatchText(nullptr, ""));
    EXPECT_FALSE(v3d_UtilStreamMatchTextZ(nullptr, ""));
    v3d_UtilStreamPutByte(nullptr, 1);
    v3d_UtilStreamWriteText(nullptr, "x");
    v3d_UtilStreamWriteStr(nullptr, "x");
    v3d_UtilStreamWriteStrZ(nullptr, "x");
    v3d_UtilStreamWriteNewline(nullptr);
    v3d_UtilStreamWriteLine(nullptr, "x");
}
