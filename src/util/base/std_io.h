/// The logger: the evaluator that the application attaches to its message handler first. It writes
/// each message as one line to the console, the debugger output and a log file, each when enabled;
/// counts errors (the count decides the exit code); can turn errors into exceptions; and on a fatal
/// message flushes everything and can show a box.
///
/// A line is the UTC time ("2006-04-18T17:05:09,250"), a blank, "I", "E" or "F", a blank and the
/// message text; the console gets only the text (information to standard output, errors and fatal
/// errors to standard error), followed by an end of line that flushes it. The log file is written in
/// its configured encoding, each line ended by CR LF, through a cached file whose buffer only fatal
/// lines (or line flushing) push to the disk; a new file starts with the encoding's byte order mark,
/// an existing one is appended to, and one that has grown to the configured size is first moved to
/// the backup path. The file is opened without a message handler, so its failures (and an unknown
/// encoding name) are thrown out of `Configure`, or out of the reporting call that writes the line.
/// The logger owns its file; reconfiguring keeps an open one. It is closed, after a closing line, by
/// `CloseLogFile`, by opening another, and at destruction (which swallows every failure). Main thread
/// only.
#pragma once

#include <cstdint>
#include <ostream>

#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/stream/stream.h"

/// The build identifier that the log header and the module entries name.
inline constexpr const char* v3d_kUtilEngineBuildId =
    "vorak3d_v4x10x1a_t93x4u_c93x4a_lumbrix_win32_vc7x1_release_fwin32vc7x1release";

inline constexpr v3d_UtilMsgDef kUtilStdIoLogFormat{"app/root/app_cfg.logfile_format",
                                                    "[0:]Illegal logfile format string '[1]'."};

/// The logger's settings; the initial values are the logger's own, not the application's defaults.
struct v3d_CUtilStdIoCfg {
    /// The first information line of `Configure`, written also when empty.
    v3d_CUtilStr m_Title;
    /// After an error line, the error is thrown.
    bool m_AbortErrors = false;
    bool m_Stdout = true;
    bool m_Stderr = true;
    bool m_DebugOutput = true;
    bool m_FatalBox = false;
    /// How a code location leading a message text is rewritten (`v3d_UtilCodeLocRewriteMsg`).
    v3d_CUtilStr m_CodeLocFormat;
    /// "ascii", "utf8", "utf16be" or "utf16le", and where that setting came from (for its error).
    v3d_CUtilStr m_LogFormat;
    v3d_CUtilStr m_LogFormatInfo;
    /// Empty: no log file. Every "$" becomes the UTC time stamp "20060418T170509".
    v3d_CUtilStr m_LogFileName;
    /// The info text of the file's own errors.
    v3d_CUtilStr m_LogFileInfo;
    /// From this size an existing log file is moved to the backup path first; 0 or less: never.
    std::int32_t m_LogMaxSize = 0;
    /// Every "$" becomes the time stamp; empty: never moved.
    v3d_CUtilStr m_LogBackupName;
    /// Carried along for the application; the logger does not use it.
    v3d_CUtilStr m_Extra;
    /// Flush every output after every line.
    bool m_LineFlush = false;
};

class v3d_CUtilStdIo : public v3d_CUtilMsgEvalObj {
public:
    v3d_CUtilStdIo();
    /// Flushes and closes the log file with its closing line; failures are swallowed.
    ~v3d_CUtilStdIo() override;

    /// Takes the settings; opens the log file unless one is open already; writes the title and the
    /// header; flushes.
    void Configure(const v3d_CUtilStdIoCfg& cfg);

    void Flush() override { FlushAll(); }
    void Idle() override {}
    void Info(const v3d_CUtilMsg& msg) override;
    /// With aborting errors it writes "Aborting as fatal error." and throws the message.
    void Error(const v3d_CUtilMsg& msg) override;
    void Fatal(const v3d_CUtilMsg& msg) override;
    bool Poll(std::uint32_t) override { return true; }
    bool Probe(std::uint32_t) override { return true; }
    bool HasErrors() override { return m_errorCount != 0; }

    /// A fatal line of the text as it is.
    void WriteFatal(const v3d_CUtilStr& text);
    /// Standard output and standard error when enabled, and the log file.
    void FlushAll();
    /// Error and fatal lines written so far.
    int GetErrorCount() const noexcept { return m_errorCount; }

    /// Closes an open file, then opens the configured one (see the contract above).
    void OpenLogFile();
    /// Writes the closing line, then closes the file; nothing without one.
    void CloseLogFile();
    /// Information lines that describe the engine, the machine and the logger's switches.
    void WriteHeader();

    const v3d_CUtilStdIoCfg& GetConfig() const noexcept { return m_cfg; }
    /// Null while no log file is open.
    v3d_CUtilStream* GetLogFile() const noexcept { return m_file.Get(); }
    /// Where console lines go instead of the process's standard output and error; null restores them.
    void SetConsole(std::ostream* out, std::ostream* err) noexcept;

private:
    enum class Level { Info, Error, Fatal };

    void WriteLine(Level level, const v3d_CUtilStr& text);
    void WriteFileLine(const v3d_CUtilStr& line);
    void ShowFatalBox(const v3d_CUtilStr& text);
    /// The text of a message with its leading code location rewritten.
    v3d_CUtilStr TextOf(const v3d_CUtilMsg& msg) const;
    /// The log file's name as a string literal's contents.
    v3d_CUtilStr QuotedFileName() const;

    v3d_CUtilStdIoCfg m_cfg;
    int m_errorCount = 0;
    v3d_CUtilPtr<v3d_CUtilStream> m_file;
    int m_encoding = 0;
    std::ostream* m_out;
    std::ostream* m_err;
};
