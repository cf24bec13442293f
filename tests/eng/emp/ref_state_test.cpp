/*
 * Checks the reference-state image from both ends: how a store is written into it and how
 * ExecBlock decides whether a received file matches an expected checksum. The fixture fills a
 * store with seeded random commands, writes the image once and keeps it under a name in a fake
 * resource manager. Check swaps in a file, runs the checker on it and returns the message thrown,
 * so a test can damage a copy and look at the code. A recorder behind the checker shows what is
 * passed on.
 */
#include "eng/emp/ref_state.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "eng/emp/block_checksum.h"
#include "eng/emp/cmd_stream.h"
#include "eng/emp/random_commands.h"
#include "eng/emp/store.h"
#include "eng/emp/store_dump.h"
#include "eng/interf/emp_recorder.h"
#include "support/byte_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Resources by name, handed out as fresh streams over their bytes.
class ByteResMgr final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*, const v3d_CUtilStr& info,
                     const v3d_CUtilStr& name, bool missingIsError, v3d_DrvResGenerosity) override {
        // Both results are set before the lookup, so a name missing from files leaves a null
        // stream that is already final.
        stream = nullptr;
        final = true;
        // A request for client and level.ref is kept as client|level.ref, with |! added when a
        // missing file counts as an error.
        requests.push_back(std::string(info.View()) + "|" + std::string(name.View()) + (missingIsError ? "|!" : ""));
        const auto found = files.find(std::string(name.View()));
        if (found != files.end()) stream = new ByteStream(found->second);
    }

    std::map<std::string, Bytes> files;
    std::vector<std::string> requests;
};

// A null store is allowed and gives the 19 header bytes alone.
Bytes RefStateOf(v3d_CEngEmpStore* store) {
    v3d_CUtilPtr<ByteStream> stream(new ByteStream);
    EngEmp_WriteRefState(*stream, store);
    EXPECT_EQ(stream->GetPos(), stream->GetSize()) << "left at the end";
    return stream->Bytes();
}

int StoredChecksum(const Bytes& bytes) {
    v3d_CUtilPtr<ByteStream> stream(new ByteStream(bytes));
    return static_cast<int>(EngEmp_ReadRefStateChecksum(*stream));
}

class RefStateTest : public ::testing::Test {
protected:
    // The checker gets pointers to resMgr and rec, so both are declared, and therefore built,
    // before it.
    RefStateTest() : checker(resMgr.Get(), &rec) {
        RandomCommands commands(5);
        commands.CreateAll(store);
        commands.Send(store, 300);
        image = RefStateOf(&store);
        resMgr->files["level.ref"] = image;
    }

    // The message the check throws, with an empty code when it passes.
    v3d_CUtilMsg Check(const Bytes& file, int expected) {
        resMgr->files["level.ref"] = file;
        try {
            checker.ExecBlock("client", "level.ref", expected);
        } catch (const v3d_CUtilMsg& msg) {
            return msg;
        }
        return {};
    }

    v3d_CEngEmpStore store;
    Bytes image;
    v3d_CUtilPtr<ByteResMgr> resMgr{new ByteResMgr};
    EmpRecorder rec;
    v3d_CEngEmpExecBlock checker;
};

TEST(BlockChecksumTest, FoldsSignedBytesWithTheFixedConstants) {
    // As signed bytes 0xff and 0x80 are -1 and -128, so they tell a fold that extends the sign
    // from one that does not.
    const std::uint8_t bytes[] = {0x01, 0xff, 0x80};
    EXPECT_EQ(EngEmp_Checksum({}), 0x811C9DC5u);
    EXPECT_EQ(EngEmp_Checksum(bytes), 0x96749EE2u);  // computed by hand from the formula
    // The checksum of one piece is the starting value for the next, so splitting the block into 1
    // and 2 bytes must not change the result.
    EXPECT_EQ(EngEmp_ChecksumFold(EngEmp_Checksum(std::span(bytes, 1)), std::span(bytes + 1, 2)),
              EngEmp_Checksum(bytes));
}

TEST(BlockChecksumTest, StreamInPiecesEqualsTheWholeBlock) {
    Bytes bytes(3000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    v3d_CUtilPtr<ByteStream> stream(new ByteStream(bytes));
    // Starting at 10 shows that the sum begins at the current position; it must end at 2510 with
    // 490 bytes left unread.
    stream->SetPos(10);
    EXPECT_EQ(EngEmp_StreamChecksum(*stream, 2500), EngEmp_Checksum(std::span(bytes).subspan(10, 2500)));
    EXPECT_EQ(stream->GetPos(), 2510);
}

TEST_F(RefStateTest, LayoutIsChecksumVersionAndReplay) {
    ASSERT_GT(image.size(), 20u);
    // Bytes 0 to 3 hold the checksum of everything after them. The version is 14 characters and a
    // zero byte, bytes 4 to 18, and the commands start at 19.
    EXPECT_EQ(static_cast<std::uint32_t>(StoredChecksum(image)), EngEmp_Checksum(std::span(image).subspan(4)));
    const std::string version(image.begin() + 4, image.begin() + 19);
    EXPECT_EQ(version, std::string("cvsds5o_h82m9b", 15));
    EXPECT_EQ(image[19], 1) << "the replay begins with Reset";

    const Bytes empty = RefStateOf(nullptr);
    EXPECT_EQ(empty.size(), 19u);
}

TEST_F(RefStateTest, CommandsReadBackGiveTheReplayedStore) {
    v3d_CUtilPtr<ByteStream> stream(new ByteStream(image));
    // Skips the header, 4 checksum and 15 version bytes, to the first command.
    stream->SetPos(19);
    v3d_CEngEmpStore copy;
    while (!stream->IsAtEnd()) EngEmp_ReadCommand(kRandomContext, copy, *stream);
    EXPECT_EQ(DumpStore(copy, DumpAs::Streamed), DumpStore(store, DumpAs::Streamed));
}

TEST_F(RefStateTest, TheKeptChecksumPassesAndIsConsumed) {
    EXPECT_TRUE(Check(image, StoredChecksum(image)).m_Code.IsEmpty());
    EXPECT_EQ(resMgr->requests, std::vector<std::string>{"client|level.ref"});
    checker.StopSound(4);
    EXPECT_EQ(rec.lines, std::vector<std::string>{"StopSound 4"}) << "ExecBlock reaches no later stage";
}

TEST_F(RefStateTest, EveryFlippedByteFailsTheCheck) {
    const int expected = StoredChecksum(image);
    // A flip in bytes 0 to 3 leaves the content matching the expected value and must still fail,
    // so the stored checksum counts too. A flip in the version bytes must report the checksum and
    // not the version, which fixes the order of the two checks.
    for (std::size_t at = 0; at < image.size(); ++at) {
        for (std::uint8_t flip : {0x01, 0x80, 0xff}) {
            Bytes damaged = image;
            damaged[at] ^= flip;
            const v3d_CUtilMsg msg = Check(damaged, expected);
            ASSERT_EQ(msg.m_Code, v3d_CUtilStr(v3d_CEngEmpExecBlock::kChecksumMismatch.code)) << at;
        }
    }
    EXPECT_EQ(Check(image, expected + 1).FormatText(),
              v3d_CUtilStr("client: Checksum error in reference state resource \"level.ref\"."));
    // Two bytes are too few to hold a checksum, and this is reported as a mismatch like any other
    // damage.
    EXPECT_EQ(Check(Bytes{1, 2}, expected).m_Code, v3d_CUtilStr(v3d_CEngEmpExecBlock::kChecksumMismatch.code));
    EXPECT_TRUE(rec.lines.empty());
}

TEST_F(RefStateTest, AnotherVersionFailsWithBothVersions) {
    Bytes other = image;
    other[4] = 'X';
    const std::uint32_t sum = EngEmp_Checksum(std::span(other).subspan(4));
    // The checksum is stored with its highest byte first: 0x11223344 becomes 11 22 33 44. Without
    // the new sum the check would stop at the checksum and not get as far as the version.
    for (int i = 0; i < 4; ++i) other[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (24 - 8 * i));
    const v3d_CUtilMsg msg = Check(other, static_cast<int>(sum));
    EXPECT_EQ(msg.m_Code, v3d_CUtilStr(v3d_CEngEmpExecBlock::kIdentMismatch.code));
    EXPECT_EQ(msg.GetArg(2), v3d_CUtilStr("Xvsds5o_h82m9b"));
    EXPECT_EQ(msg.GetArg(3), v3d_CUtilStr("cvsds5o_h82m9b"));
}

TEST_F(RefStateTest, MissingResourceNamesContextAndName) {
    try {
        checker.ExecBlock("client", "none.ref", 0);
        FAIL() << "no message";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, v3d_CUtilStr("eng/imp/emp/eng_emp_execblock.ref_res_not_found"));
        EXPECT_EQ(msg.FormatText(), v3d_CUtilStr("client: Reference state resource \"none.ref\" not found."));
    }
    EXPECT_EQ(resMgr->requests, std::vector<std::string>{"client|none.ref"}) << "a missing resource is allowed";
}

TEST_F(RefStateTest, EmptyNameOrNoResourceManagerChecksNothing) {
    checker.ExecBlock("client", "", 5);
    // With no resource manager even a named resource is not looked up, and nothing is thrown.
    v3d_CEngEmpExecBlock blind(nullptr, &rec);
    blind.ExecBlock("client", "level.ref", 5);
    EXPECT_TRUE(resMgr->requests.empty());
    EXPECT_TRUE(rec.lines.empty());
}

}  // namespace
