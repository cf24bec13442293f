#include "util/stream/file_stream.h"

#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "util/stream/msg_recorder.h"

namespace {

std::string ReadAll(v3d_CUtilStream& s, int size) {
    std::string out(static_cast<std::size_t>(size), '?');
    s.Read(size, out.data());
    return out;
}

}  // namespace

TEST(FileStreamTest, OpenResultsAndTheirReports) {
    TempDir dir;
    dir.WriteFile("there.txt", "x");
    const struct {
        std::string path;
        int flags;
        int result;
        const char* code;  // null: nothing reported
    } cases[] = {
        {dir.Path("missing.txt"), v3d_UtilFileFlag::Append, v3d_UtilFileResult::Missing, nullptr},
        {dir.Path("missing.txt"), 28, v3d_UtilFileResult::Missing, "2"},
        {dir.Path("no/such/dir.txt"), 28, v3d_UtilFileResult::Missing, "2"},
        {dir.Path("there.txt/below"), 28, v3d_UtilFileResult::Missing, "3"},
        {dir.Path("there.txt/below"), v3d_UtilFileFlag::Append, v3d_UtilFileResult::Missing, nullptr},
        {dir.Path("there.txt"), 28, v3d_UtilFileResult::Opened, nullptr},
        {dir.Root() + "/", 28, v3d_UtilFileResult::Missing, "2"},
        {dir.Root() + "\\", v3d_UtilFileFlag::Output, v3d_UtilFileResult::Missing, "2"},
        {"", v3d_UtilFileFlag::Output, v3d_UtilFileResult::Missing, "2"},
        {dir.Root(), v3d_UtilFileFlag::Read, v3d_UtilFileResult::Failed, "21"},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        v3d_CUtilFile file;
        EXPECT_EQ(file.Open(rec.Handler(), "cfg|3,1", "", v3d_CUtilStr(c.path), c.flags), c.result) << c.path;
        EXPECT_EQ(file.IsOpen(), c.result == v3d_UtilFileResult::Opened) << c.path;
        ASSERT_EQ(rec.ErrorCount(), c.code != nullptr ? 1 : 0) << c.path;
        if (c.code == nullptr) continue;
        const v3d_CUtilMsg& msg = rec.errors[0].msg;
        EXPECT_EQ(msg.m_Code, "util/stream/util_file.os");
        ASSERT_EQ(msg.GetArgCount(), 4);
        EXPECT_EQ(msg.GetArg(0), "cfg|3,1");
        EXPECT_EQ(msg.GetArg(1), c.path);
        EXPECT_EQ(msg.GetArg(2), c.code) << c.path;
        EXPECT_FALSE(msg.GetArg(3).IsEmpty());
    }
}

TEST(FileStreamTest, InfoAndNameFallBackInTurn) {
    const struct {
        const char* info;
        const char* name;
        const char* shownName;
        const char* arg0;
    } cases[] = {
        {"", "", "/no/such/x", "/no/such/x"},
        {"", "given", "given", "given"},
        {"where", "", "/no/such/x", "where"},
        {"where", "given", "given", "where"},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        v3d_CUtilFile file;
        file.Open(rec.Handler(), c.info, c.name, "/no/such/x", v3d_UtilFileFlag::Read);
        EXPECT_EQ(file.GetName(), c.shownName);
        ASSERT_EQ(rec.ErrorCount(), 1);
        EXPECT_EQ(rec.errors[0].msg.GetArg(0), c.arg0);
        EXPECT_EQ(rec.errors[0].msg.GetArg(1), "/no/such/x");
    }
}

TEST(FileStreamTest, WritesReadsSeeksAndTruncatesTheFileOnDisk) {
    TempDir dir;
    MsgRecorder rec;
    v3d_CUtilFile file;
    ASSERT_EQ(file.Open(rec.Handler(), "", "", v3d_CUtilStr(dir.Path("a.bin")), v3d_UtilFileFlag::Output), 0);
    file.Write(10, "0123456789");
    EXPECT_EQ(file.WritePartial(3, "abc"), 3);
    EXPECT_EQ(file.GetPos(), 13);
    EXPECT_EQ(file.GetSize(), 13);
    EXPECT_TRUE(file.IsAtEnd());
    file.SetPos(4);
    EXPECT_EQ(file.GetRemain(), 9);
    EXPECT_EQ(ReadAll(file, 3), "456");
    file.Truncate();
    EXPECT_EQ(file.GetSize(), 7);
    EXPECT_TRUE(file.IsAtEnd());
    char tail[8] = {};
    EXPECT_EQ(file.ReadPartial(8, tail), 0);
    file.SetPos(5);
    EXPECT_EQ(file.ReadPartial(8, tail), 2);
    EXPECT_EQ(std::string(tail, 2), "56");
    file.Flush();
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(dir.ReadFile("a.bin"), "0123456");
}

TEST(FileStreamTest, ReadingPastTheEndZeroFillsReportsAndLeavesTheFileClosed) {
    TempDir dir;
    dir.WriteFile("four.bin", "wxyz");
    MsgRecorder rec;
    v3d_CUtilFile file;
    ASSERT_EQ(file.Open(rec.Handler(), "", "", v3d_CUtilStr(dir.Path("four.bin")), v3d_UtilFileFlag::Read), 0);
    EXPECT_EQ(ReadAll(file, 10), std::string("wxyz\0\0\0\0\0\0", 10));
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.LastCode(), "util/stream/util_file.read_eof");
    EXPECT_EQ(rec.errors[0].msg.GetArgCount(), 2);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.IsAtEnd());

    // Closed, every operation falls back quietly.
    EXPECT_EQ(ReadAll(file, 3), std::string(3, '\0'));
    file.Write(3, "abc");
    file.SetPos(1);
    file.Truncate();
    file.Flush();
    file.Close();
    char byte = 0;
    EXPECT_EQ(file.ReadPartial(1, &byte), 0);
    EXPECT_EQ(file.WritePartial(1, &byte), 0);
    EXPECT_EQ(file.GetPos(), 0);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(file.GetRemain(), 0);
    EXPECT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(dir.ReadFile("four.bin"), "wxyz");
}

TEST(FileStreamTest, WithoutHandlerAFailureIsThrownAndTheFileIsClosed) {
    TempDir dir;
    dir.WriteFile("two.bin", "ab");
    v3d_CUtilFile file;
    ASSERT_EQ(file.Open(nullptr, "", "", v3d_CUtilStr(dir.Path("two.bin")), v3d_UtilFileFlag::Read), 0);
    char buf[3];
    try {
        file.Read(3, buf);
        FAIL() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "util/stream/util_file.read_eof");
    }
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(std::string(buf, 3), std::string("ab\0", 3));
    EXPECT_THROW(file.Open(nullptr, "", "", v3d_CUtilStr(dir.Path("none")), v3d_UtilFileFlag::Read), v3d_CUtilMsg);
}

TEST(FileStreamTest, AnOsFailureOfAnOpenFileIsReportedAndClosesIt) {
    TempDir dir;
    MsgRecorder rec;
    v3d_CUtilFile file;
    ASSERT_EQ(file.Open(rec.Handler(), "", "", v3d_CUtilStr(dir.Path("r.bin")), v3d_UtilFileFlag::Output), 0);
    file.SetPos(-1);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.LastCode(), "util/stream/util_file.os");
    EXPECT_FALSE(file.IsOpen());
    file.Write(1, "z");
    EXPECT_EQ(rec.ErrorCount(), 1);
}

TEST(FileStreamTest, OpeningAgainClosesTheFormerFile) {
    TempDir dir;
    dir.WriteFile("one.txt", "1");
    dir.WriteFile("two.txt", "2");
    v3d_CUtilFile file;
    ASSERT_EQ(file.Open(nullptr, "", "", v3d_CUtilStr(dir.Path("one.txt")), v3d_UtilFileFlag::Read), 0);
    ASSERT_EQ(file.Open(nullptr, "", "", v3d_CUtilStr(dir.Path("two.txt")), v3d_UtilFileFlag::Read), 0);
    EXPECT_EQ(file.GetName(), dir.Path("two.txt"));
    EXPECT_EQ(ReadAll(file, 1), "2");
}

// The disk tells letter case apart; the engine's paths do not, unless the case check asks for it.
TEST(FileStreamTest, WrongCaseOpensCaseBlindAndTheCheckNamesTheDifferingComponent) {
    TempDir dir;
    dir.WriteFile("data/a.txt", "content");
    dir.WriteFile("data/.hidden/b.txt", "hidden");
    const std::string root = dir.Root();
    const char* const fileDiffers = "File name on disk has a different upper/lower case.";
    const char* const dirDiffers = "Directory name on disk has a different upper/lower case.";
    const struct {
        std::string path;
        int size;
        const char* checkedError;  // null: opens with the check too
    } cases[] = {
        // The check walks from the file backwards, so a differing file name is found first.
        {root + "\\Data\\A.txt", 7, fileDiffers},        {root + "/data\\A.txt", 7, fileDiffers},
        {root + "/Data/a.txt", 7, dirDiffers},           {root + "/data/.Hidden/b.txt", 6, dirDiffers},
        {root + "/data/.hidden/B.txt", 6, fileDiffers},  {root + "/Data/./a.txt", 7, dirDiffers},
        {root + "/data/./A.txt", 7, fileDiffers},        {root + "/data/.hidden/../A.txt", 7, fileDiffers},
        {root + "/./data/.hidden/../a.txt", 7, nullptr},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        v3d_CUtilFile file;
        EXPECT_EQ(file.Open(rec.Handler(), "", "", v3d_CUtilStr(c.path), v3d_UtilFileFlag::Read), 0) << c.path;
        EXPECT_EQ(file.GetSize(), c.size) << c.path;

        const int flags = v3d_UtilFileFlag::Read | v3d_UtilFileFlag::CheckCase;
        const int expected = c.checkedError == nullptr ? v3d_UtilFileResult::Opened : v3d_UtilFileResult::Failed;
        EXPECT_EQ(file.Open(rec.Handler(), "", "", v3d_CUtilStr(c.path), flags), expected) << c.path;
        if (c.checkedError == nullptr) {
            EXPECT_EQ(rec.ErrorCount(), 0) << c.path;
            continue;
        }
        ASSERT_EQ(rec.ErrorCount(), 1) << c.path;
        const v3d_CUtilMsg& msg = rec.errors[0].msg;
        EXPECT_EQ(msg.GetArg(3), c.checkedError) << c.path;
        EXPECT_EQ(msg.GetArg(2), c.checkedError == fileDiffers ? "536870913" : "536870914") << c.path;
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST(FileStreamTest, CreatingIgnoresTheCaseCheckAndReplacesTheCaseBlindMatch) {
    TempDir dir;
    dir.WriteFile("Out.txt", "old content");
    v3d_CUtilFile file;
    const int flags = v3d_UtilFileFlag::Output | v3d_UtilFileFlag::CheckCase;
    ASSERT_EQ(file.Open(nullptr, "", "", v3d_CUtilStr(dir.Path("out.TXT")), flags), 0);
    file.Write(3, "new");
    file.Close();
    EXPECT_EQ(dir.List(), (std::set<std::string>{"Out.txt"}));
    EXPECT_EQ(dir.ReadFile("Out.txt"), "new");
}
