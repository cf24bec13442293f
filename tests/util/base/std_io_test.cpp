/*
 * Runs the logger against string streams, a fixed clock, recording hooks and files in a temporary
 * directory, and compares what reaches each outlet. A message goes to the handler, which passes it
 * to the attached logger; that writes the bare text to the console, and a line with time and level
 * letter to the log file and the debugger output. Many tests let the logger go before they read
 * the file, because its end writes the closing line; those that read earlier depend on flushing.
 */
#include "util/base/std_io.h"

#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/temp_dir.h"
#include "util/base/msg_handler.h"

namespace {

// Must agree with the calendar fields set in the fixture.
constexpr const char* kTime = "2006-04-18T17:05:09,250";
// The same time in the form that takes the place of "$" in file names.
constexpr const char* kStamp = "20060418T170509";

// Global because the hook functions receive nothing that leads to the fixture; its constructor
// empties both lists.
std::vector<std::string> g_debugLines;
std::vector<std::string> g_boxes;  // caption, "|", text, and "!" for the error icon

void RecordDebugLine(std::string_view text) {
    g_debugLines.emplace_back(text);
}

platform::MessageBoxAnswer RecordBox(const platform::MessageBoxRequest& request) {
    g_boxes.push_back(std::string(request.caption) + "|" + std::string(request.text) +
                      (request.icon == platform::MessageBoxIcon::Error ? "!" : ""));
    return platform::MessageBoxAnswer::Ok;
}

/// A fixed clock, recording hooks, a temporary directory and a logger writing to string streams.
class StdIoTest : public ::testing::Test {
protected:
    StdIoTest() {
        platform::SetCalendarSource([] { return platform::CalendarTime{2006, 4, 18, 17, 5, 9, 250, 2}; });
        platform::SetDebugOutputHook(RecordDebugLine);
        platform::SetMessageBoxHook(RecordBox);
        g_debugLines.clear();
        g_boxes.clear();
    }
    // Takes the hooks out again, so that later tests neither record here nor run on the fixed
    // time.
    ~StdIoTest() override {
        platform::SetCalendarSource(nullptr);
        platform::SetDebugOutputHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
    }

    // The returned pointer holds the only count, as attaching to the handler adds none; letting it
    // go ends the logger and closes its file.
    v3d_CUtilPtr<v3d_CUtilStdIo> NewLogger() {
        v3d_CUtilPtr<v3d_CUtilStdIo> logger = new v3d_CUtilStdIo;
        logger->SetConsole(&out, &err);
        logger->Attach(handler.Get());
        return logger;
    }

    // The name may contain "$". Debugger output is off here, and the location in m_LogFormatInfo
    // is what a format error quotes.
    v3d_CUtilStdIoCfg LogCfg(const std::string& name, const char* format = "utf8") const {
        v3d_CUtilStdIoCfg cfg;
        cfg.m_Title = "Velmora";
        cfg.m_DebugOutput = false;
        cfg.m_LogFileName = v3d_CUtilStr(dir.Path(name));
        cfg.m_LogFormat = format;
        cfg.m_LogFormatInfo = "app.cfg|4,9";
        return cfg;
    }

    /// Lines of a UTF-8 log file, split at CR LF.
    std::vector<std::string> FileLines(const std::string& name) const {
        std::vector<std::string> lines;
        const std::string text = dir.ReadFile(name);
        std::size_t from = 0;
        for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
            lines.push_back(text.substr(from, at - from));
        }
        // After the loop, from stands behind the last CR LF; anything left over would be an
        // unfinished line.
        EXPECT_EQ(from, text.size()) << "the file ends inside a line";
        return lines;
    }

    static std::string Line(const char* letter, const std::string& text) {
        return std::string(kTime) + " " + letter + " " + text;
    }

    // The first member is destroyed last, so the directory goes after the other members; loggers
    // are locals of the tests and have closed their files by then.
    TempDir dir;
    std::ostringstream out;
    std::ostringstream err;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> handler = new v3d_CUtilMsgHandler;
};

v3d_CUtilMsg Msg(const char* text) {
    return v3d_CUtilMsg("test/std_io.case", text);
}

// Each unit becomes two bytes in the chosen order: U+00E9 gives E9 00 for little-endian and 00 E9
// for big-endian.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace

TEST_F(StdIoTest, TheConsoleGetsTheTextAndTheFileGetsTimeLetterAndText) {
    {
        auto logger = NewLogger();
        logger->Configure(LogCfg("run.log"));
        // Drops the header that Configure printed, leaving just the messages to compare.
        out.str("");
        v3d_UtilMsgInfo(handler, Msg("all is well"));
        v3d_UtilMsgError(handler, Msg("a bad value"));
        EXPECT_EQ(out.str(), "all is well\n");
        EXPECT_EQ(err.str(), "a bad value\n");
    }
    const auto lines = FileLines("run.log");
    ASSERT_GE(lines.size(), 6u);
    // The byte order mark stands on a line of its own, before the row of "#".
    EXPECT_EQ(lines[0], "\xEF\xBB\xBF");
    EXPECT_EQ(lines[1], std::string("############################# ") + kTime + " #############################");
    EXPECT_EQ(lines[2], Line("I", "Velmora"));
    EXPECT_EQ(lines[3], Line("I", std::string("Time stamp: ") + kTime));
    const std::vector<std::string> last(lines.end() - 3, lines.end());
    EXPECT_EQ(last, (std::vector<std::string>{Line("I", "all is well"), Line("E", "a bad value"),
                                              Line("I", "Closing log file \"" + dir.Path("run.log") + "\".")}));
}

TEST_F(StdIoTest, ErrorsAndFatalLinesAreCounted) {
    auto logger = NewLogger();
    v3d_UtilMsgInfo(handler, Msg("information"));
    EXPECT_EQ(logger->GetErrorCount(), 0);
    EXPECT_FALSE(logger->HasErrors());
    v3d_UtilMsgError(handler, Msg("first"));
    v3d_UtilMsgError(handler, Msg("second"));
    logger->Fatal(Msg("third"));
    // Calls on the logger itself count just as errors that come through the handler: 2 + 2 = 4.
    logger->WriteFatal("fourth");
    EXPECT_EQ(logger->GetErrorCount(), 4);
    EXPECT_TRUE(logger->HasErrors());
    EXPECT_EQ(err.str(), "first\nsecond\nthird\nfourth\n");
    EXPECT_EQ(out.str(), "information\n");
}

TEST_F(StdIoTest, AbortingErrorsWriteTheirLinesAndThrowTheMessage) {
    auto logger = NewLogger();
    auto cfg = LogCfg("abort.log");
    cfg.m_AbortErrors = true;
    logger->Configure(cfg);
    out.str("");
    try {
        // The exception has to pass through the handler's walk to the caller, after the lines are
        // written.
        v3d_UtilMsgError(handler, Msg("cannot go on"));
        FAIL() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "test/std_io.case");
        EXPECT_EQ(msg.FormatText(), "cannot go on");
    }
    EXPECT_EQ(err.str(), "cannot go on\n");
    EXPECT_EQ(out.str(), "Aborting as fatal error.\n");
    EXPECT_EQ(logger->GetErrorCount(), 1);
    // Closes the file, which adds a closing line; the two lines of interest are therefore third
    // and second from the end.
    logger.Reset();
    const auto lines = FileLines("abort.log");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], Line("E", "cannot go on"));
    EXPECT_EQ(lines[lines.size() - 2], Line("I", "Aborting as fatal error."));
}

TEST_F(StdIoTest, EachEncodingWritesItsMarkOnceAndItsForm) {
    // In UTF-8 these take two, three, one and four bytes; in UTF-16 the last is a surrogate pair.
    const std::string text = "caf\xC3\xA9 \xE2\x82\xAC \\ \xF0\x9F\x8E\xB2";  // é, €, a backslash, U+1F3B2
    const std::u16string text16 = u"caf\u00e9 \u20ac \\ \U0001F3B2";
    const struct {
        const char* format;
        std::string mark;
        std::string line;  // the fatal line with its CR LF, as stored
    } cases[] = {
        {"utf8", "\xEF\xBB\xBF", Line("F", text) + "\r\n"},
        {"utf16le", "\xFF\xFE", Utf16(u"2006-04-18T17:05:09,250 F " + std::u16string(text16) + u"\r\n", false)},
        {"utf16be", "\xFE\xFF", Utf16(u"2006-04-18T17:05:09,250 F " + std::u16string(text16) + u"\r\n", true)},
        {"ascii", "", Line("F", "caf\\xe9 \\u20ac \\\\ \\l0001f3b2") + "\r\n"},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("enc_") + c.format + ".log";
        // The second run appends to the first one's file and must not write another mark.
        for (int run = 0; run < 2; ++run) {
            auto logger = NewLogger();
            logger->Configure(LogCfg(name, c.format));
            logger->WriteFatal(v3d_CUtilStr(std::string_view(text)));
        }
        const std::string bytes = dir.ReadFile(name);
        EXPECT_EQ(bytes.substr(0, c.mark.size()), c.mark) << c.format;
        EXPECT_NE(bytes.find(c.line), std::string::npos) << c.format;
        EXPECT_NE(bytes.find(c.line, bytes.find(c.line) + 1), std::string::npos) << "two runs: " << c.format;
        if (!c.mark.empty()) {
            EXPECT_EQ(bytes.find(c.mark, 1), std::string::npos) << "a second mark: " << c.format;
        }
    }
}

TEST_F(StdIoTest, ALaterRunAppendsBehindTheEarlierOne) {
    for (const char* text : {"first run", "second run"}) {
        auto logger = NewLogger();
        logger->Configure(LogCfg("append.log"));
        v3d_UtilMsgInfo(handler, Msg(text));
    }
    const auto lines = FileLines("append.log");
    // A line that is not there gives the index one past the last.
    const auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const auto first = at(Line("I", "first run"));
    const auto closing = at(Line("I", "Closing log file \"" + dir.Path("append.log") + "\"."));
    const auto second = at(Line("I", "second run"));
    // With the two comparisons below, this proves that all three lines exist, as a missing one
    // would have the largest index.
    ASSERT_LT(second, static_cast<std::ptrdiff_t>(lines.size()));
    EXPECT_LT(first, closing);
    EXPECT_LT(closing, second);
    EXPECT_EQ(lines[static_cast<std::size_t>(closing) + 1], "");
    EXPECT_EQ(lines[static_cast<std::size_t>(closing) + 2].substr(0, 29), std::string(29, '#'));
}

TEST_F(StdIoTest, AnOversizedFileMovesToItsBackupAndANewOneBegins) {
    const std::string logName = std::string("run_") + kStamp + ".log";
    const std::string backupName = std::string("run_") + kStamp + ".bak";
    // The file has 11 bytes: below a limit of 100 it is kept, while a size equal to the limit
    // already moves it.
    for (const int maxSize : {100, 11}) {
        dir.WriteFile(logName, "old content");  // 11 bytes
        {
            auto logger = NewLogger();
            auto cfg = LogCfg("run_$.log");
            cfg.m_LogMaxSize = maxSize;
            cfg.m_LogBackupName = v3d_CUtilStr(dir.Path("run_$.bak"));
            logger->Configure(cfg);
        }
        const std::string log = dir.ReadFile(logName);
        if (maxSize == 100) {
            // The old text had no line end, so the logger adds one before it writes on.
            EXPECT_EQ(log.substr(0, 13), "old content\r\n");
            EXPECT_EQ(dir.List(), (std::set<std::string>{logName}));
        } else {
            EXPECT_EQ(dir.ReadFile(backupName), "old content");
            EXPECT_EQ(log.substr(0, 5), "\xEF\xBB\xBF\r\n");
            EXPECT_EQ(dir.List(), (std::set<std::string>{logName, backupName}));
        }
    }
}

TEST_F(StdIoTest, AnUnknownFormatNameThrowsWithTheSettingsLocation) {
    auto logger = NewLogger();
    try {
        logger->Configure(LogCfg("never.log", "latin1"));
        FAIL() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "app/root/app_cfg.logfile_format");
        EXPECT_EQ(msg.FormatText(), "app.cfg|4,9: Illegal logfile format string 'latin1'.");
    }
    // The name is checked before a file is opened, so none is left behind.
    EXPECT_EQ(dir.List(), std::set<std::string>{});
    EXPECT_EQ(logger->GetLogFile(), nullptr);
}

TEST_F(StdIoTest, AFatalLineReachesTheDiskAtOnceAndShowsTheBox) {
    auto logger = NewLogger();
    auto cfg = LogCfg("fatal.log");
    cfg.m_FatalBox = true;
    logger->Configure(cfg);
    v3d_UtilMsgInfo(handler, Msg("before"));
    logger->Fatal(Msg("the end"));
    // Read while the logger is still open: the fatal line forces itself and the buffered "before"
    // to the disk.
    const auto lines = FileLines("fatal.log");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], Line("I", "before"));
    EXPECT_EQ(lines.back(), Line("F", "the end"));
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Fatal Exception|the end\nThis error is also written into the log "
                                                 "file '" +
                                                 dir.Path("fatal.log") + "'. !"}));

    auto bare = NewLogger();
    v3d_CUtilStdIoCfg noFile;
    noFile.m_FatalBox = true;
    bare->Configure(noFile);
    // Called directly, so the first logger, still attached to the same handler, does not see this
    // line.
    bare->WriteFatal("no file");
    EXPECT_EQ(g_boxes.back(), "Fatal Exception|no file!");
}

TEST_F(StdIoTest, LineFlushPutsEveryLineOnTheDisk) {
    auto logger = NewLogger();
    auto cfg = LogCfg("flush.log");
    cfg.m_LineFlush = true;
    logger->Configure(cfg);
    v3d_UtilMsgInfo(handler, Msg("now"));
    // The logger still has the file open; without the flush the line could still sit in a buffer.
    EXPECT_EQ(FileLines("flush.log").back(), Line("I", "now"));
}

TEST_F(StdIoTest, TheHeaderDescribesTheEngineTheMachineAndTheSwitches) {
    auto logger = NewLogger();
    v3d_CUtilStdIoCfg cfg;
    cfg.m_Title = "Title";
    logger->Configure(cfg);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 15u);
    const char* prefixes[] = {
        "Title",     "Time stamp: ", "Engine identification: ", "Engine description: ", "Engine company: ",
        "OS info: ", "CPU info: ",   "Application path: ",      "Current directory: "};
    // rfind from position 0 tests for a beginning; the rest of several lines depends on the
    // machine.
    for (std::size_t i = 0; i < std::size(prefixes); ++i) EXPECT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << lines[i];
    EXPECT_EQ(lines[1], std::string("Time stamp: ") + kTime);
    EXPECT_EQ(lines[2],
              "Engine identification: vorak3d_v4x10x1a_t93x4u_c93x4a_lumbrix_win32_vc7x1_release_fwin32vc7x1release");
    const std::vector<std::string> switches(lines.begin() + 9, lines.end());
    EXPECT_EQ(switches, (std::vector<std::string>{"Stdout enabled.", "Stderr enabled.", "Not writing into a log file.",
                                                  "Log file Line flush disabled.", "Logging to debug output enabled.",
                                                  "Aborting errors disabled."}));
    // Every line also went to the debugger output, time and letter included.
    ASSERT_EQ(g_debugLines.size(), 15u);
    EXPECT_EQ(g_debugLines[0], Line("I", "Title") + "\n");

    auto other = NewLogger();
    auto fileCfg = LogCfg("header.log", "utf16le");
    fileCfg.m_LineFlush = true;
    fileCfg.m_AbortErrors = true;
    fileCfg.m_Stdout = false;
    out.str("");
    other->Configure(fileCfg);
    // The first logger is still attached and prints to the same stream, so this also shows that
    // the header does not travel through the handler.
    EXPECT_EQ(out.str(), "");
    const std::string bytes = dir.ReadFile("header.log");
    for (const std::u16string line : {u"Stdout disabled.", u"Log file line flush enabled.",
                                      u"Logging to debug output disabled.", u"Aborting errors enabled."}) {
        EXPECT_NE(bytes.find(Utf16(line, false)), std::string::npos);
    }
    const std::string writing = "Writing to log file \"" + dir.Path("header.log") + "\" using format \"utf16le\".";
    // Widening character by character is right only for ASCII, so the temporary path must hold
    // nothing else.
    EXPECT_NE(bytes.find(Utf16(std::u16string(writing.begin(), writing.end()), false)), std::string::npos);
}

TEST_F(StdIoTest, ALeadingCodeLocationIsRewrittenByTheTemplate) {
    auto logger = NewLogger();
    v3d_CUtilStdIoCfg cfg;
    cfg.m_CodeLocFormat = "[path.backslash]([line])";
    logger->Configure(cfg);
    out.str("");
    v3d_UtilMsgInfo(handler, v3d_CUtilMsg(v3d_UtilMsgDef{"test/std_io.loc", "[0:]Unknown field."}, "data/a.cdr|7,2"));
    EXPECT_EQ(out.str(), "data\\a.cdr(7): Unknown field.\n");
}

TEST_F(StdIoTest, ReconfiguringKeepsTheOpenFile) {
    auto logger = NewLogger();
    logger->Configure(LogCfg("kept.log"));
    v3d_CUtilStream* file = logger->GetLogFile();
    ASSERT_NE(file, nullptr);
    logger->Configure(LogCfg("other.log"));
    // The same stream shows that the second Configure neither closed the file nor opened
    // "other.log".
    EXPECT_EQ(logger->GetLogFile(), file);
    logger.Reset();
    EXPECT_EQ(dir.List(), (std::set<std::string>{"kept.log"}));
}
