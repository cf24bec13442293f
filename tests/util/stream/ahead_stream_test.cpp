#include "util/stream/ahead_stream.h"

#include "util/stream/mem_bytes.h"
#include "util/stream/msg_recorder.h"

namespace {

std::string ReadAll(v3d_CUtilStream& s) {
    std::string out;
    char piece[4];
    for (int n; (n = s.ReadPartial(4, piece)) > 0;) out.append(piece, static_cast<std::size_t>(n));
    return out;
}

}  // namespace

TEST(AheadStreamTest, LookingAtTheHeaderLeavesItToBeRead) {
    using namespace std::string_literals;
    const std::string content = "hdr_tag\0payload"s;
    v3d_CUtilPtr<v3d_CUtilMemStream> file = MemStreamOf(content);
    v3d_CUtilAheadStream ahead(nullptr, "", file.Get());
    EXPECT_TRUE(ahead.StartsWith("hdr_tag"));
    EXPECT_FALSE(ahead.StartsWith("hdr"));
    EXPECT_FALSE(ahead.IsAtEnd());
    EXPECT_EQ(ahead.GetRemain(), static_cast<std::int64_t>(content.size()));
    char first[3];
    ahead.Read(3, first);
    EXPECT_EQ(std::string_view(first, 3), "hdr");
    EXPECT_EQ(ahead.Peek(2).size(), 5u);
    EXPECT_EQ(ReadAll(ahead), content.substr(3));
    EXPECT_TRUE(ahead.IsAtEnd());
}

TEST(AheadStreamTest, PeekGivesWhatTheInnerStreamHas) {
    v3d_CUtilPtr<v3d_CUtilMemStream> file = MemStreamOf("abc");
    v3d_CUtilAheadStream ahead(nullptr, "", file.Get());
    const auto head = ahead.Peek(10);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(head.data()), head.size()), "abc");
    EXPECT_FALSE(ahead.StartsWith("abc"));
    EXPECT_TRUE(file->IsAtEnd());
    EXPECT_EQ(ReadAll(ahead), "abc");
}

TEST(AheadStreamTest, ReadsJoinBufferedAndInnerBytes) {
    for (int peeked : {0, 1, 4, 5, 6, 9}) {
        for (int n : {1, 5, 9}) {
            MsgRecorder rec;
            v3d_CUtilPtr<v3d_CUtilMemStream> file = MemStreamOf("012345678", rec.Handler());
            v3d_CUtilAheadStream ahead(rec.Handler(), "", file.Get());
            ahead.Peek(peeked);
            std::string got(static_cast<std::size_t>(n), '?');
            ahead.Read(n, got.data());
            EXPECT_EQ(got, std::string("012345678").substr(0, static_cast<std::size_t>(n))) << peeked << " " << n;
            EXPECT_EQ(ahead.GetRemain(), 9 - n) << peeked << " " << n;
            EXPECT_EQ(ReadAll(ahead), std::string("012345678").substr(static_cast<std::size_t>(n)));
            EXPECT_EQ(rec.ErrorCount(), 0);
        }
    }
}

TEST(AheadStreamTest, EveryWritingOrPositioningOperationIsReported) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> file = MemStreamOf("abc");
    v3d_CUtilAheadStream ahead(rec.Handler(), "cfg|1", file.Get());
    ahead.Write(1, "x");
    EXPECT_EQ(ahead.WritePartial(1, "x"), 0);
    EXPECT_EQ(ahead.GetPos(), 0);
    ahead.SetPos(1);
    EXPECT_EQ(ahead.GetSize(), 0);
    ahead.Truncate();
    const char* texts[] = {"Write not possible.",  "WritePartial not possible.",
                           "GetPos not possible.", "SetPos not possible.",
                           "Cannot GetSize.",      "Truncate not possible."};
    ASSERT_EQ(rec.ErrorCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const v3d_CUtilMsg& msg = rec.errors[static_cast<std::size_t>(i)].msg;
        EXPECT_EQ(msg.m_Code, "util/stream/util_aheadstream.cannot_write");
        EXPECT_EQ(msg.m_Text, std::string("[0:]Ahead-stream \"[1]\": ") + texts[i]);
        EXPECT_EQ(msg.GetArg(0), "cfg|1");
        EXPECT_EQ(msg.GetArg(1), "mem");
    }
    EXPECT_EQ(BytesOf(*file), (ByteList{'a', 'b', 'c'}));
}

TEST(AheadStreamTest, WithoutInnerStreamReadsZeros) {
    v3d_CUtilAheadStream ahead(nullptr, "", nullptr);
    char got[2] = {'?', '?'};
    ahead.Read(2, got);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(ahead.ReadPartial(2, got), 0);
    EXPECT_TRUE(ahead.Peek(4).empty());
    EXPECT_FALSE(ahead.StartsWith(""));
    EXPECT_TRUE(ahead.IsAtEnd());
    EXPECT_FALSE(ahead.IsOpen());
    EXPECT_EQ(ahead.GetRemain(), 0);
    EXPECT_EQ(ahead.GetName(), "");
}
