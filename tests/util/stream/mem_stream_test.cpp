/*
 * Pins down how a memory stream behaves at its edges: short reads, seeks out of range, growth of
 * the buffer, writes from its own storage and sizes that are negative or too large. The streams
 * come from MemStreamOf, which writes the bytes and rewinds, so a test starts at position 0 with
 * the content in place. A stream given a recorder's handler reports its first error there, while
 * one without a handler throws the message instead.
 */
#include "util/stream/mem_stream.h"

#include <limits>
#include <typeindex>

#include "util/stream/mem_bytes.h"
#include "util/stream/msg_recorder.h"
#include "util/stream/stream_error.h"

TEST(MemStreamTest, ShortReadZeroFillsReportsOnceAndCloses) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, rec.Handler());
    s->SetPos(8);
    std::uint8_t got[5] = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
    // From position 8 of 10 only two bytes remain, so the other three must replace the 0xA5 filler
    // with zeros.
    s->Read(5, got);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 5), (std::vector<std::uint8_t>{8, 9, 0, 0, 0}));
    EXPECT_EQ(s->GetPos(), 10);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].type, std::type_index(typeid(v3d_CUtilMemStreamError)));
    EXPECT_EQ(rec.LastCode(), "util/stream/util_memstream.read_exceed_eof");
    EXPECT_EQ(rec.errors[0].msg.GetArg(0), "test");
    EXPECT_EQ(rec.errors[0].msg.GetArg(1), "mem");
    EXPECT_FALSE(s->IsOpen());

    // Later failures are silent but keep their fallbacks.
    s->Read(2, got);
    EXPECT_EQ(got[0], 0);
    // The short read has already used up the one report, so this refused seek leaves the position
    // at 10 and adds no entry.
    s->SetPos(20);
    EXPECT_EQ(s->GetPos(), 10);
    EXPECT_EQ(rec.ErrorCount(), 1);
}

TEST(MemStreamTest, BadSetPosWithoutHandlerThrowsAndKeepsThePosition) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf("abcd");
    // Position 4 equals the size and is still valid; 5 is the first one refused.
    s->SetPos(4);
    try {
        s->SetPos(5);
        FAIL() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "util/stream/util_memstream.set_pos_range");
        EXPECT_EQ(msg.m_Text, "[0:]Dynamic memory stream \"[1]\": SetPos out of range.");
    }
    EXPECT_EQ(s->GetPos(), 4);
    s->SetPos(-1);  // silent after the first report
    EXPECT_EQ(s->GetPos(), 4);
}

TEST(MemStreamTest, CapacityGrowsByDoublingFromSixtyFourAndFlushShrinksIt) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{});
    const std::vector<std::uint8_t> bytes(300, 7);
    s->Write(1, bytes.data());
    EXPECT_EQ(s->GetCapacity(), 64);
    s->Write(100, bytes.data());
    EXPECT_EQ(s->GetCapacity(), 128);
    // 300 bytes are more than twice the 128 at hand, so the capacity becomes exactly what is
    // needed instead of 256.
    s->Write(199, bytes.data());
    EXPECT_EQ(s->GetCapacity(), 300);
    s->SetPos(10);
    s->Truncate();
    EXPECT_EQ(s->GetSize(), 10);
    EXPECT_EQ(s->GetCapacity(), 300);
    s->Flush();
    EXPECT_EQ(s->GetCapacity(), 10);
    EXPECT_EQ(BytesOf(*s), ByteList(10, 7));
    s->SetPos(0);
    s->Truncate();
    s->Flush();
    EXPECT_EQ(s->GetCapacity(), 0);
    EXPECT_TRUE(s->IsAtEnd());
}

TEST(MemStreamTest, WritingItsOwnBytesWhileGrowingCopiesThemFirst) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf("abcdefgh");
    // Trims the capacity to the 8 bytes held, so the next write has to grow the buffer while its
    // source still points into the old one.
    s->Flush();
    s->SetPos(s->GetSize());
    s->Write(8, s->GetData().data());
    // Here bytes 0 to 7 go to 4 to 11 and the ranges overlap; copying forward byte by byte would
    // repeat "abcd" in place of "efgh".
    s->SetPos(4);
    s->Write(8, s->GetData().data());
    const std::string_view all(reinterpret_cast<const char*>(s->GetData().data()), s->GetData().size());
    EXPECT_EQ(all, "abcdabcdefghefgh");
}

TEST(MemStreamTest, TransfersOfZeroOrLessDoNothing) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf("ab");
    std::uint8_t b = 0xA5;
    s->Read(0, &b);
    s->Read(-5, &b);
    s->Write(-1, &b);
    EXPECT_EQ(s->ReadPartial(-1, &b), 0);
    EXPECT_EQ(s->WritePartial(0, &b), 0);
    EXPECT_EQ(b, 0xA5);
    EXPECT_EQ(s->GetSize(), 2);
    EXPECT_EQ(s->GetPos(), 0);
    EXPECT_TRUE(s->IsOpen());
}

TEST(MemStreamTest, WriteBeyondTheIntRangeIsExhaustionAndChangesNothing) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf("0123456789");
    s->SetPos(10);
    const std::uint8_t b = 0;
    EXPECT_THROW(s->Write(std::numeric_limits<int>::max(), &b), std::bad_alloc);
    // From position 10 this would end at the largest int plus one, the smallest overflow possible.
    EXPECT_THROW(s->WritePartial(std::numeric_limits<int>::max() - 9, &b), std::bad_alloc);
    EXPECT_EQ(s->GetSize(), 10);
    EXPECT_EQ(s->GetPos(), 10);
}
