/*
 * Checks that a file saved through a volatile stream appears at its path only after an error-free
 * Close. Writes go to a temporary file beside it, and Close puts that file in place of the earlier
 * one. Destruction, an exception or a write error before then leaves the earlier content and
 * removes the temporary file. The main cases run on the plain and the cached stream alike, and
 * directory listings show that nothing is left behind.
 */
#include "util/stream/volatile_file.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/temp_dir.h"
#include "support/file_size_limit.h"
#include "util/stream/cached_file.h"
#include "util/stream/msg_recorder.h"

namespace {

const std::string kOld = "the earlier, good content";

/// Opens a volatile stream at a path, plain or behind a cache.
using VolatileOpener = std::function<v3d_CUtilPtr<v3d_CUtilStream>(v3d_CUtilMsgHandler*, const std::string&, int)>;

v3d_CUtilPtr<v3d_CUtilStream> OpenPlain(v3d_CUtilMsgHandler* handler, const std::string& path, int flags) {
    v3d_CUtilPtr<v3d_CUtilVolatileFile> file = new v3d_CUtilVolatileFile;
    file->Open(handler, "save", "", v3d_CUtilStr(path), flags);
    return file;
}

v3d_CUtilPtr<v3d_CUtilStream> OpenCached(v3d_CUtilMsgHandler* handler, const std::string& path, int flags) {
    return new v3d_CUtilCachedVolatileFile(handler, "save", "", v3d_CUtilStr(path), flags, 64);
}

// Tests loop over this table and print kind on failure, to tell which variant broke.
const struct {
    const char* kind;
    VolatileOpener open;
} kOpeners[] = {{"plain", OpenPlain}, {"cached", OpenCached}};

void WriteText(v3d_CUtilStream& s, const std::string& text) {
    // Writes the characters only, without a terminating zero, so file contents compare equal to
    // the string.
    s.Write(static_cast<int>(text.size()), text.data());
}

}  // namespace

TEST(VolatileFileTest, AnErrorFreeCloseReplacesTheFileAndLeavesNothingElse) {
    for (const auto& opener : kOpeners) {
        TempDir dir;
        dir.WriteFile("save.dat", kOld);
        MsgRecorder rec;
        auto s = opener.open(rec.Handler(), dir.Path("save.dat"), v3d_UtilFileFlag::Output);
        ASSERT_TRUE(s->IsOpen()) << opener.kind;
        // The stream goes by the path it will replace, not by that of its temporary file.
        EXPECT_EQ(s->GetName(), dir.Path("save.dat"));
        EXPECT_EQ(s->GetSize(), 0) << opener.kind;
        WriteText(*s, std::string(300, 'n'));
        // The path must still hold the old content here, although 300 bytes have been written to
        // the stream.
        EXPECT_EQ(dir.ReadFile("save.dat"), kOld) << "replaced before Close: " << opener.kind;
        s->Close();
        EXPECT_FALSE(s->IsOpen());
        EXPECT_EQ(dir.ReadFile("save.dat"), std::string(300, 'n')) << opener.kind;
        EXPECT_EQ(dir.List(), (std::set<std::string>{"save.dat"})) << opener.kind;
        EXPECT_EQ(rec.ErrorCount(), 0);
    }
}

TEST(VolatileFileTest, CheckingTheCaseReplacesOnlyTheFileOfThatExactName) {
    for (const auto& opener : kOpeners) {
        TempDir dir;
        dir.WriteFile("slot01.sav", kOld);
        // The names differ only in the case of one letter. With CheckCase they count as two files,
        // so the directory ends up with both; this needs a file system that tells case apart.
        auto s = opener.open(nullptr, dir.Path("Slot01.sav"), v3d_UtilFileFlag::Output | v3d_UtilFileFlag::CheckCase);
        WriteText(*s, "new");
        s->Close();
        EXPECT_EQ(dir.List(), (std::set<std::string>{"Slot01.sav", "slot01.sav"})) << opener.kind;
        EXPECT_EQ(dir.ReadFile("slot01.sav"), kOld) << opener.kind;
        EXPECT_EQ(dir.ReadFile("Slot01.sav"), "new") << opener.kind;
    }
}

TEST(VolatileFileTest, DestroyedWhileOpenItLeavesTheEarlierFileOrNothing) {
    for (const auto& opener : kOpeners) {
        for (const bool existed : {true, false}) {
            TempDir dir;
            if (existed) dir.WriteFile("save.dat", kOld);
            {
                auto s = opener.open(nullptr, dir.Path("save.dat"), v3d_UtilFileFlag::Output);
                WriteText(*s, std::string(1000, 'n'));
                // Flushing must not count as finishing: the stream is destroyed right after it,
                // and the path must not change.
                s->Flush();
            }
            // With no earlier file the directory has to end up empty, so neither the target nor a
            // temporary file may remain.
            const std::set<std::string> expected =
                existed ? std::set<std::string>{"save.dat"} : std::set<std::string>{};
            EXPECT_EQ(dir.List(), expected) << opener.kind;
            if (existed) {
                EXPECT_EQ(dir.ReadFile("save.dat"), kOld) << opener.kind;
            }
        }
    }
}

TEST(VolatileFileTest, AnExceptionDuringTheWriteLeavesTheEarlierFileIntact) {
    for (const auto& opener : kOpeners) {
        TempDir dir;
        dir.WriteFile("save.dat", kOld);
        try {
            auto s = opener.open(nullptr, dir.Path("save.dat"), v3d_UtilFileFlag::Output);
            WriteText(*s, std::string(5000, 'n'));
            // Unwinding destroys s before the handler runs, so this takes the same path as
            // destruction without Close.
            throw std::runtime_error("the saving code fails half-way");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(dir.List(), (std::set<std::string>{"save.dat"})) << opener.kind;
        EXPECT_EQ(dir.ReadFile("save.dat"), kOld) << opener.kind;
    }
}

TEST(VolatileFileTest, AWriteErrorIsReportedAndLeavesTheEarlierFileIntact) {
    for (const auto& opener : kOpeners) {
        TempDir dir;
        dir.WriteFile("save.dat", kOld);
        MsgRecorder rec;
        auto s = opener.open(rec.Handler(), dir.Path("save.dat"), v3d_UtilFileFlag::Output);
        {
            // The limit holds only within this scope, so the checks and the later Close run
            // without it.
            const FileSizeLimit limit(1000);
            // At most 40 * 100 = 4000 bytes are written, well past the limit of 1000, and the loop
            // stops at the first report. An error that a cache holds back comes out at the Flush
            // below at the latest.
            for (int i = 0; i < 40 && rec.ErrorCount() == 0; ++i) WriteText(*s, std::string(100, 'n'));
            s->Flush();
        }
        ASSERT_EQ(rec.ErrorCount(), 1) << opener.kind;
        EXPECT_EQ(rec.LastCode(), "util/stream/util_file.os");
        // EFBIG is the system's error for a write past the process's file size limit, provided
        // SIGXFSZ does not end the process first.
        EXPECT_EQ(rec.errors[0].msg.GetArg(2), std::to_string(EFBIG));
        // The error itself closes the stream and removes the temporary file, before Close is
        // called.
        EXPECT_FALSE(s->IsOpen()) << opener.kind;
        EXPECT_EQ(dir.List(), (std::set<std::string>{"save.dat"})) << opener.kind;
        // What was written before the error must not reach the path, not even by a later Close.
        s->Close();
        EXPECT_EQ(dir.ReadFile("save.dat"), kOld) << opener.kind;
        EXPECT_EQ(dir.List(), (std::set<std::string>{"save.dat"})) << opener.kind;
        EXPECT_EQ(rec.ErrorCount(), 1);
    }
}

TEST(VolatileFileTest, AFailingReplacementAtCloseIsReportedAndRemovesTheTemporaryFile) {
    TempDir dir;
    MsgRecorder rec;
    v3d_CUtilVolatileFile file;
    ASSERT_EQ(file.Open(rec.Handler(), "", "", v3d_CUtilStr(dir.Path("save.dat")), v3d_UtilFileFlag::Output), 0);
    WriteText(file, "new");
    // Puts a non-empty directory at the target path after Open has succeeded, so only the
    // replacement in Close can fail: a file cannot be renamed over a directory.
    dir.MakeDir("save.dat/in_the_way");
    file.Close();
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.LastCode(), "util/stream/util_file.os");
    EXPECT_EQ(dir.List(), (std::set<std::string>{"save.dat"}));
    EXPECT_EQ(dir.List("save.dat"), (std::set<std::string>{"in_the_way"}));
}

TEST(VolatileFileTest, AnExistingFileOpenedWithoutCreateChangesOnlyAtClose) {
    // The false case lets the destructor end the stream, which must drop the edit.
    for (const bool close : {false, true}) {
        TempDir dir;
        dir.WriteFile("prefs.txt", "abcdef");
        {
            MsgRecorder rec;
            v3d_CUtilVolatileFile file;
            // Without Output the existing six bytes stay readable, and writing XY at position 2
            // turns abcdef into abXYef.
            const int flags = v3d_UtilFileFlag::Read | v3d_UtilFileFlag::Write;
            // Without CheckCase the name PREFS.txt finds prefs.txt, and Close must replace the
            // file under its real name instead of adding a second one.
            ASSERT_EQ(file.Open(rec.Handler(), "", "", v3d_CUtilStr(dir.Path("PREFS.txt")), flags), 0);
            EXPECT_EQ(file.GetPos(), 0);
            EXPECT_EQ(file.GetSize(), 6);
            file.SetPos(2);
            WriteText(file, "XY");
            if (close) file.Close();
            EXPECT_EQ(rec.ErrorCount(), 0);
        }
        EXPECT_EQ(dir.ReadFile("prefs.txt"), close ? "abXYef" : "abcdef");
        EXPECT_EQ(dir.List(), (std::set<std::string>{"prefs.txt"}));
    }
    MsgRecorder rec;
    v3d_CUtilVolatileFile missing;
    // Nothing may be created here, so a missing file makes Open answer an error code and report
    // once.
    EXPECT_EQ(missing.Open(rec.Handler(), "", "", "/no/such/file", v3d_UtilFileFlag::Write), 2);
    EXPECT_EQ(rec.ErrorCount(), 1);
}

// Messages name the stream by GetName; only the temporary file may ever be removed.
TEST(VolatileFileTest, AGivenNameNeverDecidesWhatIsRemoved) {
    TempDir dir;
    dir.WriteFile("named.txt", "keep me");
    {
        v3d_CUtilVolatileFile file;
        // The third argument is the name used in messages, the fourth the path to write. The name
        // is here the path of a real file, so removing by name would delete it.
        ASSERT_EQ(file.Open(nullptr, "", v3d_CUtilStr(dir.Path("named.txt")), v3d_CUtilStr(dir.Path("out.txt")),
                            v3d_UtilFileFlag::Output),
                  0);
        EXPECT_EQ(file.GetName(), dir.Path("named.txt"));
        WriteText(file, "x");
    }
    // The stream was destroyed without Close, so out.txt must not appear.
    EXPECT_EQ(dir.List(), (std::set<std::string>{"named.txt"}));
    EXPECT_EQ(dir.ReadFile("named.txt"), "keep me");
}
