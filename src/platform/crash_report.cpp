/*
 * Turns a fatal signal or an uncaught exception into a report file, a notice and exit code 1.
 * Installation fills one global plan, and both crash paths read it: the signal handler works from
 * static buffers and plain system calls, while the terminate handler goes through
 * ReportCrashAndExit, which may use ordinary code. Both share the directory search, the log copy
 * and the notice text, and one atomic flag lets a single crash through. Code reachable from the
 * signal handler must stay free of heap use and locks.
 */
#include "platform/crash_report.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "platform/message_box.h"

namespace platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kMaxFrames = 64;
constexpr std::size_t kTextSize = 4096;

struct Plan {
    CrashReportSetup setup;
    long utcOffset = 0;  // seconds east of UTC, taken once: localtime is not safe in a handler
    // Run by ReportCrashAndExit alone; the signal path never calls it.
    CrashReleaseHook release = nullptr;
};

// Never destroyed: a fatal signal while the process exits, after the statics have gone (the leak
// check of a sanitized build aborts there), still finds what the report needs.
Plan& g_plan = *new Plan;
// Set by exchange, so that of two crashing threads just one sees false and reports. It is never
// cleared.
std::atomic<bool> g_crashed{false};
// A stack overflow leaves no room on the normal stack, so the handler needs its own. The copy
// buffer and the temporary texts of the report functions also live here, which limits how far they
// may grow.
alignas(16) char g_altStack[64 * 1024];

/// A text of fixed capacity, built without the heap; what does not fit marks it as overflowed.
class FixedText {
public:
    FixedText& Add(std::string_view text) noexcept {
        for (const char c : text) Add(c);
        return *this;
    }
    FixedText& Add(char c) noexcept {
        // One place is kept for the terminating zero, so at most 4095 characters fit. What is held
        // stays a plain prefix of the text.
        if (m_size + 1 < kTextSize) {
            m_chars[m_size++] = c;
            m_chars[m_size] = 0;
        } else {
            m_overflow = true;
        }
        return *this;
    }
    FixedText& AddNumber(unsigned long value, int minDigits = 1) noexcept {
        char digits[24];
        int n = 0;
        // Digits come out lowest first and are added in reverse; zeros fill up to the minimum, so
        // 7 with two digits becomes "07". The minimum must not exceed the buffer's 24.
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 || n < minDigits);
        while (n > 0) Add(digits[--n]);
        return *this;
    }
    FixedText& AddHex(unsigned long value) noexcept {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value % 16];
            value /= 16;
        } while (value != 0);
        Add("0x");
        while (n > 0) Add(digits[--n]);
        return *this;
    }
    // Dropping more than is held empties the text; the overflow mark stays set.
    void Drop(std::size_t count) noexcept {
        m_size = count < m_size ? m_size - count : 0;
        m_chars[m_size] = 0;
    }

    const char* CStr() const noexcept { return m_chars; }
    std::string_view View() const noexcept { return {m_chars, m_size}; }
    bool Overflowed() const noexcept { return m_overflow; }

private:
    char m_chars[kTextSize] = {};
    std::size_t m_size = 0;
    bool m_overflow = false;
};

bool WriteAll(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        // A write may take only part of the text, so the rest is tried again; an interrupted call
        // is repeated, and a result of 0 counts as failure to avoid looping forever.
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

struct CivilTime {
    long year;
    unsigned month, day, hour, minute;
};

/// Days since 1970-01-01 to a calendar date (the proleptic Gregorian calendar).
CivilTime CivilFromSeconds(long seconds) noexcept {
    long days = seconds / 86400;
    long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    // Counts days from 0000-03-01. With years starting in March, the leap day falls at the end of
    // the year and the month lengths follow one formula. Second 0 gives day 719468, era 4, year of
    // era 369, day of year 306 and month index 10, hence 1970-01-01.
    days += 719468;
    // An era is 400 years, or 146097 days; the adjustment rounds down for days before the starting
    // point.
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long mp = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<unsigned>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so they add one.
    const long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day, static_cast<unsigned>(rest / 3600), static_cast<unsigned>(rest % 3600 / 60)};
}

void AddLocalStamp(FixedText& text) noexcept {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The offset is added to the UTC seconds and the sum split as if it were UTC. It dates from
    // installation, so a later daylight saving change does not show in the name.
    const CivilTime t = CivilFromSeconds(static_cast<long>(now.tv_sec) + g_plan.utcOffset);
    text.AddNumber(static_cast<unsigned long>(t.year), 4).AddNumber(t.month, 2).AddNumber(t.day, 2);
    text.Add('_').AddNumber(t.hour, 2).AddNumber(t.minute, 2);
}

/// Writes the report into one directory; false leaves no file behind.
bool WriteReport(const std::string& dir, std::string_view what, void* const* frames, int frameCount,
                 FixedText& path) noexcept {
    // Clears what an earlier directory left, including its overflow mark.
    path = FixedText();
    path.Add(dir).Add('/').Add(g_plan.setup.namePrefix);
    AddLocalStamp(path);
    path.Add(g_plan.setup.nameSuffix).Add(".dmp");
    // A cut path would name some other file, so this directory is passed over.
    if (path.Overflowed()) return false;
    const int fd = open(path.CStr(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, what) && WriteAll(fd, "\n\nBacktrace:\n");
    // Writes straight to the descriptor, unlike backtrace_symbols, which allocates its result.
    if (ok && frameCount > 0) backtrace_symbols_fd(frames, frameCount, fd);
    ok = ok && fsync(fd) == 0;
    // The close stands first so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    // Removing the partial file leaves just the complete report, from whichever directory takes it
    // next.
    if (!ok) unlink(path.CStr());
    return ok;
}

/// Copies the log file beside the report; every failure is ignored.
void CopyLog(const FixedText& reportPath) noexcept {
    if (g_plan.setup.logFile.empty()) return;
    FixedText target;
    target.Add(reportPath.View());
    // The path ends in "dmp", as a report with a cut path is never written: "a/x.dmp" becomes
    // "a/x.txt".
    target.Drop(3);
    target.Add("txt");
    const int in = open(g_plan.setup.logFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    // O_EXCL makes the open fail when the target exists, and the copy is then skipped.
    const int out = open(target.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || !WriteAll(out, {buffer, static_cast<std::size_t>(n)})) break;
        }
        close(out);
    }
    close(in);
}

/// The user's notice: the saved text with the path in place of its first "%s", or the failed text.
void ComposeNotice(FixedText& notice, const FixedText* reportPath) noexcept {
    if (reportPath == nullptr) {
        notice.Add(g_plan.setup.failedText);
        return;
    }
    const std::string_view saved = g_plan.setup.savedText;
    const std::size_t mark = saved.find("%s");
    if (mark == std::string_view::npos) {
        notice.Add(saved);
        return;
    }
    std::string_view path = reportPath->View();
    // Takes off ".dmp". The callers pass a path only after a report was saved, so the four
    // characters are there.
    path.remove_suffix(4);
    // The text is spliced and not used as a format string, so other percent signs stay as they
    // are.
    notice.Add(saved.substr(0, mark)).Add(path).Add(saved.substr(mark + 2));
}

/// Writes the report into the first directory that takes it; false when none did.
bool WriteAnywhere(std::string_view what, void* const* frames, int frameCount, FixedText& path) noexcept {
    for (const std::string& dir : g_plan.setup.dirs) {
        if (WriteReport(dir, what, frames, frameCount, path)) {
            CopyLog(path);
            return true;
        }
    }
    return false;
}

const char* SignalText(int signal) noexcept {
    switch (signal) {
        case SIGSEGV: return "segmentation fault";
        case SIGBUS: return "bus error";
        case SIGFPE: return "arithmetic fault";
        case SIGILL: return "illegal instruction";
        case SIGABRT: return "abort";
        default: return "fatal signal";
    }
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    if (g_crashed.exchange(true)) {
        // The signal is blocked while its handler runs, so the raised one arrives after the return
        // and meets the default action, which ends the process.
        std::signal(signal, SIG_DFL);
        raise(signal);
        return;
    }
    // Static, to keep these large texts off the alternate stack; the flag above ensures they are
    // filled just once.
    static FixedText what;
    what.Add("Fatal signal ").AddNumber(static_cast<unsigned long>(signal)).Add(" (").Add(SignalText(signal)).Add(")");
    // An abort has no faulting address to show.
    if (signal != SIGABRT && info != nullptr) {
        what.Add(" at address ").AddHex(reinterpret_cast<unsigned long>(info->si_addr));
    }
    static void* frames[kMaxFrames];
    const int frameCount = backtrace(frames, static_cast<int>(kMaxFrames));
    static FixedText path;
    static FixedText notice;
    const bool saved = WriteAnywhere(what.View(), frames, frameCount, path);
    ComposeNotice(notice, saved ? &path : nullptr);
    MessageBoxToStandardErrorSafe(g_plan.setup.caption, notice.View());
    // Skips exit handlers and static destructors, which may not run inside a signal handler.
    _exit(1);
}

std::string DescribeException(std::exception_ptr error) {
    // The pointer is null when std::terminate was called with no exception being handled.
    if (!error) return "std::terminate without an exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return std::string("Uncaught exception: ") + e.what();
    } catch (...) {
        return "Uncaught exception of unknown type";
    }
}

[[noreturn]] void OnTerminate() {
    const std::exception_ptr error = std::current_exception();
    std::string what;
    try {
        what = g_plan.setup.describeException != nullptr ? g_plan.setup.describeException(error)
                                                         : DescribeException(error);
    } catch (...) {
        // The setup's own function may throw; the built-in description then stands in, so the
        // report is still written.
        what = DescribeException(error);
    }
    ReportCrashAndExit(what);
}

void InstallSignalHandlers() {
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    sigaltstack(&stack, nullptr);
    for (const int signal : kFatalSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0) continue;
        // The flag is tested first because it tells which of the two handler fields is in use. On
        // a second installation our own handler is found here and left in place; it reads the new
        // setup from the plan.
        const bool isDefault = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        if (!isDefault) continue;
        struct sigaction action {};
        action.sa_sigaction = OnFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void InstallCrashReport(const CrashReportSetup& setup) {
    // The plan is filled before the handlers go in, since they read it without any check that it
    // is ready.
    g_plan.setup = setup;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    g_plan.utcOffset = local.tm_gmtoff;
    // The first backtrace loads the unwinder, which must not happen inside a handler.
    void* warmUp[2];
    backtrace(warmUp, 2);
    InstallSignalHandlers();
    std::set_terminate(OnTerminate);
}

void SetCrashReleaseHook(CrashReleaseHook hook) {
    g_plan.release = hook;
}

void ReportCrashAndExit(std::string_view what) {
    // Reached again if the hook or the box below ends in std::terminate; leaving at once prevents
    // a loop.
    if (g_crashed.exchange(true)) _exit(1);
    void* frames[kMaxFrames];
    const int frameCount = backtrace(frames, static_cast<int>(kMaxFrames));
    static FixedText path;
    static FixedText notice;
    const bool saved = WriteAnywhere(what, frames, frameCount, path);
    ComposeNotice(notice, saved ? &path : nullptr);
    // Runs after the report is on disk, so a failure in the hook cannot cost the report.
    if (g_plan.release != nullptr) g_plan.release();
    ShowMessageBox({g_plan.setup.caption, notice.View(), MessageBoxIcon::Error, MessageBoxButtons::Ok});
    _exit(1);
}

}  // namespace platform
