/*
 * Checks that raising a break sets a flag once the handlers are installed, and kills the process
 * with SIGINT otherwise.
 */
#include "util/os/break_signal.h"

#include <csignal>
#include <cstdlib>

TEST(BreakSignalTest, RaisingAfterInstallingSetsTheFlag) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            v3d_UtilInstallBreakSignals();
            const bool before = v3d_UtilIsBreakRequested();
            v3d_UtilRaiseBreak();
            std::_Exit(!before && v3d_UtilIsBreakRequested() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // The handler above was installed in a child process, so the default action still applies
    // here.
    EXPECT_EXIT(v3d_UtilRaiseBreak(), testing::KilledBySignal(SIGINT), "");
}
