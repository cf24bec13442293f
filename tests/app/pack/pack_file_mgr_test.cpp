/*
 * Runs the pack-file manager over packs written to a temporary directory, with a fake child
 * manager that records the calls reaching it. A test writes its packs first, then starts the
 * fixture, which scans the directory, creates the manager and initialises it with the factory that
 * makes the child. The pack state is process-wide, so some tests reset and rescan it under a
 * living manager to begin with nothing cached. Besides the returned bytes, several tests compare
 * the platform's count of positioned reads before and after, which shows what the reading costs.
 */
#include "app/pack/pack_file_mgr.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/pack/pack_dir.h"
#include "app/pack/pack_file.h"
#include "comp/core/comp_table.h"
#include "comp/util/factory_disp.h"
#include "platform/cached_pages.h"
#include "support/mutation.h"
#include "util/quilm/tree.h"
#include "util/stream/msg_recorder.h"

namespace {

/// The child manager the pack-file manager makes: it records what reaches it.
class FakeFileMgr final : public v3d_CDrvResMgr {
public:
    // Static, because the factory makes the instance and the test has no hold on it; the fixture
    // clears both values before it registers the class.
    static inline std::vector<std::string> calls;
    static inline v3d_CUtilQlmChunkPtr settings;

    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk* chunk) override {
        calls.push_back("Init");
        settings = chunk;
    }
    void Done() override { calls.push_back("Done"); }
    void Step() override { calls.push_back("Step"); }
    // Records the call and leaves the result alone, so that an open passed down to the child would
    // show in the list.
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>&, bool&, v3d_CUtilNotify*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                     bool, v3d_DrvResGenerosity) override {
        calls.push_back("GetResource");
    }
    void RefreshAll() override { calls.push_back("RefreshAll"); }
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr& name) override {
        calls.push_back("Refresh " + std::string(name.View()));
    }
};

constexpr v3d_CompTableEntry kFakeStdRes[] = {v3d_CompEntry<FakeFileMgr>("resmgr_file")};

v3d_CCompModuleEntry* FakeStdResEntry(const char* buildTag) {
    static v3d_CCompTableModule module("drv_stdres", kFakeStdRes);
    return module.Admit(buildTag);
}

/// A scanned pack directory with a manager over it, set up as the program sets it up.
class ManagerFixture {
public:
    // The manager is not made yet, as the test must write its packs first. With withChild false
    // the factory has no module to make the child from.
    explicit ManagerFixture(bool withChild = true) : m_factory(new v3d_CCompFactoryDisp) {
        FakeFileMgr::calls.clear();
        FakeFileMgr::settings = nullptr;
        if (withChild) m_factory->Admit(rec.Handler(), "", "drv_stdres", &FakeStdResEntry, nullptr);
    }
    // Members are destroyed in reverse order, so the factory pointer would be released before the
    // manager. Dropping the manager here makes it go first, while the factory, the recorder and
    // the pack directory still exist.
    ~ManagerFixture() { mgr = nullptr; }

    // Call it after the packs are written. Once it returns, init.pak serves as the level package
    // without being selected; a test that resets the pack state later has to select it itself.
    void Start() {
        ASSERT_GT(dir.Scan(), 0);
        mgr = PackFileMgr_Create();
        mgr->Init(rec.Handler(), "", m_factory.Get(), nullptr, nullptr, nullptr, nullptr);
    }

    /// The resource's whole text, or "<missing>".
    std::string Text(const char* name) {
        // Has to start null: a miss leaves the pointer as it was, so only then does null
        // afterwards mean that the resource is missing.
        v3d_CUtilPtr<v3d_CUtilStream> stream;
        bool final = false;
        mgr->GetResource(stream, final, nullptr, "", name, true, v3d_DrvResGenerosity::WantFinal);
        if (!stream) return "<missing>";
        EXPECT_TRUE(final);
        std::string text(static_cast<std::size_t>(stream->GetSize()), '\0');
        stream->Read(static_cast<int>(text.size()), text.data());
        EXPECT_TRUE(stream->IsAtEnd());
        return text;
    }

    PackDir dir;
    MsgRecorder rec;
    v3d_CUtilPtr<PackFileMgr> mgr;

private:
    v3d_CUtilPtr<v3d_CCompFactoryDisp> m_factory;
};

/// Bytes that differ at every position of a block, so that a shifted or stale block shows.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string text(size, '\0');
    // The product alone would repeat after 256 bytes, and a shift by a multiple of 256 would go
    // unseen; i / 977 adds one more after each 977 bytes. With seed 0, bytes 209 and 977 both have
    // 243 from the product, but the second becomes 244. Seeds one apart differ by 7 at each
    // position, modulo 256.
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 131 + i / 977 + seed * 7) & 0xFF);
    return text;
}

}  // namespace

TEST(PackFileMgrTest, TheLevelPackageShadowsCommonAndASwitchHidesItsNames) {
    ManagerFixture f;
    f.dir.Pack("init.pak", {{"data/config/client/main.cdr", "init main"}, {"only_init", "i"}});
    f.dir.Pack("common.pak", {{"data/config/client/main.cdr", "common main"}, {"shared", "s"}});
    f.dir.Pack("Level1.pak", {{"data/config/client/main.cdr", "level main"}, {"only_level", "l"}});
    f.dir.Pack("other.pak", {{"elsewhere", "e"}});
    f.dir.Pack("Other.pak", {{"elsewhere", "E"}});
    // Not a pack, yet the start reports no error for it; it is refused when it is selected as the
    // level package below.
    f.dir.Bytes("foreign.pak", std::vector<std::uint8_t>(200, 'q'));
    f.Start();
    EXPECT_EQ(f.rec.ErrorCount(), 0);

    EXPECT_EQ(f.Text("DATA\\CONFIG\\CLIENT\\MAIN.CDR"), "init main");
    EXPECT_EQ(f.Text("only_init"), "i");
    EXPECT_EQ(f.Text("shared"), "s");
    EXPECT_EQ(f.Text("elsewhere"), "<missing>");

    // Package names are found like every other name: exactly first, then ignoring letter case.
    ASSERT_TRUE(PackFile_SetLevelPackage("OTHER.PAK"));
    // "OTHER.PAK" matches neither file exactly. Of the two that match when case is ignored,
    // Other.pak is taken, whose capital sorts before the small letter; the next request names
    // other.pak exactly and gets that one.
    EXPECT_EQ(f.Text("elsewhere"), "E");
    ASSERT_TRUE(PackFile_SetLevelPackage("other.pak"));
    EXPECT_EQ(f.Text("elsewhere"), "e");
    ASSERT_TRUE(PackFile_SetLevelPackage("level1.pak"));
    EXPECT_EQ(PackFile_GetLevelPack()->name, "Level1.pak");
    EXPECT_EQ(f.Text("data/config/client/main.cdr"), "level main");
    EXPECT_EQ(f.Text("only_level"), "l");
    EXPECT_EQ(f.Text("only_init"), "<missing>");
    EXPECT_EQ(f.Text("shared"), "s");

    // A package that cannot be used leaves none active, so the caller's fallback runs.
    for (const char* bad : {"foreign.pak", "", "missing.pak", "zerovude.der"}) {
        EXPECT_FALSE(PackFile_SetLevelPackage(bad)) << bad;
        EXPECT_EQ(PackFile_GetLevelPack(), nullptr);
        EXPECT_EQ(f.Text("data/config/client/main.cdr"), "common main");
        EXPECT_EQ(f.Text("only_level"), "<missing>");
    }
    EXPECT_EQ(f.rec.ErrorCount(), 0);
}

TEST(PackFileMgrTest, AMissLeavesResultAndFinalAsTheyWere) {
    ManagerFixture f;
    f.dir.Pack("init.pak", {{"a", "1"}});
    f.Start();
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    ASSERT_TRUE(PackFile_OpenStream(stream, "a"));
    // The address is kept, not the text, so that a miss which replaced the stream would show even
    // if the new one held the same bytes.
    v3d_CUtilStream* before = stream.Get();
    bool final = false;
    f.mgr->GetResource(stream, final, nullptr, "", "b", true, v3d_DrvResGenerosity::WantFinal);
    EXPECT_EQ(stream.Get(), before);
    EXPECT_FALSE(final);
    EXPECT_FALSE(PackFile_OpenStream(stream, "b"));
    EXPECT_EQ(stream.Get(), before);
    EXPECT_EQ(f.rec.ErrorCount(), 0);
    EXPECT_EQ(f.rec.infos.size(), 0u);
}

TEST(PackFileMgrTest, TheChildGetsThePackDirectoryAndEveryCallButOpens) {
    ManagerFixture f;
    f.dir.Pack("init.pak", {{"a", "1"}});
    f.Start();
    ASSERT_NE(f.mgr->GetChild(), nullptr);
    ASSERT_TRUE(FakeFileMgr::settings);
    auto text = [&](const char* key) {
        return std::string(FakeFileMgr::settings->FindField(key)->m_Strs.GetData()[0].View());
    };
    auto number = [&](const char* key) { return FakeFileMgr::settings->FindField(key)->m_Ints.GetData()[0]; };
    EXPECT_EQ(text("name_prefix"), "res:");
    EXPECT_EQ(text("ref_dir"), f.dir.Path());
    EXPECT_EQ(number("allow_any_filename"), 0);
    EXPECT_EQ(number("strict_filename"), 0);
    EXPECT_EQ(number("file_cache_size"), 4096);
    EXPECT_EQ(number("enable_log"), 0);

    // One hit and one miss, and neither appears in the expected list: the manager does not ask the
    // child even for a name that no pack holds.
    f.Text("a");
    f.Text("not_there");
    f.mgr->Step();
    f.mgr->RefreshAll();
    f.mgr->Refresh("", "x.txt");
    f.mgr->Done();
    EXPECT_EQ(FakeFileMgr::calls, (std::vector<std::string>{"Init", "Step", "RefreshAll", "Refresh x.txt", "Done"}));
}

TEST(PackFileMgrTest, WithoutAChildModuleTheFactoryReportsAndPacksStillServe) {
    ManagerFixture f(false);
    f.dir.Pack("init.pak", {{"a", "1"}});
    f.dir.Bytes("common.pak", std::vector<std::uint8_t>(30, 'c'));
    f.Start();
    EXPECT_EQ(f.mgr->GetChild(), nullptr);
    // The refused common.pak comes first, then what the factory reports about the absent child.
    // The bound is open upwards, since the number of the factory's reports is not the subject
    // here.
    ASSERT_GE(f.rec.ErrorCount(), 2);
    EXPECT_EQ(f.rec.errors[0].msg.m_Code, "app/pack/pack_file_mgr.pack_refused");
    EXPECT_EQ(f.rec.errors[0].msg.FormatText(), "Pack file \"common.pak\" is not used: not a pack file.");
    EXPECT_EQ(f.Text("a"), "1");
    f.mgr->Step();
    f.mgr->Done();
}

TEST(PackFileMgrTest, StreamsStopAtTheirSizeAndZeroWhatIsNotThere) {
    ManagerFixture f;
    // The second resource puts foreign bytes into the pack, which a read not stopped at the 20
    // bytes of "a" could bring in.
    f.dir.Pack("init.pak", {{"a", "0123456789abcdefghij"}, {"b", "NEXT RESOURCE"}});
    f.Start();
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    ASSERT_TRUE(PackFile_OpenStream(stream, "a"));
    EXPECT_EQ(stream->GetName(), "a");
    EXPECT_TRUE(stream->IsOpen());
    EXPECT_EQ(stream->GetSize(), 20);

    stream->SetPos(10);
    // The '#' filling tells bytes that were zeroed from bytes that were not touched. Ten bytes
    // remain from position 10, so a partial read of 100 returns 10 and zeroes the other 90 without
    // reporting an error.
    std::vector<char> got(100, '#');
    EXPECT_EQ(stream->ReadPartial(100, got.data()), 10);
    EXPECT_EQ(std::string(got.data(), 10), "abcdefghij");
    EXPECT_EQ(std::count(got.begin() + 10, got.end(), '\0'), 90);
    EXPECT_TRUE(stream->IsAtEnd());
    EXPECT_EQ(f.rec.ErrorCount(), 0);

    stream->SetPos(-5);
    EXPECT_EQ(stream->GetPos(), 0);
    stream->SetPos(21);
    EXPECT_EQ(stream->GetPos(), 20);

    // An exact read past the end copies what remains, zeroes the rest and is reported once.
    stream->SetPos(15);
    std::fill(got.begin(), got.end(), '#');
    // From position 15 of 20 there are 5 bytes to copy, so 7 of the 12 are zeroed; got[12] lies
    // just past the request and must keep its '#'.
    stream->Read(12, got.data());
    EXPECT_EQ(std::string(got.data(), 5), "fghij");
    EXPECT_EQ(std::string(got.data() + 5, 7), std::string(7, '\0'));
    EXPECT_EQ(got[12], '#');
    EXPECT_EQ(stream->GetPos(), 20);
    EXPECT_TRUE(stream->IsAtEnd());
    EXPECT_EQ(stream->GetRemain(), 0);
    ASSERT_EQ(f.rec.ErrorCount(), 1);
    EXPECT_EQ(f.rec.LastCode(), "app/pack/pack_file_stream.read_exceed_eof");
    EXPECT_EQ(f.rec.errors[0].msg.FormatText(), "a: Pack stream \"a\": Read exceeds eof.");
    EXPECT_EQ(stream->ReadPartial(4, got.data()), 0);

    // Writing does nothing.
    stream->Write(3, "xyz");
    EXPECT_EQ(stream->WritePartial(3, "xyz"), 0);
    stream->Close();
    EXPECT_TRUE(stream->IsOpen());
    EXPECT_EQ(f.Text("a"), "0123456789abcdefghij");
}

TEST(PackFileMgrTest, ReadsAcrossBlockBordersCostOneSystemReadPerBlock) {
    ManagerFixture f;
    const std::string big = Pattern(3 * kPackBlockSize + 1234, 1);
    f.dir.Pack("init.pak", {{"big", big}, {"small", "s"}});
    f.Start();
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    ASSERT_TRUE(PackFile_OpenStream(stream, "big"));
    const auto span = PackFile_GetLevelIndex().Find("big");
    ASSERT_TRUE(span);
    // Blocks the resource touches, from its first byte to its last.
    const std::uint64_t blocks = (span->offset + big.size() - 1) / kPackBlockSize - span->offset / kPackBlockSize + 1;

    // The first opening served to find the span. Resetting and scanning again drops the blocks it
    // may have left in memory, and the count is taken after the new opening, so that reading the
    // index does not add to it.
    PackFile_Reset();
    ASSERT_GT(f.dir.Scan(), 0);
    ASSERT_TRUE(PackFile_SetLevelPackage("init.pak"));
    ASSERT_TRUE(PackFile_OpenStream(stream, "big"));
    const std::uint64_t before = platform::PositionedReadCount();
    std::string got;
    // Pieces this small need far more calls than there are blocks, so a system read for each call
    // would show at once in the count.
    char piece[97];
    while (!stream->IsAtEnd()) got.append(piece, static_cast<std::size_t>(stream->ReadPartial(97, piece)));
    EXPECT_EQ(platform::PositionedReadCount() - before, blocks);
    EXPECT_TRUE(got == big);
}

// Small resources in no order each cost one system read of their own bytes, however finely they are
// read; read in the pack's order, they share blocks again.
TEST(PackFileMgrTest, SmallResourcesReadOnlyTheirOwnBytesUnlessReadInPackOrder) {
    ManagerFixture f;
    std::vector<std::pair<std::string, std::string>> files;
    std::uint64_t total = 0;
    for (int i = 0; i < 40; ++i) {
        files.emplace_back("r" + std::to_string(i), Pattern(100 + static_cast<std::size_t>(i) * 47, 10 + i));
        total += files.back().second.size();
    }
    // The index's block, which the manager reads first, holds none of them, and no block of them
    // meets the end of the file (where a read takes a second call to see the end).
    PackContents contents(files.begin(), files.end());
    contents.emplace("0_filler", Pattern(2 * kPackBlockSize, 9));
    contents.emplace("z_filler", Pattern(kPackBlockSize, 8));
    f.dir.Pack("init.pak", contents);
    f.Start();
    const auto readAll = [&](const std::vector<std::size_t>& order) {
        for (const std::size_t i : order) {
            v3d_CUtilPtr<v3d_CUtilStream> stream;
            ASSERT_TRUE(PackFile_OpenStream(stream, files[i].first.c_str()));
            std::string got;
            char piece[97];
            while (!stream->IsAtEnd()) got.append(piece, static_cast<std::size_t>(stream->ReadPartial(97, piece)));
            EXPECT_TRUE(got == files[i].second) << files[i].first;
        }
    };
    std::vector<std::size_t> shuffled;
    // Visits each resource once, in the order 5, 22, 39, 16 and so on, because 17 and 40 have no
    // common factor. With a file count divisible by 17 the indices would repeat, and the expected
    // totals below would no longer fit.
    for (std::size_t i = 0; i < files.size(); ++i) shuffled.push_back((i * 17 + 5) % files.size());
    std::uint64_t reads = platform::PositionedReadCount();
    std::uint64_t bytes = platform::PositionedReadBytes();
    readAll(shuffled);
    EXPECT_EQ(platform::PositionedReadCount() - reads, files.size());
    EXPECT_EQ(platform::PositionedReadBytes() - bytes, total);

    std::vector<std::size_t> packOrder(files.size());
    std::iota(packOrder.begin(), packOrder.end(), 0);
    const auto offsetOf = [](const std::string& name) { return PackFile_GetLevelIndex().Find(name)->offset; };
    std::sort(packOrder.begin(), packOrder.end(),
              [&](std::size_t a, std::size_t b) { return offsetOf(files[a].first) < offsetOf(files[b].first); });
    const std::uint64_t first = offsetOf(files[packOrder.front()].first);
    const std::uint64_t end = offsetOf(files[packOrder.back()].first) + files[packOrder.back()].second.size();
    const std::uint64_t blocks = (end - 1) / kPackBlockSize - first / kPackBlockSize + 1;
    // Starts again with nothing cached from the shuffled round; the offsets had to be looked up
    // before this, while the index was still loaded.
    PackFile_Reset();
    ASSERT_GT(f.dir.Scan(), 0);
    ASSERT_TRUE(PackFile_SetLevelPackage("init.pak"));
    reads = platform::PositionedReadCount();
    // The block where the first resource begins counts in both terms of the expected sum: the
    // resource is read alone at first, as nothing yet shows that reading follows the pack's order,
    // and its block is then read whole.
    readAll(packOrder);
    // The first resource alone, then whole blocks.
    EXPECT_EQ(platform::PositionedReadCount() - reads, 1 + blocks);
}

// At a cold start, with none of the pack in the system's cache, small resources in no order still get
// their exact bytes, each for at most two system reads; one that waits for the disk brings in its
// whole block, so that its neighbours no longer do.
TEST(PackFileMgrTest, SmallResourcesReadColdGetTheirBytesAndBringInTheirBlock) {
    ManagerFixture f;
    PackContents contents;
    for (int i = 0; i < 150; ++i) {
        // The sizes run from 100 to 2971 bytes: i = 99 gives 100 + 2871, and at i = 100 the
        // remainder is 0, so they begin again at 100.
        contents.emplace("r" + std::to_string(1000 + i), Pattern(100 + static_cast<std::size_t>(i) * 29 % 2900, i));
    }
    // Copied before the fillers are added, so that the loops below read the small resources alone.
    const PackContents files = contents;
    contents.emplace("0_filler", Pattern(2 * kPackBlockSize, 9));
    contents.emplace("z_filler", Pattern(kPackBlockSize, 8));
    f.dir.Pack("init.pak", contents);
    f.Start();
    CachedPages cache(f.dir.Path("init.pak"));
    if (!cache.Drop()) GTEST_SKIP() << "the file system keeps the pack's pages";

    std::vector<std::string> shuffled;
    for (const auto& [name, bytes] : files) shuffled.push_back(name);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    const std::uint64_t reads = platform::PositionedReadCount();
    for (const std::string& name : shuffled) EXPECT_TRUE(f.Text(name.c_str()) == files.at(name)) << name;
    // An upper bound and not an exact count, because it depends on the system which pages are
    // already in its cache when a resource is read.
    EXPECT_LE(platform::PositionedReadCount() - reads, 2 * files.size());

    // The system may drop read-ahead while its disk is busy, so a few cold starts get their chance,
    // each with a resource whose bytes the pack's own cache does not hold.
    bool broughtIn = !cache.ReadsCacheOnly();
    // Where the cache cannot be read on its own, broughtIn starts true: the loop is passed over
    // and the last expectation holds without a check of the block.
    for (std::size_t attempt = 0; attempt < 3 && !broughtIn; ++attempt) {
        ASSERT_TRUE(cache.Drop());
        const std::string& name = shuffled[attempt];
        EXPECT_TRUE(f.Text(name.c_str()) == files.at(name)) << name;
        const auto span = PackFile_GetLevelIndex().Find(name);
        const std::size_t first = span->offset - span->offset % kPackBlockSize;
        const std::size_t end = span->offset + span->size;
        // Rounds the end up to the next block border; the outer remainder keeps an end that is
        // already on one. With blocks of 100, say, an end of 250 gives 250 + 50 = 300, and 300
        // gives 300 + 0.
        broughtIn = cache.HoldsSoon(first, end + (kPackBlockSize - end % kPackBlockSize) % kPackBlockSize);
    }
    EXPECT_TRUE(broughtIn);
}

TEST(PackFileMgrTest, TwoThreadsReadingAcrossBlockBordersGetExactBytes) {
    ManagerFixture f;
    const std::string first = Pattern(5 * kPackBlockSize / 2, 2);
    const std::string second = Pattern(7 * kPackBlockSize / 2 + 5, 3);
    f.dir.Pack("init.pak", {{"first", first}, {"second", second}});
    f.Start();
    std::atomic<int> wrong{0};
    auto reader = [&](const char* name, const std::string& expected, int piece) {
        for (int round = 0; round < 4; ++round) {
            v3d_CUtilPtr<v3d_CUtilStream> stream;
            if (!PackFile_OpenStream(stream, name)) {
                ++wrong;
                return;
            }
            std::string got(expected.size(), '\0');
            for (std::size_t at = 0; at < got.size(); at += static_cast<std::size_t>(piece)) {
                // The last piece is cut to what remains, because an exact read past the end would
                // be reported and the error count must stay 0.
                const int count = static_cast<int>(std::min<std::size_t>(piece, got.size() - at));
                stream->Read(count, got.data() + at);
            }
            if (got != expected) ++wrong;
        }
    };
    // The two piece sizes differ, so the threads cross block borders at different places.
    // std::cref keeps std::thread from copying the strings, which outlive both joins.
    std::thread a(reader, "first", std::cref(first), 4093);
    std::thread b(reader, "second", std::cref(second), 6007);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(f.rec.ErrorCount(), 0);
}

TEST(PackFileMgrTest, BytesTheFileNoLongerHoldsAreReportedNotServedStale) {
    ManagerFixture f;
    const std::string big = Pattern(2 * kPackBlockSize, 4);
    f.dir.Pack("init.pak", {{"big", big}, {"tail", "T"}});
    f.Start();
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    ASSERT_TRUE(PackFile_OpenStream(stream, "big"));
    std::string head(1000, '\0');
    stream->Read(1000, head.data());
    EXPECT_EQ(head, big.substr(0, 1000));
    std::filesystem::resize_file(f.dir.Path("init.pak"), kPackBlockSize + 10);

    // Wherever "big" starts in the pack, this position lies at least 90 bytes past the new end of
    // the file, so none of the 1000 bytes can come from it.
    stream->SetPos(static_cast<std::int64_t>(kPackBlockSize + 100));
    std::string rest(1000, '#');
    stream->Read(1000, rest.data());
    EXPECT_EQ(rest, std::string(1000, '\0'));
    EXPECT_EQ(f.rec.LastCode(), "app/pack/pack_file_stream.read_failed");
    // The index was loaded before the cut, so "tail" still opens with its size of 1, but its byte
    // is gone and reads as zero.
    EXPECT_EQ(f.Text("tail"), std::string(1, '\0'));
}

TEST(PackFileMgrTest, DamagedLevelPackagesAreRefusedOrServeOnlyWhatTheyHold) {
    ManagerFixture f;
    PackContents files;
    for (int i = 0; i < 40; ++i)
        files["data/d" + std::to_string(i % 5) + "/f" + std::to_string(i)] = Pattern(i * 37, 5);
    const std::vector<std::uint8_t> image = PackOf(files);
    // Stays whole throughout, so that the scan succeeds for each mutation and only level.pak is in
    // question.
    f.dir.Pack("init.pak", {{"x", "1"}});
    f.dir.Bytes("level.pak", image);
    f.Start();
    int used = 0;
    const MutationReport report = RunMutations(image, 23, 400, [&](std::span<const std::uint8_t> bytes) {
        f.dir.Bytes("level.pak", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        PackFile_Reset();
        ASSERT_GT(f.dir.Scan(), 0);
        if (!PackFile_SetLevelPackage("level.pak")) return;
        ++used;
        for (const auto& entry : files) {
            v3d_CUtilPtr<v3d_CUtilStream> stream;
            if (!PackFile_OpenStream(stream, v3d_CUtilStr(entry.first))) continue;
            // One byte more than the stream claims to hold, so that the read also runs over the
            // end. The text is not compared, since a mutation may have changed the resource's own
            // bytes and left the pack usable.
            std::vector<char> text(static_cast<std::size_t>(stream->GetSize()) + 1);
            stream->Read(static_cast<int>(text.size()), text.data());
        }
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    // If no mutated pack were accepted, the reading loop would never have run and the test would
    // prove nothing about it.
    EXPECT_GT(used, 0);
}

namespace {

std::atomic<int> loadingDraws{0};

void CountDraw() {
    ++loadingDraws;
}

}  // namespace

TEST(PackFileMgrTest, OnlyTheMainThreadDrawsTheLoadingScreenWhileItReads) {
    ManagerFixture f;
    f.dir.Pack("init.pak", {{"a", Pattern(3 * kPackBlockSize, 6)}});
    f.Start();
    PackFile_SetLoadingHook(&CountDraw);
    loadingDraws = 0;
    f.Text("a");
    // Three blocks' worth of bytes touch at least three blocks, and a fourth when the resource
    // does not start on a border, hence the lower bound.
    EXPECT_GE(loadingDraws.load(), 4);  // the open and each of the blocks
    loadingDraws = 0;
    std::thread other([&] {
        v3d_CUtilPtr<v3d_CUtilStream> stream;
        PackFile_OpenStream(stream, "a");
        std::string text(static_cast<std::size_t>(stream->GetSize()), '\0');
        stream->Read(static_cast<int>(text.size()), text.data());
    });
    other.join();
    EXPECT_EQ(loadingDraws.load(), 0);
    PackFile_SetLoadingHook(nullptr);
}
