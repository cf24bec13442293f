/// What happens when the process fails: a report file, a notice to the user and exit code 1.
///
/// A crash is a fatal signal (segmentation fault, bus error, arithmetic or illegal-instruction fault,
/// abort) or a C++ exception that nothing caught. The first crash writes a report named
/// "<dir>/<prefix><local time as %Y%m%d_%H%M><suffix>.dmp", holding what happened and a backtrace, into
/// the first of the directories that takes it whole; copies the log file beside it, with "txt" in place
/// of "dmp" and never over an existing file; tells the user where the report is, or that none could be
/// written; and ends the process with exit code 1. A second crash during that work is left to the
/// system (a second signal ends the process by the system's default action).
///
/// `InstallCrashReport` prepares everything a signal needs (paths, texts, the local time offset, an
/// alternate stack, the backtrace machinery), so that the signal handler makes only async-signal-safe
/// calls; it tells the user on standard error alone. An uncaught exception is reported from ordinary
/// code, which also runs the release hook and shows the message box. A signal whose action is not the
/// system's default when the report is installed (a sanitizer's or a debugger's) is left to its owner.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct CrashReportSetup {
    /// Tried in order; no trailing "/".
    std::vector<std::string> dirs;
    /// The report's name around the time stamp; the caller keeps path separators out of them.
    std::string namePrefix;
    std::string nameSuffix;
    /// Copied beside the report; empty for none. Relative to the current directory.
    std::string logFile;
    std::string caption;
    /// Told when a report was written; its first "%s" stands for the report's path without ".dmp".
    std::string savedText;
    /// Told when no directory took the report.
    std::string failedText;
    /// The text of an uncaught exception; null for the platform's own (`what()`, or "unknown").
    std::string (*describeException)(std::exception_ptr error) = nullptr;
};

/// Runs before the box of an uncaught exception, to give the screen and the mouse back.
using CrashReleaseHook = void (*)();

/// Takes the setup for every later crash, installs the fatal-signal handlers on an alternate stack of
/// the calling thread and makes `std::terminate` report the exception. May be called again to replace
/// the setup.
void InstallCrashReport(const CrashReportSetup& setup);
void SetCrashReleaseHook(CrashReleaseHook hook);

/// Reports a crash described by the text from ordinary code, and ends the process.
[[noreturn]] void ReportCrashAndExit(std::string_view what);

}  // namespace platform
