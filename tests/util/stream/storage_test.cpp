/*
 * Exercises temporary streams whose data lies in fixed-size blocks lent by a shared manager. A
 * stream takes blocks as it is written and gives back those behind the position on Truncate. Once
 * its last reference goes, the manager parks the stream object and its blocks for the next
 * CreateStream. The tests follow the blocks through the manager's byte counts for allocated, in
 * use and data, and choose block sizes that put the edges at easy positions.
 */
#include "util/stream/storage.h"

#include <typeindex>

#include "platform/asan.h"

#include "util/stream/msg_recorder.h"
#include "util/stream/stream_error.h"

namespace {

using Stats = v3d_CUtilStdStorageMgr::Stats;

// Writes in a single call, so one transfer may cross several blocks.
void WriteBytes(v3d_CUtilStream& s, int n, std::uint8_t value = 1) {
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n), value);
    s.Write(n, bytes.data());
}

void ExpectStats(const Stats& got, const Stats& want) {
    EXPECT_EQ(got.allocated, want.allocated);
    EXPECT_EQ(got.inUse, want.inUse);
    EXPECT_EQ(got.data, want.data);
}

}  // namespace

TEST(StorageTest, DataFillsWholeBlocksAndTheLastInPart) {
    v3d_CUtilPtr<v3d_CUtilStdStorageMgr> mgr = new v3d_CUtilStdStorageMgr(4096);
    v3d_CUtilPtr<v3d_CUtilStream> s = mgr->CreateStream(nullptr, "info", "name");
    WriteBytes(*s, 5000);
    EXPECT_EQ(s->GetSize(), 5000);
    EXPECT_EQ(s->GetPos(), 5000);
    EXPECT_TRUE(s->IsAtEnd());
    // Blocks count whole, two of 4096 bytes, while the data count is exact.
    ExpectStats(mgr->GetCurrentStats(), {8192, 8192, 5000});
    s->SetPos(4096 + 904);
    EXPECT_TRUE(s->IsAtEnd());
    EXPECT_EQ(s->GetName(), "");
    EXPECT_TRUE(s->IsOpen());
}

TEST(StorageTest, SetPosReachesTheEndOfAFullLastBlockOnly) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilStdStorageMgr> mgr = new v3d_CUtilStdStorageMgr(4096);
    v3d_CUtilPtr<v3d_CUtilStream> full = mgr->CreateStream(rec.Handler(), "info", "full");
    WriteBytes(*full, 8192);
    full->SetPos(0);
    // 8192 is a multiple of the block size with no third block behind it, so this end position has
    // to be expressed as the end of the second block.
    full->SetPos(8192);
    EXPECT_EQ(full->GetPos(), 8192);
    EXPECT_TRUE(full->IsAtEnd());
    EXPECT_EQ(rec.ErrorCount(), 0);

    v3d_CUtilPtr<v3d_CUtilStream> part = mgr->CreateStream(rec.Handler(), "info", "part");
    WriteBytes(*part, 5000);
    part->SetPos(100);
    // 8192 is the end of the last block but lies behind the data, and 5001 is one past the end.
    // The low 32 bits of 1 << 40 are zero, so a position cut to int would wrongly pass as 0.
    for (std::int64_t bad : {std::int64_t{8192}, std::int64_t{5001}, std::int64_t{-1}, std::int64_t{1} << 40}) {
        part->SetPos(bad);
        EXPECT_EQ(part->GetPos(), 100) << bad;
    }
    ASSERT_EQ(rec.ErrorCount(), 4);
    const auto& e = rec.errors[0];
    EXPECT_EQ(e.type, std::type_index(typeid(v3d_CUtilStdStorageError)));
    EXPECT_EQ(e.msg.m_Code, "util/stream/util_storage.set_pos_range");
    EXPECT_EQ(e.msg.m_Text, "[0:]Storage stream \"[1]\": SetPos is out of range.");
    EXPECT_EQ(e.msg.GetArg(0), "info");
    EXPECT_EQ(e.msg.GetArg(1), "part");
}

TEST(StorageTest, ShortReadZeroFillsAndIsReportedEveryTime) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilStdStorageMgr> mgr = new v3d_CUtilStdStorageMgr(8);
    v3d_CUtilPtr<v3d_CUtilStream> s = mgr->CreateStream(rec.Handler(), "", "s");
    WriteBytes(*s, 10, 7);
    s->SetPos(6);
    std::uint8_t got[6] = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
    // With blocks of 8 the read takes two bytes from the first block and two from the second, then
    // runs out of data and zeros the last two.
    s->Read(6, got);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 6), (std::vector<std::uint8_t>{7, 7, 7, 7, 0, 0}));
    EXPECT_EQ(s->GetPos(), 10);
    // Already at the end, this read is reported again: unlike a memory stream, a storage stream
    // stays open and does not fall silent after its first error.
    s->Read(1, got);
    ASSERT_EQ(rec.ErrorCount(), 2);
    EXPECT_EQ(rec.LastCode(), "util/stream/util_storage.read_exceed_eof");
    EXPECT_TRUE(s->IsOpen());

    v3d_CUtilPtr<v3d_CUtilStream> quiet = mgr->CreateStream(nullptr, "", "quiet");
    EXPECT_THROW(quiet->Read(1, got), v3d_CUtilMsg);
}

TEST(StorageTest, TruncateGivesTheBlocksBehindThePositionBack) {
    v3d_CUtilPtr<v3d_CUtilStdStorageMgr> mgr = new v3d_CUtilStdStorageMgr(4096);
    v3d_CUtilPtr<v3d_CUtilStream> s = mgr->CreateStream(nullptr, "", "");
    WriteBytes(*s, 9000);
    s->SetPos(10);
    s->Truncate();
    EXPECT_EQ(s->GetSize(), 10);
    EXPECT_TRUE(s->IsAtEnd());
    // 9000 bytes took three blocks and position 10 lies in the first, so the other two become free
    // but stay allocated.
    EXPECT_EQ(mgr->GetFreeBlockCount(), 2);
    ExpectStats(mgr->GetCurrentStats(), {3 * 4096, 4096, 10});

    s->SetPos(0);
    // Truncating at 0 still keeps the first block, hence 4096 bytes in use with no data in them.
    s->Truncate();
    EXPECT_EQ(s->GetSize(), 0);
    ExpectStats(mgr->GetCurrentStats(), {3 * 4096, 4096, 0});
    // One byte more than a block needs a second one, which comes from the two free blocks and
    // leaves one.
    WriteBytes(*s, 4097);
    EXPECT_EQ(mgr->GetFreeBlockCount(), 1);
}

TEST(StorageTest, ReadEndingAtTheEdgeOfAnEmptiedLastBlockIsAtTheEnd) {
    v3d_CUtilPtr<v3d_CUtilStdStorageMgr> mgr = new v3d_CUtilStdStorageMgr(8);
    v3d_CUtilPtr<v3d_CUtilStream> s = mgr->CreateStream(nullptr, "", "");
    WriteBytes(*s, 20);
    // The 20 bytes fill blocks of 8, 8 and 4. Position 16 is the start of the third, so the cut
    // empties that block without returning it.
    s->SetPos(16);
    s->Truncate();  // keeps the third block, now empty
    EXPECT_EQ(mgr->GetCurrentStats().inUse, 24);
    s->SetPos(12);
    std::uint8_t got[4];
    // Reading 12 to 16 stops exactly at the edge of the second block. The end has to be recognised
    // there although another block, an empty one, follows.
    s->Read(4, got);
    EXPECT_EQ(s->GetPos(), 16);
    EXPECT_EQ(s->GetRemain(), 0);
    EXPECT_TRUE(s->IsAtEnd());
    // The new byte goes into the kept third block, so the bytes in use stay at 24.
    WriteBytes(*s, 1, 9);
    EXPECT_EQ(s->GetSize(), 17);
    EXPECT_EQ(mgr->GetCurrentStats().inUse, 24);
}

TEST(StorageTest, ReleasedStreamsAreReusedWithTheirBlocks) {
    v3d_CUtilPtr<v3d_CUtilStdStorageMgr> mgr = new v3d_CUtilStdStorageMgr(64);
    // Kept for comparing addresses; it holds no reference, so the stream is free to go back to the
    // pool.
    v3d_CUtilStream* first = nullptr;
    {
        v3d_CUtilPtr<v3d_CUtilStream> s = mgr->CreateStream(nullptr, "", "a");
        first = s.Get();
        WriteBytes(*s, 200);
    }
    // 200 bytes needed four blocks of 64. After the release they are still allocated, but count
    // neither as in use nor as data.
    ExpectStats(mgr->GetCurrentStats(), {256, 0, 0});
    EXPECT_EQ(mgr->GetPooledStreamCount(), 1);
    for (int round = 0; round < 3; ++round) {
        v3d_CUtilPtr<v3d_CUtilStream> s = mgr->CreateStream(nullptr, "", "b");
        EXPECT_EQ(s.Get(), first);
        EXPECT_EQ(s->GetSize(), 0);
        EXPECT_EQ(s->GetPos(), 0);
        // 250 bytes fit into the same four blocks, so no round may raise the allocation above 256.
        WriteBytes(*s, 250);
        EXPECT_EQ(mgr->GetCurrentStats().allocated, 256);
    }
    mgr->FreeUnused();
    ExpectStats(mgr->GetCurrentStats(), {0, 0, 0});
    EXPECT_EQ(mgr->GetPooledStreamCount(), 0);
}

TEST(StorageTest, TemporaryStreamsTakeNothingFromTheHeapOnceWarm) {
    if (!platform::CanCountHeapAllocations()) GTEST_SKIP() << "heap counting needs the address sanitizer";
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilStdStorageMgr> mgr = new v3d_CUtilStdStorageMgr(256);
    // Built once outside the frame, so that making the strings is not part of what is counted.
    const v3d_CUtilStr info("writer|1,1");
    const v3d_CUtilStr name("work");
    const std::vector<std::uint8_t> bytes(1000, 3);
    std::vector<std::uint8_t> back(1000);
    const auto frame = [&] {
        v3d_CUtilPtr<v3d_CUtilStream> a = mgr->CreateStream(rec.Handler(), info, name);
        v3d_CUtilPtr<v3d_CUtilStream> b = mgr->CreateStream(rec.Handler(), info, name);
        a->Write(1000, bytes.data());
        b->Write(300, bytes.data());
        a->SetPos(0);
        a->Read(1000, back.data());
        b->SetPos(10);
        b->Truncate();
    };
    // The first frame takes two stream objects and their blocks, four for 1000 bytes and two for
    // 300, from the heap. The later frames find all of them in the pool.
    frame();
    const long long before = platform::HeapAllocationCount();
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_EQ(platform::HeapAllocationCount() - before, 0);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(StorageTest, StatisticsAnswerThePeaksOfTheLastPeriod) {
    v3d_CUtilPtr<v3d_CUtilStdStorageMgr> mgr = new v3d_CUtilStdStorageMgr(100);
    int allocated = -1;
    int inUse = -1;
    int data = -1;
    {
        v3d_CUtilPtr<v3d_CUtilStream> a = mgr->CreateStream(nullptr, "", "a");
        v3d_CUtilPtr<v3d_CUtilStream> b = mgr->CreateStream(nullptr, "", "b");
        WriteBytes(*a, 250);
        WriteBytes(*b, 30);
        // The cut and the releases after it lower the counts before the snapshot. The answer must
        // still be the peak: three blocks plus one make 400 bytes, and 250 + 30 make 280 of data.
        a->SetPos(20);
        a->Truncate();
    }
    mgr->GetStats(allocated, inUse, data);
    EXPECT_EQ(allocated + inUse + data, 0);  // nothing snapped yet
    mgr->SnapshotStats();
    mgr->GetStats(allocated, inUse, data);
    EXPECT_EQ(allocated, 400);
    EXPECT_EQ(inUse, 400);
    EXPECT_EQ(data, 280);

    // The new period starts from the current values: blocks allocated but nothing in use.
    mgr->SnapshotStats();
    mgr->GetStats(allocated, inUse, data);
    EXPECT_EQ(allocated, 400);
    EXPECT_EQ(inUse, 0);
    EXPECT_EQ(data, 0);
}

TEST(StorageTest, AStreamHoldingTheLastReferenceToItsManagerEndsBoth) {
    // A plain pointer, because a counted one would be a further reference and keep the manager
    // alive past the last stream.
    auto* mgr = new v3d_CUtilStdStorageMgr(16);
    v3d_CUtilPtr<v3d_CUtilStream> kept = mgr->CreateStream(nullptr, "", "kept");
    {
        v3d_CUtilPtr<v3d_CUtilStream> parked = mgr->CreateStream(nullptr, "", "parked");
        WriteBytes(*parked, 40);
    }
    WriteBytes(*kept, 40);
    // Two streams were created but one is parked: a parked stream holds no reference to its
    // manager, otherwise the two would keep each other alive.
    EXPECT_EQ(mgr->GetRefCount(), 1);
    kept.Reset();  // the manager dies inside the stream's release and deletes both parked objects
}

TEST(StorageTest, BlockSizeOfZeroOrLessMeansTheDefault) {
    for (int size : {0, -1}) EXPECT_EQ(v3d_CUtilStdStorageMgr(size).GetBlockSize(), 4096);
    EXPECT_EQ(v3d_CUtilStdStorageMgr(1).GetBlockSize(), 1);
}
