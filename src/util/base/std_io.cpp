/*
 * Turns each reported message into one line and hands it to the console, the debugger output and
 * the log file. The reporting calls, the header and the closing line all meet in `WriteLine`,
 * which counts errors, picks the console stream and decides when to flush. `Configure` stores the
 * settings before anything else, because opening the file and writing a line both read them.
 * Opening, appending and moving a full file to its backup happen in `OpenLogFile`, whose separator
 * lines go to the file alone through `WriteFileLine`.
 */
#include "util/base/std_io.h"

#include <iostream>

#include "platform/debug_output.h"
#include "util/base/escape.h"
#include "util/base/str_buf.h"
#include "util/base/text_encoding.h"
#include "util/os/file_system.h"
#include "util/os/machine.h"
#include "util/os/message_box.h"
#include "util/os/std_redirect.h"
#include "util/os/time.h"
#include "util/stream/cached_file.h"
#include "util/stream/code_loc.h"
#include "util/stream/stream_text.h"

namespace {

constexpr const char* kEngineDescription = "Vorak, the data-driven engine of Velmora";
constexpr const char* kEngineCompany = "The Velmora developers";

v3d_CUtilStr Concat(std::initializer_list<std::string_view> parts) {
    v3d_CUtilStrBuf buf;
    for (const std::string_view part : parts) buf.Append(part);
    return buf;
}

// With the stamp "20060418T170509", "log_$.txt" becomes "log_20060418T170509.txt"; a path without
// "$" comes back unchanged.
v3d_CUtilStr WithStamp(const v3d_CUtilStr& path, const v3d_CUtilStr& stamp) {
    v3d_CUtilStrBuf buf;
    buf.Assign(path.View());
    buf.ReplaceAll("$", stamp);
    return buf;
}

const char* Switch(bool on, const char* enabled, const char* disabled) {
    return on ? enabled : disabled;
}

}  // namespace

v3d_CUtilStdIo::v3d_CUtilStdIo() : m_out(&std::cout), m_err(&std::cerr) {}

// A destructor is noexcept by default, so an exception that got out of the flush or the close
// would end the process.
v3d_CUtilStdIo::~v3d_CUtilStdIo() {
    try {
        FlushAll();
        CloseLogFile();
    } catch (...) {
        // A dying logger has nowhere left to report to.
    }
}

// The streams are borrowed: they must outlive this object or be replaced first, since the
// destructor still flushes them and may write the closing line to them.
void v3d_CUtilStdIo::SetConsole(std::ostream* out, std::ostream* err) noexcept {
    m_out = out != nullptr ? out : &std::cout;
    m_err = err != nullptr ? err : &std::cerr;
}

void v3d_CUtilStdIo::Configure(const v3d_CUtilStdIoCfg& cfg) {
    m_cfg = cfg;
    // The file is opened before the title is written, so that title and header land in it too. A
    // file that is already open stays in use with its own encoding, even when the new settings
    // name another path or format.
    if (!m_file) OpenLogFile();
    WriteLine(Level::Info, m_cfg.m_Title);
    WriteHeader();
    FlushAll();
}

v3d_CUtilStr v3d_CUtilStdIo::TextOf(const v3d_CUtilMsg& msg) const {
    return v3d_UtilCodeLocRewriteMsg(msg.FormatText(), m_cfg.m_CodeLocFormat);
}

void v3d_CUtilStdIo::Info(const v3d_CUtilMsg& msg) {
    WriteLine(Level::Info, TextOf(msg));
}

void v3d_CUtilStdIo::Error(const v3d_CUtilMsg& msg) {
    // The line is written before the throw, so an aborting error is still logged and counted. The
    // notice after it has level Info and leaves the count alone: one such error adds exactly 1.
    WriteLine(Level::Error, TextOf(msg));
    if (!m_cfg.m_AbortErrors) return;
    WriteLine(Level::Info, "Aborting as fatal error.");
    v3d_UtilMsgThrow(msg);
}

void v3d_CUtilStdIo::Fatal(const v3d_CUtilMsg& msg) {
    WriteLine(Level::Fatal, TextOf(msg));
}

void v3d_CUtilStdIo::WriteFatal(const v3d_CUtilStr& text) {
    WriteLine(Level::Fatal, text);
}

void v3d_CUtilStdIo::FlushAll() {
    if (m_cfg.m_Stdout) m_out->flush();
    if (m_cfg.m_Stderr) m_err->flush();
    if (m_file) m_file->Flush();
}

void v3d_CUtilStdIo::WriteLine(Level level, const v3d_CUtilStr& text) {
    // Counted before any output, so the error shows in the count even when a write below throws.
    if (level != Level::Info) ++m_errorCount;
    const char* letter = level == Level::Fatal ? " F " : level == Level::Error ? " E " : " I ";
    const v3d_CUtilStr line = Concat({v3d_UtilTimeStampIso().View(), letter, text.View()});

    const bool toStderr = level != Level::Info;
    if (toStderr ? m_cfg.m_Stderr : m_cfg.m_Stdout) {
        std::ostream& console = toStderr ? *m_err : *m_out;
        v3d_UtilWriteStrToOstream(console, text);
        console << std::endl;
    }
    if (m_cfg.m_DebugOutput) platform::WriteDebugOutput(Concat({line.View(), "\n"}).View());
    // The file comes after the console and the debugger output, so a line whose file write throws
    // has already gone to those two.
    WriteFileLine(line);
    // Flushing comes before the box, so the log file that the box names has been given the line by
    // the time the user reads about it.
    if (level == Level::Fatal || m_cfg.m_LineFlush) FlushAll();
    if (level == Level::Fatal && m_cfg.m_FatalBox) ShowFatalBox(text);
}

void v3d_CUtilStdIo::ShowFatalBox(const v3d_CUtilStr& text) {
    v3d_CUtilStrBuf box;
    if (m_file) {
        box.Assign("[what]\nThis error is also written into the log file '[logfile]'. ");
        // The file name goes in before the message text, so a message that itself contains
        // "[logfile]" is shown unchanged.
        box.ReplaceAll("[logfile]", m_file->GetName());
    } else {
        box.Assign("[what]");
    }
    box.ReplaceAll("[what]", text);
    v3d_UtilMessageBox("Fatal Exception", v3d_CUtilStr(box).View(), kUtilMsgBoxIconError);
}

void v3d_CUtilStdIo::WriteFileLine(const v3d_CUtilStr& line) {
    if (!m_file) return;
    const v3d_CUtilStr text = m_encoding == v3d_kEncodingAscii ? v3d_UtilStrEscape(line, false, 0, 0) : line;
    v3d_UtilStreamPutStr(m_file.Get(), m_encoding, text);
    v3d_UtilStreamPutStr(m_file.Get(), m_encoding, "\r\n");
}

// The old file is closed first, while `m_encoding` still describes it, so its closing line is
// written in the right encoding. With an empty name the method ends there and no file is open. An
// unknown format throws before any new file is touched.
void v3d_CUtilStdIo::OpenLogFile() {
    CloseLogFile();
    if (m_cfg.m_LogFileName.IsEmpty()) return;
    const int encoding = v3d_UtilParseEncoding(m_cfg.m_LogFormat);
    if (encoding == v3d_kEncodingUnknown) {
        v3d_UtilMsgThrow(kUtilStdIoLogFormat, m_cfg.m_LogFormatInfo, m_cfg.m_LogFormat);
    }
    // One stamp serves both names, so log and backup carry the same time even if the clock moves
    // on between the two steps.
    const v3d_CUtilStr stamp = v3d_UtilTimeStampText(0, 'T', 0, 0, 0);
    const v3d_CUtilStr path = WithStamp(m_cfg.m_LogFileName, stamp);
    const v3d_CUtilStr backup = WithStamp(m_cfg.m_LogBackupName, stamp);
    const v3d_CUtilStr& info = m_cfg.m_LogFileInfo;

    v3d_CUtilPtr<v3d_CUtilCachedFile> file = new v3d_CUtilCachedFile;
    bool appending = file->Open(nullptr, info, "", path, v3d_UtilFileFlag::Append) == v3d_UtilFileResult::Opened;
    // The limit itself already counts as full: with a maximum of 1000, a file of 1000 bytes is
    // moved and one of 999 is appended to. Without a backup name the file keeps growing.
    if (appending && m_cfg.m_LogMaxSize > 0 && !backup.IsEmpty() && file->GetSize() >= m_cfg.m_LogMaxSize) {
        // Closed and let go before the rename, so that the move does not meet a file still held
        // open here.
        file->Close();
        file.Reset();
        v3d_UtilRenameFile(nullptr, info, path, backup, true);
        appending = false;
    }
    if (appending) {
        // Writing continues behind the existing content; no byte order mark is added, since it
        // belongs only at the start of a file.
        file->SetPos(file->GetSize());
    } else {
        file = new v3d_CUtilCachedFile(nullptr, info, "", path, v3d_UtilFileFlag::Output);
        v3d_UtilStreamPutBom(file.Get(), encoding);
    }
    // The members are set only once the stream is ready, so a throw further up leaves the logger
    // without a file. Both must be set before the next call, which reads them.
    m_file = file;
    m_encoding = encoding;
    WriteFileLine("");
    const v3d_CUtilStr rule = "#############################";
    WriteFileLine(Concat({rule.View(), " ", v3d_UtilTimeStampIso().View(), " ", rule.View()}));
}

v3d_CUtilStr v3d_CUtilStdIo::QuotedFileName() const {
    return v3d_UtilStrEscape(v3d_UtilStreamGetName(m_file), false, '"', '\'');
}

void v3d_CUtilStdIo::CloseLogFile() {
    if (!m_file) return;
    // Written while `m_file` is still set, since otherwise the closing line would not reach the
    // file it is about.
    WriteLine(Level::Info, Concat({"Closing log file \"", QuotedFileName().View(), "\"."}));
    // The move leaves `m_file` null before the close, so even if closing throws, later lines skip
    // this file; the local pointer drops the reference on the way out.
    const v3d_CUtilPtr<v3d_CUtilStream> file = std::move(m_file);
    file->Close();
}

void v3d_CUtilStdIo::WriteHeader() {
    // The views passed here may point into temporary strings: those live until the end of the
    // calling statement, and `Concat` has copied the bytes by then.
    const auto line = [this](std::initializer_list<std::string_view> parts) { WriteLine(Level::Info, Concat(parts)); };
    line({"Time stamp: ", v3d_UtilTimeStampIso().View()});
    line({"Engine identification: ", v3d_kUtilEngineBuildId});
    line({"Engine description: ", kEngineDescription});
    line({"Engine company: ", kEngineCompany});
    line({"OS info: ", v3d_UtilGetOsInfo().View()});
    line({"CPU info: ", v3d_UtilGetCpuInfo().View()});
    line({"Application path: ", v3d_UtilGetModulePath().View()});
    line({"Current directory: ", v3d_UtilGetCurrentDir().View()});
    line({Switch(m_cfg.m_Stdout, "Stdout enabled.", "Stdout disabled.")});
    line({Switch(m_cfg.m_Stderr, "Stderr enabled.", "Stderr disabled.")});
    if (m_file) {
        line({"Writing to log file \"", QuotedFileName().View(), "\" using format \"",
              v3d_UtilEncodingName(m_encoding).View(), "\"."});
    } else {
        line({"Not writing into a log file."});
    }
    line({Switch(m_cfg.m_LineFlush, "Log file line flush enabled.", "Log file Line flush disabled.")});
    line({Switch(m_cfg.m_DebugOutput, "Logging to debug output enabled.", "Logging to debug output disabled.")});
    line({Switch(m_cfg.m_AbortErrors, "Aborting errors enabled.", "Aborting errors disabled.")});
}
