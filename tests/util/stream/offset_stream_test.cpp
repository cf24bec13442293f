/*
 * Checks a stream that shows another one with its positions and size lowered by a fixed offset,
 * working on the inner stream's own position and leaving range errors to it.
 */
#include "util/stream/offset_stream.h"

#include <limits>

#include "util/stream/mem_bytes.h"
#include "util/stream/msg_recorder.h"

TEST(OffsetStreamTest, ShiftsPositionsAndSizeAndPassesTheRestOn) {
    v3d_CUtilPtr<v3d_CUtilMemStream> file = MemStreamOf("0123456789abcdefHEADERLESS-DATA");
    file->SetPos(20);
    // The offset 16 is the index of the 'H', so the inner position 20 appears as 4.
    v3d_CUtilOffsetStream shifted(file.Get(), "shifted", 16);
    EXPECT_EQ(shifted.GetName(), "shifted");
    EXPECT_EQ(shifted.GetPos(), 4);
    EXPECT_EQ(shifted.GetSize(), file->GetSize() - 16);
    EXPECT_EQ(shifted.GetRemain(), file->GetRemain());
    shifted.SetPos(0);
    EXPECT_EQ(file->GetPos(), 16);
    char got[6] = {};
    shifted.Read(5, got);
    EXPECT_STREQ(got, "HEADE");
    // The read left the inner stream at 21, so the dashes land at 21 and 22 and the cut leaves 23
    // bytes, which is 7 behind the offset.
    shifted.Write(2, "--");
    shifted.Truncate();
    EXPECT_EQ(shifted.GetSize(), 7);
    EXPECT_TRUE(shifted.IsAtEnd());
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(file->GetData().data()), file->GetData().size()),
              "0123456789abcdefHEADE--");
}

TEST(OffsetStreamTest, NeedsAStream) {
    try {
        v3d_CUtilOffsetStream shifted(nullptr, "x", 4);
        FAIL() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "util/stream/util_offsetstream.no_stream");
        EXPECT_EQ(msg.FormatText(), "Offset-stream: No stream assigned.");
    }
}

TEST(OffsetStreamTest, PositionBeyondTheRangeIsRefusedByTheInnerStream) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> file = MemStreamOf("abc", rec.Handler());
    v3d_CUtilOffsetStream shifted(file.Get(), "shifted", 16);
    // Adding 16 to this value does not fit into 64 bits, yet the request must still end as a
    // refusal that leaves the inner position at 0.
    shifted.SetPos(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(rec.LastCode(), "util/stream/util_memstream.set_pos_range");
    EXPECT_EQ(file->GetPos(), 0);
}
