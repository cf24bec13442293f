/*
 * Checks in child processes that a signal or RaiseBreak sets the break flag once handlers are
 * installed, and that raising without them ends the process.
 */
#include "platform/break_signal.h"

#include <unistd.h>
#include <csignal>
#include <cstdlib>

// The flag is never cleared, so each case runs in a child process of its own.

TEST(BreakSignalTest, InterruptAndTerminationSetTheFlagForGood) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGINT, SIGTERM}) {
        // The exit code names the failed step: 1 set before installing, 2 set by installing, 3 not
        // set by the signal, 4 lost after RaiseBreak.
        EXPECT_EXIT(
            {
                if (platform::IsBreakRequested()) std::_Exit(1);
                platform::InstallBreakSignals();
                if (platform::IsBreakRequested()) std::_Exit(2);
                kill(getpid(), signal);
                if (!platform::IsBreakRequested()) std::_Exit(3);
                platform::RaiseBreak();
                std::_Exit(platform::IsBreakRequested() ? 0 : 4);
            },
            testing::ExitedWithCode(0), "")
            << signal;
    }
}

TEST(BreakSignalTest, WithoutInstallingRaisingEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(platform::RaiseBreak(), testing::KilledBySignal(SIGINT), "");
}
