/*
 * Crashes child processes on purpose and checks what the crash reporter leaves behind: the message
 * on standard error, the exit code, and a .dmp report with a .txt copy of the log beside it. In
 * the child, a test installs the setup that SetupFor builds and then dies by a signal or an
 * uncaught exception. The parent never crashes itself; it matches the child's output against a
 * pattern and then lists and reads the test folder. Where a signal ends the child, the handlers
 * are reset first and the report is installed after that, since the other order would throw the
 * report's own handlers away.
 */
#include "platform/crash_report.h"

#include <unistd.h>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <regex>
#include <stdexcept>

#include "platform/message_box.h"
#include "platform/temp_dir.h"

// Every crash ends its process, so each one happens in a death-test child, forked without a new start so
// that it shares the parent's folder; the parent then reads what the child left there.

namespace {

// The directories are tried in the order given. The log path points at run.log whether or not the
// test writes that file, so a test chooses between a log copy and none by creating it.
platform::CrashReportSetup SetupFor(const TempDir& dir, std::vector<std::string> dirs) {
    platform::CrashReportSetup setup;
    setup.dirs = std::move(dirs);
    setup.namePrefix = "host-";
    setup.nameSuffix = "-77";
    setup.logFile = dir.Path("run.log");
    setup.caption = "Crashed";
    setup.savedText = "Saved to %s, send both.";
    setup.failedText = "Nothing written.";
    return setup;
}

/// Sanitizers take over the fault signals at start; the report only takes signals still at the default.
void GiveFaultSignalsBack() {
    // Runs in the child only, so the handlers of the parent's test run stay as they are.
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, SIG_DFL);
}

// Being volatile, the address is unknown to the compiler and the store must really happen, so
// neither can be optimised away. The abort covers a store that does not fault, as the function
// must not return.
[[noreturn]] void TouchBadAddress() {
    volatile std::uintptr_t address = 0x10;
    *reinterpret_cast<volatile int*>(address) = 1;
    std::abort();
}

void ThrowUncaught() {
    throw std::runtime_error("nobody catches this");
}
// Called through a volatile pointer, so that the compiler cannot see that the call always throws
// and build the caller around that.
void (*volatile g_thrower)() = ThrowUncaught;

/// Out of a function that may not throw, so that no handler of the test runner catches the exception.
void ThrowPastNoexcept() noexcept {
    // The exception cannot leave a noexcept function, so the runtime calls std::terminate here.
    g_thrower();
}

/// The reports in a directory, by name.
std::vector<std::string> Reports(const TempDir& dir, const std::string& sub) {
    std::vector<std::string> names;
    for (const auto& name : dir.List(sub)) {
        // Log copies share the directory with the reports but end in .txt, so they do not count.
        if (name.ends_with(".dmp")) names.push_back(name);
    }
    return names;
}

/// The stamp of a minute as the report names it, from the C library's own local time.
std::string StampOf(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    // Eight digits, an underscore and four digits make 13 characters, which fit the buffer with
    // their terminator.
    std::strftime(text, sizeof text, "%Y%m%d_%H%M", &local);
    return text;
}

}  // namespace

TEST(CrashReportTest, ASegmentationFaultLeavesAReportWithABacktraceAndTheLogCopy) {
    // The other style would run the test again from its beginning in the child, with a different
    // TempDir.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    dir.MakeDir("crash");
    dir.WriteFile("run.log", "last line of the log\n");
    const std::string before = StampOf(std::time(nullptr));
    // The message names the path without an extension: the comma follows -77 directly, so one path
    // stands for both the .dmp and the .txt.
    EXPECT_EXIT(
        {
            GiveFaultSignalsBack();
            platform::InstallCrashReport(SetupFor(dir, {dir.Path("crash"), dir.Root()}));
            TouchBadAddress();
        },
        testing::ExitedWithCode(1), "Crashed: Saved to " + dir.Path("crash") + "/host-[0-9_]+-77, send both.");
    const std::string after = StampOf(std::time(nullptr));
    const auto reports = Reports(dir, "crash");
    ASSERT_EQ(reports.size(), 1u);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(reports[0], parts, std::regex("host-([0-9]{8}_[0-9]{4})-77\\.dmp")));
    // The child may crash just after the minute turns, so the stamp may match the time taken
    // before it or the one taken after.
    EXPECT_TRUE(parts[1] == before || parts[1] == after) << reports[0] << " vs " << before;
    const std::string report = dir.ReadFile("crash/" + reports[0]);
    EXPECT_TRUE(report.starts_with("Fatal signal 11 (segmentation fault) at address 0x10\n")) << report;
    const auto trace = report.find("Backtrace:\n");
    ASSERT_NE(trace, std::string::npos);
    // The heading is 11 characters long, so a size above trace + 20 means that at least 10 more
    // characters follow it.
    EXPECT_GT(report.size(), trace + 20) << "frames follow the heading";
    // Cutting three characters takes off "dmp" and keeps the dot, so host-...-77.dmp becomes
    // host-...-77.txt.
    const std::string copy = "crash/" + reports[0].substr(0, reports[0].size() - 3) + "txt";
    EXPECT_EQ(dir.ReadFile(copy), "last line of the log\n");
    EXPECT_TRUE(Reports(dir, "").empty()) << "the fallback was not needed";
}

TEST(CrashReportTest, AnUncaughtExceptionIsDescribedAndTheScreenReleasedBeforeTheBox) {
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    EXPECT_EXIT(
        {
            auto setup = SetupFor(dir, {dir.Root()});
            setup.describeException = [](std::exception_ptr error) -> std::string {
                try {
                    std::rethrow_exception(error);
                } catch (const std::runtime_error& e) {
                    return std::string("described: ") + e.what();
                }
            };
            platform::InstallCrashReport(setup);
            platform::SetCrashReleaseHook([] { platform::MessageBoxToStandardErrorSafe("release", "screen"); });
            ThrowPastNoexcept();
        },
        testing::ExitedWithCode(1), "release: screen\nCrashed: Saved to .*/host-[0-9_]+-77, send both.");
    const auto reports = Reports(dir, "");
    ASSERT_EQ(reports.size(), 1u);
    // With a description there is no "Fatal signal" line; a blank line parts the description from
    // the backtrace.
    EXPECT_TRUE(dir.ReadFile(reports[0]).starts_with("described: nobody catches this\n\nBacktrace:\n"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path(reports[0].substr(0, reports[0].size() - 3) + "txt")))
        << "without a log file there is no copy";
}

TEST(CrashReportTest, AReportThatCannotBeWrittenWholeMovesOnToTheNextDirectory) {
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    dir.MakeDir("full");
    dir.MakeDir("spare");
    // Whatever minute the crash falls in, its report name in "full" leads to a device without room.
    const std::time_t now = std::time(nullptr);
    // Two minutes are covered because the child may crash after the next one has begun.
    for (const std::time_t minute : {now, now + 60}) {
        // Opening /dev/full succeeds and writing to it fails with ENOSPC, so the failure comes
        // after the report file is already open.
        std::filesystem::create_symlink("/dev/full", dir.Path("full/host-" + StampOf(minute) + "-77.dmp"));
    }
    EXPECT_EXIT(
        {
            GiveFaultSignalsBack();
            platform::InstallCrashReport(SetupFor(dir, {dir.Path("missing"), dir.Path("full"), dir.Path("spare")}));
            std::raise(SIGFPE);
        },
        testing::ExitedWithCode(1), "Saved to " + dir.Path("spare") + "/host-");
    EXPECT_EQ(Reports(dir, "spare").size(), 1u);
    EXPECT_TRUE(dir.ReadFile("spare/" + Reports(dir, "spare")[0]).starts_with("Fatal signal 8 (arithmetic fault)"));
    EXPECT_EQ(Reports(dir, "full").size(), 1u) << "the failed name is removed, the other minute's stays";
}

TEST(CrashReportTest, WithNowhereToWriteTheUserIsToldSoAndTheExitCodeIsStillOne) {
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    EXPECT_EXIT(
        {
            GiveFaultSignalsBack();
            platform::InstallCrashReport(SetupFor(dir, {dir.Path("missing"), dir.Path("also_missing")}));
            std::abort();
        },
        testing::ExitedWithCode(1), "Crashed: Nothing written.");
    // The missing directories are not created for the report either.
    EXPECT_TRUE(dir.List().empty());
}

TEST(CrashReportTest, ASignalAlreadyHandledByItsOwnerIsLeftToIt) {
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    EXPECT_EXIT(
        {
            GiveFaultSignalsBack();
            std::signal(SIGSEGV, [](int) { _exit(7); });
            platform::InstallCrashReport(SetupFor(dir, {dir.Root()}));
            TouchBadAddress();
        },
        testing::ExitedWithCode(7), "");
    EXPECT_TRUE(Reports(dir, "").empty());
}
